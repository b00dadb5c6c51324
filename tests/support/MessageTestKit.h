#pragma once

#include "comm/Brdcast.h"

#include <QDeadlineTimer>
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
// `tickMs`, for conditions that no event announces (a file another process writes). The
// bound is for a partner that never answers: a loaded machine may take seconds.
bool waitUntil(const std::function<bool()>& done, int ms = 20000, int tickMs = 5);

// `probe`, asked at most once in `ms` and otherwise answered as last time: for looks at
// another program that start a program of their own (xdotool), in waits that test after
// every batch of events.
std::function<bool()> atMostEvery(int ms, std::function<bool()> probe);

// Gives an input to another program until its effect shows, as a loaded machine may lose
// one: the input is given again whenever the effect has not shown within the patience,
// which doubles each time, so that an input which is only slow to show is not repeated in a
// hurry. The input must therefore be harmless when it comes after one that was taken (a key
// that is disabled in the state it leads to, or an input that first looks whether it is still
// due). Nothing is given while the effect shows. False when the deadline passed first.
bool repeatUntil(const std::function<void()>& input, const std::function<bool()>& effect,
                 QDeadlineTimer deadline, int patienceMs = 2000, int tickMs = 100);

// The absolute path of an executable in the build's program folder.
QString programPath(const QString& name);

// Whether the process runs that program (a process that has ended, even one not yet
// reaped, has no command line).
bool runsProgram(qint64 process, const QString& program);
// Ends the process at once if it still runs that program, and not whatever took over the
// id of one that ended.
void killProgram(qint64 process, const QString& program);
// Whether the process is still known to the system: it runs, or it has ended and nobody
// has reaped it yet.
bool processIsKnown(qint64 process);

// A messenger that keeps what it receives; `respond` may answer from inside the handler.
class TMessageInbox
{
public:
    TMessageInbox();

    MessageHandle handle() const { return transmitter.OwnHandle(); }
    int send(MessageHandle target, quint32 key, const QByteArray& text = {}, double number = 0);

    // The oldest message not taken yet, waiting up to `ms` for one to arrive.
    std::optional<TReceivedMessage> next(int ms = 20000);
    // Skips messages until one with `key` arrives.
    std::optional<TReceivedMessage> nextWithKey(int key, int ms = 20000);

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
    MessageHandle toolHandle(int ms = 20000);
    bool waitForOutput(const QByteArray& text, int ms = 20000);
    QByteArray output() const { return collected; }
    bool waitForExit(int ms = 20000);
    int exitCode() const { return process.exitCode(); }
    qint64 processId() const { return process.processId(); }
    void kill();

private:
    QProcess process;
    QByteArray collected;
};
