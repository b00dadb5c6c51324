#pragma once

#include "ui/main/BusDeviceDetailClass.h"

// The detail window of a "Velocor K2/Tarvex M" centrifuge, with its profiles and rotor.
class TWndDetailVK2 final : public TBusDeviceDetail
{
public:
    explicit TWndDetailVK2(TDeviceWindowManager& manager) : TBusDeviceDetail(TBusDeviceModel::VK2, manager)
    {
        setObjectName(QStringLiteral("WndDetailVK2"));
    }
};
