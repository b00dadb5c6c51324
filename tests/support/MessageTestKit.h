#pragma once

#include "comm/Brdcast.h"

#include <QProcess>
#include <functional>
#include <optional>
#include <vector>

// Helpers for tests that exchange messages with other programs.

struct TReceivedMessage
{
    int key = 0;
    QByteArray text;
    double number = 0;
    MessageHandle sender = 0;
};

// Runs the event loop until `done` holds or `ms` have passed. Also wakes on its own every
// `tickMs`, for conditions that no event announces (a file another process writes).
bool waitUntil(const std::function<bool()>& done, int ms = 3000, int tickMs = 5);

// The absolute path of an executable in the build's program folder.
QString programPath(const QString& name);

// Whether the process runs that program (a process that has ended, even one not yet
// reaped, has no command line).
bool runsProgram(qint64 process, const QString& program);
// Ends the process at once if it still runs that program, and not whatever took over the
// id of one that ended.
void killProgram(qint64 process, const QString& program);

// A messenger that keeps what it receives; `respond` may answer from inside the handler.
class TMessageInbox
{
public:
    TMessageInbox();

    MessageHandle handle() const { return transmitter.OwnHandle(); }
    int send(MessageHandle target, quint32 key, const QByteArray& text = {}, double number = 0);

    // The oldest message not taken yet, waiting up to `ms` for one to arrive.
    std::optional<TReceivedMessage> next(int ms = 3000);
    // Skips messages until one with `key` arrives.
    std::optional<TReceivedMessage> nextWithKey(int key, int ms = 3000);

    std::vector<TReceivedMessage> received;
    std::function<void(const TReceivedMessage&)> respond;

private:
    TBroadcast transmitter;
    size_t taken = 0;
};

// A program run for a test; its standard output is collected, its errors pass through.
// A program still running at the end of the test is killed.
class TTestProcess
{
public:
    TTestProcess(const QString& program, const QStringList& arguments);
    ~TTestProcess();

    // The handle that the message tool prints first.
    MessageHandle toolHandle(int ms = 3000);
    bool waitForOutput(const QByteArray& text, int ms = 3000);
    QByteArray output() const { return collected; }
    bool waitForExit(int ms = 3000);
    int exitCode() const { return process.exitCode(); }
    qint64 processId() const { return process.processId(); }
    void kill();

private:
    QProcess process;
    QByteArray collected;
};
