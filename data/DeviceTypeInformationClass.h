#pragma once

#include "data/RecordArrays.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// A row of the read-only device-type catalogue.
class TDeviceTypeInformation
{
public:
    qint64 ID = 0;
    QString NAME;
    // 0 for a network device; for a fieldbus device the type code it reports in a bus scan.
    qint32 INTERFACE_CONFIG = 0;
    // Chooses the device's panel and detail windows.
    qint32 WINDOW_STYLE = 0;
    QString PICTURE;

    void assign(const TDeviceTypeInformation& other) { *this = other; }
    std::unique_ptr<TDeviceTypeInformation> clone() const
    {
        return std::make_unique<TDeviceTypeInformation>(*this);
    }
};

using TDeviceTypesDataArray = TOwnedRecords<TDeviceTypeInformation>;
