#pragma once

#include "comm/ComPortClass.h"
#include "comm/FieldbusCommunicationClass.h"
#include "comm/FieldbusPortSearchClass.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "comm/FieldbusTransportClass.h"
#include "comm/LegacyInstrumentCycle.h"
#include "comm/SetupManagerCatalogueClass.h"
#include "platform/OneShotTimer.h"
#include "ui/main/FieldbusDeviceAccessClass.h"

#include <functional>
#include <memory>
#include <optional>

class QObject;

// The windows the fieldbus road speaks to, as the main window has them.
struct TProgramFieldbusWindows
{
    TFieldbusStartProgress& progress;
    TFieldbusDeviceWindows& deviceWindows;
    TFieldbusRunWindows& runWindows;
    // Where the windows look the centrifuge records up while the road is there.
    TFieldbusDeviceAccess& access;
};

// What a test puts in place of the messenger, the serial port, the timers, the waits and
// the interface program's start, and where it hears of the end of every poll cycle; what
// is left empty stays the program's own.
struct TFieldbusSeams
{
    TFieldbusTransport* transport = nullptr;
    TComPort* comPort = nullptr;
    // The search's open of COMn (with the system's code of the open) and close.
    std::function<int(int portNumber)> openPort;
    std::function<void()> closePort;
    TOneShotTimer* answerTimer = nullptr;
    TOneShotTimer* receiveTimer = nullptr;
    TOneShotTimer* intervalTimer = nullptr;
    const TClock* clock = nullptr;
    std::function<void(int ms)> pause;
    TFieldbusWait waitUntil;
    TInterfaceLauncher launchInterface;
    std::function<void()> cycleEnded;
    // What the poll hands the devices to, given the program's run cycle.
    std::function<TFieldbusRunCycle&(TFieldbusRunCycle& programCycle)> wrapRunCycle;
};

// The fieldbus road of the program for the program's life: the telegram layer over the
// main window's messenger, the fieldbus part that starts, polls and stops the
// centrifuges, and the one run cycle, which outlives every stop and start, since it keeps
// the runs that the database refused until they are stored.
class TProgramFieldbus final : private TFieldbusRunCycle, private TFieldbusDeviceWindows
{
public:
    explicit TProgramFieldbus(const TProgramFieldbusWindows& windows, const TFieldbusSeams& seams = {});
    ~TProgramFieldbus() override;
    TProgramFieldbus(const TProgramFieldbus&) = delete;
    TProgramFieldbus& operator=(const TProgramFieldbus&) = delete;

    TFieldbusCommunication& communication() { return *comm; }
    TLegacyInstrumentCycle& runCycle() { return *cycle; }
    TFieldbusTelegramLayer& telegramLayer() { return *layer; }
    // The start sequence found the interface and the stop has not yet run.
    bool isBusInterfaceFound() const { return layer->isBusInterfaceFound(); }
    // The search for the interface's serial port over the road's own port, shown in
    // `progress`.
    TFieldbusPortSearch portSearch(TFieldbusPortSearchProgress& progress);

private:
    class TInstalledInstruments;

    void setFirstCycleStep(qint32 step) override { cycle->setFirstCycleStep(step); }
    void setUpInstrumentCycle(tZentrifugendaten& device) override { cycle->setUpInstrumentCycle(device); }
    void executeInstrumentCycle(tZentrifugendaten& device) override { cycle->executeInstrumentCycle(device); }
    void interruptInstrumentCycle(tZentrifugendaten& device, TBusStopCause cause) override
    {
        cycle->interruptInstrumentCycle(device, cause);
    }
    void processDeviceBarcode(tZentrifugendaten& device) override { cycle->processDeviceBarcode(device); }
    void refreshFieldbusPanelWindows() override;
    void refreshFieldbusDetailedWindow() override;
    void reportLostDevice(const QString& message) override { windows.deviceWindows.reportLostDevice(message); }

    TProgramFieldbusWindows windows;
    std::function<void()> cycleEnded;
    std::function<void(int ms)> pause;
    std::function<int(int portNumber)> openPort;
    std::function<void()> closePort;
    std::unique_ptr<TInstalledInstruments> instruments;
    std::unique_ptr<TBroadcastTransport> ownTransport;
    TSerialComPort ownComPort;
    TQtOneShotTimer ownAnswerTimer;
    TQtOneShotTimer ownReceiveTimer;
    TQtOneShotTimer ownIntervalTimer;
    std::unique_ptr<TFieldbusTelegramLayer> layer;
    std::unique_ptr<TSetupManagerCatalogue> catalogue;
    std::unique_ptr<TFieldbusCommunication> comm;
    std::optional<TFieldbusRunLinks> runLinks;
    std::unique_ptr<TLegacyInstrumentCycle> cycle;
};

// The program's one fieldbus road, from the main window's creation to the release of the
// program objects (it goes before the managers it reads); nullptr outside that time.
extern TProgramFieldbus* ProgramFieldbus;
// The road belongs to the window that created it, over that window's forms.  A new main
// window takes the road over while the old one still lives, so the old one's end must
// leave the new road alone: `releaseProgramFieldbusOf` releases it only for its owner.
void createProgramFieldbus(const TProgramFieldbusWindows& windows, const QObject& owner);
void releaseProgramFieldbusOf(const QObject& owner);
void releaseProgramFieldbus();

// A test's seams for the roads created while they are installed; nullptr ends that.
void installFieldbusSeams(const TFieldbusSeams* seams);
