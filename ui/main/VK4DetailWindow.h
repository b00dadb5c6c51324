#pragma once

#include "ui/main/BusDeviceDetailClass.h"

// The detail window of a "Velocor K4/Velocor K7" centrifuge, with start delay and delta temperature.
class TWndDetailVK4 final : public TBusDeviceDetail
{
public:
    explicit TWndDetailVK4(TDeviceWindowManager& manager) : TBusDeviceDetail(TBusDeviceModel::VK4, manager)
    {
        setObjectName(QStringLiteral("WndDetailVK4"));
    }
};
