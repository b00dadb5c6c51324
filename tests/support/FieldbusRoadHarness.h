#pragma once

// The fieldbus road with the real programs: the program's own main window runs in the
// test's process on the program objects that the test booted, and its communication is
// started from its menu; its fieldbus road goes over the real messenger, starts the real
// Bridgmar, which starts one real Velocor per bus address on a private X server.  The
// harness records what every poll cycle left in the centrifuge records, finds Velocor's
// windows and presses their keys as a person would.

#include "tests/support/FieldbusPartners.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/VelocorPanel.h"
#include "tests/support/WindowPictures.h"

#include "comm/Execfile.h"
#include "comm/FieldbusPollCycleClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "platform/Clock.h"
#include "platform/EventWait.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/MainScreenWindow.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/UserPasswordWindow.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

inline constexpr double msPerDay = 86400000.0;

inline qint64 nowMs()
{
    return std::llround(systemClock().now() * msPerDay);
}

struct TDeviceView
{
    bool lost = false;
    bool switchedOff = false;
    LidState lidState = LidState::Unknown;
    bool runActive = false;
    quint16 speed = 0;
    qint32 cycleStep = 0;
    // The start of the cycle that read the device since the cycle before; 0 for none.
    qint64 readMs = 0;
    // The barcodes that arrived from its reader in this cycle.
    QByteArrayList barcodes;
};

// A key of the panel, with what the poll reads once the centrifuge has taken it.
struct TPanelKey
{
    QPoint position;
    const char* name = "";
    bool (*taken)(const TDeviceView&) = nullptr;
};

namespace PanelKey {
inline constexpr TPanelKey switchOn{onKey, "On", [](const TDeviceView& d) { return !d.switchedOff; }};
inline constexpr TPanelKey switchOff{onKey, "Off", [](const TDeviceView& d) { return d.switchedOff; }};
inline constexpr TPanelKey closeLid{closeLidKey, "Close Lid",
                                    [](const TDeviceView& d) { return d.lidState == LidState::Closed; }};
inline constexpr TPanelKey openLid{openKey, "OPEN",
                                   [](const TDeviceView& d) { return d.lidState == LidState::Open; }};
inline constexpr TPanelKey startRun{startStopKey, "START", [](const TDeviceView& d) { return d.runActive; }};
inline constexpr TPanelKey stopRun{startStopKey, "STOP", [](const TDeviceView& d) { return !d.runActive; }};
inline constexpr TPanelKey quickStop{quickStopKey, "QUICK STOP",
                                     [](const TDeviceView& d) { return !d.runActive; }};
} // namespace PanelKey

// An input at a Velocor that only the poll sees taken: a key of its panel, a barcode from
// its reader. A centrifuge may ignore one for good reasons (a key pressed a moment before
// the main program allowed it, a barcode scanned a moment before it unlocked the reader), and
// a loaded machine may lose one: the input is given again once the poll has asked for its
// effect a whole cycle interval after it was given, and not found it.
struct TFollowedInput
{
    TFollowedInput(int at, std::string name, std::function<void()> input,
                   std::function<bool(const TDeviceView&)> effect, QByteArray request)
        : address(at), what(std::move(name)), give(std::move(input)), taken(std::move(effect)),
          askedWith(std::move(request))
    {}

