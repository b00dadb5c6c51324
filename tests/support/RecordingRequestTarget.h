#pragma once

#include "data/DeviceRequestTargetClass.h"

#include <vector>

// A network road that only records the request bits raised on it.
class TRecordingRequestTarget : public TDeviceRequestTarget
{
public:
    // instrumentId 0: raised on every device.
    struct TRaised
    {
        quint32 bits;
        qint64 instrumentId;
        bool operator==(const TRaised&) const = default;
    };

    void raiseRequestOnDevice(quint32 bits, qint64 instrumentId) override
    {
        raised.push_back({bits, instrumentId});
    }
    void raiseRequestOnAllDevices(quint32 bits) override { raised.push_back({bits, 0}); }

    std::vector<TRaised> raised;
};
