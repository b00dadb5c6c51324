#pragma once

#include "ui/main/BusDevicePanelClass.h"

// The panel of a "Velocor K2/Tarvex M" centrifuge: speed or RCF, never a start delay.
class TWndPanelVK2 final : public TBusDevicePanel
{
public:
    explicit TWndPanelVK2(TDeviceWindowManager& manager) : TBusDevicePanel(TBusDeviceModel::VK2, manager)
    {
        setObjectName(QStringLiteral("WndPanelVK2"));
    }
};
