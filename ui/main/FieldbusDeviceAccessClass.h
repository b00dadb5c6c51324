#pragma once

#include "comm/LegacyDataProcessing.h"
#include "comm/Net_type.h"

struct TFieldbusRunLinks;

// How the bus device windows and the bag data input window reach the centrifuge records.
// A communication stop frees the records, so a window keeps only its device's bus address
// and looks the record up here whenever it draws or acts; a device that is gone reads as
// nullptr.  The program attaches the communication's device list and the run links once
// it has built them, and detaches them before they go.
class TFieldbusDeviceAccess
{
public:
    void attach(tFieldbusDeviceList& deviceList, TFieldbusRunLinks& runLinks)
    {
        devices = &deviceList;
        links = &runLinks;
    }
    void detach()
    {
        devices = nullptr;
        links = nullptr;
    }

    tZentrifugendaten* find(qint32 busAddress) const
    {
        return devices ? findDevice(*devices, busAddress) : nullptr;
    }
    // Empty while nothing is attached.
    tFieldbusDeviceList* deviceList() const { return devices; }
    TFieldbusRunLinks* runLinks() const { return links; }

private:
    tFieldbusDeviceList* devices = nullptr;
    TFieldbusRunLinks* links = nullptr;
};
