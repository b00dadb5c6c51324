// The window's logic, driven in this process: start-up, telegram checks, partners.
#include "virtual/bridgmar/MainUnit.h"

#include "tests/support/MessageTestKit.h"
#include "tests/virtual/bridgmar/BridgmarTestKit.h"

#include <gtest/gtest.h>

using Bridgmar::TWndMain;

namespace {

// Each expected box text is compared whole, its "\n\r" line breaks included, so any change to the
// window's wording fails the start-up tests.
const QString manualStartText = QStringLiteral(
    "The virtual fieldbus interface software cannot be started\n\rmanually. It will be started by "
    "Quorlane Plus if fieldbus\n\rdevices are registered in the device management.");
const QString timeoutText = QStringLiteral("A timeout occurred while connecting to Quorlane Plus.\n\rPlease "
                                           "try to start the demo of Quorlane Plus again.");
const QString invalidHandleText = QStringLiteral(
    "The Quorlane Plus handle is invalid. Please try to start\n\rthe demo of Quorlane Plus again.");

} // namespace

// A bad command line must show exactly one box, end the program exactly once and leave the window
// unconnected. No parameter at all gives the manual-start text, and anything that is not a usable
// handle gives the invalid-handle text.
TEST(BridgmarStartUp, BadCommandLineShowsItsBoxAndEnds)
{
    struct Case
    {
        QStringList parameters;
        QString text;
    };
    // The cases are letters, a number with a trailing letter, a negative number, zero, and a
    // number too large for 32 bits.
    const Case cases[] = {
        {{}, manualStartText},
        {{"abc"}, invalidHandleText},
        {{"12x"}, invalidHandleText},
        {{"-16"}, invalidHandleText},
        {{"0"}, invalidHandleText}, // would address every program
        {{"99999999999"}, invalidHandleText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.join(u' ').toStdString());
        TRecordingShell shell;
        // Each case gets a fresh shell and window, so boxes and ends from one case are never
        // counted in the next.
        TWndMain wnd(c.parameters, shell);
        wnd.FormShow();
        EXPECT_EQ(shell.errors, QStringList{c.text});
        EXPECT_EQ(shell.ended, 1);
        EXPECT_FALSE(wnd.isConnected());
    }
}

TEST(BridgmarStartUp, GreetsTheStarterAndConnectsOnItsAnswer)
{
    TMessageInbox starter;
    // The starter answers whatever it receives with key 101, sent from its own handle.
    starter.respond = [&](const TReceivedMessage& m) { starter.send(m.sender, 101); };
    TRecordingShell shell;
    TWndMain wnd({QString::number(starter.handle())}, shell);
    // FormShow waits for the answer itself: the checks follow it at once, with no event loop run
    // in between.
    wnd.FormShow();
    EXPECT_TRUE(wnd.isConnected());
    EXPECT_TRUE(shell.errors.isEmpty());
    EXPECT_EQ(shell.ended, 0);
    // Exactly one message reaches the starter. It has key 100, its text is the window's own handle
    // in decimal, and its sender is that same handle.
    ASSERT_EQ(starter.received.size(), 1u);
    EXPECT_EQ(starter.received[0].key, 100);
    EXPECT_EQ(starter.received[0].text, QByteArray::number(wnd.OwnHandle()));
    EXPECT_EQ(starter.received[0].sender, wnd.OwnHandle());
}

// An answer from any messenger but the starter's does not count.
TEST(BridgmarStartUp, WithoutTheStartersAnswerTimesOut)
{
    TMessageInbox starter;
    TMessageInbox impostor;
    // The greeting does reach the starter, but the 101 reply comes from another handle, so the
    // window waits on until its time-out box.
    starter.respond = [&](const TReceivedMessage& m) { impostor.send(m.sender, 101); };
    TRecordingShell shell;
    TWndMain wnd({QString::number(starter.handle())}, shell);
    wnd.FormShow();
    EXPECT_FALSE(wnd.isConnected());
    EXPECT_EQ(shell.errors, QStringList{timeoutText});
    EXPECT_EQ(shell.ended, 1);
}

class BridgmarTelegram : public ::testing::Test
{
protected:
    // Only the key-100 greeting is answered, so the telegram answers sent to the starter later set
    // off no further replies.
    void SetUp() override
    {
        starter.respond = [this](const TReceivedMessage& m) {
            if (m.key == 100)
                starter.send(m.sender, 101);
        };
        wnd.FormShow();
        ASSERT_TRUE(wnd.isConnected());
    }

    // Hands a message to the window as if it had arrived, and lets its decode timer fire.
    void deliver(int key, const QByteArray& text, MessageHandle sender)
    {
        wnd.TransmitterBroadcastMsg(text, 0, key, sender);
        wnd.DecodeTimerEvent();
    }

