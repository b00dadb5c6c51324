#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// Asks the process to end, and kills it when it does not within a few seconds.
void stopProcess(QProcess& process);

// An X server of the test's own (Xvfb on a display it picks), for end-to-end tests that
// drive the real programs' windows with xdotool as a person would.
class TPrivateXServer
{
public:
    ~TPrivateXServer() { stopProcess(server); }

    // The first of Xvfb and xdotool that is not installed; empty when both are.
    static QString missingTool();

    // False when Xvfb did not start or told no display before the deadline.
    bool start(const QDeadlineTimer& deadline);
    // ":N", for the DISPLAY of the programs that are to show their windows here.
    QString display() const { return displayName; }

    // xdotool on this display; what it printed, trimmed. It is waited for however slow a
    // loaded machine makes it (one ended early would have given only part of an input), and
    // the event loop runs while it works.
    QString xdotool(const QStringList& arguments) const;
    // xprop on this display, waited for as xdotool is: what it printed, trimmed.
    QString xprop(const QStringList& arguments) const;
    // The visible windows whose title is exactly this, in the order xdotool lists them.
    QStringList windowsNamed(const QString& title) const;
    // The titles of all visible windows, for a test to say what it saw instead.
    QStringList visibleWindowTitles() const;
    // Asks the window (xdotool's id) to close, as a window manager's close button does
    // (WM_DELETE_WINDOW); false when the request could not be sent.
    bool requestClose(const QString& windowId) const;
    // What the whole screen shows; null when it could not be read.
    QImage screenImage() const;

private:
    struct TToolRun
    {
        QString output;
        // It died of an X error, as Xlib ends a client by default.
        bool xError = false;
    };
    TToolRun runTool(const QString& program, const QStringList& arguments) const;

    QProcess server;
    QString displayName;
};
