/*
 * Drives the telegram layer through TScriptedBus. The bus has a scripted interface that records
 * sent telegrams and plays queued answers, answer and receive timers fired by hand, a recording
 * serial port, and poll callbacks. Each test builds a fresh bus, usually connects the interface,
 * adds devices by address, then checks the last fault, repeated sends, serial writes, lost flags
 * and poll continuation. Whether a device that never answers is marked lost and the poll continued
 * depends on polling mode.
 */
#include "tests/support/ScriptedBus.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Single control bytes, used as whole answers or spliced into answers.
const QByteArray ACK(1, '\x06');
const QByteArray ENQ(1, '\x05');
const QByteArray NAK(1, '\x15');
// Raw serial writes expected after a bad answer, compared byte for byte.
const QByteArray busStopAt5 = "\x02"
                              "050SB24"
                              "\x03";
const QByteArray lineReset = "\x02"
                             "000RL2E"
                             "\x03";
// A device data payload, used only as opaque text.
const QByteArray statusData = "z04000080003FF03FF";
// The interface's answer to the version query.
const QByteArray versionAnswer = framed(0, 0, "SV0934V01");

// A handle that is never the scripted interface's, for messages that must be ignored.
constexpr MessageHandle stranger = 5151 * messengersPerProcess + 1;

} // namespace

TEST(TelegramExchange, InterfaceIsHeardOnlyFromTheStartedProgram)
{
    TScriptedBus bus;
    // Greetings from a stranger, and from a handle one past the interface's, are both ignored: no
    // handle is taken and nothing is sent.
    bus.interface.deliver(BroadcastKey::InterfaceGreeting, QByteArray::number(stranger), stranger);
    bus.interface.deliver(BroadcastKey::InterfaceGreeting,
                          QByteArray::number(TScriptedInterface::handle + 1));
    EXPECT_EQ(bus.layer.interfaceHandle(), 0u);
    EXPECT_TRUE(bus.interface.sent.empty());

    // Only connectInterface gets the handle accepted, with one InterfaceAccepted of empty text
    // sent back.
    bus.connectInterface();
    EXPECT_EQ(bus.layer.interfaceHandle(), TScriptedInterface::handle);
    ASSERT_EQ(bus.interface.sent.size(), 1u);
    EXPECT_EQ(bus.interface.sent[0].target, TScriptedInterface::handle);
    EXPECT_EQ(bus.interface.sent[0].key, BroadcastKey::InterfaceAccepted);
    EXPECT_EQ(bus.interface.sent[0].text, "");

    // A stranger cannot report the centrifuges as started; the interface itself can.
    bus.interface.deliver(BroadcastKey::CentrifugesStarted, {}, stranger);
    EXPECT_FALSE(bus.layer.centrifugesStarted());
    bus.interface.deliver(BroadcastKey::CentrifugesStarted, {});
    EXPECT_TRUE(bus.layer.centrifugesStarted());

    // A stranger's InterfaceGone leaves the handle; the interface's own clears it to 0.
    bus.interface.deliver(BroadcastKey::InterfaceGone, {}, stranger);
    EXPECT_EQ(bus.layer.interfaceHandle(), TScriptedInterface::handle);
    bus.interface.deliver(BroadcastKey::InterfaceGone, {});
    EXPECT_EQ(bus.layer.interfaceHandle(), 0u);
}

TEST(TelegramExchange, OnlyTheLatestMessageOfAReceiveIntervalCounts)
{
    TScriptedBus bus;
    bus.connectInterface();
    const int startsBefore = bus.receiveTimer.starts;
    const auto arrive = [&](BroadcastKey key, MessageHandle from) {
        // Messages fed straight to OnMessage wait for the receive timer instead of being applied
        // at once.
        bus.interface.OnMessage({}, 0, int(key), from);
    };
    arrive(BroadcastKey::CentrifugesStarted, TScriptedInterface::handle);
    // The InterfaceGone replaces the waiting CentrifugesStarted.
    arrive(BroadcastKey::InterfaceGone, TScriptedInterface::handle);
    // A stranger's message cannot take the place of the waiting one.
    arrive(BroadcastKey::CentrifugesStarted, stranger);
    // Only the first message started the timer; the later ones did not restart it.
    EXPECT_EQ(bus.receiveTimer.starts, startsBefore + 1) << "the interval runs from the first message";
    EXPECT_EQ(bus.receiveTimer.interval, 50);

    // Firing applies only the last message from the interface: the centrifuges are not started and
    // the handle is 0.
    bus.receiveTimer.fire();
    EXPECT_FALSE(bus.layer.centrifugesStarted());
    EXPECT_EQ(bus.layer.interfaceHandle(), 0u);
}