    // Sends the telegram with key 120 from the starter's handle and takes the next key-121 message
    // the starter received. "(no answer)" keeps a missing answer readable in the failure output.
    QByteArray answerTo(const QByteArray& telegram)
    {
        deliver(120, telegram, starter.handle());
        const auto answer = starter.nextWithKey(121);
        return answer ? answer->text : QByteArray("(no answer)");
    }

    TMessageInbox starter;
    TRecordingShell shell;
    // Members are built in declaration order, so starter and shell exist before the window is
    // given the starter's handle and the shell.
    TWndMain wnd{{QString::number(starter.handle())}, shell};
};

TEST_F(BridgmarTelegram, CheckedTelegramsGetTheInterfacesAnswer)
{
    struct Case
    {
        const char* name;
        QByteArray telegram;
        QByteArray answer;
    };
    const QByteArray data32(32, 'D');
    // Answers to passing telegrams begin with the telegram's address: 05 gives "050E60" and 12
    // gives "120E60". Rejected telegrams are answered with 000. The checks have an order: 33 data
    // characters give the length answer even at address 31, which alone gives its own answer.
    const Case cases[] = {
        {"address 31", framed("31205K"), framed("000E30")},
        {"address 00 with type 2", framed("00205K"), framed("000E32")},
        {"type 3", framed("05305K"), framed("000E31")},
        {"type is a hexadecimal digit", framed("05A05K"), framed("000E31")},
        {"address 31 with type 3: the later check wins", framed("31305K"), framed("000E31")},
        {"33 data characters", framed("052" + data32 + "D"), framed("000E21")},
        {"address 31 with 33 data characters", framed("312" + data32 + "D"), framed("000E21")},
        {"32 data characters pass", framed("052" + data32), framed("050E60")},
        {"command without centrifuge", framed("05105F1"), framed("050E60")},
        {"request without centrifuge", framed("12212Z0"), framed("120E60")},
        {"command to the interface's address", framed("00100F1"), framed("000E60")},
        {"RL to the interface", framed("000RL"), ENQ},
        {"SV to the interface", framed("000SV"), framed("000SV0934V01")},
        {"lower-case checksum",
         "\x02"
         "31205K" +
             checksumOf("31205K").toLower() + "\x03",
         framed("000E30")},
        {"no STX", framed("000SV").mid(1), ENQ},
        {"no ETX", framed("000SV").chopped(1), ENQ},
        {"wrong checksum",
         "\x02"
         "000SV00\x03",
         ENQ},
        {"checksum not hexadecimal",
         "\x02"
         "000SVG0\x03",
         ENQ},
        {"fewer than six characters", framed("000"), ENQ},
        {"empty", "", ENQ},
        {"address not decimal", framed("0A205K"), ENQ},
        {"address with a blank", framed(" 5205K"), ENQ},
        {"type not hexadecimal", framed("05G05K"), ENQ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answerTo(c.telegram), c.answer);
    }
}

TEST_F(BridgmarTelegram, OtherInterfaceCommandsGetNoAnswer)
{
    // Only the exact "SV" command is answered. "SVX" shows that a longer text starting with SV is
    // not taken for it.
    for (const QByteArray command : {"TA", "PR", "PS", "SB", "XY", "SVX"}) {
        SCOPED_TRACE(command.constData());
        deliver(120, framed("000" + command), starter.handle());
        // Answers arrive in order: the next one belongs to the probe.
        EXPECT_EQ(answerTo(framed("000SV")), framed("000SV0934V01"));
    }
}

// Only the starter may send the interface's keys and only registered centrifuges theirs:
// a message from anyone else is dropped and does not replace the waiting message.
TEST_F(BridgmarTelegram, MessagesFromOthersAreDropped)
{
    TMessageInbox stranger;
    struct Case
    {
        const char* name;
        int key;
        QByteArray text;
    };
    // There is one case for each key the window accepts: telegrams and the program's end, which
    // only the starter may send, and the centrifuge keys. The greeting carries the stranger's own
    // handle as its text.
    const Case cases[] = {
        {"telegram", 120, framed("000SV")},
        {"end of the program", 130, {}},
        {"start of centrifuges", 110, "5"},
        {"centrifuge greeting", 200, QByteArray::number(stranger.handle())},
        {"centrifuge closing", 202, "5"},
        {"centrifuge answer", 211, "05k6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "RL" to the interface is answered with ENQ, which makes the last accepted message known
        // before the stranger's message arrives.
        deliver(120, framed("000RL"), starter.handle());
        ASSERT_EQ(starter.nextWithKey(121)->text, ENQ);
        deliver(c.key, c.text, stranger.handle());
        // The decode acts on the last accepted message once more.
        EXPECT_EQ(starter.nextWithKey(121)->text, ENQ);
    }
    EXPECT_EQ(shell.ended, 0);
    // No centrifuge registration went through, so slot 5 still holds handle 0.
    EXPECT_EQ(wnd.centrifugeHandle(5), 0u);
}
