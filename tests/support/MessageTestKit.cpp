/*
 * Helpers for tests that talk to other programs: every wait runs the event loop until a condition
 * holds. The inbox stores each broadcast it receives in arrival order and hands them out through a
 * read cursor. The process wrapper appends standard output as it arrives, so output checks and the
 * handle lookup read one growing buffer.
 */
#include "tests/support/MessageTestKit.h"

#include "platform/EventWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>

bool waitUntil(const std::function<bool()>& done, int ms, int tickMs)
{
    // The running timer gives the event pump something to wake on every tickMs, so `done` is
    // tested again even when no other event arrives.
    QTimer tick;
    tick.start(tickMs);
    return pumpEventsUntil(done, QDeadlineTimer(ms));
}

std::function<bool()> atMostEvery(int ms, std::function<bool()> probe)
{
    struct Look
    {
        QElapsedTimer since;
        bool answer = false;
    };
    // Shared so that every copy of the returned function uses one cache; the first call always
    // probes, since `since` starts invalid.
    auto last = std::make_shared<Look>();
    return [=] {
        if (!last->since.isValid() || last->since.hasExpired(ms)) {
            last->answer = probe();
            last->since.start();
        }
        return last->answer;
    };
}

bool repeatUntil(const std::function<void()>& input, const std::function<bool()>& effect,
                 QDeadlineTimer deadline, int patienceMs, int tickMs)
{
    // The effect is tested before any input, and patience doubles each round, e.g. 2000, 4000,
    // 8000 ms.
    for (qint64 patience = patienceMs; !effect(); patience *= 2) {
        if (deadline.hasExpired())
            return false;
        input();
        // The wait is capped by what is left of the deadline: with patience 4000 and 2500 ms left,
        // it waits 2500.
        const qint64 wait = deadline.isForever() ? patience : std::min(patience, deadline.remainingTime());
        waitUntil(atMostEvery(tickMs, effect), int(wait), tickMs);
    }
    return true;
}

QString programPath(const QString& name)
{
    return QDir(QStringLiteral(QUORLANE_BIN_DIR)).absoluteFilePath(name);
}

bool runsProgram(qint64 process, const QString& program)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process));
    if (process <= 0 || !commandLine.open(QIODevice::ReadOnly))
        return false;
    // The command line is NUL-separated with the path first; only its file name is compared, so
    // "/usr/bin/xdotool" matches "xdotool".
    const QByteArray path = commandLine.readAll().split('\0').value(0);
    return !path.isEmpty() && QFileInfo(QString::fromLocal8Bit(path)).fileName() == program;
}

bool processIsKnown(qint64 process)
{
    return process > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(process));
}

void killProgram(qint64 process, const QString& program)
{
    if (runsProgram(process, program))
        ::kill(pid_t(process), SIGKILL);
}

TMessageInbox::TMessageInbox()
{
    transmitter.OnBroadcastMsg = [this](const QByteArray& text, double number, int key,
                                        MessageHandle sender) {
        // `respond` runs after the message is stored, so it can read `received` including this
        // one.
        received.push_back({key, text, number, sender});
        if (respond)
            respond(received.back());
    };
}

int TMessageInbox::send(MessageHandle target, quint32 key, const QByteArray& text, double number)
{
    transmitter.TargetHandle = target;
    transmitter.Key = key;
    transmitter.OutText = text;
    transmitter.OutData = number;
    return transmitter.Send();
}

std::optional<TReceivedMessage> TMessageInbox::next(int ms)
{
    // `taken` is a read cursor: messages stay in `received`, and each is returned once.
    if (!waitUntil([this] { return received.size() > taken; }, ms))
        return std::nullopt;
    return received[taken++];
}

std::optional<TReceivedMessage> TMessageInbox::nextWithKey(int key, int ms)
{
    const QDeadlineTimer deadline(ms);
    // Each skipped message is consumed, and each call gets only what is left of the one deadline.
    while (auto message = next(int(deadline.remainingTime()))) {
        if (message->key == key)
            return message;
    }
    return std::nullopt;
}

TTestProcess::TTestProcess(const QString& program, const QStringList& arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [this] { collected += process.readAllStandardOutput(); });
    process.start(program, arguments);
}

TTestProcess::~TTestProcess()
{
    kill();
}

MessageHandle TTestProcess::toolHandle(int ms)
{
    if (!waitForOutput("\n", ms) || !collected.startsWith("handle "))
        return 0;
    // For "handle 42\n", mid(7, 9 - 7) gives "42"; text that is not a number converts to 0, the
    // same as failure.
    return collected.mid(7, collected.indexOf('\n') - 7).toUInt();
}

bool TTestProcess::waitForOutput(const QByteArray& text, int ms)
{
    return waitUntil([&] { return collected.contains(text); }, ms);
}

bool TTestProcess::waitForExit(int ms)
{
    return waitUntil([this] { return process.state() == QProcess::NotRunning; }, ms);
}

void TTestProcess::kill()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    // Waits up to 3 s so the process has finished before the QProcess is destroyed.
    process.waitForFinished(3000);
}
