/*
 * Builds and owns the program's fieldbus road: the constructor wires the telegram layer, the
 * communication part and the legacy run cycle from the program's managers, taking each link from
 * the installed test seams where one is given and from the road's own members otherwise. The road
 * itself serves the poll as run cycle and as device windows, forwarding the first to the legacy
 * cycle and the second to the main window's windows, and calls cycleEnded after each refresh.
 * createProgramFieldbus makes the single global road after releasing any earlier one; release
 * happens either unconditionally or only for the window recorded as owner.
 */
#include "ui/main/ProgramFieldbusClass.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/evaluation/RegularExpressionsClass.h"

// Set only by createProgramFieldbus and cleared by releaseProgramFieldbus.
TProgramFieldbus* ProgramFieldbus = nullptr;

namespace {

// Not owned; it is read when each road is constructed.
const TFieldbusSeams* installedSeams = nullptr;
// Set while ProgramFieldbus is set: the window that created it, alive as long as the road.
const QObject* programFieldbusOwner = nullptr;

void pumpFor(int ms)
{
    // The condition passed never holds, so only the timeout ends the pump.
    pumpEventsWithTimeout([] { return false; }, ms);
}

} // namespace

// The fieldbus start's questions, answered by the instrument and setup managers.  The setup
// manager answers the catalogue questions from what it read at its last load (the start, or
// the database opened on another file), or asks without waiting for another program's lock.
class TProgramFieldbus::TInstalledInstruments final : public TFieldbusInstrumentSource
{
public:
    bool hasFieldbusInstruments() override { return InstrumentManager->hasFieldbusInstruments(); }
    void getFieldbusInstruments(TInstrumentsDataArray& list) override
    {
        InstrumentManager->getFieldbusInstruments(list);
    }
    QString getDeviceTypeName(qint64 deviceTypeId) override
    {
        return SetupManager->getDeviceTypeName(deviceTypeId);
    }
    bool getDeviceConfiguration(const TSetupInformation& setup,
                                TDeviceConfigInformation& configuration) override
    {
        return SetupManager->getDeviceConfiguration(setup, configuration);
    }
};

namespace {

// The seam's object when it is non-null, else the road's own one.
template <class T>
T& either(T* standIn, T& own)
{
    return standIn ? *standIn : own;
}

} // namespace

// Each empty seam falls back to the road's own: pause pumps events, the port calls go to
// ownComPort with open's result as an int, and an own transport is made only when no transport
// seam is given.
TProgramFieldbus::TProgramFieldbus(const TProgramFieldbusWindows& fieldbusWindows, const TFieldbusSeams& seams)
    : windows(fieldbusWindows),
      cycleEnded(seams.cycleEnded),
      pause(seams.pause ? seams.pause : std::function<void(int)>(pumpFor)),
      openPort(seams.openPort ? seams.openPort : [this](int portNumber) { return int(ownComPort.open(portNumber)); }),
      closePort(seams.closePort ? seams.closePort : [this] { ownComPort.close(); }),
      instruments(std::make_unique<TInstalledInstruments>()),
      ownTransport(seams.transport ? nullptr : std::make_unique<TBroadcastTransport>())
{
    const TProgramConfiguration& configuration = ConfigurationHandler->getConfiguration();
    // ownTransport is null exactly when seams.transport is set, so one of the two is present here.
    TFieldbusTransport& transport = seams.transport ? *seams.transport : *ownTransport;
    // The layer comes first, since the communication, the port search and the run links refer to
    // it; the static_casts give both arguments of either the same base type.
    layer = std::make_unique<TFieldbusTelegramLayer>(
        configuration, TFieldbusLinks{transport, either(seams.comPort, static_cast<TComPort&>(ownComPort)),
                                      either(seams.answerTimer, static_cast<TOneShotTimer&>(ownAnswerTimer)),
                                      either(seams.receiveTimer, static_cast<TOneShotTimer&>(ownReceiveTimer)),
                                      pause});
    catalogue = std::make_unique<TSetupManagerCatalogue>(*SetupManager);
    // The road passes itself twice: as the run cycle, or the seam's wrapper of it, and as the
    // device windows.
    TFieldbusCommunicationLinks links{
        .poll = {*layer, either(seams.intervalTimer, static_cast<TOneShotTimer&>(ownIntervalTimer)),
                 seams.clock ? *seams.clock : systemClock(), *catalogue,
                 seams.wrapRunCycle ? seams.wrapRunCycle(*this) : *this, *this},
        .transport = transport,
        .instruments = *instruments,
        .progress = windows.progress,
        .pause = pause,
    };
    // Set only when a seam gives one, so that the links keep their own otherwise.
    if (seams.waitUntil)
        links.waitUntil = seams.waitUntil;
    if (seams.launchInterface)
        links.launchInterface = seams.launchInterface;
    comm = std::make_unique<TFieldbusCommunication>(configuration, links);
    // Emplaced only after comm exists, since the run links take its poll cycle.
    runLinks.emplace(TFieldbusRunLinks{configuration, comm->pollCycle(), *layer, windows.runWindows,
                                       *UserManager, *ProductManager, *ResultCodeManager, *BagScheduleManager,
                                       *ConfigurationHandler, *RunManager, *AsciiExportHandler,
                                       *RunReviewMessageHandler, *SharedRegExpr, regExPatternReady});
    // The legacy cycle, to which the road forwards every run-cycle call, works through these run
    // links.
    cycle = std::make_unique<TLegacyInstrumentCycle>(*runLinks);
    windows.access.attach(comm->fieldbusDeviceList(), *runLinks);
}

// The poll goes before the run cycle it hands devices to, and both before the layer.
TProgramFieldbus::~TProgramFieldbus()
{
    // Detached first, so the windows stop reading the device list before the reset of comm removes
    // it.
    windows.access.detach();
    comm.reset();
    cycle.reset();
}

TFieldbusPortSearch TProgramFieldbus::portSearch(TFieldbusPortSearchProgress& progress)
{
    // Each call builds a new search over the road's layer, communication, port functions and
    // pause.
    return TFieldbusPortSearch({*layer, *comm, openPort, closePort, pause, progress});
}

void TProgramFieldbus::refreshFieldbusPanelWindows()
{
    windows.deviceWindows.refreshFieldbusPanelWindows();
    // A test hears of the cycle's end only after the windows are refreshed.
    if (cycleEnded)
        cycleEnded();
}

void TProgramFieldbus::refreshFieldbusDetailedWindow()
{
    windows.deviceWindows.refreshFieldbusDetailedWindow();
    if (cycleEnded)
        cycleEnded();
}

void createProgramFieldbus(const TProgramFieldbusWindows& windows, const QObject& owner)
{
    // Any earlier road is released first, whatever its owner, so at most one exists.
    releaseProgramFieldbus();
    // Seams installed after this call do not reach this road.
    ProgramFieldbus = new TProgramFieldbus(windows, installedSeams ? *installedSeams : TFieldbusSeams{});
    programFieldbusOwner = &owner;
}

void releaseProgramFieldbusOf(const QObject& owner)
{
    // A window whose road was taken over by a newer create leaves that road alone.
    if (programFieldbusOwner == &owner)
        releaseProgramFieldbus();
}

void releaseProgramFieldbus()
{
    // Deleting null does nothing, so releasing twice is harmless.
    delete ProgramFieldbus;
    ProgramFieldbus = nullptr;
    programFieldbusOwner = nullptr;
}

void installFieldbusSeams(const TFieldbusSeams* seams)
{
    // Not owned: the caller keeps the seams alive until it installs nullptr.
    installedSeams = seams;
}
