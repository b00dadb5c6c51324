// The fieldbus road with the real programs: this test plays the main program. Its
// fieldbus part starts the real Bridgmar, which starts one real Velocor per bus address on
// a private X server; the test drives a Velocor's keys as a person would and follows what
// the poll makes of it in the centrifuge records.
#include "FieldbusPartners.h"
#include "support/MessageTestKit.h"
#include "support/PrivateXServer.h"
#include "support/ScriptedMessageBoxes.h"

#include "comm/ComPortClass.h"
#include "comm/Execfile.h"
#include "comm/SetupManagerCatalogueClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProgramConfigurationClass.h"
#include "data/database/DatabaseFiles.h"
#include "platform/Clock.h"
#include "platform/EventWait.h"
#include "platform/OneShotTimer.h"

#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <map>
#include <optional>
#include <set>

namespace {

// Generous for a loaded two-core machine. The two start sequences take most of it: each
// reads 35 values of every centrifuge through the programs' receive intervals (some 24 s).
constexpr int testBudgetMs = 110000;
constexpr double msPerDay = 86400000.0;
// How far a cycle may start off its grid point on a busy machine.
constexpr qint64 gridToleranceMs = 300;

const QString velocorTitle = QStringLiteral("Virtual centrifuge  [Velocor K4]");
// The keys of Velocor's panel, in the coordinates of its fixed layout.
constexpr int velocorDesignWidth = 330;
const QPoint onKey(26, 95);
const QPoint closeLidKey(134, 95);
const QPoint startStopKey(285, 95);

// Whether the process runs that program (a process that has ended, even one not yet
// reaped, has no command line).
bool runsProgram(qint64 process, const QString& program)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process));
    if (process <= 0 || !commandLine.open(QIODevice::ReadOnly))
        return false;
    const QByteArray path = commandLine.readAll().split('\0').value(0);
    return !path.isEmpty() && QFileInfo(QString::fromLocal8Bit(path)).fileName() == program;
}

struct TDeviceView
{
    bool lost = false;
    bool switchedOff = false;
    LidState lidState = LidState::Unknown;
    bool runActive = false;
    quint16 speed = 0;
};

// What one poll cycle left in the centrifuge records, and the telegrams that went out
// since the cycle before it ended.
struct TCycle
{
    qint64 startMs = 0;
    std::map<int, TDeviceView> devices;
    std::vector<TSentTelegram> telegrams;

    const TDeviceView& device(int address) const
    {
        static const TDeviceView none;
        const auto found = devices.find(address);
        return found == devices.end() ? none : found->second;
    }

    QByteArrayList sentTo(int address) const
    {
        QByteArrayList payloads;
        for (const TSentTelegram& telegram : telegrams) {
            if (telegram.address == address)
                payloads << telegram.payload;
        }
        return payloads;
    }
};

struct TVelocorWindow
{
    QString id;
    qint64 process = 0;
    QRect geometry;
};

class FieldbusRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString missing = TPrivateXServer::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        deadline = QDeadlineTimer(testBudgetMs);
        ASSERT_TRUE(xServer.start(deadline)) << "Xvfb told no display";
        // Bridgmar and the Velocors inherit it (and the private XDG folders); this process
        // keeps its offscreen platform.
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"}) {
            if (qEnvironmentVariableIsSet(name))
                previousEnvironment[name] = qgetenv(name);
            else
                previousEnvironment[name] = std::nullopt;
        }
        qputenv("DISPLAY", xServer.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");

        ASSERT_TRUE(handler.openDatabase(files.copyOfTemplate()));
        instruments.load();
        windows.OnCycleEnd = [this] { recordCycle(); };
        comm = std::make_unique<TFieldbusCommunication>(
            configuration, TFieldbusCommunicationLinks{
                               .poll = {layer, intervalTimer, systemClock(), catalogue, runCycle, windows},
                               .transport = transport,
                               .instruments = instruments,
                               .progress = progress,
                               .pause = pause,
                               .launchInterface = [this](MessageHandle starter) { return launch(starter); }});
    }

    // Whatever a failed test left running ends with it.
    void TearDown() override
    {
        comm.reset();
        std::set<qint64> processes = seenCentrifuges;
        for (const qint64 process : velocorProcesses())
            processes.insert(process);
        for (const qint64 process : processes) {
            if (runsProgram(process, QStringLiteral("velocor")))
                ::kill(pid_t(process), SIGKILL);
        }
        if (runsProgram(bridgmar, QStringLiteral("bridgmar")))
            ::kill(pid_t(bridgmar), SIGKILL);
        for (const auto& [name, value] : previousEnvironment) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    // The main program's launcher, with Bridgmar in the build's program folder.
    qint64 launch(MessageHandle starter)
    {
        ++launches;
        TExecFile execFile;
        execFile.CommandLine = programPath(QStringLiteral("bridgmar"));
        execFile.Parameters = {QString::number(starter)};
        bridgmar = execFile.Execute() ? execFile.ProcessId() : 0;
        return bridgmar;
    }

    void recordCycle()
    {
        TCycle cycle;
        cycle.startMs = std::llround(comm->pollCycle().getCycleStartTime() * msPerDay);
        for (const tZentrifugendaten& device : comm->fieldbusDeviceList()) {
            cycle.devices[device.busAddress] = {device.lost, device.status.switchedOff, device.lidState,
                                                device.status.runActive, device.istwerte.speed};
        }
        cycle.telegrams = transport.takeTelegrams();
        cycles.push_back(std::move(cycle));
        // Between two cycles, so that the next one meets the centrifuge gone from its start.
        if (const qint64 process = std::exchange(killAfterCycle, 0);
            runsProgram(process, QStringLiteral("velocor")))
            ::kill(pid_t(process), SIGKILL);
    }

    // The event loop keeps running, as the main program's would, until `done` holds; never
    // past the test's budget.
    bool waitFor(const std::function<bool()>& done, int ms)
    {
        // Wakes the loop for what no event announces (another process ending).
        QTimer tick;
        tick.start(50);
        return pumpEventsUntil(done, QDeadlineTimer(std::min<qint64>(ms, deadline.remainingTime())));
    }

    // The first cycle recorded from now on that matches.
    std::optional<TCycle> waitForCycle(const std::function<bool(const TCycle&)>& matches, int ms)
    {
        std::optional<TCycle> found;
        waitFor(
            [&] {
                for (; !found && checkedCycles < cycles.size(); ++checkedCycles) {
                    if (matches(cycles[checkedCycles]))
                        found = cycles[checkedCycles];
                }
                return found.has_value();
            },
            ms);
        return found;
    }

    // The stop has ended when its progress window is hidden again.
    bool stopAndWait(int ms)
    {
        const size_t from = progress.events.size();
        comm->stopBusCommunication();
        return waitFor(
            [&] {
                return std::find(std::next(progress.events.begin(), std::ptrdiff_t(from)),
                                 progress.events.end(), QStringLiteral("hidden")) != progress.events.end();
            },
            ms);
    }

    // The processes of the messengers in this test's private folder that run Velocor.
    std::set<qint64> velocorProcesses()
    {
        std::set<qint64> processes;
        for (const MessageHandle handle : messengerHandles()) {
            const qint64 process = processOfHandle(handle);
            if (runsProgram(process, QStringLiteral("velocor")))
                processes.insert(process);
        }
        seenCentrifuges.insert(processes.begin(), processes.end());
        return processes;
    }

    bool anyRunning(const std::set<qint64>& processes) const
    {
        return std::any_of(processes.begin(), processes.end(),
                           [](qint64 p) { return runsProgram(p, QStringLiteral("velocor")); });
    }

    // Velocor's windows, top first. Its title does not tell the address, but the Velocors
    // of one start round stand one below the other in the order of their addresses.
    std::vector<TVelocorWindow> velocorWindows() const
    {
        std::vector<TVelocorWindow> found;
        for (const QString& id : xServer.windowsNamed(velocorTitle)) {
            TVelocorWindow window{id, xServer.xdotool({QStringLiteral("getwindowpid"), id}).toLongLong(), {}};
            std::map<QString, int> values;
            const QString shell =
                xServer.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            for (const QString& line : shell.split(u'\n'))
                values[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
            window.geometry = QRect(values[QStringLiteral("X")], values[QStringLiteral("Y")],
                                    values[QStringLiteral("WIDTH")], values[QStringLiteral("HEIGHT")]);
            found.push_back(window);
        }
        std::sort(found.begin(), found.end(), [](const TVelocorWindow& a, const TVelocorWindow& b) {
            return a.geometry.y() < b.geometry.y();
        });
        return found;
    }

    // The windows of exactly these processes, once they are all shown.
    std::vector<TVelocorWindow> waitForVelocorWindows(const std::set<qint64>& processes, int ms)
    {
        std::vector<TVelocorWindow> found;
        const QDeadlineTimer until(std::min<qint64>(ms, deadline.remainingTime()));
        while (!until.hasExpired()) {
            found = velocorWindows();
            std::set<qint64> shown;
            for (const TVelocorWindow& window : found)
                shown.insert(window.process);
            if (shown == processes && found.size() == processes.size())
                return found;
            pumpEventsUntil([] { return false; }, QDeadlineTimer(200));
        }
        return {};
    }

    // A click on a key of the panel, where the window's fixed layout puts it.
    void clickKey(const TVelocorWindow& window, QPoint key) const
    {
        const double scale = window.geometry.width() / double(velocorDesignWidth);
        xServer.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                         QString::number(qRound(key.x() * scale)), QString::number(qRound(key.y() * scale)),
                         QStringLiteral("click"), QStringLiteral("1")});
    }

    tZentrifugendaten* device(int address)
    {
        for (tZentrifugendaten& d : comm->fieldbusDeviceList()) {
            if (d.busAddress == address)
                return &d;
        }
        return nullptr;
    }

    QDeadlineTimer deadline;
    TPrivateXServer xServer;
    std::map<const char*, std::optional<QByteArray>> previousEnvironment;

    DatabaseFiles files;
    TDatabaseHandler handler;
    TSetupManager setups{handler};
    TScriptedMessageBoxes boxes;
    TProgramConfiguration configuration;

    TRecordingTransport transport;
    TSerialComPort comPort;
    TQtOneShotTimer answerTimer;
    TQtOneShotTimer receiveTimer;
    TQtOneShotTimer intervalTimer;
    std::function<void(int)> pause = [](int ms) { pumpEventsWithTimeout([] { return false; }, ms); };
    TFieldbusTelegramLayer layer{configuration, {transport, comPort, answerTimer, receiveTimer, pause}};
    TSetupManagerCatalogue catalogue{setups};
    TTwoVelocors instruments{setups};
    TWaitingRunCycle runCycle;
    TCycleEndRecorder windows;
    TProgressRecorder progress;
    std::unique_ptr<TFieldbusCommunication> comm;

    int launches = 0;
    qint64 bridgmar = 0;
    std::set<qint64> seenCentrifuges;
    std::vector<TCycle> cycles;
    size_t checkedCycles = 0;
    // A Velocor to be ended at the end of the next cycle.
    qint64 killAfterCycle = 0;
};

