/*
 * A telegram passed to TSimulatedInterface::send is logged in sent and events and answered from
 * the TSimulatedCentrifuge at its address. The answer, or a fire of the answer timer when there is
 * none, is queued as a zero-delay single shot, so it arrives only when the event loop runs, and
 * pending counts these until settle drains them. TSimulatedFieldbus owns every piece; its members
 * are built in declaration order, so the bus, layer and recorders exist before comm takes them.
 * Tests add centrifuges, call startWith, then drive each poll with runPollCycle and read the
 * recorders.
 */
#pragma once

// The fieldbus part with everything around it simulated: an interface program that
// answers every telegram as the centrifuges behind it would, the partners of the poll
// (run cycle, windows, progress window, instrument and setup managers) as recorders, and
// time on a fake clock.  The tests and the poll benchmark share it.  Nothing waits on the
// wall clock: answers arrive from the event loop at once, time-outs are fired by hand.

#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedBus.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include "comm/FieldbusCommunicationClass.h"
#include "platform/HexDigits.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

// Readable event lists in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// One centrifuge behind the simulated interface.
struct TSimulatedCentrifuge
{
    // The four words go into a Z0 answer in this order: statusWord2, statusWord1,
    // changedActualValues, changedSetValues, each as four upper-case hex digits. The defaults 0,
    // 0x0400, 0, 0 give 0000040000000000.
    quint16 statusWord2 = 0;
    // Ready, lid closed.
    quint16 statusWord1 = 0x0400;
    quint16 changedActualValues = 0;
    quint16 changedSetValues = 0;
    // Group 0 in 0-15, group 1 in 16-31.
    std::array<quint16, 32> pages{};
    // Answered to a V request as "v" followed by these bytes.
    QByteArray softwareId = "0493V30";
    // Answered once, to the next text-input request.
    QByteArray typedText;
    // Requests left unanswered, by their command letters ("K", "Z0", ...).
    QByteArrayList unanswered;
    // A silent centrifuge answers nothing, not even the ACK to command telegrams, so every
    // telegram to it ends with the answer timer firing.
    bool silent = false;
    // Status answers whose words are no hexadecimal digits.
    bool garbledStatus = false;
    // Value pages answered with the index after the requested one.
    bool wrongPageIndex = false;
};

class TSimulatedInterface final : public TFieldbusTransport
{
public:
    // The simulated interface program greets with this handle and delivers its messages from it,
    // and the launcher returns the process of this handle.
    static constexpr MessageHandle handle = 4343 * messengersPerProcess + 2;

    struct Message
    {
        MessageHandle target;
        BroadcastKey key;
        QByteArray text;
    };

    TSimulatedInterface(TManualTimer& answerTimer, TManualTimer& receiveTimer, TFakeClock& clock,
                        std::vector<QString>& events)
        : answerTimer(answerTimer), receiveTimer(receiveTimer), clock(clock), events(events)
    {}

    MessageHandle ownHandle() const override { return 78 * messengersPerProcess; }

    // Every message is kept in sent whatever its key. Only bus telegrams get device answers, a
    // start round is echoed back as CentrifugesStarted with the same text, and other keys are only
    // logged as "send" with the key's number and any text.
    void send(MessageHandle target, BroadcastKey key, const QByteArray& text) override
    {
        sent.push_back({target, key, text});
        switch (key) {
        case BroadcastKey::BusTelegram:
            takeTelegram(text);
            break;
        case BroadcastKey::StartCentrifuges:
            events.push_back(QStringLiteral("send 110 ") + QString::fromLatin1(text));
            // Every listed centrifuge counts as started by the round.
            later([this, text] { deliver(BroadcastKey::CentrifugesStarted, text); });
            break;
        default:
            events.push_back(QStringLiteral("send %1").arg(int(key)) +
                             (text.isEmpty() ? QString() : u' ' + QString::fromLatin1(text)));
            break;
        }
    }

    // The interface program greets, as after its start.
    void greetSoon()
    {
        // The greeting text is the handle as decimal digits, and it arrives only once the event
        // loop runs.
        later([this] { deliver(BroadcastKey::InterfaceGreeting, QByteArray::number(handle)); });
    }

