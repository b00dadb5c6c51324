#pragma once

#include "ui/main/BusDevicePanelClass.h"

// The panel of a "Velocor K4/Velocor K7" centrifuge, which counts run time in minutes.
class TWndPanelVK4 final : public TBusDevicePanel
{
public:
    explicit TWndPanelVK4(TDeviceWindowManager& manager) : TBusDevicePanel(TBusDeviceModel::VK4, manager)
    {
        setObjectName(QStringLiteral("WndPanelVK4"));
    }
};
