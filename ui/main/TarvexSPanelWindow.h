#pragma once

#include "ui/main/BusDevicePanelClass.h"

// The panel of a "Tarvex S/Tarvex L" centrifuge, which may run by ACE instead of time.
class TWndPanelTarvexS final : public TBusDevicePanel
{
public:
    explicit TWndPanelTarvexS(TDeviceWindowManager& manager)
        : TBusDevicePanel(TBusDeviceModel::TarvexS, manager)
    {
        setObjectName(QStringLiteral("WndPanelTarvexS"));
    }
};
