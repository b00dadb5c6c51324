// Communication started from the main window's menu on the demo installation (two Velocors
// on the virtual fieldbus, one network centrifuge) with the real programs: Bridgmar, the
// Velocors and Meridane on an X server, on two processor cores that two busy programs load
// as well.  It prints how long the start takes up to "Kommunikation mit Zentrifugen aktiv",
// split into the bus start (up to the poll's first arming) and the network start, and the
// largest gap between two poll cycles from the poll's arming until three cycles after the
// start, in 2000 ms grid periods (at most 2).  The network centrifuge cannot be reached by
// this build: its start waits for the device's response time-out.
//
// Then, with communication running, another connection holds the database's write lock for
// 20 s (a second installation on a shared workspace, or a backup tool) while the run cycle
// keeps a finished run that the lock refused and tries it again at every poll cycle: it
// prints the largest gap between two poll cycles meanwhile (at most 2 grid periods) and the
// longest stall of the program's thread.
#include "DesktopSessionClass.h"
#include "FigureReporterClass.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/HeldFieldbusRun.h"
#include "tests/support/MessageTestKit.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedModalDialogs.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/Execfile.h"
#include "comm/FieldbusPollCycleClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/InstrumentManagerClass.h"
#include "platform/OneShotTimer.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/MainScreenWindow.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/UserPasswordWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>
#include <optional>
#include <sched.h>
#include <vector>

namespace {

constexpr int loadedCores = 2;
constexpr double gridMs = TFieldbusPollCycle::cycleIntervalMs;
// Cycles followed after the start has ended, for what the start leaves behind.
constexpr int cyclesAfterStart = 3;
// Bounds for effects that never come; a loaded machine takes its time.
constexpr int bootTimeoutMs = 60000;
constexpr int cyclesTimeoutMs = 30000;
constexpr int programsEndTimeoutMs = 30000;
const QString activeText = QStringLiteral(" Kommunikation mit Zentrifugen aktiv");
constexpr int lockHeldMs = 20000;

// This process and everything it starts from now on run on the first two cores it may use.
bool confineToTwoCores()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < loadedCores)
        return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < loadedCores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    return sched_setaffinity(0, sizeof two, &two) == 0;
}

// The poll's interval timer, noting when it is armed and when it fires: each firing is the
// start of a poll cycle.
class TWatchedIntervalTimer final : public TOneShotTimer
{
public:
    TWatchedIntervalTimer()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired.push_back(clock.elapsed());
            if (OnTimer)
                OnTimer();
        });
        clock.start();
    }

    void start(int ms) override
    {
        armed.push_back(clock.elapsed());
        timer.start(ms);
    }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }

    qint64 now() const { return clock.elapsed(); }

    std::vector<qint64> armed;
    std::vector<qint64> fired;

private:
    QTimer timer;
    QElapsedTimer clock;
};

qint64 launchFromProgramFolder(const QString& program, const QStringList& parameters,
                               std::function<void()> ended = {})
{
    TExecFile execFile;
    execFile.CommandLine = programPath(program);
    execFile.Parameters = parameters;
    execFile.OnEnded = std::move(ended);
    return execFile.Execute() ? execFile.ProcessId() : 0;
}

// The processes of the messengers in this user's folder that run the program.
std::vector<qint64> processesRunning(const QString& program)
{
    std::vector<qint64> found;
    for (const MessageHandle handle : messengerHandles()) {
        if (runsProgram(processOfHandle(handle), program))
            found.push_back(processOfHandle(handle));
    }
    return found;
}

// A user of its own: the folders of this process and of every program it starts.
class TPrivateUser
{
public:
    TPrivateUser()
    {
        for (const char* name : {"data", "config", "run", "cache"})
            QDir(folder.path()).mkpath(QLatin1String(name));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", path("run").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", path("cache").toLocal8Bit());
    }

    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }

private:
    QTemporaryDir folder;
};