    // A message arrives and its receive interval ends.
    void deliver(BroadcastKey key, const QByteArray& text)
    {
        // The receive timer fires even without a handler, so the layer's receive interval always
        // ends with a delivery.
        if (OnMessage)
            OnMessage(text, 0, int(key), handle);
        receiveTimer.fire();
    }

    // The payloads of the telegrams sent to one address, in order.
    QByteArrayList payloadsTo(int address) const
    {
        QByteArrayList list;
        for (const Message& message : sent) {
            if (message.key != BroadcastKey::BusTelegram)
                continue;
            // The first and last bytes of the framed text are dropped before the header is read,
            // as takeTelegram does.
            const QByteArray text = message.text.mid(1, message.text.size() - 2);
            if (readTelegramHeader(text)->address == address)
                list << answerPayload(text);
        }
        return list;
    }
    // Counts exact matches of the whole payload, as payloadsTo returns it, among the telegrams to
    // that address.
    int countTo(int address, const QByteArray& payload) const
    {
        return int(payloadsTo(address).count(payload));
    }
    bool sentKey(BroadcastKey key) const
    {
        return std::any_of(sent.begin(), sent.end(), [key](const Message& m) { return m.key == key; });
    }

    // An address without an entry is treated like a silent centrifuge: its telegrams time out.
    std::map<int, TSimulatedCentrifuge> centrifuges;
    // How long a centrifuge takes to answer a status request, on the fake clock.
    qint64 statusAnswerMs = 0;
    // When each status request went out, on the fake clock's monotonic milliseconds.
    std::vector<std::pair<int, qint64>> statusRequests;
    std::vector<Message> sent;
    // The number of queued answers not yet run; settle keeps processing events while it is above
    // zero.
    int pending = 0;

private:
    // The action runs from the event loop, never inside send, so the layer sees its answer only
    // after send returns. Because context is the receiver, actions still queued when the interface
    // is destroyed are not run.
    template <class F>
    void later(F action)
    {
        ++pending;
        QTimer::singleShot(0, &context, [this, action] {
            --pending;
            action();
        });
    }

    void takeTelegram(const QByteArray& framedText)
    {
        const QByteArray text = framedText.mid(1, framedText.size() - 2);
        const auto header = readTelegramHeader(text);
        const QByteArray payload = answerPayload(text);
        events.push_back(QStringLiteral("telegram ") + QString::fromLatin1(payload));
        // The request time is recorded before the clock moves on by statusAnswerMs. With a request
        // at 1000 ms and statusAnswerMs 30, the entry holds 1000 and the clock reads 1030 when the
        // answer arrives.
        if (payload.mid(2) == "Z0") {
            statusRequests.emplace_back(header->address, clock.elapsedMs());
            clock.advanceMs(statusAnswerMs);
        }
        const QByteArray reply = replyTo(header->address, header->telegramClass, payload);
        // An empty reply stands for silence: the answer timer fires instead, as after a time-out.
        if (reply.isEmpty())
            later([this] { answerTimer.fire(); });
        else
            later([this, reply] { deliver(BroadcastKey::BusAnswer, reply); });
    }

    QByteArray replyTo(int address, int telegramClass, const QByteArray& payload)
    {
        // The interface answers only "SV", with an interface-class telegram; anything else sent to
        // it times out.
        if (address == interfaceBusAddress)
            return payload == "SV" ? framed(0, TelegramClass::Interface, "SV0934V01") : QByteArray();
        const auto found = centrifuges.find(address);
        if (found == centrifuges.end() || found->second.silent)
            return {};
        TSimulatedCentrifuge& centrifuge = found->second;
        // Command-class telegrams get a lone ACK before the unanswered list is checked, so that
        // list only silences requests.
        if (telegramClass == TelegramClass::Command)
            return QByteArray(1, FieldbusControl::ACK);
        const QByteArray command = payload.mid(2);
        // Matching is by prefix: "W1" in the list also silences W100, and "Z" silences Z0.
        for (const QByteArray& letters : centrifuge.unanswered) {
            if (command.startsWith(letters))
                return {};
        }
        const QByteArray data = answerData(centrifuge, command);
        // A command that answerData does not know gets no answer and so times out.
        return data.isEmpty() ? QByteArray() : deviceAnswer(address, data);
    }

