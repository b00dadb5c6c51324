#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A device error recorded during a run.
class TRunErrorInformation
{
public:
    qint64 ID = 0;
    qint64 RUN_ID = 0;
    TDateTime ERROR_TIME = 0;
    qint32 ERROR_CODE = 0;
    // The value the device reported with the error.
    qint32 ERROR_VALUE = 0;
    QString FINGERPRINT;

    void assign(const TRunErrorInformation& other) { *this = other; }
    std::unique_ptr<TRunErrorInformation> clone() const
    {
        return std::make_unique<TRunErrorInformation>(*this);
    }

    void writeFingerprintData(QByteArray& stream) const;
};

using TRunErrorsDataArray = TOwnedRecords<TRunErrorInformation>;
