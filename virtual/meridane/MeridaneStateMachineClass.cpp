/*
 * Runs the touch screen's walk through its 43 states. Each event goes to executeStateMachine,
 * which lets mains-off reset everything and otherwise hands the event down a chain of handlers,
 * one per stage. The handlers test `current`, move it with enter, and reach the window only
 * through TScreenActions: the screen change, the time-outs, the run timer and the sample menu.
 * Expired time-outs come back as evTimeout, and run-timer ticks as runTimerTick calls, so the
 * window must feed both in.
 */
#include "virtual/meridane/MeridaneStateMachineClass.h"

namespace Meridane {

namespace {

// Time-outs started when a state is entered.
constexpr int bootMs = 4000;
constexpr int inputMs = 20000;
constexpr int resultShownMs = 5000;
constexpr int doorMs = 2500;
constexpr int doorStoppedMs = 1500;

} // namespace

void TScreenStateMachine::setState(int newState)
{
    current = newState;
    actions.setNewCentrifugeState(newState);
}

void TScreenStateMachine::enter(int newState, int timeoutMs)
{
    // A zero time-out starts no timer, and enter stops none; where a pending time-out must end,
    // the caller calls stopTimeout itself, as the door-stop step does.
    if (timeoutMs > 0)
        actions.startTimeout(timeoutMs);
    setState(newState);
}

void TScreenStateMachine::returnToLoading()
{
    // With user identification the walk starts at state 3, the user's barcode; without it, at
    // state 6, the program's barcode.
    enter(deviceOptions.userIdentificationWhenLoading ? 3 : 6);
}

void TScreenStateMachine::startRun(int newState)
{
    // Resetting the count restarts the progress at 0 per cent before the first tick.
    runCount = 0;
    actions.startRunTimer();
    enter(newState);
}

// A sample not yet listed is added and `nextState` follows; a listed one shows it again.
void TScreenStateMachine::addSample(int nextState)
{
    // A duplicate is not added, so the list keeps its size, and state 15 shows the duplicate.
    if (sampleList.contains(lastBarcode)) {
        enter(15);
        return;
    }
    sampleList.append(lastBarcode);
    enter(nextState);
}

void TScreenStateMachine::executeStateMachine(int event)
{
    if (event == evMainsOff) {
        // Switched off, nothing of the interrupted walk may carry over into the next one.
        actions.stopTimeout();
        actions.stopRunTimer();
        actions.enableSampleMenuItems();
        enter(0);
        return;
    }
    // Each handler claims a range of states and returns true for it even when it ignores the
    // event, so the || chain stops at the owner: loading 0-15, door and run 16-23, unloading
    // 24-30, results 31-37, administrator 38-42.
    handleLoading(event) || handleDoorAndRun(event) || handleUnloading(event) || handleResults(event) ||
        handleAdministrator(event);
}

bool TScreenStateMachine::handleLoading(int event)
{
    // These are the screens with the back and administrator keys; the checks run before the switch
    // so that they apply in each of these states.
    const bool userOrProgramScreen = current == 3 || current == 4 || current == 6 || current == 8;
    if (userOrProgramScreen && (event == evQuit || event == evBack)) {
        enter(2);
        return true;
    }
    if (userOrProgramScreen && event == evAdministrator) {
        enter(38, inputMs);
        return true;
    }
    switch (current) {
    case 0:
        if (event == evMainsOn)
            enter(1, bootMs);
        return true;
    case 1:
        if (event == evTimeout)
            enter(2);
        return true;
    case 2:
        if (event == evStartProcess)
            returnToLoading();
        return true;
    case 3:
    case 4:
        if (event == evUserKnown)
            enter(5);
        else if (event == evUserOther && current == 3)
            enter(4);
        return true;
    case 5:
    case 6:
    case 7:
    case 8:
        // An unknown program moves state 5 to 7 and state 6 to 8; evAbort from 5 or 7 goes back to
        // the user barcode, state 3.
        if (event == evProgramKnown)
            enter(9);
        else if (event == evProgramOther && (current == 5 || current == 6))
            enter(current + 2);
        else if (event == evAbort && (current == 5 || current == 7))
            enter(3);
        return true;
    default:
        break;
    }
    // Only states 9 to 15 reach this point, because states 0 to 8 return inside the switch.
    if (current < 9 || current > 15)
        return false;
    if (event == evAbort)
        returnToLoading();
    else if (event == evEnd)
        enter(16);
    else if (event == evSample && current == 9) {
        // The first sample starts a fresh list and drops any list left from an earlier walk; state
        // 9+n shows n listed samples.
        sampleList = {lastBarcode};
        enter(10);
    } else if (event == evSample && current < 15)
        addSample(current == 14 ? 16 : current + 1);
    else if (event == evSample && !sampleList.contains(lastBarcode)) {
        sampleList.append(lastBarcode);
        enter(sampleList.size() >= maxSamples ? 16 : 9 + int(sampleList.size()));
    }
    return true;
}

bool TScreenStateMachine::handleDoorAndRun(int event)
{
    switch (current) {
    case 16:
        if (event == evBack)
            enter(17);
        return true;
    case 17:
        if (event == evCloseDoor || event == evCloseDoorAndStart) {
            // The choice is kept for state 18's time-out, which starts the run only when it is
            // set; it still holds when state 20 sends the door back to 18.
            startRunAfterDoor = event == evCloseDoorAndStart;
            enter(18, doorMs);
        }
        return true;
    case 18:
    case 19:
        // Stopping the door's pending time-out keeps it from firing after the door has stopped.
        if (event == evDoorStop) {
            actions.stopTimeout();
            enter(20);
        } else if (event == evTimeout && current == 19)
            enter(17);
        else if (event == evTimeout && startRunAfterDoor)
            startRun(23);
        else if (event == evTimeout)
            enter(21);
        return true;
    case 20:
        if (event == evCloseDoor)
            enter(18, doorStoppedMs);
        else if (event == evStart)
            enter(19, doorStoppedMs);
        return true;
    case 21:
        if (event == evStart)
            enter(22, doorMs);
        else if (event == evCloseDoorAndStart)
            startRun(23);
        return true;
    case 22:
        if (event == evDoorStop || event == evTimeout)
            returnToLoading();
        return true;
    case 23:
        // runTimerTick sends this on the eleventh tick; the run timer is stopped before the
        // completed screen is shown.
        if (event == evRunTimerEnd) {
            actions.stopRunTimer();
            enter(24);
        }
        return true;
    default:
        return false;
    }
}

bool TScreenStateMachine::handleUnloading(int event)
{
    switch (current) {
    case 24:
        // Without unloading identification the door opens at once: state 30 with a 2.5 s time-out.
        if (event == evStart && deviceOptions.userIdentificationWhenUnloading)
            enter(25);
        else if (event == evStart)
            enter(30, doorMs);
        return true;
    case 25:
    case 26:
        // The extra PIN puts states 27 to 29 before the door opens.
        if (event == evUserKnown && deviceOptions.additionalPin)
            enter(27, inputMs);
        else if (event == evUserKnown)
            enter(30, doorMs);
        else if (event == evUserOther && current == 25)
            enter(26);
        return true;
    case 27:
    case 28:
        if (event == evCancel || event == evTimeout)
            enter(25);
        else if (event == evPinEntered && current == 27)
            enter(28, inputMs);
        else if (event == evConfirm)
            enter(current == 27 ? 30 : 29, current == 27 ? doorMs : inputMs);
        return true;
    case 29:
        if (event == evBack || event == evTimeout)
            enter(27, inputMs);
        return true;
    case 30:
        // With result codes, the sample menu items stay disabled through states 31 to 37; state 37
        // and mains-off enable them again.
        if ((event == evDoorStop || event == evTimeout) && deviceOptions.resultCodesWhenUnloading) {
            actions.disableSampleMenuItems();
            enter(31);
        } else if (event == evDoorStop || event == evTimeout)
            returnToLoading();
        return true;
    default:
        return false;
    }
}

bool TScreenStateMachine::handleResults(int event)
{
    if (current < 31 || current > 37)
        return false;
    if (current == 37) {
        if (event == evBack || event == evTimeout) {
            actions.enableSampleMenuItems();
            returnToLoading();
        }
        return true;
    }
    if (current == 33) {
        if (event == evSampleResultKnown)
            enter(34);
        else if (event == evSampleResultOther)
            enter(35);
        return true;
    }
    if (current == 35) {
        if (event == evRunResultKnown)
            enter(37, resultShownMs);
        else if (event == evSampleResultKnown)
            enter(34);
        return true;
    }
    // 31, 32, 34, 36: a sample chosen, the run's result, or an unknown run result.
    if (event == evSample)
        enter(33);
    else if (event == evRunResultKnown)
        enter(37, resultShownMs);
    else if (event == evRunResultOther && (current == 31 || current == 34))
        enter(current == 31 ? 32 : 36);
    return true;
}

bool TScreenStateMachine::handleAdministrator(int event)
{
    switch (current) {
    case 38:
    case 39:
        if (event == evCancel || event == evTimeout)
            returnToLoading();
        else if (event == evPinEntered && current == 38)
            enter(39, inputMs);
        else if (event == evConfirm)
            enter(current == 38 ? 41 : 40, current == 38 ? 0 : inputMs);
        return true;
    case 40:
        if (event == evBack)
            enter(38);
        else if (event == evTimeout)
            returnToLoading();
        return true;
    case 41:
        if (event == evAdminLogOut)
            enter(42);
        return true;
    case 42:
        if (event == evLogOutCancel)
            enter(41);
        else if (event == evLogOut)
            returnToLoading();
        return true;
    default:
        return false;
    }
}

void TScreenStateMachine::toggleOption(TOption option)
{
    // The PIN and result codes cannot change while the unloading user is off.
    if (!optionEnabled(option))
        return;
    switch (option) {
    case optUserLoading:
        deviceOptions.userIdentificationWhenLoading = !deviceOptions.userIdentificationWhenLoading;
        break;
    case optUserUnloading:
        deviceOptions.userIdentificationWhenUnloading = !deviceOptions.userIdentificationWhenUnloading;
        break;
    case optPin:
        deviceOptions.additionalPin = !deviceOptions.additionalPin;
        break;
    case optResultCodes:
        deviceOptions.resultCodesWhenUnloading = !deviceOptions.resultCodesWhenUnloading;
        break;
    }
    // Switching the unloading user off clears both dependents, and switching it back on does not
    // restore them: result codes, on by default, stay off until toggled.
    if (!deviceOptions.userIdentificationWhenUnloading) {
        deviceOptions.additionalPin = false;
        deviceOptions.resultCodesWhenUnloading = false;
    }
}

bool TScreenStateMachine::optionEnabled(TOption option) const
{
    return deviceOptions.userIdentificationWhenUnloading || (option != optPin && option != optResultCodes);
}

void TScreenStateMachine::runTimerTick()
{
    // runProgress is runCount * 10, so ticks 1 to 10 give 10 to 100 per cent and the eleventh
    // (runTicks) ends the run; any later tick sends evRunTimerEnd again, which only state 23 acts
    // on.
    ++runCount;
    if (runCount >= runTicks)
        executeStateMachine(evRunTimerEnd);
}

} // namespace Meridane