TEST(TelegramExchange, WithoutInterfaceEverySendFailsAtOnceAndTheAnswerTimeStillRuns)
{
    TScriptedBus bus;
    tZentrifugendaten& device = bus.addDevice(5);
    // Without an interface the send fails at once and sends nothing, but the answer timer still
    // starts.
    EXPECT_FALSE(bus.layer.sendRunRelease(device, true));
    EXPECT_TRUE(bus.interface.telegrams().isEmpty());
    EXPECT_TRUE(bus.answerTimer.isActive());

    // While polling, the time-outs repeat the command until the device is given up.
    bus.answerTimer.fire();
    bus.answerTimer.fire();
    EXPECT_FALSE(device.lost);
    bus.answerTimer.fire();
    EXPECT_TRUE(device.lost);
    EXPECT_EQ(bus.poll.continued, 1);
    EXPECT_TRUE(bus.interface.telegrams().isEmpty());

    bus.layer.setPollingMode(false);
    // Outside polling, the version query also fails without an interface, and no interface counts
    // as found.
    EXPECT_FALSE(bus.layer.queryInterfaceVersion(3));
    EXPECT_FALSE(bus.layer.isBusInterfaceFound());
}

TEST(TelegramExchange, PollRequestCarriesTheDeviceAddressInBothForms)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& five = bus.addDevice(5);
    tZentrifugendaten& twelve = bus.addDevice(12);
    bus.layer.sendPollRequest(five, "aaZ0");
    bus.layer.sendPollRequest(twelve, "aaZ0");
    // One telegram per device, addresses 5 and 12, each carrying its address in both forms.
    EXPECT_EQ(bus.interface.telegrams(), (QByteArrayList{"\x02"
                                                         "05205Z058"
                                                         "\x03",
                                                         "\x02"
                                                         "1220CZ028"
                                                         "\x03"}));
    // The leading "aa" of the request text becomes the two address digits: "aaZ0" is kept as
    // "05Z0" for device 5.
    EXPECT_EQ(five.requestText.text(), "05Z0");
    EXPECT_TRUE(bus.answerTimer.isActive());
    // A poll request waits 1000 on the answer timer.
    EXPECT_EQ(bus.answerTimer.interval, 1000);
}

TEST(TelegramExchange, DataAnswerOfTheDeviceGoesToThePoll)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);
    // The answer is queued before the send, and settle runs the events that deliver it.
    bus.interface.answer(deviceAnswer(5, statusData));
    bus.layer.sendPollRequest(device, "aaZ0");
    bus.settle();

    // The poll hears the answer by address, and answers() keeps it with the address digits in
    // front.
    EXPECT_EQ(bus.poll.answered, std::vector<int>{5});
    EXPECT_EQ(bus.layer.answers(), QByteArrayList{"05" + statusData});
    // A good answer stops the answer timer and leaves one telegram, no serial write, no lost
    // device and no fault.
    EXPECT_FALSE(bus.answerTimer.isActive());
    EXPECT_EQ(bus.interface.telegrams().size(), 1);
    EXPECT_FALSE(device.lost);
    EXPECT_TRUE(bus.comPort.written.isEmpty());
    EXPECT_EQ(bus.layer.lastFault(), TelegramFault::None);
}

