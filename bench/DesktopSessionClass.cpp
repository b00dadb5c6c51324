/*
 * Gives the benchmark an X display and a session bus. It takes those named by DISPLAY and
 * DBUS_SESSION_BUS_ADDRESS, and for each one that is missing it starts a private Xvfb or
 * dbus-daemon whose first output line names it. The object owns these servers and ends them, bus
 * first, in its destructor. A server that fails to start or stays silent leaves its name empty.
 */
#include "DesktopSessionClass.h"

#include <QStringList>

namespace {

// A server of the benchmark's own, which writes where to reach it as its first line.
std::unique_ptr<QProcess> startPrivateServer(const QString& program, const QStringList& arguments,
                                             QString& firstLine)
{
    auto server = std::make_unique<QProcess>();
    server->start(program, arguments);
    QByteArray line;
    // Reads until a newline arrives; the loop also stops when the program cannot start or prints
    // nothing for 10 s, so firstLine can end up empty.
    while (server->waitForStarted(5000) && !line.endsWith('\n') && server->waitForReadyRead(10000))
        line += server->readAllStandardOutput();
    firstLine = QString::fromLatin1(line.trimmed());
    return server;
}

void endPrivateServer(const std::unique_ptr<QProcess>& server)
{
    if (!server)
        return;
    server->terminate();
    server->waitForFinished(3000);
}

} // namespace

TDesktopSession::TDesktopSession()
    : displayName(qEnvironmentVariable("DISPLAY")), busAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))
{
    if (displayName.isEmpty()) {
        // Xvfb picks a free display and writes its number.
        QString number;
        xServer = startPrivateServer(QStringLiteral("Xvfb"),
                                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp"), QStringLiteral("-noreset")},
                                     number);
        if (!number.isEmpty())
            displayName = u':' + number;
    }
    if (busAddress.isEmpty())
        bus = startPrivateServer(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
            busAddress);
}

TDesktopSession::~TDesktopSession()
{
    endPrivateServer(bus);
    endPrivateServer(xServer);
}
