// The real programs: this test stands in for the main program, starts Bridgmar, and
// Bridgmar starts a real Velocor.
#include "comm/LegacyDeviceCommunication.h"
#include "tests/support/MessageTestKit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A request to the centrifuge at address 5, or its answer, framed as on the bus.
QByteArray framed(const QByteArray& payload)
{
    return frameTelegram(buildTelegramText(5, TelegramClass::Request, payload));
}

} // namespace

class VelocorProcess : public ::testing::Test
{
protected:
    // The Velocors that run with a messenger in this test's private folder (a killed one
    // leaves its messenger behind).
    QList<qint64> centrifugeProcesses() const
    {
        QList<qint64> processes;
        for (const MessageHandle handle : messengerHandles()) {
            const qint64 process = processOfHandle(handle);
            if (process != QCoreApplication::applicationPid() && process != bridgmar->processId() &&
                runsProgram(process, QStringLiteral("velocor")))
                processes.append(process);
        }
        return processes;
    }

    // A Velocor that outlived a failed test ends with it.
    void TearDown() override
    {
        for (const qint64 process : centrifugeProcesses())
            killProgram(process, QStringLiteral("velocor"));
    }

    TMessageInbox quorlane;
    std::unique_ptr<TTestProcess> bridgmar;
};

TEST_F(VelocorProcess, BridgmarRelaysAVersionQueryToARealVelocor)
{
    quorlane.respond = [this](const TReceivedMessage& m) {
        if (m.key == 100 && processOfHandle(m.sender) == bridgmar->processId())
            quorlane.send(m.sender, 101);
    };
    bridgmar = std::make_unique<TTestProcess>(programPath(QStringLiteral("bridgmar")),
                                              QStringList{QString::number(quorlane.handle())});
    const auto greeting = quorlane.nextWithKey(100);
    ASSERT_TRUE(greeting);
    const MessageHandle interface = greeting->sender;

    // Bridgmar's start round gives a starting Velocor 2 s to greet, and takes one that greets
    // later on when it greets: until then the query is answered with error 60, and it is asked
    // again.  Should a query reach Bridgmar in the same decode interval as the greeting, which
    // it then replaces (only the latest message counts), the Velocor waits behind its error
    // box: the centrifuges are started again, as a person would start the communication again.
    const QByteArray version = framed("05v0815V99");
    const auto answered = [&] {
        return std::any_of(quorlane.received.begin(), quorlane.received.end(),
                           [&](const TReceivedMessage& m) { return m.key == 121 && m.text == version; });
    };
    for (int round = 0; !answered() && round < 3; ++round) {
        for (const qint64 process : centrifugeProcesses())
            killProgram(process, QStringLiteral("velocor"));
        quorlane.send(interface, 110, "5");
        ASSERT_TRUE(quorlane.nextWithKey(112));
        repeatUntil([&] { quorlane.send(interface, 120, framed("05V")); }, answered, QDeadlineTimer(30000));
    }
    ASSERT_TRUE(answered());
    EXPECT_TRUE(waitUntil([&] { return centrifugeProcesses().size() == 1; }));

    // Ending the centrifuges ends the Velocor without a question.
    quorlane.send(interface, 111);
    EXPECT_TRUE(waitUntil([&] { return centrifugeProcesses().isEmpty(); }));
    quorlane.send(interface, 130);
    EXPECT_TRUE(bridgmar->waitForExit());
}
