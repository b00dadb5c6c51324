#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A monitoring event of a run (a deviation from its product's limits) and its value.
class TRunReviewInformation
{
public:
    qint64 ID = 0;
    qint64 RUN_ID = 0;
    TDateTime REVIEW_TIME = 0;
    qint32 REVIEW_CODE = 0;
    qint32 REVIEW_VALUE = 0;
    QString FINGERPRINT;

    void assign(const TRunReviewInformation& other) { *this = other; }
    std::unique_ptr<TRunReviewInformation> clone() const
    {
        return std::make_unique<TRunReviewInformation>(*this);
    }

    void writeFingerprintData(QByteArray& stream) const;
};

using TRunReviewsDataArray = TOwnedRecords<TRunReviewInformation>;