// The installed demo program, its main window booted with the administrator logged on;
// Bridgmar and Meridane are started from the build's program folder as the program starts
// its siblings.
class TDemoInstallation
{
public:
    TDemoInstallation(const TPrivateUser& user, const TDesktopSession& session)
    {
        // This process stays off the screen; the programs it starts show on the X server.
        qputenv("DISPLAY", session.display().toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", session.sessionBusAddress().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");

        const TProgramFolder programFolder(QStringLiteral(QUORLANE_BIN_DIR "/"));
        const QString registry = user.path("config") + QStringLiteral("/Quorlane Plus.reg");
        const QString commonData = user.path("data") + u'/';
        // The first start creates the data folder.
        createProgramObjects(programFolder, registry, commonData);
        BootManager->executeBootSequence();
        BootManager->createLocalDataDirectory();
        createProgramObjects(programFolder, registry, commonData);

        seams.intervalTimer = &pollTimer;
        seams.launchInterface = [this](MessageHandle starter, std::function<void()> ended) {
            bridgmar =
                launchFromProgramFolder(QStringLiteral("bridgmar"), {QString::number(starter)}, std::move(ended));
            return bridgmar;
        };
        installFieldbusSeams(&seams);
        TCommunicationSeams network;
        network.launchDeviceProgram = [this](MessageHandle starter, qint64 instrumentId, const QString& host) {
            QElapsedTimer launch;
            launch.start();
            const qint64 process = launchFromProgramFolder(
                QStringLiteral("meridane"), {QStringLiteral("%1,%2,%3").arg(starter).arg(instrumentId).arg(host)});
            deviceProgramLaunchMs = std::max(deviceProgramLaunchMs, launch.elapsed());
            return process;
        };
        CommunicationHandler->setSeams(network);
        logOnAtBoot();
        window = std::make_unique<TWndMainScreen>();
        window->setBootDelay(0);
        window->show();
        booted = waitUntil([this] { return window->bootState() != TBootState::Booting; }, bootTimeoutMs) &&
                 window->bootState() == TBootState::Booted;
    }

    ~TDemoInstallation()
    {
        if (window && window->isCommunicating())
            stop();
        // Closing the program ends Bridgmar; the question about the logged-on user is
        // answered Yes.
        boxes.answer(TMessageAnswer::Yes);
        if (window)
            window->close();
        window.reset();
        installFieldbusSeams(nullptr);
        killProgram(bridgmar, QStringLiteral("bridgmar"));
        releaseProgramObjects();
    }

    TDemoInstallation(const TDemoInstallation&) = delete;
    TDemoInstallation& operator=(const TDemoInstallation&) = delete;

    // The stop from the menu, its question answered Yes; done once the Velocors and the
    // Meridane have ended too, so that the next start starts them anew.
    bool stop()
    {
        boxes.answer(TMessageAnswer::Yes);
        window->command(QStringLiteral("FmComStop"))->trigger();
        return !window->isCommunicating() &&
               waitUntil(atMostEvery(100,
                                     [] {
                                         return processesRunning(QStringLiteral("velocor")).empty() &&
                                                processesRunning(QStringLiteral("meridane")).empty();
                                     }),
                         programsEndTimeoutMs, 50);
    }

    bool booted = false;
    // The longest start of a device program: the program's thread waits for it.
    qint64 deviceProgramLaunchMs = 0;
    TWatchedIntervalTimer pollTimer;
    TScriptedMessageBoxes boxes;
    std::unique_ptr<TWndMainScreen> window;

private:
    // The boot's log-on dialog: the administrator with the initial password, which must be
    // changed at once.
    void logOnAtBoot()
    {
        TInstallationSettings settings;
        settings.load(TInstallationSettings::fileName(ConfigurationHandler->getProgramFolder()));
        const QString initial = settings.initialAdministratorPassword();
        dialogs.answer([initial](QDialog& dialog) {
            auto& logOn = static_cast<TWndPassword&>(dialog);
            logOn.EdUserName->setText(QStringLiteral("Administrator"));
            logOn.EdPassword->setText(initial);
            logOn.BtnOk->click();
        });
        dialogs.answer([initial](QDialog& dialog) {
            auto& change = static_cast<TWndPassword&>(dialog);
            change.EdPassword->setText(initial);
            change.EdNewPassword->setText(QStringLiteral("Zentri#fuge7"));
            change.EdPasswordRepeat->setText(QStringLiteral("Zentri#fuge7"));
            change.BtnOk->click();
        });
    }

