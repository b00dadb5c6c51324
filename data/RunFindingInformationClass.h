#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A run result code that a user gave to a run after it ended.
class TRunFindingInformation
{
public:
    qint64 ID = 0;
    qint64 RUN_ID = 0;
    qint64 RUN_RESULT_ID = 0;
    TDateTime TIME_CREATED = 0;
    // The user who gave the finding.
    qint64 CREATED_BY = 0;
    QString COMMENT;
    QString FINGERPRINT;

    void assign(const TRunFindingInformation& other) { *this = other; }
    std::unique_ptr<TRunFindingInformation> clone() const
    {
        return std::make_unique<TRunFindingInformation>(*this);
    }

    void writeFingerprintData(QByteArray& stream) const;
};

using TRunFindingsDataArray = TOwnedRecords<TRunFindingInformation>;
