#pragma once

#include "ui/main/BusDeviceDetailClass.h"

// The detail window of a "Tarvex S/Tarvex L" centrifuge, with ACE, slow start and stop.
class TWndDetailTarvexS final : public TBusDeviceDetail
{
public:
    explicit TWndDetailTarvexS(TDeviceWindowManager& manager)
        : TBusDeviceDetail(TBusDeviceModel::TarvexS, manager)
    {
        setObjectName(QStringLiteral("WndDetailTarvexS"));
    }
};