    TFieldbusSeams seams;
    TScriptedModalDialogs dialogs;
    qint64 bridgmar = 0;
};

// The longest time the main thread did not come round to its timers while it lives: a
// precise timer that should fire every few milliseconds notes how late each firing is.
class TStallWatch
{
public:
    static constexpr int intervalMs = 10;

    TStallWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longestMs = std::max(longestMs, now - last - intervalMs);
            last = now;
        });
        clock.start();
        timer.start(intervalMs);
    }

    qint64 longestMs = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
};

// Two programs that keep the two cores busy while they live, started as the program starts
// its own.
class TCoreLoad
{
public:
    TCoreLoad()
    {
        for (qint64& busy : programs) {
            TExecFile execFile;
            execFile.CommandLine = QStringLiteral("/bin/sh");
            execFile.Parameters = {QStringLiteral("-c"), QStringLiteral("while :; do :; done")};
            busy = execFile.Execute() ? execFile.ProcessId() : 0;
        }
    }
    ~TCoreLoad()
    {
        for (const qint64 busy : programs) {
            if (busy != 0)
                ::kill(pid_t(busy), SIGKILL);
        }
    }
    TCoreLoad(const TCoreLoad&) = delete;
    TCoreLoad& operator=(const TCoreLoad&) = delete;

private:
    qint64 programs[loadedCores] = {};
};

// Made by main, inside the application, and released there.
TDemoInstallation* installation = nullptr;

void BM_CommunicationStart(benchmark::State& state)
{
    if (!installation || !installation->booted) {
        state.SkipWithError("the program did not boot");
        return;
    }
    TDemoInstallation& demo = *installation;
    TWatchedIntervalTimer& poll = demo.pollTimer;
    const TCoreLoad load;
    double busSeconds = 0;
    double networkSeconds = 0;
    double largestGapMs = 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        const std::size_t armedBefore = poll.armed.size();
        const std::size_t firedBefore = poll.fired.size();
        const qint64 start = poll.now();
        std::optional<TStallWatch> stalls(std::in_place);
        demo.window->command(QStringLiteral("FmComStart"))->trigger();
        const qint64 end = poll.now();
        if (demo.window->statusPanelText(1) != activeText || poll.armed.size() == armedBefore) {
            state.SkipWithError("communication did not start");
            return;
        }
        const bool followed = waitUntil(
            [&] {
                return std::count_if(poll.fired.begin() + std::ptrdiff_t(firedBefore), poll.fired.end(),
                                     [end](qint64 at) { return at > end; }) >= cyclesAfterStart;
            },
            cyclesTimeoutMs, 50);
        if (!followed) {
            state.SkipWithError("the poll stopped after the start");
            return;
        }
        longestStallMs = std::max(longestStallMs, double(stalls->longestMs));
        stalls.reset();
        // The poll is first armed at the end of the bus start; its cycles count from there.
        qint64 previous = poll.armed[armedBefore];
        busSeconds += double(previous - start) / 1000;
        networkSeconds += double(end - previous) / 1000;
        for (std::size_t i = firedBefore; i < poll.fired.size(); ++i) {
            largestGapMs = std::max(largestGapMs, double(poll.fired[i] - previous));
            previous = poll.fired[i];
        }
        if (!demo.stop()) {
            state.SkipWithError("communication did not stop");
            return;
        }
    }
    const auto turns = double(state.iterations());
    state.counters["busStartSeconds"] = busSeconds / turns;
    state.counters["networkStartSeconds"] = networkSeconds / turns;
    state.counters["startSeconds"] = (busSeconds + networkSeconds) / turns;
    state.counters["largestPollGapPeriods"] = largestGapMs / gridMs;
    state.counters["longestStallMs"] = longestStallMs;
    state.counters["deviceProgramLaunchMs"] = double(demo.deviceProgramLaunchMs);
}
BENCHMARK(BM_CommunicationStart)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3)->Repetitions(1);

// A run of the Velocor at bus address 1 that its run cycle ends, outside the poll's own
// records, so that the Velocors go on as they are.
void finishARun()
{
    tZentrifugendaten record;
    record.busAddress = 1;
    record.instrumentId = InstrumentManager->getInstrumentIdByBusAddress(1);
    holdFieldbusRun(record);
    ProgramFieldbus->runCycle().finishFieldbusRun(record);
}

