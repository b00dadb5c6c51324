#pragma once

#include "comm/BroadcastKey.h"
#include "comm/FieldbusPollCycleClass.h"
#include "comm/FieldbusSearchPartnersClass.h"
#include "comm/Net_type.h"
#include "data/DeviceConfigInformationClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/SetupInformationClass.h"
#include "platform/LocalMessenger.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TFieldbusTransport;
class TProgramConfiguration;

// What the fieldbus start asks of the instrument and setup managers.
class TFieldbusInstrumentSource
{
public:
    virtual ~TFieldbusInstrumentSource() = default;

    virtual bool hasFieldbusInstruments() = 0;
    // Empties the list, then appends clones of the fieldbus instruments in stored order.
    virtual void getFieldbusInstruments(TInstrumentsDataArray& list) = 0;
    // Empty when there is none.
    virtual QString getDeviceTypeName(qint64 deviceTypeId) = 0;
    // False when the setup matches no setup type.
    virtual bool getDeviceConfiguration(const TSetupInformation& setup,
                                        TDeviceConfigInformation& configuration) = 0;
};

// The fieldbus-start progress window, shown while the bus starts and stops.
class TFieldbusStartProgress
{
public:
    virtual ~TFieldbusStartProgress() = default;

    virtual void Fortschrittsanzeige_einrichten(const QString& heading, const QString& info) = 0;
    // A new info text; the gauge goes back to 0.
    virtual void Fortschrittsanzeige_update(const QString& info) = 0;
    // Adds a share to the gauge, which stops at 100.
    virtual void Fortschrittsanzeige_anpassen(double share) = 0;
    virtual void Fortschrittsanzeige_maximieren() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// A wait that keeps the event loop running until `done` holds or the time is up; true
// when `done` held.
using TFieldbusWait = std::function<bool(const std::function<bool()>& done, int timeoutMs)>;
// Starts the interface program with the starter's message handle; `ended` runs from the
// event loop once the program has ended.  Its process id, 0 when it could not be started.
using TInterfaceLauncher = std::function<qint64(MessageHandle starter, std::function<void()> ended)>;

bool pumpEventsWithTimeout(const std::function<bool()>& done, int timeoutMs);
// The program beside this one: "bridgmar" with the starter's handle as its parameter.
qint64 launchBridgmar(MessageHandle starter, std::function<void()> ended);

struct TFieldbusCommunicationLinks
{
    TFieldbusPollLinks poll;
    TFieldbusTransport& transport;
    TFieldbusInstrumentSource& instruments;
    TFieldbusStartProgress& progress;
    // `Pause`: a wait that keeps the event loop running.
    std::function<void(int ms)> pause;
    TFieldbusWait waitUntil = pumpEventsWithTimeout;
    TInterfaceLauncher launchInterface = launchBridgmar;
};

// The fieldbus part of the main window: it starts the interface program and the
// centrifuges behind it, reads every centrifuge once (the start sequence), keeps them
// polled and stops them again in order.  Messages go through the transport and only to
// the interface program that greeted.  The interface program's end is noticed: it stops
// the communication, and the next start starts the program again.
class TFieldbusCommunication final : public TFieldbusSearchPartners
{
public:
    static constexpr int interfaceGreetingTimeoutMs = 10000;
    // The interface gives each centrifuge 2000 ms to greet, one after the other.
    static constexpr int centrifugeStartTimeoutPerAddressMs = 2500;
    static constexpr int centrifugeStartTimeoutMs = 5000;
    static constexpr int interfaceQueryTries = 3;
    static constexpr int afterGreetingPauseMs = 1000;
    static constexpr int readingStepPauseMs = 250;
    static constexpr int beforeEndingCentrifugesPauseMs = 2000;
    static constexpr int afterStopPauseMs = 1000;
    static constexpr double valuePageProgressShare = 3.2258;

    TFieldbusCommunication(const TProgramConfiguration& configuration,
                           const TFieldbusCommunicationLinks& links);
    ~TFieldbusCommunication() override;
    TFieldbusCommunication(const TFieldbusCommunication&) = delete;
    TFieldbusCommunication& operator=(const TFieldbusCommunication&) = delete;

    // Starts the interface program unless one runs already, started at boot or before;
    // false when it could not be started.  A start that failed, and a program that has
    // ended since, are started again next time.
    bool startInterfaceProgram();
    bool isInterfaceStarted() const { return interfaceProcess != 0; }
    // At the program's close: the interface program ends its centrifuges and itself.
    void endInterfaceProgram();

    TSearchPartners startSearchPartners(bool centrifuges) override;
    void endSearchPartners(const TSearchPartners& started) override;

    // The interface program ended while the bus was polled: the communication has stopped,
    // its runs in progress are stored as incomplete.  Runs inside the poll's timer.
    std::function<void()> OnInterfaceEnded;

    void startBusCommunication();
    bool executeFieldbusStartSequence();
    void terminateFieldbusStartSequence();
    int buildListOfFieldbusDevices();
    void removeListOfFieldbusDevices();

    // The stop runs at the next tick of the poll, or at once when nothing is polled.
    void stopBusCommunication();
    void terminateFieldbusCommunication();

    tFieldbusDeviceList& fieldbusDeviceList() { return devices; }
    TFieldbusPollCycle& pollCycle() { return poll; }

private:
    void interfaceProgramEnded(quint64 start);
    void forgetInterfaceProgram();
    void connectInterfaceProgram();
    void waitForGreeting();
    // False when the interface did not report the round over in time.
    bool startCentrifuges();
    bool sendToInterface(BroadcastKey key, const QByteArray& text);
    QString runStartSteps();
    void initializeFieldbusDeviceData(tZentrifugendaten& device, const TInstrumentInformation& instrument);
    bool readDeviceConfigurations();
    bool readDeviceSoftwareIds();
    bool readDeviceStates();
    void readDeviceValuePages();
    bool readFromAllDevices(const QString& info, const QByteArray& request, const QByteArray& answerPrefix,
                            int answerLength, const std::function<bool(tZentrifugendaten&)>& takeAnswer);
    void queryAllDevices(const QByteArray& request, const QByteArray& answerPrefix, int answerLength,
                         double progressShare);
    bool confirmUnansweredDevice(const tZentrifugendaten& device);
    bool areAllDevicesCompatible() const;
    void setInitialRunRelease();
    void deactivateAllFieldbusDevices();

    TFieldbusTelegramLayer& layer() { return links.poll.layer; }

    const TProgramConfiguration& configuration;
    TFieldbusCommunicationLinks links;
    tFieldbusDeviceList devices;
    TFieldbusPollCycle poll;
    // The interface program this object started and that has not ended; 0 for none.
    qint64 interfaceProcess = 0;
    // Counts the starts, so that an end heard late is told from the end of the program that
    // runs, even one that took over the ended one's process id.
    quint64 interfaceStarts = 0;
    bool stoppedByInterfaceEnd = false;
    // The end of an interface program may be noticed after this object has gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
