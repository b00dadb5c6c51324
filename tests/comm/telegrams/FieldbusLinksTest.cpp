/*
 * Exercises the program's physical and messaging links to the fieldbus interface. The broadcast
 * transport is checked to carry telegrams and answers between handles, and the serial port to
 * name, open, write and read devices. Real reads and writes run over two pseudo terminals joined
 * by a socat process. The one-shot Qt timer is checked to fire once even when its handler throws.
 * TPseudoSerialPair owns the socat process for its lifetime, and ready() must succeed before
 * either end is opened.
 */
#include "comm/ComPortClass.h"
#include "comm/FieldbusTransportClass.h"
#include "platform/OneShotTimer.h"

#include "tests/support/MessageTestKit.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The literal is split so the "\x02" escape cannot swallow the digits that follow it.
const QByteArray versionQuery = "\x02"
                                "000SV35"
                                "\x03";
const QByteArray versionAnswerBytes = "\x02"
                                      "000SV0934V016C"
                                      "\x03";

// Two serial lines joined to each other, as a null-modem cable joins two ports.
class TPseudoSerialPair
{
public:
    // socat links two raw pseudo terminals without echo, named first and second in the temporary
    // folder.
    TPseudoSerialPair()
    {
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + first(),
                                              QStringLiteral("pty,raw,echo=0,link=") + second()});
    }
    // The process is killed and waited on for up to 3 s, so it does not outlive the test.
    ~TPseudoSerialPair()
    {
        socat.kill();
        socat.waitForFinished(3000);
    }

    bool ready()
    {
        // ready() is true only when socat started within 3 s and both link files then appeared,
        // which waitUntil polls for.
        return socat.waitForStarted(3000) &&
               waitUntil([this] { return QFileInfo::exists(first()) && QFileInfo::exists(second()); });
    }
    QString first() const { return folder.filePath(QStringLiteral("first")); }
    QString second() const { return folder.filePath(QStringLiteral("second")); }

private:
    // Members are destroyed in reverse order, so the folder outlives the socat process.
    QTemporaryDir folder;
    QProcess socat;
};

} // namespace

TEST(FieldbusLinks, TransportCarriesTelegramsAndAnswersThroughTheMessenger)
{
    TBroadcastTransport transport;
    TMessageInbox interface;
    std::vector<TReceivedMessage> received;
    // received records every message reaching the transport, with its key, text, number and
    // sender.
    transport.OnMessage = [&](const QByteArray& text, double number, int key, MessageHandle sender) {
        received.push_back({key, text, number, sender});
    };

    transport.send(interface.handle(), BroadcastKey::BusTelegram, versionQuery);
    const auto telegram = interface.next();
    ASSERT_TRUE(telegram);
    EXPECT_EQ(telegram->key, int(BroadcastKey::BusTelegram));
    EXPECT_EQ(telegram->text, versionQuery);
    // The interface sees the transport's own handle as the sender.
    EXPECT_EQ(telegram->sender, transport.ownHandle());

    interface.send(transport.ownHandle(), quint32(BroadcastKey::BusAnswer), versionAnswerBytes);
    // Delivery back to the transport is asynchronous, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].key, int(BroadcastKey::BusAnswer));
    EXPECT_EQ(received[0].text, versionAnswerBytes);
    EXPECT_EQ(received[0].sender, interface.handle());
}

TEST(FieldbusLinks, ComPortNumbersNameTheSerialDevices)
{
    // Port numbers start at 1, so port n names /dev/ttyS(n-1): 9 gives /dev/ttyS8.
    EXPECT_EQ(TSerialComPort::deviceName(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(TSerialComPort::deviceName(9), QStringLiteral("/dev/ttyS8"));

    QTemporaryDir folder;
    TSerialComPort port;
    EXPECT_EQ(port.openDevice(folder.filePath(QStringLiteral("none"))), TSerialComPort::NotFound);
    EXPECT_FALSE(port.isOpen());
    // The write on the port that failed to open is run with no check beyond returning.
    port.write(versionQuery);
}

TEST(FieldbusLinks, ComPortWritesAndReceivesOnASerialLine)
{
    TPseudoSerialPair line;
    ASSERT_TRUE(line.ready()) << "socat makes the pseudo serial lines";
    TSerialComPort program;
    TSerialComPort interface;
    ASSERT_EQ(program.openDevice(line.first()), TSerialComPort::Opened);
    ASSERT_EQ(interface.openDevice(line.second()), TSerialComPort::Opened);
    QByteArray atInterface;
    QByteArray atProgram;
    // Bytes may arrive in several pieces, so each handler appends them.
    interface.OnReceiveData = [&](const QByteArray& bytes) { atInterface += bytes; };
    program.OnReceiveData = [&](const QByteArray& bytes) { atProgram += bytes; };

    program.write(versionQuery);
    // The query written by one end must arrive unchanged at the other.
    EXPECT_TRUE(waitUntil([&] { return atInterface == versionQuery; }));
    interface.write(versionAnswerBytes);
    EXPECT_TRUE(waitUntil([&] { return atProgram == versionAnswerBytes; }));

    program.close();
    // After close the port reports itself closed.
    EXPECT_FALSE(program.isOpen());
}

TEST(FieldbusLinks, QtTimerFiresOnceAndSurvivesAFailingHandler)
{
    TQtOneShotTimer timer;
    int fired = 0;
    timer.OnTimer = [&] {
        ++fired;
        // The handler throws on every call, yet the test expects exactly one firing and an
        // inactive timer after it.
        throw std::runtime_error("handler failed");
    };
    // A 1 ms interval lets the timer fire within the wait.
    timer.start(1);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    EXPECT_FALSE(timer.isActive());
}