TEST(TelegramExchange, EachBadAnswerIsRepeatedForItsReason)
{
    const QByteArray good = deviceAnswer(5, statusData);
    // The address field is not numeric, but the checksum is computed over the text, so the address
    // is the only fault.
    const QByteArray unreadable = "0A205" + statusData;
    struct Case
    {
        const char* name;
        QByteArray answer;
        bool expires; // the answer time runs out after the answer
        TelegramFault fault;
        QByteArrayList serial; // what goes to the serial port
    };
    const Case cases[] = {
        {"ENQ", ENQ, false, TelegramFault::Enquiry, {}},
        {"ENQ inside a telegram", good.left(6) + ENQ, false, TelegramFault::Enquiry, {}},
        {"NAK", NAK, false, TelegramFault::Refused, {}},
        {"no answer", {}, true, TelegramFault::NoAnswer, {}},
        {"wrong checksum", good.chopped(3) + "00\x03", false, TelegramFault::Checksum, {busStopAt5}},
        {"five characters",
         "\x02"
         "05205"
         "\x03",
         false,
         TelegramFault::Checksum,
         {busStopAt5}},
        {"missing ETX", good.chopped(1), true, TelegramFault::Incomplete, {busStopAt5}},
        {"ETX without STX", good.mid(1), false, TelegramFault::NoStart, {busStopAt5}},
        {"two ETX", good + "\x03", false, TelegramFault::NoStart, {busStopAt5}},
        {"interface answer", versionAnswer, false, TelegramFault::InterfaceAnswer, {busStopAt5}},
        {"command answer", framed(5, 1, "05"), false, TelegramFault::CommandAnswer, {busStopAt5}},
        {"another address", deviceAnswer(6, statusData), false, TelegramFault::OtherAddress, {busStopAt5}},
        {"class above 2", framed(5, 3, "05" + statusData), false, TelegramFault::UnknownClass, {busStopAt5}},
        {"address not numeric",
         frameTelegram(unreadable + calculateTelegramChecksum(unreadable)),
         false,
         TelegramFault::Unreadable,
         {busStopAt5}},
        {"error telegram 0", framed(5, 0, "E00"), false, TelegramFault::LineError, {}},
        {"payload over the limit", framed(0, 0, "E21"), false, TelegramFault::LineError, {lineReset}},
        {"no centrifuge at the address", framed(5, 0, "E60"), false, TelegramFault::ErrorTelegram, {}},
        {"undocumented error", framed(5, 0, "E05"), false, TelegramFault::ErrorTelegram, {}},
    };
    // Each case gets a fresh bus, so no state from an earlier case affects the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedBus bus;
        bus.connectInterface();
        tZentrifugendaten& device = bus.addDevice(5);
        bus.interface.answer(c.answer);
        bus.layer.sendPollRequest(device, "aaZ0");
        bus.settle();
        // Only answers that never complete need the time-out fired by hand.
        if (c.expires)
            bus.answerTimer.fire();

        EXPECT_EQ(bus.layer.lastFault(), c.fault);
        const QByteArrayList telegrams = bus.interface.telegrams();
        // Each bad answer leads to exactly one identical repeat, with the answer timer running
        // again and the device not lost.
        ASSERT_EQ(telegrams.size(), 2) << "repeated once";
        EXPECT_EQ(telegrams[1], telegrams[0]);
        EXPECT_TRUE(bus.answerTimer.isActive());
        EXPECT_EQ(bus.comPort.written, c.serial);
        EXPECT_TRUE(bus.poll.answered.empty());
        EXPECT_FALSE(device.lost);
        // The 1000 pause comes only with the line reset.
        EXPECT_EQ(bus.pauses, c.serial.contains(lineReset) ? QList<int>{1000} : QList<int>{});
    }
}

