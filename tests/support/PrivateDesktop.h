#pragma once

#include "tests/support/PrivateXServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// A desktop of the test's own for the real main program: a private X server, a private
// account (its XDG folders below a temporary folder), a window manager when asked, and the
// ways a person works the windows there, all within the test's time budget. Waits give up
// early when `givesUp` holds (the program has ended, say).
class TPrivateDesktop
{
public:
    ~TPrivateDesktop();

    // The first tool such a test needs that is not installed; empty when all are.
    static QString missingTool() { return TPrivateXServer::missingTool(); }

    // Starts the X server and makes the account; false when the X server told no display.
    bool start(int budgetMs);
    // A window manager (openbox) gives frames, title bars and focus rules as on a desktop;
    // without one the windows stay as the X server alone shows them.
    static bool windowManagerInstalled();
    // False when it did not start or did not take the screen.
    bool startWindowManager();
    // What a screen reader needs that is not installed (the session bus, the accessibility
    // bus it starts); empty when all is.
    static QString missingScreenReaderTool();
    // A session bus of the account's own, for the programs started from now on and for a
    // screen reader (TScreenReader); false when it did not come up.
    bool startSessionBus();
    QString sessionBusAddress() const
    {
        return environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    // The account's folder of that XDG variable.
    QString folder(const char* variable) const;
    // Starts the main program on this desktop and account, its output on the test's.
    bool startProgram(QProcess& program) const { return startProgram(program, environment); }
    // The same with the environment given, made from programEnvironment().
    bool startProgram(QProcess& program, const QProcessEnvironment& with) const;
    QProcessEnvironment programEnvironment() const { return environment; }

    QString waitFor(const std::function<QString()>& probe, const std::function<bool()>& givesUp = {}) const;
    // The first visible window whose title is exactly this, once it is there.
    QString waitForWindow(const QString& title, const std::function<bool()>& givesUp = {}) const;
    // Gives a window the keyboard and presses a key until the window has closed; the key goes
    // to that window only, never to the one that follows it.
    bool pressUntilGone(const QString& window, const QString& key,
                        const std::function<bool()>& givesUp = {}) const;

    const TPrivateXServer& xServer() const { return server; }
    const QDeadlineTimer& deadline() const { return until; }

private:
    QTemporaryDir home;
    QDeadlineTimer until;
    TPrivateXServer server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess windowManager;
    QProcess sessionBus;
};