TEST_F(FieldbusRoad, StartsPollsFollowsARunLosesAndRecoversACentrifugeAndStopsCleanly)
{
    // The start: Bridgmar, two Velocors, every centrifuge read once, then the poll.
    comm->startBusCommunication();
    ASSERT_EQ(launches, 1);
    ASSERT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    EXPECT_EQ(layer.getBusInterfaceVersion(), "0934V01");
    const std::vector<QString> startSteps = {
        "Bussystem wird gestartet! / Verbinde mit Leitstation ...",
        "shown",
        "Lese Konfiguration ein ...",
        "Lese Software ID ein ...",
        "Ermittle Gerätezustand ...",
        "Lade Gerätewerte ...",
        "hidden",
    };
    EXPECT_EQ(progress.events, startSteps);
    EXPECT_DOUBLE_EQ(progress.gauge, 100);
    for (const int address : {1, 2}) {
        SCOPED_TRACE(address);
        const tZentrifugendaten* record = device(address);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->deviceTypeName, "Velocor K4");
        EXPECT_EQ(record->deviceConfig.NAME, "Velocor K4/Velocor K7");
        EXPECT_EQ(record->configurationText, "k6");
        EXPECT_EQ(record->softwareIdText, "0815V99");
        EXPECT_TRUE(record->softwareCompatible);
        // Velocor's set values, read from its value pages.
        EXPECT_EQ(record->sollwerte.speed, 1100);
        EXPECT_EQ(record->sollwerte.bucketIdentification, 8205);
        EXPECT_TRUE(record->status.switchedOff);
    }
    const std::set<qint64> firstCentrifuges = velocorProcesses();
    ASSERT_EQ(firstCentrifuges.size(), 2u);
    const std::vector<TVelocorWindow> shown = waitForVelocorWindows(firstCentrifuges, 10000);
    ASSERT_EQ(shown.size(), 2u) << "the Velocor windows were not shown";
    const TVelocorWindow& atAddress1 = shown[0];
    const TVelocorWindow& atAddress2 = shown[1];

    // A run at address 1, keyed in at its panel, followed over the next polls.
    clickKey(atAddress1, onKey);
    const auto switchedOn = waitForCycle([](const TCycle& c) { return !c.device(1).switchedOff; }, 10000);
    ASSERT_TRUE(switchedOn) << "switching on was not seen";
    EXPECT_EQ(switchedOn->device(1).lidState, LidState::Open);
    EXPECT_TRUE(switchedOn->device(2).switchedOff) << "the window was not the one of address 1";
    clickKey(atAddress1, closeLidKey);
    ASSERT_TRUE(waitForCycle([](const TCycle& c) { return c.device(1).lidState == LidState::Closed; }, 10000))
        << "the closed lid was not seen";
    clickKey(atAddress1, startStopKey);
    const auto running =
        waitForCycle([](const TCycle& c) { return c.device(1).runActive && c.device(1).speed > 0; }, 10000);
    ASSERT_TRUE(running) << "the run was not seen";
    const auto faster =
        waitForCycle([&](const TCycle& c) { return c.device(1).speed > running->device(1).speed; }, 10000);
    ASSERT_TRUE(faster) << "the speed did not rise";
    EXPECT_TRUE(faster->device(1).runActive);
    EXPECT_FALSE(faster->device(2).runActive);

    // Every cycle so far started on the 2000 ms grid of the first.
    ASSERT_GE(cycles.size(), 4u);
    for (size_t i = 1; i < cycles.size(); ++i) {
        SCOPED_TRACE(i);
        const qint64 spacing = cycles[i].startMs - cycles[i - 1].startMs;
        const qint64 periods = std::max<qint64>(1, (spacing + 1000) / 2000);
        EXPECT_LE(std::abs(spacing - periods * 2000), gridToleranceMs) << spacing << " ms";
    }

    // Address 2's Velocor vanishes between two cycles: three tries, then it is lost, while
    // address 1 is polled as before.
    killAfterCycle = atAddress2.process;
    const auto lost = waitForCycle([](const TCycle& c) { return c.device(2).lost; }, 12000);
    ASSERT_TRUE(lost) << "address 2 was not given up";
    EXPECT_EQ(lost->sentTo(2), QByteArrayList(3, "02Z0"));
    EXPECT_FALSE(lost->device(1).lost);
    EXPECT_TRUE(lost->sentTo(1).contains("01Z0"));
    EXPECT_TRUE(lost->device(1).runActive);

    // A restart of communication brings it back: Bridgmar stays and starts new Velocors.
    ASSERT_TRUE(stopAndWait(20000)) << "the stop did not end";
    EXPECT_FALSE(comm->pollCycle().isPolling());
    EXPECT_TRUE(waitFor([&] { return !anyRunning(firstCentrifuges); }, 5000))
        << "a Velocor outlived the stop";
    EXPECT_TRUE(runsProgram(bridgmar, QStringLiteral("bridgmar")));
    comm->startBusCommunication();
    EXPECT_EQ(launches, 1);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_TRUE(comm->pollCycle().isPolling());
    const std::set<qint64> secondCentrifuges = velocorProcesses();
    EXPECT_EQ(secondCentrifuges.size(), 2u);
    const auto recovered = waitForCycle(
        [](const TCycle& c) { return !c.device(2).lost && c.sentTo(2).contains("02W100"); }, 10000);
    ASSERT_TRUE(recovered) << "address 2 was not polled again";
    EXPECT_FALSE(recovered->device(1).lost);

    // A clean stop and the program's close leave nothing running.
    ASSERT_TRUE(stopAndWait(20000)) << "the stop did not end";
    comm->endInterfaceProgram();
    EXPECT_TRUE(waitFor(
        [&] { return !runsProgram(bridgmar, QStringLiteral("bridgmar")) && !anyRunning(seenCentrifuges); },
        10000))
        << "a program outlived the close";
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
