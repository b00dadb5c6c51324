/*
 * Wraps a QSerialPort with the fixed line settings of the fieldbus interface. Every non-empty read
 * goes to OnReceiveData. A failed open becomes the result code by which the port search tells
 * ports apart.
 */
#include "comm/ComPortClass.h"

TSerialComPort::TSerialComPort()
{
    QObject::connect(&port, &QSerialPort::readyRead, [this] {
        const QByteArray bytes = port.readAll();
        if (OnReceiveData && !bytes.isEmpty())
            OnReceiveData(bytes);
    });
}

QString TSerialComPort::deviceName(int portNumber)
{
    // COM3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

TSerialComPort::OpenResult TSerialComPort::openDevice(const QString& device)
{
    // Closing first lets one object be reopened under another device name with fresh settings.
    port.close();
    port.setPortName(device);
    port.setBaudRate(QSerialPort::Baud19200);
    port.setParity(QSerialPort::EvenParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (port.open(QIODevice::ReadWrite))
        return Opened;
    // Any error other than a missing device or denied access becomes Failed.
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return NotFound;
    case QSerialPort::PermissionError:
        return AccessDenied;
    default:
        return Failed;
    }
}

void TSerialComPort::write(const QByteArray& bytes)
{
    if (port.isOpen())
        port.write(bytes);
}
