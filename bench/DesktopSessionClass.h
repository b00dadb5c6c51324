#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// The X server and the session bus that the programs under measure run in, as a desktop
// has them: those of DISPLAY and DBUS_SESSION_BUS_ADDRESS, else private ones (Xvfb, which
// stays as it is when the last program leaves it, and dbus-daemon) that end with this
// object.  Without a session bus, the first widget text of a program switches the
// accessibility bridge on, and it waits for a bus that a desktop would have.  Needs a Qt
// application.
class TDesktopSession
{
public:
    TDesktopSession();
    ~TDesktopSession();
    TDesktopSession(const TDesktopSession&) = delete;
    TDesktopSession& operator=(const TDesktopSession&) = delete;

    // ":N"; empty when no X server could be had.
    const QString& display() const { return displayName; }
    // Empty when no bus could be had.
    const QString& sessionBusAddress() const { return busAddress; }

private:
    std::unique_ptr<QProcess> xServer;
    std::unique_ptr<QProcess> bus;
    QString displayName;
    QString busAddress;
};