TEST(TelegramExchange, DeviceIsGivenUpAfterThreeSendsAndThePollGoesOn)
{
    struct Case
    {
        const char* name;
        QByteArray answer;
        QByteArrayList serial;
    };
    const Case cases[] = {
        // The bus is stopped at the first bad answer only.
        {"answers of another address", deviceAnswer(6, statusData), {busStopAt5}},
        {"no answers", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedBus bus;
        bus.connectInterface();
        tZentrifugendaten& device = bus.addDevice(5);
        // The same answer is queued for all three sends.
        bus.interface.answerInTurn({c.answer, c.answer, c.answer});
        bus.layer.sendPollRequest(device, "aaZ0");
        bus.settle();

        // Three sends give the device up and continue the poll once, without an answer for the
        // poll.
        EXPECT_EQ(bus.interface.telegrams().size(), 3);
        EXPECT_TRUE(device.lost);
        EXPECT_EQ(bus.poll.continued, 1);
        EXPECT_TRUE(bus.poll.answered.empty());
        EXPECT_EQ(bus.comPort.written, c.serial);
    }
}

TEST(TelegramExchange, RepeatedRequestThatIsAnsweredGoesOnNormally)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);
    // The first send gets no answer; the queued answer then answers the repeat.
    bus.interface.stayQuiet();
    bus.interface.answer(deviceAnswer(5, statusData));
    bus.layer.sendPollRequest(device, "aaZ0");
    bus.settle();

    EXPECT_EQ(bus.interface.telegrams().size(), 2);
    EXPECT_EQ(bus.poll.answered, std::vector<int>{5});
    EXPECT_FALSE(device.lost);
    // An answered repeat neither gives the device up nor continues the poll.
    EXPECT_EQ(bus.poll.continued, 0);
}

TEST(TelegramExchange, ResetReceivePathDropsABegunTelegram)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);
    // Polling mode is turned off here so the next check can show that resetReceivePath turns it
    // back on.
    bus.layer.setPollingMode(false);
    bus.layer.sendPollRequest(device, "aaZ0");
    const QByteArray answer = deviceAnswer(5, statusData);
    bus.interface.deliver(BroadcastKey::BusAnswer, answer.chopped(1));
    // The reset drops the answer begun so far.
    bus.layer.resetReceivePath();
    EXPECT_TRUE(bus.layer.isPollingMode());
    bus.interface.deliver(BroadcastKey::BusAnswer, answer.right(1));
    // The final ETX alone then has no start, and the poll hears nothing.
    EXPECT_EQ(bus.layer.lastFault(), TelegramFault::NoStart);
    EXPECT_TRUE(bus.poll.answered.empty());
}

TEST(TelegramExchange, FailureInTheDataUnitsGoesOnWithTheNextDevice)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);
    // The poll's answer handler throws; the layer catches it and continues with the next device
    // without marking this one lost.
    bus.poll.onAnswer = [](tZentrifugendaten&) { throw std::runtime_error("unreadable page"); };
    bus.interface.answer(deviceAnswer(5, statusData));
    bus.layer.sendPollRequest(device, "aaZ0");
    bus.settle();
    EXPECT_EQ(bus.poll.continued, 1);
    EXPECT_FALSE(device.lost);
}

TEST(TelegramExchange, ReleasedDeviceIsNotTouchedByLateEvents)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);
    bus.layer.sendPollRequest(device, "aaZ0");
    // Releasing the device stops the answer timer, and the late answer reaches neither the poll
    // nor answers().
    bus.layer.releaseCurrentDevice();
    EXPECT_FALSE(bus.answerTimer.isActive());
    bus.interface.deliver(BroadcastKey::BusAnswer, deviceAnswer(5, statusData));
    EXPECT_TRUE(bus.poll.answered.empty());
    EXPECT_TRUE(bus.layer.answers().isEmpty());
}

