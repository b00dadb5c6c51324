// The CPU time of the end-of-cycle refresh of 30 bus device panels, drawing included,
// while every centrifuge holds its run and shows its remaining time: the poll cycle calls
// it once in every 2000 ms grid.  It must stay under 2% of the grid: the counter
// refreshCpuPercent is that share.
#include "QtBenchmarkMain.h"
#include "ThreadCpuTime.h"
#include "tests/support/RecordingRunWindows.h"
#include "tests/support/ScriptedBus.h"
#include "tests/support/SimulatedFieldbus.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/evaluation/RegularExpressionsClass.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/UserPasswordWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// Devices take the bus addresses 1 to 30, and the skip check and the panels counter both compare
// against this count.
constexpr int panelCount = 30;
constexpr double gridSeconds = TFieldbusPollCycle::cycleIntervalMs / 1000.0;
// Picked by address % 3, so addresses 1 to 30 give each family ten devices: address 1 takes index
// 1, address 2 takes index 2 and address 3 takes index 0.
const QString models[] = {QStringLiteral("Velocor K2/Tarvex M"), QStringLiteral("Velocor K4/Velocor K7"),
                          QStringLiteral("Tarvex S/Tarvex L")};

// A cycle start 300 s into every run; the catalogue is not asked while windows refresh.
class TFixedCycleStart final : public TEmptyCatalogueOf<TFieldbusDataContext>
{
public:
    TDateTime getCycleStartTime() const override { return cycleStart; }

    TDateTime cycleStart = encodeDateTime(2024, 3, 5, 8, 5, 0);
};

// The program's single objects on a fresh installation in a temporary folder.
class TInstalledProgram
{
public:
    // Builds a bin/ folder holding a copy of the default data, plus a share/ folder, inside the
    // temporary directory, then creates the program objects on them.
    TInstalledProgram()
    {
        const QString programFolder = folder.filePath(QStringLiteral("bin/"));
        const QDir defaults(QStringLiteral(QUORLANE_BIN_DIR "/DefaultData"));
        QDir().mkpath(programFolder + QStringLiteral("DefaultData"));
        for (const QString& name : defaults.entryList(QDir::Files))
            QFile::copy(defaults.filePath(name), programFolder + QStringLiteral("DefaultData/") + name);
        const QString commonData = folder.filePath(QStringLiteral("share/"));
        QDir().mkpath(commonData);
        createProgramObjects(TProgramFolder(programFolder), folder.filePath(QStringLiteral("registry.reg")),
                             commonData);
        BootManager->executeBootSequence();
        BootManager->createLocalDataDirectory();
        // Boot runs again once the local data directory exists.
        BootManager->executeBootSequence();
    }
    // The program objects are released before the member folder is removed.
    ~TInstalledProgram() { releaseProgramObjects(); }
    TInstalledProgram(const TInstalledProgram&) = delete;
    TInstalledProgram& operator=(const TInstalledProgram&) = delete;

private:
    QTemporaryDir folder;
};

// Thirty centrifuges of the three families holding their runs, each with a panel.
struct TBusyPanels
{
    TBusyPanels()
    {
        // Refers to the program's single objects, so a TInstalledProgram has to be alive first;
        // BM_PanelRefresh declares it before the panels, which are therefore destroyed first.
        runLinks.emplace(TFieldbusRunLinks{bus.configuration, context, bus.layer, runWindows, *UserManager,
                                           *ProductManager, *ResultCodeManager, *BagScheduleManager,
                                           *ConfigurationHandler, *RunManager, *AsciiExportHandler,
                                           *RunReviewMessageHandler, *SharedRegExpr, regExPatternReady});
        for (int address = 1; address <= panelCount; ++address)
            holdRun(bus.addDevice(address), address);
        // Attached only after every device exists, because the device records are filled in by
        // holdRun.
        access.attach(bus.devices, *runLinks);
        clientArea.resize(1920, 1080);
        // The area is shown so that the panels are really drawn, offscreen under the platform
        // chosen in main.
        clientArea.show();
        manager.emplace(TDeviceWindowLinks{clientArea,
                                           access,
                                           *ConfigurationHandler,
                                           *UserManager,
                                           bagInput,
                                           textMessage,
                                           password,
                                           {},
                                           {}});
        manager->openPanelWindows();
        // The first drawing of the new windows happens here, outside the measured loop.
        QCoreApplication::processEvents();
    }

