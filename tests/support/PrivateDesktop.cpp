#include "tests/support/PrivateDesktop.h"

#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateAccount.h"

#include <QFile>
#include <QStandardPaths>

#include <iostream>
#include <string>

TPrivateDesktop::~TPrivateDesktop()
{
    stopProcess(windowManager);
    // The accessibility bus and its registry, which the bus started, end with it.
    stopProcess(sessionBus);
}

bool TPrivateDesktop::start(int budgetMs)
{
    until = QDeadlineTimer(budgetMs);
    if (!home.isValid() || !server.start(until))
        return false;
    makeXdgFolders(home.path(), [&](const char* variable, const QString& folder) {
        environment.insert(QString::fromLatin1(variable), folder);
    });
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Exit codes count: the leak check of a sanitized build ignores the system libraries'
    // leaks there as in the tests.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" QUORLANE_LSAN_SUPPRESSIONS));
    return true;
}

bool TPrivateDesktop::windowManagerInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

// An openbox that ended before it took the screen is started once more, and says why on the
// test's output: a window manager that never came cost a test its whole budget once, with no
// word of what had happened.
bool TPrivateDesktop::startWindowManager()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        windowManager.setProcessEnvironment(environment);
        windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!windowManager.waitForStarted(int(until.remainingTime())))
            return false;
        const QString managing = waitFor(
            [&] {
                return server.xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                               .contains(QStringLiteral("window id"))
                           ? QStringLiteral("ja")
                           : QString();
            },
            [&] { return windowManager.state() == QProcess::NotRunning; });
        if (!managing.isEmpty())
            return true;
        if (windowManager.state() != QProcess::NotRunning)
            return false;
        std::cerr << "openbox ended before it took the screen ("
                  << (windowManager.exitStatus() == QProcess::CrashExit
                          ? std::string("crashed")
                          : "exit code " + std::to_string(windowManager.exitCode()))
                  << ")\n";
    }
    return false;
}

QString TPrivateDesktop::missingScreenReaderTool()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return QStringLiteral("dbus-daemon");
    // The session bus starts the accessibility bus by this service.
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("dbus-1/services/org.a11y.Bus.service"))
            .isEmpty())
        return QStringLiteral("at-spi2-core");
    return QString();
}

// The bus and what it starts live in the account's folders, never in the user's.
bool TPrivateDesktop::startSessionBus()
{
    const QString socket = folder("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    sessionBus.setProcessEnvironment(environment);
    sessionBus.setStandardOutputFile(QProcess::nullDevice());
    sessionBus.setStandardErrorFile(QProcess::nullDevice());
    sessionBus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--address=unix:path=") + socket});
    if (!sessionBus.waitForStarted(int(until.remainingTime())) ||
        waitFor([&] { return QFile::exists(socket) ? socket : QString(); }).isEmpty())
        return false;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + socket);
    return true;
}

QString TPrivateDesktop::folder(const char* variable) const
{
    return xdgFolder(home.path(), variable);
}

bool TPrivateDesktop::startProgram(QProcess& program, const QProcessEnvironment& with) const
{
    program.setProcessEnvironment(with);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programPath(QStringLiteral("quorlane-plus")), {});
    return program.waitForStarted(int(until.remainingTime()));
}

// Another program's state is looked at no more than every 100 ms: each look starts a tool.
QString TPrivateDesktop::waitFor(const std::function<QString()>& probe,
                                 const std::function<bool()>& givesUp) const
{
    QString answer;
    waitUntil(atMostEvery(100, [&] { return !(answer = probe()).isEmpty() || (givesUp && givesUp()); }),
              int(until.remainingTime()), 100);
    return answer;
}

// A window that a person would see within seconds and that has not come in a minute will not
// come: the test ends then, naming what the screen showed instead, rather than at its budget.
QString TPrivateDesktop::waitForWindow(const QString& title, const std::function<bool()>& givesUp) const
{
    constexpr int windowComesMs = 60000;
    const QDeadlineTimer within(windowComesMs);
    const QString window = waitFor([&] { return server.windowsNamed(title).value(0); },
                                   [&] { return within.hasExpired() || (givesUp && givesUp()); });
    if (window.isEmpty() && within.hasExpired())
        std::cerr << "No window \"" << title.toStdString() << "\" within " << windowComesMs / 1000
                  << " s; visible windows: \"" << server.visibleWindowTitles().join(QStringLiteral("\", \"")).toStdString()
                  << "\"\n";
    return window;
}

bool TPrivateDesktop::pressUntilGone(const QString& window, const QString& key,
                                     const std::function<bool()>& givesUp) const
{
    const auto shown = [&] {
        return server
            .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral(".")})
            .split(u'\n')
            .contains(window);
    };
    return repeatUntil(
        [&] {
            if (!shown())
                return;
            server.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
            server.xdotool({QStringLiteral("key"), key});
        },
        [&] { return !shown() || (givesUp && givesUp()); }, until);
}