TEST(TelegramExchange, CommandWaitsForItsAcknowledge)
{
    struct Case
    {
        const char* name;
        // An empty entry means that send gets no answer.
        QByteArrayList answers; // an empty one: no answer
        bool acknowledged;
        int sends;
        // When set, the case runs only outside polling.
        bool outsidePollingOnly = false;
    };
    const Case cases[] = {
        {"acknowledged", {ACK}, true, 1},
        {"repeated after ENQ", {ENQ, ACK}, true, 2},
        {"repeated after NAK", {NAK, ACK}, true, 2},
        {"repeated after an error telegram", {framed(5, 0, "E60"), ACK}, true, 2},
        {"never acknowledged", {{}, ENQ, {}}, false, 3},
        // Not what a command waits for, and with the answer time stopped nothing else
        // could come. (While polling, the device's data telegram is taken as its answer.)
        {"answered by a data telegram", {deviceAnswer(5, statusData)}, false, 1, true},
    };
    // Every case runs outside and inside polling mode.
    for (const bool polling : {false, true}) {
        for (const Case& c : cases) {
            if (polling && c.outsidePollingOnly)
                continue;
            SCOPED_TRACE(std::string(c.name) + (polling ? " while polling" : " outside polling"));
            TScriptedBus bus;
            bus.connectInterface();
            bus.layer.setPollingMode(polling);
            tZentrifugendaten& device = bus.addDevice(5);
            bus.interface.answerInTurn(c.answers);
            EXPECT_EQ(bus.layer.sendRunRelease(device, true), c.acknowledged);
            // Each repeat sends the same command telegram again.
            EXPECT_EQ(bus.interface.telegrams(), QByteArrayList(c.sends, framed(5, 1, "05F1")));
            // Only in polling mode does an unacknowledged command give the device up and continue
            // the poll once.
            EXPECT_EQ(device.lost, polling && !c.acknowledged);
            EXPECT_EQ(bus.poll.continued, polling && !c.acknowledged ? 1 : 0);
            EXPECT_TRUE(bus.comPort.written.isEmpty()) << "only poll requests stop the bus";
        }
    }
}

TEST(TelegramExchange, CommandWaitEndsWhenThePollMovesOnFromInsideIt)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& five = bus.addDevice(5);
    tZentrifugendaten& six = bus.addDevice(6);
    // The poll's continuation sends the next device's request from inside the command's wait.
    bus.poll.onContinue = [&] { bus.layer.sendPollRequest(six, "aaZ0"); };
    // Three silent sends give device 5 up, which continues the poll.
    bus.interface.stayQuiet(3);
    EXPECT_FALSE(bus.layer.sendReaderLock(five, false));
    EXPECT_TRUE(five.lost);
    // The command returns false, and the last telegram is device 6's poll request.
    EXPECT_EQ(bus.interface.telegrams().last(), framed(6, 2, "06Z0"));
    EXPECT_TRUE(bus.answerTimer.isActive()) << "the next device's request is outstanding";
}

TEST(TelegramExchange, CommandsCarryTheirSwitch)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);
    // sentPayload queues an ACK, runs the command, cuts the first and last byte off the last
    // telegram and returns answerPayload of the rest.
    const auto sentPayload = [&](const std::function<bool()>& command) {
        bus.interface.answer(ACK);
        EXPECT_TRUE(command());
        return answerPayload(bus.interface.telegrams().last().mid(1).chopped(1));
    };
    EXPECT_EQ(sentPayload([&] { return bus.layer.sendRunRelease(device, true); }), "05F1");
    EXPECT_EQ(sentPayload([&] { return bus.layer.sendRunRelease(device, false); }), "05F0");
    EXPECT_EQ(sentPayload([&] { return bus.layer.sendReaderLock(device, true); }), "05S1");
    EXPECT_EQ(sentPayload([&] { return bus.layer.sendReaderLock(device, false); }), "05S0");
    EXPECT_EQ(sentPayload([&] { return bus.layer.sendHideBarcodeCommand(device, 0); }), "05L0");
    EXPECT_EQ(sentPayload([&] { return bus.layer.sendHideBarcodeCommand(device, 1); }), "05L1");

    struct Case
    {
        bool hideUserBarcode;
        bool logLoadingUser;
        QByteArray payload;
    };
    // Mode 2 sends L1 only when both hideUserBarcode and logLoadingUser are set; every other
    // combination sends L0.
    const Case byConfiguration[] = {
        {false, false, "05L0"}, {true, false, "05L0"}, {false, true, "05L0"}, {true, true, "05L1"}};
    for (const Case& c : byConfiguration) {
        SCOPED_TRACE(c.payload.toStdString() + (c.hideUserBarcode ? " hide" : "") +
                     (c.logLoadingUser ? " log" : ""));
        bus.configuration.barcodeConfig.hideUserBarcode = c.hideUserBarcode;
        bus.configuration.flowControlConfig.logLoadingUser = c.logLoadingUser;
        EXPECT_EQ(sentPayload([&] { return bus.layer.sendHideBarcodeCommand(device, 2); }), c.payload);
    }
    const int sends = int(bus.interface.telegrams().size());
    // An empty display text returns false and sends nothing.
    EXPECT_FALSE(bus.layer.sendDisplayTelegram(device, {}));
    EXPECT_EQ(bus.interface.telegrams().size(), sends) << "an empty display text sends nothing";
}

