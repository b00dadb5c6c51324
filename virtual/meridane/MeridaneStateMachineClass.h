#pragma once

#include <QString>
#include <QStringList>

namespace Meridane {

// The events of the touch screen's state machine.
enum TScreenEvent : int
{
    evMainsOn = 0,
    evMainsOff = 1,
    evStartProcess = 2, // touch area of the screen without a process
    evAdminLogOut = 3,  // touch area of the administrator's screen
    evUserKnown = 4,
    evUserOther = 5,
    evProgramKnown = 6,
    evProgramOther = 7,
    evSample = 8,
    evRunResultKnown = 9,
    evRunResultOther = 10,
    evSampleResultKnown = 11,
    evSampleResultOther = 12,
    evQuit = 13,
    evAbort = 14,
    evEnd = 15,
    evRunTimerEnd = 16,
    // The touch areas of the pictures, by what they do on the screens that have them.
    evCloseDoor = 17,
    evStart = 18, // the run, or the door opened
    evDoorStop = 19,
    evCloseDoorAndStart = 20,
    evBack = 22,
    evAdministrator = 23,
    evPinEntered = 24,
    evCancel = 25,
    evConfirm = 26,
    evLogOutCancel = 27,
    evLogOut = 28,
    evTimeout = 29,
};

// What the state machine has the screen do.
class TScreenActions
{
public:
    virtual ~TScreenActions() = default;
    virtual void setNewCentrifugeState(int state) = 0;
    virtual void startTimeout(int ms) = 0;
    virtual void stopTimeout() = 0;
    virtual void startRunTimer() = 0;
    virtual void stopRunTimer() = 0;
    virtual void disableSampleMenuItems() = 0;
    virtual void enableSampleMenuItems() = 0;
};

// The options a device is configured with.
struct TDeviceOptions
{
    bool userIdentificationWhenLoading = true;
    bool userIdentificationWhenUnloading = true;
    bool additionalPin = false;
    bool resultCodesWhenUnloading = true;
};

// The touch screen's walk through loading, the door, the run, unloading and result codes,
// and the administrator's log-on.  States 0 to 42; events above.
class TScreenStateMachine
{
public:
    static constexpr int stateCount = 43;
    static constexpr int maxSamples = 6;
    static constexpr int runTicks = 11;

    explicit TScreenStateMachine(TScreenActions& screenActions) : actions(screenActions) {}

    void executeStateMachine(int event);
    // Enters a state without an event: the start-up's switched-off screen.
    void setState(int newState);

    int state() const { return current; }
    // The barcode the next sample event brings.
    void setLastBarcode(const QString& barcode) { lastBarcode = barcode; }
    const QString& lastChosenBarcode() const { return lastBarcode; }
    const QStringList& samples() const { return sampleList; }
    bool runFlag() const { return startRunAfterDoor; }

    TDeviceOptions& options() { return deviceOptions; }
    const TDeviceOptions& options() const { return deviceOptions; }
    // Flips one option; the PIN and the result codes go only with the unloading user.
    enum TOption
    {
        optUserLoading,
        optUserUnloading,
        optPin,
        optResultCodes
    };
    void toggleOption(TOption option);
    bool optionEnabled(TOption option) const;

    // One tick of the run timer: progress in per cent; the eleventh ends the run.
    void runTimerTick();
    int runProgress() const { return runCount * 10; }

private:
    void enter(int newState, int timeoutMs = 0);
    void returnToLoading();
    void startRun(int newState);
    void addSample(int nextState);
    bool handleLoading(int event);
    bool handleDoorAndRun(int event);
    bool handleUnloading(int event);
    bool handleResults(int event);
    bool handleAdministrator(int event);

    TScreenActions& actions;
    TDeviceOptions deviceOptions;
    int current = 0;
    QString lastBarcode;
    QStringList sampleList;
    bool startRunAfterDoor = false;
    int runCount = 0;
};

} // namespace Meridane
