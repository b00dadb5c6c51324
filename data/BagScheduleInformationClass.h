#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A whitelist entry: a bag barcode allowed with a product barcode until an expiry time.
class TBagScheduleInformation
{
public:
    qint64 ID = 0;
    QString BAG_BARCODE;
    QString PRODUCT_BARCODE;
    TDateTime TIME_INVALIDATED = 0;
    QString FINGERPRINT;

    void assign(const TBagScheduleInformation& other) { *this = other; }
    std::unique_ptr<TBagScheduleInformation> clone() const
    {
        return std::make_unique<TBagScheduleInformation>(*this);
    }

    void writeFingerprintData(QByteArray& stream) const;
};

using TBagSchedulesDataArray = TOwnedRecords<TBagScheduleInformation>;