TEST(TelegramExchange, DisplayTextsGoToTheDeviceOrStayOnThePc)
{
    TScriptedBus bus;
    bus.connectInterface();
    tZentrifugendaten& device = bus.addDevice(5);

    // One ACK is queued for each of the two display lines.
    bus.interface.answer(ACK);
    bus.interface.answer(ACK);
    bus.layer.showDisplayText(device, 12, 18, 0, 3);
    // The last argument appears in the text as the bag number, and each line goes in its own
    // telegram.
    EXPECT_EQ(bus.interface.telegrams(),
              (QByteArrayList{framed(5, 1, "05A1DBeutel Nr. 3"), framed(5, 1, "05A2Zfalsche Laenge!")}));

    // 34 characters would be refused by the interface, and the device given up.
    device.deviceConfig.setSharedDisplay(true);
    bus.interface.answer(ACK);
    // With a shared display both texts go in one telegram, cut short, and need one ACK.
    bus.layer.showOrKeepDisplayText(device, 12, 18, 0, 16);
    EXPECT_EQ(bus.interface.telegrams().last(), framed(5, 1, "05A2DBeutel Nr. 16 falsche Laeng"));
    EXPECT_FALSE(device.lost);

    // With a PC barcode source the text is kept in pcDisplayText and nothing is sent.
    device.barcodeSource = BarcodeSource::Pc;
    const int sends = int(bus.interface.telegrams().size());
    bus.layer.showOrKeepDisplayText(device, 12, 28, 0, 2);
    EXPECT_EQ(device.pcDisplayText, "Beutel Nr. 2 vorhanden!");
    EXPECT_EQ(bus.interface.telegrams().size(), sends);
}

