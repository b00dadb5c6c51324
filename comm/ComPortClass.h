#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>

// The serial port of the fieldbus interface. Only the interface search opens it; the
// telegram layer writes its bus-stop and line-reset telegrams to it and reads what
// arrives on it like any other answer.
class TComPort
{
public:
    virtual ~TComPort() = default;

    virtual bool isOpen() const = 0;
    // Bytes written to a closed port are dropped.
    virtual void write(const QByteArray& bytes) = 0;

    // The bytes that arrived, as they come.
    std::function<void(const QByteArray& bytes)> OnReceiveData;
};

// The port on a real serial line: 19200 baud, even parity, 8 data bits, 1 stop bit.
class TSerialComPort final : public TComPort
{
public:
    // The system codes of an open, by which the port search tells ports apart.
    enum OpenResult
    {
        Opened = 0,
        NotFound = 2,
        // The port exists but is in use.
        AccessDenied = 5,
        Failed = 31,
    };

    TSerialComPort();

    // COMn is /dev/ttyS(n-1).
    static QString deviceName(int portNumber);

    OpenResult open(int portNumber) { return openDevice(deviceName(portNumber)); }
    OpenResult openDevice(const QString& device);
    void close() { port.close(); }

    bool isOpen() const override { return port.isOpen(); }
    void write(const QByteArray& bytes) override;

private:
    QSerialPort port;
};
