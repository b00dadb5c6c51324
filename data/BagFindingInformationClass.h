#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A bag result code that a user gave to a bag after its run ended.
class TBagFindingInformation
{
public:
    qint64 ID = 0;
    qint64 BAG_ID = 0;
    qint64 BAG_RESULT_ID = 0;
    TDateTime TIME_CREATED = 0;
    // The user who gave the finding.
    qint64 CREATED_BY = 0;
    QString COMMENT;
    QString FINGERPRINT;

    void assign(const TBagFindingInformation& other) { *this = other; }
    std::unique_ptr<TBagFindingInformation> clone() const
    {
        return std::make_unique<TBagFindingInformation>(*this);
    }

    void writeFingerprintData(QByteArray& stream) const;
};

using TBagFindingsDataArray = TOwnedRecords<TBagFindingInformation>;