    static QByteArray answerData(TSimulatedCentrifuge& centrifuge, const QByteArray& command)
    {
        if (command == "K")
            return "k4";
        if (command == "V")
            return "v" + centrifuge.softwareId;
        if (command == "Z0")
            return "z0" + (centrifuge.garbledStatus ? QByteArray(16, 'x') : statusWords(centrifuge));
        if (command == "W100") {
            // The typed text is answered once: the first W100 gets "w1001" followed by the text,
            // and every later one gets "w1000" until typedText is set again.
            const QByteArray typed = std::exchange(centrifuge.typedText, {});
            return "w100" + (typed.isEmpty() ? QByteArray("0") : "1" + typed);
        }
        // A value-page request is W0, then the group digit, then one hex index digit. For example,
        // W01A asks for group 1, index 10.
        if (command.startsWith("W0") && command.size() == 4)
            return valuePage(centrifuge, command[2], hexDigitValue(command[3]));
        return {};
    }

    static QByteArray statusWords(const TSimulatedCentrifuge& c)
    {
        return hex4(c.statusWord2) + hex4(c.statusWord1) + hex4(c.changedActualValues) +
               hex4(c.changedSetValues);
    }

    static QByteArray valuePage(const TSimulatedCentrifuge& c, char group, int index)
    {
        // With wrongPageIndex the next index is answered, wrapping 15 to 0. W01A then reads
        // pages[27] and answers with the digit B.
        const int answered = c.wrongPageIndex ? (index + 1) % 16 : index;
        const quint16 value = c.pages[std::size_t((group == '1' ? 16 : 0) + answered)];
        return "w0" + QByteArray(1, group) + QByteArray(1, "0123456789ABCDEF"[answered]) + "1" + hex4(value) +
               "0000";
    }

    static QByteArray hex4(quint16 value)
    {
        // 0xab gives "ab", padded to "00ab", then "00AB".
        return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
    }

    TManualTimer& answerTimer;
    TManualTimer& receiveTimer;
    TFakeClock& clock;
    std::vector<QString>& events;
    QObject context;
};

class TFakeInstruments final : public TFieldbusInstrumentSource
{
public:
    bool hasFieldbusInstruments() override { return !instruments.empty(); }
    void getFieldbusInstruments(TInstrumentsDataArray& list) override { assignClones(list, instruments); }
    QString getDeviceTypeName(qint64 id) override
    {
        // Only device type 3, the type that add gives every instrument, has a name.
        return id == 3 ? QStringLiteral("Velocor K4") : QString();
    }
    bool getDeviceConfiguration(const TSetupInformation&, TDeviceConfigInformation& configuration) override
    {
        // Succeeds for any setup with the same configuration name.
        configuration.NAME = QStringLiteral("Velocor K4/Velocor K7");
        return true;
    }

    // The instrument ID is 100 plus the address, so address 5 gets ID 105.
    void add(int address, OperationMode mode = OperationMode::Logging)
    {
        auto instrument = std::make_unique<TInstrumentInformation>();
        instrument->ID = 100 + address;
        instrument->DEVICETYPE_ID = 3;
        instrument->FIELDBUS_ADDRESS = address;
        instrument->OPERATION_MODE = qint32(mode);
        instrument->setUseFieldbus(true);
        instruments.push_back(std::move(instrument));
    }

    TInstrumentsDataArray instruments;
};

// A catalogue that knows nothing, on the catalogue or on a data context that adds the time.
template <class Catalogue = TFieldbusSetupCatalogue>
class TEmptyCatalogueOf : public Catalogue
{
public:
    // Every lookup yields a value, never an empty optional, but the value is empty or zero; the
    // rotor code is -1.
    std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation&) override
    {
        return TSettingsLimitsInformation();
    }
    std::optional<QString> getRotorTypeName(qint64) override { return QString(); }
    std::optional<QString> getRotorTypeNameByCode(qint32) override { return QString(); }
    std::optional<qint64> getRotorTypeIdByIdentifier(qint32) override { return 0; }
    std::optional<qint32> getRotorCode(qint64) override { return -1; }
    std::optional<qint32> getRotorIdentifier(const TSetupInformation&) override { return 0; }
    std::optional<QString> getProfileFileName(const TSetupInformation&) override { return QString(); }
};
using TEmptyCatalogue = TEmptyCatalogueOf<>;