TEST(TelegramExchange, InterfaceVersionQuery)
{
    // The expected query telegram, which is also what the interface echoes back.
    const QByteArray echo = "\x02"
                            "000SV35"
                            "\x03";
    struct Case
    {
        const char* name;
        int tries;
        QByteArrayList answers;
        bool found;
        int sends;
    };
    const Case cases[] = {
        {"answered", 3, {versionAnswer}, true, 1},
        {"echo first", 3, {echo, versionAnswer}, true, 2},
        {"wrong class first", 3, {framed(0, 2, "SV0934V01"), versionAnswer}, true, 2},
        {"error telegram first", 3, {framed(0, 0, "E30"), versionAnswer}, true, 2},
        {"wrong checksum first", 3, {versionAnswer.chopped(3) + "00\x03", versionAnswer}, true, 2},
        {"silent", 3, {{}, {}, {}}, false, 3},
        {"one try", 1, {{}, versionAnswer}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedBus bus;
        bus.connectInterface();
        bus.layer.setPollingMode(false);
        bus.interface.answerInTurn(c.answers);
        EXPECT_EQ(bus.layer.queryInterfaceVersion(c.tries), c.found);
        EXPECT_EQ(bus.layer.isBusInterfaceFound(), c.found);
        // Every try sends the same query.
        EXPECT_EQ(bus.interface.telegrams(), QByteArrayList(c.sends, echo));
        // The version stays empty when none was found.
        EXPECT_EQ(bus.layer.getBusInterfaceVersion(), c.found ? "0934V01" : "");
    }
}

TEST(TelegramExchange, AnswerOnTheSerialPortIsReadLikeAnyOther)
{
    TScriptedBus bus;
    bus.connectInterface();
    bus.layer.setPollingMode(false);
    QObject context;
    // Two single-shot timers feed the answer in two pieces through the serial port while
    // queryInterfaceVersion(1) waits, so the wait has to process events.
    QTimer::singleShot(0, &context, [&] { bus.comPort.OnReceiveData(versionAnswer.left(5)); });
    QTimer::singleShot(0, &context, [&] { bus.comPort.OnReceiveData(versionAnswer.mid(5)); });
    EXPECT_TRUE(bus.layer.queryInterfaceVersion(1));

    // A closed port takes nothing: a bad answer stops no bus.
    bus.comPort.open = false;
    bus.layer.setPollingMode(true);
    tZentrifugendaten& device = bus.addDevice(5);
    bus.interface.answer(deviceAnswer(6, statusData));
    bus.layer.sendPollRequest(device, "aaZ0");
    bus.settle();
    EXPECT_EQ(bus.layer.lastFault(), TelegramFault::OtherAddress);
    EXPECT_TRUE(bus.comPort.written.isEmpty());
}

TEST(TelegramExchange, StartQueryLeavesEachDevicesAcceptedAnswer)
{
    TScriptedBus bus;
    bus.connectInterface();
    bus.layer.setPollingMode(false);
    bus.addDevice(3);
    bus.addDevice(5);
    bus.addDevice(7);
    // Device 3 answers at once. Device 5 stays silent for three sends. Device 7's first answer is
    // repeated and its second is kept.
    bus.interface.answer(deviceAnswer(3, "k6"));
    bus.interface.stayQuiet(3);
    bus.interface.answer(deviceAnswer(7, "v0815V99"));
    bus.interface.answer(deviceAnswer(7, "K6"));
    QList<double> progress;
    bus.layer.queryAllFieldbusDevices(bus.devices, "aaK", "k", 4, 100,
                                      [&](double share) { progress << share; });

    QByteArrayList answers;
    for (const tZentrifugendaten& device : bus.devices)
        answers << device.answerText.text();
    // A silent device keeps an empty answer.
    EXPECT_EQ(answers, (QByteArrayList{"03k6", "", "07K6"}));
    // Six telegrams: one for 3, three for 5, two for 7.
    EXPECT_EQ(bus.interface.telegrams().size(), 1 + 3 + 2);
    EXPECT_EQ(bus.interface.telegrams().first(), framed(3, 2, "03K"));
    // One progress call per telegram, each reporting 100 / 6 of the 100 passed in.
    ASSERT_EQ(progress.size(), 6);
    for (const double share : progress)
        EXPECT_DOUBLE_EQ(share, 100.0 / 6);
}

TEST(TelegramExchange, DeviceTypeAtAnAddress)
{
    struct Case
    {
        const char* name;
        QByteArrayList answers;
        QString type;
        int sends;
    };
    // Code 6 is named by the callback; k4 gives "<unbekannt>"; k2 gives "<nicht installiert>"; an
    // answer from address 10 is repeated; three E60 error telegrams give "<nicht installiert>"
    // after three sends.
    const Case cases[] = {
        {"known type", {deviceAnswer(9, "k6")}, QStringLiteral("Velocor K4"), 1},
        {"general code", {deviceAnswer(9, "k4")}, QStringLiteral("<unbekannt>"), 1},
        {"no such code", {deviceAnswer(9, "k2")}, QStringLiteral("<nicht installiert>"), 1},
        {"foreign answer first",
         {deviceAnswer(10, "k6"), deviceAnswer(9, "k6")},
         QStringLiteral("Velocor K4"),
         2},
        {"nobody there",
         {framed(9, 0, "E60"), framed(9, 0, "E60"), framed(9, 0, "E60")},
         QStringLiteral("<nicht installiert>"),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedBus bus;
        bus.connectInterface();
        bus.layer.setPollingMode(false);
        bus.interface.answerInTurn(c.answers);
        // The callback names code 6 and returns "other" for any other code.
        const QString type = bus.layer.readDeviceTypeAtAddress(
            9, [](int code) { return code == 6 ? QStringLiteral("Velocor K4") : QStringLiteral("other"); });
        EXPECT_EQ(type, c.type);
        // Every send is the same type query to address 9.
        EXPECT_EQ(bus.interface.telegrams(), QByteArrayList(c.sends, framed(9, 2, "09K")));
    }
}
