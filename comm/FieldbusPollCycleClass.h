#pragma once

#include "comm/FieldbusDataContextClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "comm/Net_type.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class TClock;
class TOneShotTimer;
class TProgramConfiguration;

// Why the communication ends while devices may be recording runs.
enum class TBusStopCause
{
    // The stop command, or the program's end.
    Requested,
    // The interface program ended by itself, so the bus went silent.
    InterfaceEnded
};

// Where the poll hands a device on once its answers are in: its run cycle and the
// processing of what was typed or scanned at it.
class TFieldbusRunCycle
{
public:
    virtual ~TFieldbusRunCycle() = default;

    // The step every new run begins with, fixed at each start of fieldbus communication.
    virtual void setFirstCycleStep(qint32 step) = 0;
    // After the start sequence has read the device's status.
    virtual void setUpInstrumentCycle(tZentrifugendaten& device) = 0;
    // Once after every completed poll of the device.
    virtual void executeInstrumentCycle(tZentrifugendaten& device) = 0;
    // The communication ends while the device may be recording a run: a run in progress is
    // stored as incomplete, with what was recorded so far and why it ended.
    virtual void interruptInstrumentCycle(tZentrifugendaten& device, TBusStopCause cause) = 0;
    // The device's barcode text holds what the device sent.
    virtual void processDeviceBarcode(tZentrifugendaten& device) = 0;
};

// The open bus device windows, refreshed at the end of every poll cycle.
class TFieldbusDeviceWindows
{
public:
    virtual ~TFieldbusDeviceWindows() = default;

    // The panels whose device carries the refresh mark.
    virtual void refreshFieldbusPanelWindows() = 0;
    virtual void refreshFieldbusDetailedWindow() = 0;
    // A device stopped answering: told once, until it has answered again.
    virtual void reportLostDevice(const QString& message) = 0;
};

// The message about a device that does not answer, by its bus address.
QString unansweredDeviceMessage(qint32 busAddress);

// What a device's poll waits for (`pendingRequest` of its record).
namespace PendingRequest {
inline constexpr qint32 None = 0;
inline constexpr qint32 StatusThenTextInput = 1;
inline constexpr qint32 StatusThenValuePages = 2;
inline constexpr qint32 ValuePage = 3;
inline constexpr qint32 TextInput = 4;
} // namespace PendingRequest

struct TFieldbusPollLinks
{
    TFieldbusTelegramLayer& layer;
    TOneShotTimer& intervalTimer; // `IntervallTimer`
    const TClock& clock;
    TFieldbusSetupCatalogue& catalogue;
    TFieldbusRunCycle& runCycle;
    TFieldbusDeviceWindows& windows;
};

// The poll cycle of the fieldbus: every 2000 ms it walks the devices, asks each for its
// status (every cycle or every fifth, by its run-cycle step), then for what was typed at
// it or for its changed value pages, hands it to its run cycle and goes on with the next;
// after the last one the windows are refreshed and the next cycle is armed on the grid.
// One request is outstanding at a time; the answers come back through the telegram layer.
class TFieldbusPollCycle final : public TFieldbusPollHandler, public TFieldbusDataContext
{
public:
    static constexpr int cycleIntervalMs = 2000;
    // A cycle that ends this close before a grid point waits for the one after it.
    static constexpr int shortestIntervalMs = 10;
    static constexpr qint32 lastKnownStep = CycleStep::lastStep;
    static constexpr qint32 stepAfterUnknownStep = CycleStep::noRecording;

    TFieldbusPollCycle(const TProgramConfiguration& configuration, const TFieldbusPollLinks& links);
    ~TFieldbusPollCycle() override;
    TFieldbusPollCycle(const TFieldbusPollCycle&) = delete;
    TFieldbusPollCycle& operator=(const TFieldbusPollCycle&) = delete;

    // The first cycle comes 2000 ms from now.
    void startPolling(tFieldbusDeviceList& devices);
    bool isPolling() const { return polling; }
    // The running cycle finishes; the next timer tick runs OnStop instead of a cycle.
    void requestBusStop() { stopRequested = true; }
    bool isStopRequested() const { return stopRequested; }
    void clearStopRequest() { stopRequested = false; }
    // Before the device records go away.
    void forgetDevices();
    // "Now" for the data units from here on, also outside a cycle (the start sequence).
    void noteCycleStart();

    // The status steps of the data units on the answer text; false when the answer cannot
    // be read, which then counts as not received.
    bool decodeStatusAnswer(tZentrifugendaten& device);
    // A value-page answer in the answer text; false when it cannot be read.
    bool storeValuePageAnswer(tZentrifugendaten& device);

    std::function<void()> OnStop;

    void processDeviceAnswer(tZentrifugendaten& device) override;
    void continueWithNextDevice() override;

    TDateTime getCycleStartTime() const override { return cycleStartTime; }
    std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation& setup) override;
    std::optional<QString> getRotorTypeName(qint64 rotorTypeId) override;
    std::optional<QString> getRotorTypeNameByCode(qint32 rotorCode) override;
    std::optional<qint64> getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override;
    std::optional<qint32> getRotorCode(qint64 rotorTypeId) override;
    std::optional<qint32> getRotorIdentifier(const TSetupInformation& setup) override;
    std::optional<QString> getProfileFileName(const TSetupInformation& setup) override;

private:
    void IntervallTimerTimer();
    bool RS232Anfrage_ausgeben();
    void Abfragezyklus_fortsetzen();
    void Abtastintervall_starten();

    bool requestByPollTable(tZentrifugendaten& device);
    void requestDeviceState(tZentrifugendaten& device, qint32 kind);
    void processStateAnswer(tZentrifugendaten& device, qint32 kind);
    void retryStateRequest(tZentrifugendaten& device);
    void requestNextValuePage(tZentrifugendaten& device);
    void processValuePageAnswer(tZentrifugendaten& device);
    void retryValuePageRequest(tZentrifugendaten& device);
    void countWrongValuePage(tZentrifugendaten& device);
    void dropValuePageRequest(tZentrifugendaten& device);
    void requestTextInput(tZentrifugendaten& device);
    void processTextInputAnswer(tZentrifugendaten& device);

    bool handleAnswer(tZentrifugendaten& device);
    void continueOrAbandon();
    void abandonCycle();
    void repeatOrGiveUp(tZentrifugendaten& device);
    std::optional<QByteArray> takeDevicePayload(const tZentrifugendaten& device, const QByteArray& prefix,
                                                int length);
    void expireRepeatRunData(tZentrifugendaten& device) const;
    void noteLostDevice(tZentrifugendaten& device);
    void refreshWindows();
    void runStop();
    bool isCurrent(const tZentrifugendaten& device) const;

    const TProgramConfiguration& configuration;
    TFieldbusPollLinks links;

    tFieldbusDeviceList* devices = nullptr;
    tFieldbusDeviceList::iterator current;
    bool cycleInProgress = false;
    TDateTime cycleStartTime = 0;
    // The grid is measured on the monotonic clock, so a change of the wall clock cannot
    // bend it.
    qint64 cycleStartMs = 0;
    bool polling = false;
    bool stopRequested = false;
    // While an answer is handed on, the device may be given up from inside a command's
    // wait; the poll then moves on once the handing-on has returned.
    bool handlingAnswer = false;
    bool moveOnRequested = false;
};