// Each list records the bus addresses of the devices in call order, so tests can check which
// centrifuges each step reached.
class TRecordingRunCycle final : public TFieldbusRunCycle
{
public:
    void setFirstCycleStep(qint32 step) override { firstStep = step; }
    void setUpInstrumentCycle(tZentrifugendaten& device) override { setUp.push_back(device.busAddress); }
    void executeInstrumentCycle(tZentrifugendaten& device) override
    {
        executed.push_back(device.busAddress);
        // Lets a test act on the device in the middle of a cycle, for example to change its state
        // before the next poll.
        if (onExecute)
            onExecute(device);
    }
    void interruptInstrumentCycle(tZentrifugendaten& device, TBusStopCause cause) override
    {
        interrupted.push_back(device.busAddress);
        interruptionCauses.push_back(cause);
    }
    void processDeviceBarcode(tZentrifugendaten& device) override
    {
        barcodes.push_back({device.busAddress, device.barcodeText});
    }

    qint32 firstStep = 0;
    std::vector<int> setUp;
    std::vector<int> executed;
    std::vector<int> interrupted;
    std::vector<TBusStopCause> interruptionCauses;
    std::vector<std::pair<int, QByteArray>> barcodes;
    std::function<void(tZentrifugendaten&)> onExecute;
};

class TRecordingWindows final : public TFieldbusDeviceWindows
{
public:
    // Lets a test act at the moment the panels are refreshed.
    void refreshFieldbusPanelWindows() override
    {
        ++panelRefreshes;
        if (onRefresh)
            onRefresh();
    }
    void refreshFieldbusDetailedWindow() override { ++detailRefreshes; }
    void reportLostDevice(const QString& message) override { lostMessages << message; }

    int panelRefreshes = 0;
    int detailRefreshes = 0;
    QStringList lostMessages;
    std::function<void()> onRefresh;
};

class TRecordingProgress final : public TFieldbusStartProgress
{
public:
    explicit TRecordingProgress(std::vector<QString>& events) : events(events) {}

    // Setting up or updating the display logs the text and resets the gauge to 0.
    void Fortschrittsanzeige_einrichten(const QString& heading, const QString& info) override
    {
        events.push_back(QStringLiteral("progress ") + heading + " / " + info);
        gauge = 0;
    }
    void Fortschrittsanzeige_update(const QString& info) override
    {
        events.push_back(QStringLiteral("progress ") + info);
        gauge = 0;
    }
    // Shares add up and are capped at 100.
    void Fortschrittsanzeige_anpassen(double share) override { gauge = std::min(100.0, gauge + share); }
    void Fortschrittsanzeige_maximieren() override
    {
        // Logs the rounded gauge reached before the jump to full. Shares of 30 and 45.4 log
        // "progress 100 from 75".
        events.push_back(QStringLiteral("progress 100 from %1").arg(qRound(gauge)));
        gauge = 100;
    }
    void show() override { events.push_back(QStringLiteral("progress shown")); }
    void hide() override { events.push_back(QStringLiteral("progress hidden")); }

    double gauge = 0;

private:
    std::vector<QString>& events;
};

struct TSimulatedFieldbus
{
    // The waits end as soon as what they wait for has come, or when the event loop has
    // nothing left that could bring it.
    static bool waitWhileEventsCome(const std::function<bool()>& done, int)
    {
        // The time-out argument is ignored. Each round processes pending events without blocking,
        // and after 1000 rounds the result of done decides.
        for (int round = 0; round < 1000 && !done(); ++round)
            QCoreApplication::processEvents();
        return done();
    }

    TSimulatedFieldbus()
    {
        // Records who started the interface and keeps the end callback in interfaceEnded for a
        // test to call. It greets unless greetsAfterLaunch is false, which leaves the start
        // waiting for a greeting that never comes.
        launcher = [this](MessageHandle starter, std::function<void()> ended) {
            launchedWith.push_back(starter);
            interfaceEnded = std::move(ended);
            if (greetsAfterLaunch)
                bus.greetSoon();
            return processOfHandle(TSimulatedInterface::handle);
        };
    }