    int address = 0;
    std::string what;
    std::function<void()> give;
    std::function<bool(const TDeviceView&)> taken;
    // What the poll asks the centrifuge for the effect ("Z0" for its status, "W100" for its
    // reader).
    QByteArray askedWith;
    qint64 givenMs = 0;
    // The first cycle recorded since it was last given, and the one that showed it taken.
    size_t fromCycle = 0;
    std::optional<size_t> seenIn;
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

class TFieldbusRoadHarness : public TInstalledProgramFixture
{
protected:
    // From the test's SetUp, which ends when this skipped or failed: a missing tool skips
    // the test.  The test has `budgetMs` from here.
    void startRoad(int budgetMs)
    {
        if (const QString missing = TPrivateXServer::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        deadline = QDeadlineTimer(budgetMs);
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
    }

    // From the test's SetUp, once the installation is as the test wants it: the road, and
    // the main window booted on it.  The test has `budgetMs` from here.
    void startRoadWithMainWindow(int budgetMs)
    {
        startRoad(budgetMs);
        if (IsSkipped() || HasFatalFailure())
            return;
        startMainWindow();
    }

    // Whatever a failed test left running ends with it.
    void TearDown() override
    {
        endRoad();
        TInstalledProgramFixture::TearDown();
    }

    // The program's main window, booted on the program objects that the test booted, with
    // the administrator logged on (and a password of its own) by the boot's log-on dialog.
    void startMainWindow()
    {
        seams.transport = &transport;
        seams.launchInterface = [this](MessageHandle starter, std::function<void()> ended) {
            return launch(starter, std::move(ended));
        };
        seams.cycleEnded = [this] { recordCycle(); };
        seams.wrapRunCycle = [this](TFieldbusRunCycle& programCycle) -> TFieldbusRunCycle& {
            return reads.emplace(programCycle, [this] {
                return std::llround(comm->pollCycle().getCycleStartTime() * msPerDay);
            });
        };
        installFieldbusSeams(&seams);
        dialogs.answer([](QDialog& dialog) {
            auto& logOn = static_cast<TWndPassword&>(dialog);
            logOn.EdUserName->setText(QStringLiteral("Administrator"));
            logOn.EdPassword->setText(initialPassword());
            logOn.BtnOk->click();
        });
        dialogs.answer([](QDialog& dialog) {
            auto& change = static_cast<TWndPassword&>(dialog);
            change.EdPassword->setText(initialPassword());
            change.EdNewPassword->setText(QStringLiteral("Zentri#fuge7"));
            change.EdPasswordRepeat->setText(QStringLiteral("Zentri#fuge7"));
            change.BtnOk->click();
        });
        window = std::make_unique<TWndMainScreen>();
        window->setBootDelay(0);
        window->show();
        ASSERT_TRUE(waitFor([this] { return window->bootState() != TBootState::Booting; }, 10000));
        ASSERT_EQ(window->bootState(), TBootState::Booted);
        // Only the notice that the initial password has expired.
        ASSERT_EQ(boxes.shown.size(), 1u);
        boxes.shown.clear();
        comm = &ProgramFieldbus->communication();
    }

    // As a person starts communication: from the menu.
    void startFromMenu()
    {
        QAction* start = window->command(QStringLiteral("FmComStart"));
        ASSERT_TRUE(start->isEnabled());
        start->trigger();
    }

    // The stop from the menu, its question answered Yes (and forgotten, so that only
    // other messages stay in `boxes.shown`), has ended when the bus counts as disconnected.
    bool stopAndWait()
    {
        const size_t shownBefore = boxes.shown.size();
        boxes.answer(TMessageAnswer::Yes);
        // The stop's progress, while it waits for the centrifuges to end.
        QTimer::singleShot(500, window.get(), [this] {
            if (window->fieldbusStartWindow().isVisible())
                saveWindowPicture(window->fieldbusStartWindow(), QStringLiteral("fieldbus-stop-progress"));
        });
        window->command(QStringLiteral("FmComStop"))->trigger();
        if (boxes.shown.size() == shownBefore + 1 &&
            boxes.shown.back().text.startsWith(QStringLiteral("Soll die Kommunikation mit den Zentrifugen")))
            boxes.shown.pop_back();
        return !window->isCommunicating() && !comm->pollCycle().isPolling();
    }

    static QString initialPassword()
    {
        TInstallationSettings settings;
        settings.load(TInstallationSettings::fileName(ConfigurationHandler->getProgramFolder()));
        return settings.initialAdministratorPassword();
    }

    // The window goes with the program objects it was made on.
    void programObjectsEnding() override
    {
        comm = nullptr;
        window.reset();
    }

    void endRoad()
    {
        comm = nullptr;
        window.reset();
        installFieldbusSeams(nullptr);
        std::set<qint64> processes = seenCentrifuges;
        for (const qint64 process : velocorProcesses())
            processes.insert(process);
        for (const qint64 process : processes)
            killProgram(process, QStringLiteral("velocor"));
        killProgram(bridgmar, QStringLiteral("bridgmar"));
        for (const auto& [name, value] : previousEnvironment) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    // The main program's launcher, with Bridgmar in the build's program folder.
    qint64 launch(MessageHandle starter, std::function<void()> ended)
    {
        ++launches;
        TExecFile execFile;
        execFile.CommandLine = programPath(QStringLiteral("bridgmar"));
        execFile.Parameters = {QString::number(starter)};
        execFile.OnEnded = std::move(ended);
        bridgmar = execFile.Execute() ? execFile.ProcessId() : 0;
        return bridgmar;
    }

    void recordCycle()
    {
        TCycle cycle;
        cycle.startMs = std::llround(comm->pollCycle().getCycleStartTime() * msPerDay);
        std::map<int, qint64> readCycles = reads->takeReadCycles();
        std::map<int, QByteArrayList> barcodes = reads->takeBarcodes();
        for (const tZentrifugendaten& device : comm->fieldbusDeviceList()) {
            const int address = device.busAddress;
            cycle.devices[address] = {device.lost,           device.status.switchedOff,
                                      device.lidState,       device.status.runActive,
                                      device.istwerte.speed, device.cycleStep,
                                      readCycles[address],   barcodes[address]};
        }
        cycle.telegrams = transport.takeTelegrams();
        cycles.push_back(std::move(cycle));
        // Between two cycles, so that the next one meets the centrifuge gone from its start.
        killProgram(std::exchange(killAfterCycle, 0), QStringLiteral("velocor"));
    }

    // The event loop keeps running, as the main program's would, until `done` holds; never
    // past the test's budget.
    bool waitFor(const std::function<bool()>& done, int ms)
    {
        // Wakes the loop for what no event announces (another process ending).
        return waitUntil(done, int(std::min<qint64>(ms, deadline.remainingTime())), 50);
    }

    // The cycles recorded while the input is given count for its effect (a barcode shows in
    // one cycle only), not for missing it.
    void give(TFollowedInput& input)
    {
        input.fromCycle = cycles.size();
        input.give();
        input.givenMs = nowMs();
    }

    bool seen(TFollowedInput& input)
    {
        for (size_t i = input.fromCycle; !input.seenIn && i < cycles.size(); ++i) {
            if (input.taken(cycles[i].device(input.address)))
                input.seenIn = i;
        }
        return input.seenIn.has_value();
    }

    // The centrifuge had a whole cycle interval to take the input before the poll asked it.
    bool missed(TFollowedInput& input)
    {
        if (seen(input))
            return false;
        const QByteArray request = withHexAddress("aa" + input.askedWith, input.address);
        for (size_t i = input.fromCycle; i < cycles.size(); ++i) {
            const TCycle& cycle = cycles[i];
            if (cycle.device(input.address).readMs >= input.givenMs + TFieldbusPollCycle::cycleIntervalMs &&
                cycle.sentTo(input.address).contains(request))
                return true;
        }
        return false;
    }

    // Waits until `done` holds, giving again each input that the poll found missed.
    bool followUntil(std::vector<TFollowedInput>& inputs, const std::function<bool()>& done, int ms)
    {
        const QDeadlineTimer until(std::min<qint64>(ms, deadline.remainingTime()));
        const auto anyMissed = [&] {
            return std::any_of(inputs.begin(), inputs.end(),
                               [&](TFollowedInput& input) { return missed(input); });
        };
        while (waitFor([&] { return done() || anyMissed(); }, int(until.remainingTime()))) {
            if (done())
                return true;
            for (TFollowedInput& input : inputs) {
                if (!missed(input))
                    continue;
                qInfo("%s at address %d was not taken: given again", input.what.c_str(), input.address);
                give(input);
                if (::testing::Test::HasFatalFailure())
                    return false;
            }
        }
        return false;
    }

    TFollowedInput keyPress(const TVelocorWindow& window, int address, const TPanelKey& key)
    {
        return {address, key.name, [this, window, key] { clickKey(window, key.position); }, key.taken,
                QByteArrayLiteral("Z0")};
    }

    // The first cycle that shows the key taken, pressing it again while the poll finds it
    // missed; the cycles that `waitForCycle` looks at start with it.
    std::optional<TCycle> pressUntilSeen(const TVelocorWindow& window, int address, const TPanelKey& key,
                                         int ms)
    {
        std::vector<TFollowedInput> inputs{keyPress(window, address, key)};
        TFollowedInput& press = inputs.front();
        give(press);
        const auto pressSeen = [&] { return seen(press); };
        if (!followUntil(inputs, pressSeen, ms))
            return std::nullopt;
        checkedCycles = *press.seenIn;
        return cycles[*press.seenIn];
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

    // The windows of exactly these processes, once they are all shown.
    std::vector<TVelocorWindow> waitForVelocorWindows(const std::set<qint64>& processes, int ms)
    {
        std::vector<TVelocorWindow> found;
        const bool shown =
            waitFor(atMostEvery(200,
                                [&] {
                                    found = velocorWindows(xServer);
                                    std::set<qint64> showing;
                                    for (const TVelocorWindow& window : found)
                                        showing.insert(window.process);
                                    return showing == processes && found.size() == processes.size();
                                }),
                    ms);
        return shown ? found : std::vector<TVelocorWindow>();
    }

    void clickKey(const TVelocorWindow& window, QPoint key) const { clickVelocorKey(xServer, window, key); }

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

    TRecordingTransport transport;
    TFieldbusSeams seams;
    TScriptedModalDialogs dialogs;
    std::optional<TPollReadRecorder> reads;
    std::unique_ptr<TWndMainScreen> window;
    TFieldbusCommunication* comm = nullptr;

    int launches = 0;
    qint64 bridgmar = 0;
    std::set<qint64> seenCentrifuges;
    std::vector<TCycle> cycles;
    size_t checkedCycles = 0;
    // A Velocor to be ended at the end of the next cycle.
    qint64 killAfterCycle = 0;
};