void BM_PollUnderHeldLock(benchmark::State& state)
{
    if (!installation || !installation->booted) {
        state.SkipWithError("the program did not boot");
        return;
    }
    TDemoInstallation& demo = *installation;
    TWatchedIntervalTimer& poll = demo.pollTimer;
    TKeptRunStore& kept = ProgramFieldbus->runCycle().keptRuns();
    double largestGapMs = 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        demo.window->command(QStringLiteral("FmComStart"))->trigger();
        const std::size_t firedBefore = poll.fired.size();
        if (demo.window->statusPanelText(1) != activeText ||
            !waitUntil([&] { return poll.fired.size() > firedBefore; }, cyclesTimeoutMs, 50)) {
            state.SkipWithError("communication did not start");
            return;
        }
        std::optional<THeldDatabaseLock> lock(std::in_place, ConfigurationHandler->getDatabaseFileName());
        if (!lock->isHeld()) {
            state.SkipWithError("the lock was not taken");
            return;
        }
        const std::size_t lockedFrom = poll.fired.size() - 1;
        std::optional<TStallWatch> stalls(std::in_place);
        finishARun();
        if (kept.getKeptRunCount() != 1) {
            state.SkipWithError("the run was not kept");
            return;
        }
        const qint64 lockEnd = poll.now() + lockHeldMs;
        waitUntil([&] { return poll.now() >= lockEnd; }, lockHeldMs + cyclesTimeoutMs, 50);
        const std::size_t lockedTo = poll.fired.size();
        longestStallMs = std::max(longestStallMs, double(stalls->longestMs));
        stalls.reset();
        lock.reset();
        // Up to the first cycle after the lock, which stores the run.
        if (!waitUntil([&] { return kept.getKeptRunCount() == 0 && poll.fired.size() > lockedTo; },
                       cyclesTimeoutMs, 50)) {
            state.SkipWithError("the kept run was not stored");
            return;
        }
        for (std::size_t i = lockedFrom + 1; i <= lockedTo; ++i)
            largestGapMs = std::max(largestGapMs, double(poll.fired[i] - poll.fired[i - 1]));
        if (!demo.stop()) {
            state.SkipWithError("communication did not stop");
            return;
        }
    }
    state.counters["largestPollGapPeriods"] = largestGapMs / gridMs;
    state.counters["longestStallMs"] = longestStallMs;
}
BENCHMARK(BM_PollUnderHeldLock)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char** argv)
{
    const bool confined = confineToTwoCores();
    const TPrivateUser user;
    // The main window stays off the screen, as in the end-to-end tests; what it starts shows
    // on the session's X server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!confined)
        qWarning("fewer than two cores to run on: the load is not as measured");
    const TDesktopSession session;
    int result = 1;
    {
        TDemoInstallation demo(user, session);
        installation = &demo;
        result = runBenchmarksWithFigures(
            argc, argv,
            {counterFigure("communication start to \"aktiv\" (s)", "BM_CommunicationStart", "startSeconds",
                           {}),
             counterFigure("  of it the bus start (s)", "BM_CommunicationStart", "busStartSeconds", {}),
             counterFigure("  of it the network start (s)", "BM_CommunicationStart", "networkStartSeconds",
                           {}),
             counterFigure("largest gap between poll cycles while starting (grid periods)",
                           "BM_CommunicationStart", "largestPollGapPeriods", 2.0),
             counterFigure("longest stall of the program's thread while starting (ms)",
                           "BM_CommunicationStart", "longestStallMs", {}),
             counterFigure("longest start of Meridane (ms)", "BM_CommunicationStart", "deviceProgramLaunchMs",
                           {}),
             counterFigure(
                 "largest gap between poll cycles while the database is locked for 20 s (grid periods)",
                 "BM_PollUnderHeldLock", "largestPollGapPeriods", 2.0),
             counterFigure("longest stall of the program's thread while the database is locked (ms)",
                           "BM_PollUnderHeldLock", "longestStallMs", {})});
        installation = nullptr;
    }
    return result;
}