    ~TBusyPanels()
    {
        // The manager, and with it the panels, goes before access is detached, because the panels
        // use access until then.
        manager.reset();
        access.detach();
    }

    static void holdRun(tZentrifugendaten& record, int address)
    {
        record.instrumentId = address;
        record.serialNumber = QStringLiteral("SN-%1").arg(address);
        record.deviceConfig.NAME = models[address % 3];
        clearRunData(record);
        // Puts the device into holding at its set speed of 3000, with a hold end of 600 and a
        // braking time of 180, so that each panel has a remaining time to show.
        record.cycleStep = CycleStep::holding;
        record.istwerte.speed = 3000;
        record.istwerte.temperature = 4;
        record.sollwerte.speed = 3000;
        record.checks.expectedAccelerationTime = 120;
        record.checks.holdEnd = 600;
        record.checks.brakingTime = 180;
        record.checks.phaseStart = encodeDateTime(2024, 3, 5, 8, 0, 0);
    }

    // What one poll cycle leaves: every device polled, its values moved on.
    void pollCycle()
    {
        // TDateTime counts days, so 2.0 / 86400 is 2 s, one grid per call.
        context.cycleStart += 2.0 / 86400;
        for (tZentrifugendaten& record : bus.devices) {
            record.refreshMark = true;
            // Toggling between 3000 and 2999 changes a value on every cycle, so the refresh always
            // has a label to redraw.
            record.istwerte.speed = record.istwerte.speed == 3000 ? 2999 : 3000;
            ++record.istwerte.centrifugationTime;
        }
    }

    TScriptedBus bus;
    TFixedCycleStart context;
    TRecordingRunWindows runWindows;
    std::optional<TFieldbusRunLinks> runLinks;
    TFieldbusDeviceAccess access;
    QMdiArea clientArea;
    TWndBeutelInput bagInput{access};
    TWndTextMessage textMessage;
    TWndPassword password;
    std::optional<TDeviceWindowManager> manager;
};

void BM_PanelRefresh(benchmark::State& state)
{
    const TInstalledProgram program;
    TBusyPanels panels;
    // Without all 30 panels the share would not be that of 30 panels, so the run is marked failed.
    if (panels.manager->panelWindows().size() != std::size_t(panelCount)) {
        state.SkipWithError("the panels did not open");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        // Only the refresh is timed, because the simulated poll is kept off the clock.
        state.PauseTiming();
        panels.pollCycle();
        state.ResumeTiming();
        const double before = threadCpuSeconds();
        panels.manager->refreshFieldbusPanelWindows();
        // The changed labels are drawn from the event loop.
        QCoreApplication::processEvents();
        // Thread CPU time, so time spent waiting or in other processes is not counted.
        cpu += threadCpuSeconds() - before;
    }
    // Mean CPU seconds per refresh as a percentage of the grid: 0.01 s per iteration over a 2 s
    // grid gives 0.5.
    state.counters["refreshCpuPercent"] = cpu / double(state.iterations()) / gridSeconds * 100;
    state.counters["panels"] = panelCount;
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Windows are drawn off the screen, as in the headless tests.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The limit 2.0 is the 2% of the grid; a larger refreshCpuPercent misses it.
    return runQtBenchmarks<QApplication>(
        argc, argv,
        {counterFigure("refresh of 30 panels: CPU share of the 2000 ms grid (%)", "BM_PanelRefresh",
                       "refreshCpuPercent", 2.0)});
}
