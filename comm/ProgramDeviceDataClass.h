#pragma once

#include "comm/DeviceDataSourceClass.h"

class TBagScheduleManager;
class TConfigurationHandler;
class TInstrumentManager;
class TProductManager;
class TResultCodeManager;
class TUserManager;

struct TProgramDeviceParts
{
    const TConfigurationHandler& configuration;
    TUserManager& users;
    const TProductManager& products;
    const TResultCodeManager& resultCodes;
    const TBagScheduleManager& bagSchedules;
    TInstrumentManager& instruments;
};

// The data of the network devices as the program's managers hold it.
class TProgramDeviceData final : public TDeviceDataSource
{
public:
    explicit TProgramDeviceData(const TProgramDeviceParts& managers) : parts(managers) {}

    QByteArray installationId() const override;
    QByteArray buildDataBody(quint32 bit, qint64 instrumentId) const override;
    // After the unlocks went out, the users' sent unlocks are done once no instrument
    // waits for them any more.
    void dataSent(quint32 bit, qint64 instrumentId) override;

private:
    TProgramDeviceParts parts;
};
