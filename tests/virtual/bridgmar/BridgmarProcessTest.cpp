// The program itself, with this test as its starter and the message tool as centrifuges.
#include "comm/Execfile.h"

#include "tests/support/MessageTestKit.h"
#include "tests/virtual/bridgmar/BridgmarTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

bool processIsGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A child that nobody reaps stays behind as a zombie: it has ended all the same.
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

} // namespace

class BridgmarProcess : public ::testing::Test
{
protected:
    // Whatever was started without a QProcess ends with the test, even a failed one, so
    // that nothing holds on to the test's output.
    void TearDown() override
    {
        QList<qint64> started = detached;
        for (const QString& log : QDir(folder.path()).entryList({QStringLiteral("velocor-*.log")}))
            started.append(log.mid(8).chopped(4).toLongLong());
        for (const qint64 pid : started) {
            if (pid > 0 && !processIsGone(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    // Starts Bridgmar with the starter's handle and answers its greeting.
    void start(const QString& program)
    {
        starter.respond = [this](const TReceivedMessage& m) {
            if (m.key == 100 && processOfHandle(m.sender) == bridgmar->processId())
                starter.send(m.sender, 101);
        };
        bridgmar = std::make_unique<TTestProcess>(program, QStringList{QString::number(starter.handle())});
        const auto greeting = starter.nextWithKey(100);
        ASSERT_TRUE(greeting);
        handle = greeting->sender;
    }

    QByteArray answerTo(const QByteArray& telegram)
    {
        starter.send(handle, 120, telegram);
        const auto answer = starter.nextWithKey(121);
        return answer ? answer->text : QByteArray("(no answer)");
    }

    enum class TCentrifuge
    {
        None,
        Greeting,
        // Greeting only after the start round has stopped waiting for it.
        GreetingLate,
    };
    // A folder with a copy of Bridgmar, so that its "velocor" can be a stand-in: the
    // message tool, greeting like a centrifuge and answering every request alike.
    QString programFolder(TCentrifuge centrifuge)
    {
        const QString copy = folder.filePath(QStringLiteral("bridgmar"));
        EXPECT_TRUE(QFile::copy(programPath(QStringLiteral("bridgmar")), copy));
        if (centrifuge != TCentrifuge::None) {
            QFile script(folder.filePath(QStringLiteral("velocor")));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            // The round waits two seconds for a greeting.
            const QByteArray late = centrifuge == TCentrifuge::GreetingLate ? "sleep 3\n" : "";
            script.write("#!/bin/sh\n" + late + "exec '" +
                         QFile::encodeName(programPath(QStringLiteral("quorlane-msg"))) +
                         "' listen --greet \"$1:200\" --reply 210:211:05k6 --until 220 --timeout 15000 > '" +
                         QFile::encodeName(folder.path()) + "'/velocor-$$.log 2>&1\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return copy;
    }

    QByteArray centrifugeLogs() const
    {
        QByteArray logs;
        for (const QFileInfo& log : QDir(folder.path()).entryInfoList({QStringLiteral("velocor-*.log")})) {
            QFile file(log.filePath());
            file.open(QIODevice::ReadOnly);
            logs += "[" + file.readAll() + "]";
        }
        return logs;
    }

    bool centrifugeLogsShow(const QByteArray& line) const
    {
        return waitUntil([&] { return centrifugeLogs().contains(line); });
    }

    TMessageInbox starter;
    std::unique_ptr<TTestProcess> bridgmar;
    QList<qint64> detached;
    MessageHandle handle = 0;
    QTemporaryDir folder;
};

// The main program starts Bridgmar detached, learns its handle from the greeting and
// checks that the greeting comes from the process it started.
TEST_F(BridgmarProcess, HandshakeWithItsStarter)
{
    TExecFile launcher;
    launcher.CommandLine = programPath(QStringLiteral("bridgmar"));
    launcher.Parameters = {QString::number(starter.handle())};
    starter.respond = [&](const TReceivedMessage& m) {
        if (m.key == 100 && processOfHandle(m.sender) == launcher.ProcessId())
            starter.send(m.sender, 101);
    };
    ASSERT_TRUE(launcher.Execute());
    detached.append(launcher.ProcessId());
    const auto greeting = starter.nextWithKey(100);
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->text, QByteArray::number(greeting->sender));
    handle = greeting->sender;

    EXPECT_EQ(answerTo(framed("000SV")), framed("000SV0934V01"));

    starter.send(handle, 130);
    EXPECT_TRUE(waitUntil([&] { return processIsGone(launcher.ProcessId()); }));
}

TEST_F(BridgmarProcess, OnlyTheLastMessageOfTheDecodeIntervalCounts)
{
    start(programPath(QStringLiteral("bridgmar")));
    starter.send(handle, 120, framed("000RL"));
    starter.send(handle, 120, framed("000SV"));
    // Had the first been acted upon, its ENQ would have come first.
    EXPECT_EQ(starter.nextWithKey(121)->text, framed("000SV0934V01"));
    EXPECT_EQ(answerTo(framed("000RL")), ENQ);
}

TEST_F(BridgmarProcess, MessagesFromAForeignProcessAreIgnored)
{
    start(programPath(QStringLiteral("bridgmar")));
    for (const QString key : {"120", "130"}) {
        TTestProcess stranger(programPath(QStringLiteral("quorlane-msg")),
                              {"send", QString::number(handle), key, "\\x02000SV35\\x03"});
        EXPECT_TRUE(stranger.waitForExit());
        EXPECT_EQ(stranger.exitCode(), 0); // taken in, then dropped
    }
    // Long enough for the decode timer to have acted on anything it had accepted.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(starter.received.size(), 1u); // the greeting
    EXPECT_EQ(answerTo(framed("000RL")), ENQ);
}

TEST_F(BridgmarProcess, StartsRelaysToAndEndsItsCentrifuges)
{
    start(programFolder(TCentrifuge::Greeting));
    starter.send(handle, 110, "3,5,40");
    const auto roundOver = starter.nextWithKey(112);
    ASSERT_TRUE(roundOver);
    EXPECT_EQ(roundOver->text, "3,5") << "the addresses the round started";
    // Text: the place in the start round; number: the bus address.
    const QByteArray from = QByteArray::number(handle);
    EXPECT_TRUE(centrifugeLogsShow("201 " + from + " 3 1\n"));
    EXPECT_TRUE(centrifugeLogsShow("201 " + from + " 5 2\n"));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("velocor-*.log")}).size(), 2);

    EXPECT_EQ(answerTo(framed("05205K")), framed("05205k6"));
    // A command is acknowledged at once and passed on; this stand-in answers it anyway.
    EXPECT_EQ(answerTo(framed("05105F1")), ACK);
    EXPECT_TRUE(centrifugeLogsShow("210 " + from + " 0 05F1\n"));
    EXPECT_EQ(starter.nextWithKey(121)->text, framed("05105k6"));
    EXPECT_EQ(answerTo(framed("04104F1")), framed("040E60"));

    // Those listed, then all that are left.
    starter.send(handle, 111, "3");
    EXPECT_TRUE(waitUntil([&] { return centrifugeLogs().count("220 " + from) == 1; }));
    EXPECT_EQ(answerTo(framed("03103F1")), framed("030E60"));
    EXPECT_EQ(answerTo(framed("05105F1")), ACK);
    // Only the last message of a decode interval counts: the relayed answer comes first.
    EXPECT_TRUE(starter.nextWithKey(121));
    starter.send(handle, 111);
    EXPECT_TRUE(waitUntil([&] { return centrifugeLogs().count("220 " + from) == 2; }));
    EXPECT_EQ(answerTo(framed("05105F1")), framed("050E60"));

    starter.send(handle, 130);
    EXPECT_TRUE(bridgmar->waitForExit());
    EXPECT_EQ(bridgmar->exitCode(), 0);
}

// Without a Velocor program the round ends all the same and its addresses stay without one.
TEST_F(BridgmarProcess, CentrifugeThatCannotStartLeavesItsAddressEmpty)
{
    start(programFolder(TCentrifuge::None));
    starter.send(handle, 110, "7");
    EXPECT_TRUE(starter.nextWithKey(112));
    EXPECT_EQ(answerTo(framed("07107F1")), framed("070E60"));
}

// A centrifuge that starts slower than its round waits for it, as on a loaded machine: the
// round goes on without it, and its greeting registers its address when it comes.
TEST_F(BridgmarProcess, ACentrifugeThatGreetsAfterItsRoundIsRegisteredAllTheSame)
{
    start(programFolder(TCentrifuge::GreetingLate));
    starter.send(handle, 110, "6");
    const auto roundOver = starter.nextWithKey(112);
    ASSERT_TRUE(roundOver);
    EXPECT_EQ(roundOver->text, "6");
    EXPECT_TRUE(centrifugeLogsShow("201 " + QByteArray::number(handle) + " 6 1\n"));
    EXPECT_EQ(answerTo(framed("06206K")), framed("05205k6"));
}

// Its centrifuges end with it however it ends: killed, it tells them nothing, and they end
// all the same.
TEST_F(BridgmarProcess, ItsCentrifugesDoNotOutliveIt)
{
    start(programFolder(TCentrifuge::Greeting));
    starter.send(handle, 110, "4");
    ASSERT_TRUE(starter.nextWithKey(112));
    ASSERT_TRUE(centrifugeLogsShow("201 "));
    const QStringList logs = QDir(folder.path()).entryList({QStringLiteral("velocor-*.log")});
    ASSERT_EQ(logs.size(), 1);
    const qint64 centrifuge = logs.first().mid(8).chopped(4).toLongLong();
    ASSERT_FALSE(processIsGone(centrifuge));

    ::kill(pid_t(bridgmar->processId()), SIGKILL);
    // Well before the stand-in would give up on its own.
    EXPECT_TRUE(waitUntil([&] { return processIsGone(centrifuge); }, 5000));
    EXPECT_FALSE(centrifugeLogs().contains("220 ")) << "nobody told it to end";
}
