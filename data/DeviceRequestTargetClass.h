#pragma once

#include <QtGlobal>

// The request bits of a network device for the data that the instruments' twelve pending
// update flags stand for, in the order of those flags.
enum DeviceRequestBit : quint32
{
    drbUsers = 0x1,
    drbPrograms = 0x2,
    drbBagResults = 0x4,
    drbRunResults = 0x8,
    drbBagSchedule = 0x10,
    drbBcrOptions = 0x20,
    drbGmpConfig = 0x40,
    drbLockEvents = 0x80,
    drbPinSetup = 0x100,
    drbUserLockout = 0x200,
    drbUserUnlock = 0x400,
    drbDeviceClock = 0x800,
};

// The network road as the instrument manager sees it: work for a device is asked for only
// by raising its request bits, which the device's state machine serves on its next tick.
// The communication handler implements it.
class TDeviceRequestTarget
{
public:
    virtual ~TDeviceRequestTarget() = default;

    // Nothing happens for an instrument that has no device.
    virtual void raiseRequestOnDevice(quint32 bits, qint64 instrumentId) = 0;
    virtual void raiseRequestOnAllDevices(quint32 bits) = 0;
};
