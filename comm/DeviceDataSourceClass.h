#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a network device takes from the rest of the program: whose it is, the bodies of
// the twelve data kinds that the instruments' update flags stand for, and where it reports
// that such data reached the device.  Data kinds are named by their request bit (0x1 to
// 0x800, DeviceRequestBit).
class TDeviceDataSource
{
public:
    virtual ~TDeviceDataSource() = default;

    // This installation's id as it is now.
    virtual QByteArray installationId() const = 0;
    virtual QByteArray buildDataBody(quint32 bit, qint64 instrumentId) const = 0;
    // The instrument's update flag of that bit is cleared.
    virtual void dataSent(quint32 bit, qint64 instrumentId) = 0;
};