    void addCentrifuge(int address, OperationMode mode = OperationMode::Logging)
    {
        instruments.add(address, mode);
        // operator[] adds a default centrifuge (ready, lid closed) only when the address has none;
        // an existing one keeps its settings.
        bus.centrifuges[address];
    }

    // Starts the bus with centrifuges at these addresses, puts them into a run-cycle step
    // and forgets what the start sent; true when the poll is armed.
    bool startWith(const std::vector<int>& addresses, qint32 step = 0)
    {
        for (const int address : addresses)
            addCentrifuge(address);
        // The start sequence sends its telegrams through bus and waits for the answers with
        // waitWhileEventsCome.
        comm.startBusCommunication();
        // The step is set after the start, since the start builds the device list anew.
        for (tZentrifugendaten& device : comm.fieldbusDeviceList())
            device.cycleStep = step;
        // Only events, sent, statusRequests, executed and barcodes are cleared. setUp,
        // interrupted, the window counters and the message boxes shown keep what the start left.
        forgetHistory();
        return intervalTimer.isActive();
    }

    void forgetHistory()
    {
        events.clear();
        bus.sent.clear();
        bus.statusRequests.clear();
        runCycle.executed.clear();
        runCycle.barcodes.clear();
    }

    // Lets every answer in flight arrive.
    void settle()
    {
        // WaitForMoreEvents blocks until something is posted. The loop ends once no queued answer
        // is left, or after 100000 rounds.
        for (int round = 0; round < 100000 && bus.pending > 0; ++round)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The armed interval passes on the fake clock, and the cycle it starts runs to its end.
    void runPollCycle()
    {
        // The clock moves on before the timer fires, so the cycle's timestamps already include the
        // interval.
        clock.advanceMs(intervalTimer.interval);
        intervalTimer.fire();
        settle();
    }

    tZentrifugendaten& device(int address)
    {
        for (tZentrifugendaten& d : comm.fieldbusDeviceList()) {
            if (d.busAddress == address)
                return d;
        }
        // Tests that ask for an address the device list lacks fail with this exception.
        throw std::out_of_range("no device at that address");
    }

    TProgramConfiguration configuration;
    TFakeClock clock;
    std::vector<QString> events;
    TManualTimer answerTimer;
    TManualTimer receiveTimer;
    TManualTimer intervalTimer;
    TScriptedComPort comPort;
    TSimulatedInterface bus{answerTimer, receiveTimer, clock, events};
    // Pauses asked for by the layer are only logged, as "pause" with the milliseconds, so nothing
    // sleeps.
    TFieldbusTelegramLayer layer{configuration,
                                 {bus, comPort, answerTimer, receiveTimer, [this](int ms) { pauseFor(ms); }}};
    TFakeInstruments instruments;
    TEmptyCatalogue catalogue;
    TRecordingRunCycle runCycle;
    TRecordingWindows windows;
    TRecordingProgress progress{events};
    TScriptedMessageBoxes boxes;
    bool greetsAfterLaunch = true;
    std::vector<MessageHandle> launchedWith;
    // What the launcher was told to run when the interface program ends.
    std::function<void()> interfaceEnded;
    TInterfaceLauncher launcher;
    // comm gets references to members declared above it. The launch lambda calls launcher only
    // when invoked, so assigning launcher in the constructor body is early enough.
    TFieldbusCommunication comm{configuration,
                                {.poll = {layer, intervalTimer, clock, catalogue, runCycle, windows},
                                 .transport = bus,
                                 .instruments = instruments,
                                 .progress = progress,
                                 .pause = [this](int ms) { pauseFor(ms); },
                                 .waitUntil = waitWhileEventsCome,
                                 .launchInterface =
                                     [this](MessageHandle h, std::function<void()> ended) {
                                         return launcher(h, std::move(ended));
                                     }}};

private:
    void pauseFor(int ms) { events.push_back(QStringLiteral("pause %1").arg(ms)); }
};
