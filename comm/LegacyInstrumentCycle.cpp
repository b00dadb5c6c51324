/*
 * Drives a centrifuge's run through fixed cycle steps, one pass per poll of the device, and stores
 * the finished run. executeInstrumentCycle calls every step block in a fixed order, and each block
 * acts only when device.cycleStep holds its own step. A block that moves the step on can therefore
 * be followed by the next block in the same pass, for example product, then ready, then process
 * started. While a run is recorded, the speed and temperature are kept as a list of samples in the
 * device record. finishFieldbusRun then writes the run through the run manager and hands the
 * samples to the kept-run store, which retries refused runs once per poll cycle. All times come
 * from now(), the poll cycle's start, so every stamp in one pass is equal, and that equality also
 * marks "once per cycle".
 */
#include "comm/LegacyInstrumentCycle.h"

#include "comm/ActualValueFileClass.h"
#include "comm/FieldbusDisplayTexts.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ProgramConfigurationClass.h"
#include "platform/DayCountDateTime.h"
#include "platform/Windows1252.h"

#include <QStringList>
#include <limits>

namespace {

// Check flag of the record: the first hold-end B of a braking run has been seen.
constexpr std::size_t holdEndBSeen = 0;

// Number of entries added to the sample list each time the last index reaches its size.
constexpr int sampleGrowth = 30;
// Size of the sample list when a run's recording starts; appendSample grows it from there.
constexpr int firstSampleCapacity = 60;
// The device's speed must come this close to the product's to end the acceleration.
constexpr int holdStartTolerance = 5;

// Both bounds are inclusive, so ranges of steps rely on the numeric order of the CycleStep values.
bool inSteps(qint32 step, qint32 first, qint32 last)
{
    return step >= first && step <= last;
}

// Both lid helpers read the decoded lid state; a state that is neither open nor closed makes both
// of them false.
bool isLidOpen(const tZentrifugendaten& device)
{
    return device.lidState == LidState::Open;
}

bool isLidClosed(const tZentrifugendaten& device)
{
    return device.lidState == LidState::Closed;
}

// Logging and monitoring are the two modes in which runs are recorded; every other mode leads to
// the no-recording or ready display.
bool isRecordingMode(const tZentrifugendaten& device)
{
    return device.operationMode == OperationMode::Logging ||
           device.operationMode == OperationMode::Monitoring;
}

bool hasBags(const tZentrifugendaten& device)
{
    return device.prozessdaten.bagCount > 0;
}

bool isPreTemperatureOrTestRun(const tZentrifugendaten& device)
{
    return device.prozessdaten.preTemperatureRun || device.prozessdaten.testRun;
}

// True when the device reports a QC run or the operator asked for one at the product entry.
bool isQcRunReportedOrRequested(const tZentrifugendaten& device)
{
    return device.status.qcRun || device.prozessdaten.qcRunRequested;
}

// The steps in which a run is recorded: from the lid's closing to the unloading entries,
// and a QC run from its start to its end.
bool isRecordingStep(qint32 step)
{
    // These ranges also decide whether an interruption or a switch-off still has a run to close.
    return inSteps(step, CycleStep::processStarted, CycleStep::stopped) ||
           inSteps(step, CycleStep::unloadingUser, CycleStep::bagResult) ||
           inSteps(step, CycleStep::qcStarted, CycleStep::qcStopped);
}

bool isRunTurning(const tZentrifugendaten& device)
{
    return device.istwerte.speed > 0 && device.status.runActive;
}

// What the operator is told of a run stored without the checks that the database kept from
// being made; empty when it kept none.
QString uncheckedChecksText(bool curves, bool rotor)
{
    // With both checks owed, one combined text is returned rather than the two single ones. %1 and
    // %2 are filled in by tellOperator.
    if (curves && rotor)
        return QStringLiteral(
            "Die Drehzahlkurven sowie Rotor und Becher des Laufs an Busadresse %1\r\n"
            "(Prozessstart %2) wurden nicht geprüft: Die Datenbank war bis zum\r\n"
            "Laufende gesperrt oder nicht lesbar, so dass weder die Profildatei noch\r\n"
            "Rotor und Becher des Produkts bestimmt werden konnten.");
    if (curves)
        return QStringLiteral(
            "Die Drehzahlkurven des Laufs an Busadresse %1 (Prozessstart %2) wurden nicht\r\n"
            "geprüft: Die Datenbank war bis zum Laufende gesperrt oder nicht lesbar, so dass\r\n"
            "die Profildatei nicht bestimmt werden konnte.");
    if (rotor)
        return QStringLiteral(
            "Rotor und Becher des Laufs an Busadresse %1 (Prozessstart %2)\r\n"
            "wurden nicht geprüft: Die Datenbank war bis zum Laufende gesperrt oder nicht\r\n"
            "lesbar, so dass Rotor und Becher des Produkts nicht bestimmt werden konnten.");
    // The empty result lets reportUncheckedChecks drop this part before joining the texts.
    return {};
}

// What the operator is told of a rotor or bucket found not to fit the product only once the
// lid was open: the display then asks for the unloading entries or the next run.
const QString lateRotorMisfitText = QStringLiteral(
    "Rotor und Becher des Laufs an Busadresse %1 (Prozessstart %2) sind für das\r\n"
    "Produkt nicht erlaubt (Rotor/Becher nicht erlaubt!). Die Prüfung war erst nach dem\r\n"
    "Öffnen des Deckels möglich: Die Datenbank war bis dahin gesperrt oder nicht lesbar.");

tActualValueSample currentSample(const tZentrifugendaten& device, TDateTime time)
{
    return {time, device.istwerte.speed, device.istwerte.temperature};
}

// The record's samples as the run takes them; the record is left without any.  A record
// whose last index is 0 recorded nothing.
TActualValueSamples takeSamples(tZentrifugendaten& device)
{
    // Each entry takes time, speed and temperature from the record, and its third field is left
    // empty.
    TActualValueSamples entries;
    // Only startActualValues sets the index, and it sets it to 1, so an index of 0 means the
    // recording never started.
    if (device.lastSampleIndex != 0) {
        // Indices 0 to lastSampleIndex are all used; an index of 3, for example, yields four
        // entries.
        entries.reserve(std::size_t(device.lastSampleIndex) + 1);
        for (std::size_t index = 0; index <= device.lastSampleIndex; ++index) {
            const tActualValueSample& sample = device.samples[index];
            entries.push_back({sample.time, sample.speed, std::nullopt, sample.temperature});
        }
    }
    // The list is cleared even when the caller then decides not to store the run, so nothing
    // carries over into the next run.
    device.samples.clear();
    device.lastSampleIndex = 0;
    return entries;
}

} // namespace

// The first step depends on whether the configuration logs the loading user; setFirstCycleStep can
// change it later.
TLegacyInstrumentCycle::TLegacyInstrumentCycle(TFieldbusRunLinks& links)
    : links(links), firstStep(CycleStep::firstStep(links.configuration.flowControlConfig.logLoadingUser)),
      kept(links)
{}

void TLegacyInstrumentCycle::setFirstCycleStep(qint32 step)
{
    firstStep = step;
}

void TLegacyInstrumentCycle::processDeviceBarcode(tZentrifugendaten& device)
{
    ::processDeviceBarcode(links, device);
}

// Discards the run data and waits for the first entry. The user-code prompt adds the loading text
// as its second line only when the unloading user is logged as well, so the two user prompts can
// be told apart.
void TLegacyInstrumentCycle::restartInstrumentCycle(tZentrifugendaten& device)
{
    clearRunData(device);
    device.cycleStep = firstStep;
    if (firstStep == CycleStep::loadingUser) {
        links.layer.sendHideBarcodeCommand(device, TFieldbusTelegramLayer::hideUserBarcodeWhenConfigured);
        showText(device, FieldbusDisplay::userCode,
                 links.configuration.flowControlConfig.logUnloadingUser ? FieldbusDisplay::loading : 0);
    } else if (firstStep == CycleStep::product) {
        showText(device, FieldbusDisplay::productCode);
    }
}

// Chooses the starting step when communication with the device begins. A recording device with its
// lid closed may already be running, so that case raises an undocumented run and waits in no
// recording until the lid opens again. The undocumented-run kind is also raised when the mode
// records nothing.
void TLegacyInstrumentCycle::setUpInstrumentCycle(tZentrifugendaten& device)
{
    if (device.status.switchedOff) {
        device.cycleStep = CycleStep::switchedOff;
        showText(device, FieldbusDisplay::switchedOff);
    } else if (isRecordingMode(device) && !isLidClosed(device)) {
        restartInstrumentCycle(device);
    } else {
        raiseKind(device, RunErrorKind::undocumentedRun);
        device.cycleStep = CycleStep::noRecording;
        showText(device, isRecordingMode(device) ? FieldbusDisplay::noRecording : FieldbusDisplay::runReady);
    }
    // The reader's lock state is brought in line with the step that was just chosen.
    handleReaderLock(device);
}

void TLegacyInstrumentCycle::executeInstrumentCycle(tZentrifugendaten& device)
{
    // Kept runs are tried first, so that the pass can still store its own finished run afterwards.
    storeKeptRuns();
    askRunCatalogueAhead(links, device);
    loadPendingSpeedProfiles(links, device);
    // Pending checks run before the step blocks, so that a misfit found here is shown before the
    // blocks change the display.
    makePendingRotorCheck(device);
    handleSwitchedOff(device);
    // The set values are taken over before the ready and process-started blocks read the product
    // step.
    handleSetValues(device);
    handleSwitchedOffStep(device);
    handleLoadingUserStep(device);
    handleProductStep(device);
    handleBagStep(device);
    handleReadyStep(device);
    handleProcessStartedStep(device);
    handleAccelerationStep(device);
    handleHoldStep(device);
    handleBrakingStep(device);
    handleStoppedStep(device);
    handleNoRecordingStep(device);
    handleQcAbortStep(device);
    handleEndCodeStep(device);
    handleUnloadingUserStep(device);
    handleRunResultStep(device);
    handleBagResultStep(device);
    handleLockedStep(device);
    handleQcReadyStep(device);
    handleQcStartedStep(device);
    handleQcTurningStep(device);
    handleQcStoppedStep(device);
    handleScheduleFailureStep(device);
    // The reader lock, the recording and the sampling follow the step blocks, so they see the step
    // as this pass left it.
    handleReaderLock(device);
    handleRecording(device);
    collectSpeedSample(device);
    // The flag is cleared last because handleHoldStep and collectSpeedSample read it earlier in
    // the pass; this way each speed update is used only once.
    device.istwerte.speedUpdated = false;
}

// The run ends with what was recorded up to the stop, or up to the loss of a centrifuge
// that did not come back; its review tells which, and a stop that nobody asked for, since
// the interface program ended, is told from one that the user chose.  Runs that are never
// stored (no product, incomplete bags, QC runs) are not stored here either.
void TLegacyInstrumentCycle::interruptInstrumentCycle(tZentrifugendaten& device, TBusStopCause cause)
{
    storeKeptRuns();
    // The step is read once, since finishFieldbusRun and clearRunData change the record.
    const qint32 step = device.cycleStep;
    if (!isRecordingStep(step))
        return;
    // A lost device's review and time take precedence over the cause of the stop.
    const bool lost = device.lostSince != 0;
    const int stopReview = cause == TBusStopCause::InterfaceEnded
                               ? RunReviewIndex::interfaceEndedWhileRecording
                               : RunReviewIndex::busStopWhileRecording;
    const TRunInterruption interruption{
        quint8(lost ? RunReviewIndex::centrifugeLostWhileRecording : stopReview),
        lost ? device.lostSince : now()};
    // Outside these steps the lid was already open, and the process end was set then.
    if (inSteps(step, CycleStep::processStarted, CycleStep::stopped))
        device.processEnd = interruption.time;
    // When an interruption is passed, the kept-run store is told not to try again at the next
    // cycle.
    finishFieldbusRun(device, interruption);
    clearRunData(device);
}

// --- The blocks of a pass ---

void TLegacyInstrumentCycle::handleSwitchedOff(tZentrifugendaten& device)
{
    const qint32 step = device.cycleStep;
    // Steps before loadingUser, such as switchedOff and noRecording, have no run to close.
    if (!inSteps(step, CycleStep::loadingUser, CycleStep::lastStep) || !device.status.switchedOff)
        return;
    // A switched-off device leaves the lid state unknown; its lid bit still tells.
    const bool lidOpen = device.status.lidOpen;
    // With the lid still closed the run is dropped, and only the error kind is raised:
    // noCentrifugation if it never turned, switchedOffWhileRecording otherwise. Only in the
    // unloading entries, where the lid is already open, is the run finished and stored first.
    if (isRecordingStep(step) && !lidOpen) {
        raiseKind(device, step == CycleStep::processStarted ? RunErrorKind::noCentrifugation
                                                            : RunErrorKind::switchedOffWhileRecording);
    } else if (lidOpen && inSteps(step, CycleStep::unloadingUser, CycleStep::bagResult)) {
        raiseKind(device, RunErrorKind::switchedOffWhileRecording);
        finishFieldbusRun(device);
    }
    device.cycleStep = CycleStep::switchedOff;
    clearRunData(device);
    showText(device, FieldbusDisplay::switchedOff);
}

void TLegacyInstrumentCycle::handleSetValues(tZentrifugendaten& device)
{
    // Without a product the device's set values stand in for one, until the run turns.
    const qint32 step = device.cycleStep;
    // Only the bags, ready and process-started steps take set values; once a product is known, its
    // own step is used instead.
    if (inSteps(step, CycleStep::bags, CycleStep::processStarted) && device.sollwerte.valid &&
        device.prozessdaten.productId == 0) {
        copySetValuesToProductStep(device);
        checkSetValues(links, device, true);
    }
    // Cleared on every pass, so a set-value report is used once and never again in a later step.
    device.sollwerte.valid = false;
}

void TLegacyInstrumentCycle::handleSwitchedOffStep(tZentrifugendaten& device)
{
    // The device must report both switched on and ready before the cycle leaves switchedOff.
    if (device.cycleStep != CycleStep::switchedOff || !device.status.switchedOn || !device.status.ready)
        return;
    // A restart needs the lid open; with it closed, a run could already be going on without being
    // recorded.
    if (isRecordingMode(device) && isLidOpen(device)) {
        restartInstrumentCycle(device);
        inhibitInMonitoringMode(device);
    } else {
        showText(device, device.operationMode == OperationMode::DataDisplay ? FieldbusDisplay::runReady
                                                                            : FieldbusDisplay::noRecording);
        device.cycleStep = CycleStep::noRecording;
    }
}

void TLegacyInstrumentCycle::handleLoadingUserStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::loadingUser)
        return;
    // A known user takes precedence over an abort reported in the same pass.
    if (device.prozessdaten.loadingUserKnown) {
        showText(device, FieldbusDisplay::productCode);
        links.layer.sendHideBarcodeCommand(device, TFieldbusTelegramLayer::showUserBarcode);
        device.cycleStep = CycleStep::product;
    } else if (device.prozessdaten.abort) {
        restartInstrumentCycle(device);
    } else if (device.status.qcRun && device.operationMode == OperationMode::Logging) {
        enterQcRun(device);
    } else if (isLidClosed(device) && isRecordingMode(device)) {
        showText(device, FieldbusDisplay::noRecording);
        device.cycleStep = CycleStep::noRecording;
    }
}

void TLegacyInstrumentCycle::handleProductStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::product)
        return;
    const tProzessdaten& run = device.prozessdaten;
    // Bags that are already complete skip the bag entry. Otherwise the display asks for bag 1,
    // passed as the number for the first text.
    if (run.productKnown) {
        if (run.bagsComplete) {
            showText(device, FieldbusDisplay::runReady);
            device.cycleStep = CycleStep::ready;
        } else {
            showText(device, FieldbusDisplay::bagNumber, 0, 1);
            device.cycleStep = CycleStep::bags;
        }
    } else if (run.abort) {
        restartInstrumentCycle(device);
    } else if (run.qcRunRequested ||
               (device.status.qcRun && device.operationMode == OperationMode::Logging)) {
        enterQcRun(device);
    } else if (isLidClosed(device) && isRecordingMode(device)) {
        showText(device, FieldbusDisplay::noRecording);
        device.cycleStep = CycleStep::noRecording;
    }
}

void TLegacyInstrumentCycle::handleBagStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::bags)
        return;
    tProzessdaten& run = device.prozessdaten;
    // The checks are ordered: completion, an end code with no bags, a refused bag, pre-temperature
    // or test run, abort, QC run, then the lid.
    if (run.bagsComplete) {
        showText(device, FieldbusDisplay::runReady);
        device.cycleStep = CycleStep::ready;
    } else if (run.endCode && !hasBags(device)) {
        showText(device, FieldbusDisplay::noRecording);
        device.cycleStep = CycleStep::noRecording;
    } else if (run.bagNotScheduled || run.bagNotForProduct) {
        device.cycleStep = CycleStep::scheduleFailure;
    } else if (isPreTemperatureOrTestRun(device)) {
        // Both texts are shown when both flags are set; the test-run text then replaces the
        // pre-temperature one.
        if (run.preTemperatureRun)
            showText(device, FieldbusDisplay::preTemperatureRun, FieldbusDisplay::noRecordingSecond);
        if (run.testRun)
            showText(device, FieldbusDisplay::testRun, FieldbusDisplay::noRecordingSecond);
        device.cycleStep = CycleStep::ready;
    } else if (run.abort) {
        restartInstrumentCycle(device);
    } else if (device.status.qcRun) {
        showText(device, FieldbusDisplay::readAbort);
        device.cycleStep = CycleStep::qcRunWithBags;
    } else if (isLidClosed(device)) {
        if (device.operationMode == OperationMode::Logging && hasBags(device)) {
            // Closing the lid ends the bag entry as the end code would; without the flag the
            // run would be followed to its end and then not stored.
            run.bagsComplete = true;
            showText(device, FieldbusDisplay::blank);
            device.cycleStep = CycleStep::ready;
        } else if (device.operationMode == OperationMode::Logging) {
            showText(device, FieldbusDisplay::noRecording);
            device.cycleStep = CycleStep::noRecording;
        } else if (device.operationMode == OperationMode::Monitoring) {
            showText(device, FieldbusDisplay::readEnd);
            device.cycleStep = CycleStep::endCode;
        }
    }
    // Shows the next number whenever the list changed and the step stayed in bags; with two bags
    // entered, for example, the display asks for bag 3.
    if (device.cycleStep == CycleStep::bags && device.bagListChanged) {
        showNextBagNumber(device);
        device.bagListChanged = false;
    }
}

void TLegacyInstrumentCycle::handleReadyStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::ready)
        return;
    if (device.prozessdaten.abort) {
        restartInstrumentCycle(device);
    } else if (device.status.qcRun) {
        // A QC run with bags already entered is refused by the readAbort text until the operator
        // aborts, in handleQcAbortStep.
        if (hasBags(device)) {
            showText(device, FieldbusDisplay::readAbort);
            device.cycleStep = CycleStep::qcRunWithBags;
        } else {
            enterQcRun(device);
        }
    } else if (isLidClosed(device)) {
        if (!device.prozessdaten.productKnown)
            useNoneProduct(links, device);
        device.processStart = now();
        // The recording begins at the lid's closing, not at the rotor's start.
        startActualValues(device);
        device.checks.phaseStart = now();
        device.cycleStep = CycleStep::processStarted;
    }
}

void TLegacyInstrumentCycle::handleProcessStartedStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::processStarted)
        return;
    // A QC run reported with bags entered leaves the step as it is. The process-started recording
    // continues, and no QC run is entered.
    if (device.status.qcRun) {
        if (!hasBags(device)) {
            device.prozessdaten.productKnown = false;
            enterQcRun(device);
        }
    } else if (isLidOpen(device)) {
        device.processEnd = now();
        raiseKind(device, RunErrorKind::noCentrifugation);
        inhibitInMonitoringMode(device);
        checkLock(device);
    } else if (isRunTurning(device)) {
        // Counter, phase start and device time are reset so the acceleration's samples and times
        // count from this pass.
        device.checks.speedSampleCount = 0;
        device.checks.phaseStart = now();
        device.checks.deviceTimeSinceRunStart = 0;
        device.runStart = now();
        inhibitInMonitoringMode(device);
        showText(device, FieldbusDisplay::runStart);
        // The profiles and expected times are loaded before the step changes, so the acceleration
        // block can use them on the next pass.
        loadSpeedProfiles(links, device);
        computeExpectedTimes(device);
        device.cycleStep = CycleStep::accelerating;
    } else {
        // Until the rotor turns, the display gives the first reason the start is held back, or the
        // release.
        showWaitingForStart(device);
        if (!isPreTemperatureOrTestRun(device))
            checkPhaseTime(links, device);
    }
}

void TLegacyInstrumentCycle::handleAccelerationStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::accelerating)
        return;
    // With a product speed of 3000 rpm, a reported 2995 rpm ends the acceleration.
    const qint32 speed = productStep(device).SPEED_RPM;
    // A run that stopped before reaching its speed also ends the acceleration. Its hold is then
    // checked at once, and the hold block moves it on to braking in the same pass.
    if (device.istwerte.speed >= speed - holdStartTolerance || !device.status.runActive) {
        noteHoldStart(links, device);
        checkAccelerationProfile(links, device);
        // Reaching the product's speed ends the acceleration, so the last few rpm below it
        // do not count as a speed deviation of the hold.
        if (device.status.runActive && device.istwerte.speed < speed)
            device.istwerte.speed = quint16(speed);
        if (!device.status.runActive)
            checkHoldSpeed(links, device);
        device.cycleStep = CycleStep::holding;
    } else if (!device.rotorChecked && checkRotorAndBucket(links.context, device) == rotorDoesNotFit) {
        showText(device, FieldbusDisplay::rotorAndBucket, FieldbusDisplay::notAllowed);
    }
}

void TLegacyInstrumentCycle::handleHoldStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::holding)
        return;
    // The end of the run flag ends the hold, and the run time is checked at that moment.
    if (!device.status.runActive) {
        checkRunTime(links, device);
        // The counter and phase start are reset so the braking samples and times count from here.
        device.checks.speedSampleCount = 0;
        device.checks.phaseStart = now();
        device.cycleStep = CycleStep::braking;
    } else if (device.istwerte.speedUpdated) {
        checkHoldSpeed(links, device);
    }
}

void TLegacyInstrumentCycle::handleBrakingStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::braking)
        return;
    // While the rotor still turns, the status bits are read as operator actions. raiseKindOnce
    // keeps the time of the first one.
    if (device.istwerte.speed > 0) {
        if (device.status.holdEndB)
            noteHoldEndB(device);
        if (device.status.standStill)
            raiseKindOnce(device, RunErrorKind::operatorStandStill);
        if (device.status.holdEndA)
            raiseKindOnce(device, RunErrorKind::operatorRestart);
        return;
    }
    // A speed of zero ends the braking, and the braking profile is then checked against the
    // collected samples.
    checkBrakingProfile(links, device);
    device.runEnd = now();
    device.checks.phaseStart = now();
    if (device.prozessdaten.preTemperatureRun)
        showPretemperatureResult(device);
    else
        showRunEndDisplay(device);
    device.cycleStep = CycleStep::stopped;
}

void TLegacyInstrumentCycle::handleStoppedStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::stopped)
        return;
    // Opening the lid ends the process. Without configured unloading entries the run is stored at
    // once and the lock is checked.
    if (isLidOpen(device)) {
        device.processEnd = now();
        storeFinalActualValue(device);
        if (!askForUnloadingEntries(device))
            finishAndCheckLock(device);
        return;
    }
    // Restart attempts are watched on every pass until the lid opens.
    if (device.status.holdEndA)
        raiseKindOnce(device, RunErrorKind::operatorRestart);
    if (device.prozessdaten.preTemperatureRun)
        showPretemperatureResult(device);
    if (!isPreTemperatureOrTestRun(device)) {
        // The error text is shown only on the pass in which the phase-three time first becomes
        // exceeded, not on each later pass.
        const bool wasExceeded = device.runErrorKinds[RunErrorKind::phase3Time].active;
        checkPhaseTime(links, device);
        if (!wasExceeded && device.runErrorKinds[RunErrorKind::phase3Time].active)
            showText(device, FieldbusDisplay::runError, FieldbusDisplay::detected);
    }
}

void TLegacyInstrumentCycle::handleNoRecordingStep(tZentrifugendaten& device)
{
    // In modes that do not record, noRecording stays until the mode changes.
    if (device.cycleStep == CycleStep::noRecording && isLidOpen(device) && isRecordingMode(device))
        restartInstrumentCycle(device);
}

void TLegacyInstrumentCycle::handleQcAbortStep(tZentrifugendaten& device)
{
    if (device.cycleStep == CycleStep::qcRunWithBags && device.prozessdaten.abort)
        restartInstrumentCycle(device);
}

void TLegacyInstrumentCycle::handleEndCodeStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::endCode)
        return;
    // The end code moves the run to ready, and the lid's closing will start it. Opening the lid
    // first drops the entries.
    if (device.prozessdaten.endCode) {
        showText(device, FieldbusDisplay::runReady);
        device.cycleStep = CycleStep::ready;
    } else if (isLidOpen(device)) {
        restartInstrumentCycle(device);
    }
}

void TLegacyInstrumentCycle::handleUnloadingUserStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::unloadingUser)
        return;
    // The unloading user ends the entries, or leads to the result codes when status information is
    // logged.
    if (device.prozessdaten.unloadingUserKnown) {
        links.layer.sendHideBarcodeCommand(device, TFieldbusTelegramLayer::showUserBarcode);
        if (links.configuration.flowControlConfig.logStatusInfo) {
            showText(device, FieldbusDisplay::runStatus);
            device.cycleStep = CycleStep::runResult;
        } else {
            finishAndCheckLock(device);
        }
    } else if (device.prozessdaten.abort) {
        // An abort clears what was entered and asks for the user again; it never leaves the step.
        showText(device, FieldbusDisplay::userCode, FieldbusDisplay::runCompletion);
        device.prozessdaten.abort = false;
    }
}

void TLegacyInstrumentCycle::handleRunResultStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::runResult)
        return;
    tProzessdaten& run = device.prozessdaten;
    // Choosing a bag moves to its result, and the result-given flag is cleared so the next bag's
    // result is waited for.
    if (run.bagChosen) {
        run.bagChosen = false;
        run.bagResultGiven = false;
        showText(device, FieldbusDisplay::bagStatus);
        device.cycleStep = CycleStep::bagResult;
    } else if (run.runResultGiven) {
        finishAndCheckLock(device);
    } else if (run.abort) {
        showText(device, FieldbusDisplay::runStatus);
        run.abort = false;
    }
}

void TLegacyInstrumentCycle::handleBagResultStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::bagResult)
        return;
    // A bag's result returns to the run result, where further bags can be chosen.
    if (device.prozessdaten.bagResultGiven) {
        showText(device, FieldbusDisplay::runStatus);
        device.cycleStep = CycleStep::runResult;
    } else if (device.prozessdaten.abort) {
        showText(device, FieldbusDisplay::bagStatus);
        device.prozessdaten.abort = false;
    }
}

void TLegacyInstrumentCycle::handleLockedStep(tZentrifugendaten& device)
{
    // Restarts only when the lock has been released.
    if (device.cycleStep == CycleStep::locked && device.checks.released)
        restartInstrumentCycle(device);
}

void TLegacyInstrumentCycle::handleQcReadyStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::qcReady)
        return;
    // With the device still reporting a QC run, an abort cannot leave the QC step; the display
    // shows the QC text with no recording.
    if (device.prozessdaten.abort) {
        if (device.status.qcRun) {
            showText(device, FieldbusDisplay::qcRun, FieldbusDisplay::noRecordingSecond);
            device.prozessdaten.abort = false;
        } else {
            restartInstrumentCycle(device);
        }
    } else if (!isQcRunReportedOrRequested(device)) {
        restartInstrumentCycle(device);
    } else if (isLidClosed(device)) {
        // A closed lid starts the QC process; from then on, the process start is its time.
        device.processStart = now();
        device.cycleStep = CycleStep::qcStarted;
    }
    // With the lid closed, the next block releases the start.
    if (device.cycleStep == CycleStep::qcReady)
        releaseInhibitedStart(device);
}

void TLegacyInstrumentCycle::handleQcStartedStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::qcStarted)
        return;
    // As at qcReady, the QC run ends when neither the device nor the operator still names it.
    if (!isQcRunReportedOrRequested(device)) {
        restartInstrumentCycle(device);
    } else if (isLidOpen(device)) {
        device.processEnd = now();
        inhibitInMonitoringMode(device);
        restartInstrumentCycle(device);
    } else if (isRunTurning(device)) {
        device.runStart = now();
        inhibitInMonitoringMode(device);
        device.cycleStep = CycleStep::qcTurning;
    }
    if (device.cycleStep == CycleStep::qcStarted)
        releaseInhibitedStart(device);
}

void TLegacyInstrumentCycle::handleQcTurningStep(tZentrifugendaten& device)
{
    // A speed of zero ends the QC run's turning; the lid's opening then ends the process.
    if (device.cycleStep == CycleStep::qcTurning && device.istwerte.speed == 0) {
        device.runEnd = now();
        device.cycleStep = CycleStep::qcStopped;
    }
}

void TLegacyInstrumentCycle::handleQcStoppedStep(tZentrifugendaten& device)
{
    // Waits here until the lid opens.
    if (device.cycleStep != CycleStep::qcStopped || !isLidOpen(device))
        return;
    device.processEnd = now();
    // Without configured unloading entries the QC run goes straight back to the first step.
    // Nothing is stored, since finishFieldbusRun refuses QC runs.
    if (!askForUnloadingEntries(device))
        restartInstrumentCycle(device);
}

void TLegacyInstrumentCycle::handleScheduleFailureStep(tZentrifugendaten& device)
{
    if (device.cycleStep != CycleStep::scheduleFailure)
        return;
    tProzessdaten& run = device.prozessdaten;
    if (run.abort) {
        restartInstrumentCycle(device);
    } else if (run.acknowledge) {
        run.bagNotScheduled = false;
        run.bagNotForProduct = false;
        run.acknowledge = false;
        showNextBagNumber(device);
        device.cycleStep = CycleStep::bags;
    }
}

// A rotor check that the database could not answer while the run waited for its start and
// accelerated (steps 6 and 7 ask at every pass themselves) is made at the first pass that
// can, up to the run's end.  While the run turns or stands with the lid closed the centrifuge
// shows a rotor or bucket that does not fit, as the acceleration would have; once the lid is
// open, the display is the unloading entries' and the next run's, and the operator is told
// in the message window.
void TLegacyInstrumentCycle::makePendingRotorCheck(tZentrifugendaten& device)
{
    const qint32 step = device.cycleStep;
    // Holding up to stopped includes braking, so the display is used while the rotor turns or
    // stands with the lid closed.
    const bool stillTurningOrStanding = inSteps(step, CycleStep::holding, CycleStep::stopped);
    if (!device.checks.rotorCheckPending ||
        !(stillTurningOrStanding || inSteps(step, CycleStep::unloadingUser, CycleStep::bagResult)) ||
        checkRotorAndBucket(links.context, device) != rotorDoesNotFit)
        return;
    if (stillTurningOrStanding && !isLidOpen(device))
        showText(device, FieldbusDisplay::rotorAndBucket, FieldbusDisplay::notAllowed);
    else
        tellOperator(device, lateRotorMisfitText);
}

void TLegacyInstrumentCycle::handleReaderLock(tZentrifugendaten& device)
{
    const qint32 step = device.cycleStep;
    // Entry steps are those in which the operator scans codes: loading user up to ready, QC with
    // bags up to the bag result, the QC ready step and a refused bag.
    const bool entryStep = inSteps(step, CycleStep::loadingUser, CycleStep::ready) ||
                           inSteps(step, CycleStep::qcRunWithBags, CycleStep::bagResult) ||
                           step == CycleStep::qcReady || step == CycleStep::scheduleFailure;
    // A telegram is sent only when the reported lock state disagrees with the kind of step: in an
    // entry step while locked, outside one while unlocked. Once the state matches, nothing more is
    // sent.
    if (entryStep && device.status.readerLocked)
        links.layer.sendReaderLock(device, true);
    else if (!entryStep && !device.status.readerLocked)
        links.layer.sendReaderLock(device, false);
}

void TLegacyInstrumentCycle::handleRecording(tZentrifugendaten& device)
{
    // Only from the lid's closing until it opens again; QC runs record nothing here.
    if (!inSteps(device.cycleStep, CycleStep::processStarted, CycleStep::stopped))
        return;
    updateActualValues(device);
    // A pre-temperature run has no temperature check, since its result is judged at its end
    // instead.
    if (!device.prozessdaten.preTemperatureRun)
        checkTemperature(links, device);
    // A reset reported during recording is raised on every pass in which it is reported.
    if (device.status.reset)
        raiseKind(device, RunErrorKind::resetWhileRecording);
}

void TLegacyInstrumentCycle::collectSpeedSample(tZentrifugendaten& device)
{
    const qint32 step = device.cycleStep;
    tRunCheckData& checks = device.checks;
    // The count is a byte: a phase longer than that keeps its first samples.
    if ((step != CycleStep::accelerating && step != CycleStep::braking) || !device.istwerte.speedUpdated ||
        checks.speedSampleCount == std::numeric_limits<quint8>::max())
        return;
    // The count is raised before the write, so the first sample of a phase goes to index 1 and the
    // last possible one to index 255.
    ++checks.speedSampleCount;
    checks.speedSamples[checks.speedSampleCount] = device.istwerte.speed;
    checks.sampleTimeStamps[checks.speedSampleCount] = device.istwerte.deviceTimeStamp;
}

// --- Shared pieces ---

void TLegacyInstrumentCycle::showText(tZentrifugendaten& device, int firstText, int secondText,
                                      int numberForFirst)
{
    // The third text is never used by this class.
    links.layer.showDisplayText(device, firstText, secondText, 0, numberForFirst);
}

void TLegacyInstrumentCycle::showNextBagNumber(tZentrifugendaten& device)
{
    // The number shown is one past the bags entered.
    showText(device, FieldbusDisplay::bagNumber, 0, device.prozessdaten.bagCount + 1);
}

void TLegacyInstrumentCycle::showWaitingForStart(tZentrifugendaten& device)
{
    // The inhibited mark is shown as the second line of each text that holds the start back.
    const bool inhibited = device.status.startInhibited;
    const int second = inhibited ? FieldbusDisplay::startInhibited : 0;
    checkSetValues(links, device, false);
    // Set values first, then rotor and bucket, then temperature: only the first failing reason is
    // shown.
    if (device.runErrorKinds[RunErrorKind::setValuesInvalid].active) {
        showText(device, FieldbusDisplay::setValues, second);
    } else if (checkRotorAndBucket(links.context, device) != rotorFits) {
        showText(device, FieldbusDisplay::rotorAndBucketUnknown, second);
    } else if (isTemperatureAcceptable(links, device)) {
        showText(device, FieldbusDisplay::release);
        // An acceptable temperature also lifts a start inhibit that the device reports.
        if (inhibited)
            links.layer.sendRunRelease(device, true);
    } else {
        showText(device, FieldbusDisplay::temperature, second);
    }
}

void TLegacyInstrumentCycle::showPretemperatureResult(tZentrifugendaten& device)
{
    showText(device, checkPretemperature(links, device) ? FieldbusDisplay::preTemperatureOk
                                                        : FieldbusDisplay::preTemperatureFailed);
}

void TLegacyInstrumentCycle::showRunEndDisplay(tZentrifugendaten& device)
{
    // Any active kind, whether review or device error, leads to the error text.
    if (anyRunErrorKindActive(device))
        showText(device, FieldbusDisplay::runError, FieldbusDisplay::detected);
    else
        showText(device, FieldbusDisplay::runStop);
}

void TLegacyInstrumentCycle::inhibitInMonitoringMode(tZentrifugendaten& device)
{
    // Only monitoring mode inhibits the start; logging mode never sends this.
    if (device.operationMode == OperationMode::Monitoring)
        links.layer.sendRunRelease(device, false);
}

void TLegacyInstrumentCycle::releaseInhibitedStart(tZentrifugendaten& device)
{
    if (device.status.startInhibited)
        links.layer.sendRunRelease(device, true);
}

// After the lid opened: the unloading user or the result codes, where the configuration
// asks for them; false when it asks for neither.
bool TLegacyInstrumentCycle::askForUnloadingEntries(tZentrifugendaten& device)
{
    const TFlowControlConfig& flow = links.configuration.flowControlConfig;
    // The unloading user is asked before the result codes. The result codes follow it in
    // handleUnloadingUserStep when status information is logged.
    if (flow.logUnloadingUser) {
        askForUnloadingUser(device);
    } else if (flow.logStatusInfo) {
        showText(device, FieldbusDisplay::runStatus);
        device.cycleStep = CycleStep::runResult;
    } else {
        return false;
    }
    return true;
}

void TLegacyInstrumentCycle::askForUnloadingUser(tZentrifugendaten& device)
{
    links.layer.sendHideBarcodeCommand(device, TFieldbusTelegramLayer::hideUserBarcodeWhenConfigured);
    showText(device, FieldbusDisplay::userCode, FieldbusDisplay::runCompletion);
    device.cycleStep = CycleStep::unloadingUser;
}

// The order matters: the run is stored before checkLock, since its restart clears the run data.
void TLegacyInstrumentCycle::finishAndCheckLock(tZentrifugendaten& device)
{
    finishFieldbusRun(device);
    checkLock(device);
}

void TLegacyInstrumentCycle::checkLock(tZentrifugendaten& device)
{
    // A raised lock event leaves the device in the locked step until handleLockedStep sees it
    // released.
    if (isLockEventRaised(device, links.configuration.flowControlConfig)) {
        showText(device, FieldbusDisplay::centrifuge, FieldbusDisplay::locked);
        device.cycleStep = CycleStep::locked;
    } else {
        restartInstrumentCycle(device);
    }
}

void TLegacyInstrumentCycle::enterQcRun(tZentrifugendaten& device)
{
    showText(device, FieldbusDisplay::qcRun);
    // The flag marks the run as a QC run, so finishFieldbusRun will not store it.
    device.prozessdaten.qcRun = true;
    device.cycleStep = CycleStep::qcReady;
}

void TLegacyInstrumentCycle::raiseKind(tZentrifugendaten& device, int kind)
{
    // The kind is raised with a value of 0.
    recordRunErrorKind(links.context, device, kind, 0, true, 0);
}

// Raising an active kind again would move its time to now.
void TLegacyInstrumentCycle::raiseKindOnce(tZentrifugendaten& device, int kind)
{
    // The array is indexed by the kind, so kind must lie within it.
    if (!device.runErrorKinds[std::size_t(kind)].active)
        raiseKind(device, kind);
}

// The first hold-end B of the braking comes with every regular end of the hold; only a
// second one, before the hold could have ended, tells of the stop key.
void TLegacyInstrumentCycle::noteHoldEndB(tZentrifugendaten& device)
{
    // The flag lives in the run's check data, so a new run starts without it.
    bool& seen = device.checks.checkFlags[holdEndBSeen];
    // The first hold-end B only sets the flag. The second one raises operatorStop only while the
    // hold's end has not yet been reached.
    if (!seen)
        seen = true;
    else if (!isHoldEndReached(device))
        raiseKindOnce(device, RunErrorKind::operatorStop);
}

TDateTime TLegacyInstrumentCycle::now() const
{
    // Every call in one poll cycle gives the same time. lastStoreRetry and storeWaitsCycle rely on
    // this to mean "this cycle".
    return links.context.getCycleStartTime();
}

// --- Actual values ---

void TLegacyInstrumentCycle::startActualValues(tZentrifugendaten& device)
{
    const tActualValueSample sample = currentSample(device, now());
    // The list is refilled with default entries, so nothing from an earlier run remains.
    device.samples.assign(firstSampleCapacity, tActualValueSample());
    // Two equal entries make the opening plateau's first and last entry, so updateActualValues has
    // a pair to extend.
    device.samples[0] = sample;
    device.samples[1] = sample;
    device.lastSampleIndex = 1;
}

void TLegacyInstrumentCycle::updateActualValues(tZentrifugendaten& device)
{
    // Nothing is updated until startActualValues has run.
    if (device.lastSampleIndex == 0)
        return;
    const tActualValueSample sample = currentSample(device, now());
    tActualValueSample& last = device.samples[device.lastSampleIndex];
    // Unchanged values only move the plateau's last entry to the current time. For example, A at
    // t0 and A at t0 becomes A at t0 and A at t1.
    if (last.speed == sample.speed && last.temperature == sample.temperature) {
        last.time = sample.time;
        return;
    }
    // A plateau is kept as its first and its last entry; a plateau that is still a single
    // entry is replaced by the new values.
    if (last.time != device.samples[device.lastSampleIndex - 1u].time)
        appendSample(device);
    device.samples[device.lastSampleIndex] = sample;
    appendSample(device);
    // The new values are written twice, as the first and last entry of a new plateau.
    device.samples[device.lastSampleIndex] = sample;
}

// The index is a word: a run that would pass it keeps moving its last entry.
void TLegacyInstrumentCycle::appendSample(tZentrifugendaten& device)
{
    // At 65535 the index stays, so the caller's write replaces the last entry.
    if (device.lastSampleIndex == std::numeric_limits<quint16>::max())
        return;
    ++device.lastSampleIndex;
    // The list grows 30 entries at a time, once the index reaches its size.
    if (device.lastSampleIndex >= device.samples.size())
        device.samples.resize(device.samples.size() + sampleGrowth);
}

void TLegacyInstrumentCycle::storeFinalActualValue(tZentrifugendaten& device)
{
    // The last entry is overwritten with the values from when the lid opened; an index beyond the
    // list writes nothing.
    if (device.lastSampleIndex < device.samples.size())
        device.samples[device.lastSampleIndex] = currentSample(device, now());
}

// --- Run end ---

void TLegacyInstrumentCycle::finishFieldbusRun(tZentrifugendaten& device,
                                               const std::optional<TRunInterruption>& interruption)
{
    // The samples are taken before the refusal test, so even a run that is not stored leaves the
    // record empty.
    TActualValueSamples samples = takeSamples(device);
    // Runs without a known product or with incomplete bags are dropped here; this covers QC runs,
    // which have no product.
    if (!device.prozessdaten.productKnown || !device.prozessdaten.bagsComplete)
        return;
    reportUncheckedChecks(device);
    // The run's row is created first, and every record after it is tied to it by its key.
    const qint64 key = links.runs.createRun();
    addRunRecords(device, key);
    addRunReviews(device, key);
    // An interruption adds its own review after the error kinds' reviews.
    if (interruption)
        links.runs.addRunReview(links.reviews.getReviewCode(interruption->reviewIndex), 0, interruption->time,
                                key);
    addRunErrors(device, key);
    setFinalState(device, key);
    // A refused run is not tried again by the next device's pass in the same poll cycle.  At
    // the stop of communication no poll cycle follows.
    const TKeptRunStore::TNextTry next = interruption ? TKeptRunStore::TNextTry::None
                                                      : TKeptRunStore::TNextTry::NextCycle;
    // A refused run sets the retry time to this cycle, so storeKeptRuns skips it until the next
    // cycle.
    if (!kept.storeRun(key, device.busAddress, std::move(samples), storeWaitsOfCycle(), next))
        lastStoreRetry = now();
}

// The run's last chance for the checks that the database kept from being made: another
// connection's lock, or reads that failed, from before the run start up to its end.  The run
// is stored all the same, as if they had passed, and nothing in its row says otherwise: only
// the operator is told.
void TLegacyInstrumentCycle::reportUncheckedChecks(tZentrifugendaten& device)
{
    // Profiles are loaded once more, so a database that answers only now still clears the owed
    // curve checks.
    loadPendingSpeedProfiles(links, device);
    const bool misfit =
        device.checks.rotorCheckPending && checkRotorAndBucket(links.context, device) == rotorDoesNotFit;
    // The unchecked text is built from the pending flag before a late misfit is added, so both can
    // be told in one message.
    QStringList told{uncheckedChecksText(areCurveChecksOwed(device), device.checks.rotorCheckPending)};
    if (misfit)
        told << lateRotorMisfitText;
    // Empty texts are removed, so neither an empty message nor a stray separator is shown.
    told.removeAll(QString());
    if (!told.isEmpty())
        tellOperator(device, told.join(QStringLiteral("\r\n\r\n")));
}

// In the message window, naming the run by its centrifuge and process start.
void TLegacyInstrumentCycle::tellOperator(const tZentrifugendaten& device, const QString& text)
{
    links.windows.showTextMessage(
        text.arg(device.busAddress).arg(formatDateTime(u"dd.mm.yyyy hh:nn", device.processStart)));
}

void TLegacyInstrumentCycle::addRunRecords(const tZentrifugendaten& device, qint64 key)
{
    TRunManager& runs = links.runs;
    const tProzessdaten& run = device.prozessdaten;
    runs.setInstrumentId(device.instrumentId, key);
    // A user that was not entered is left unset, rather than written as 0.
    if (run.loadingUserKnown)
        runs.setLoadingUserId(run.loadingUserId, key);
    runs.setProductId(run.productId, key);
    // The count is clamped to 0 up to maxBagCount, so a bad count cannot index past the bag
    // arrays.
    const int bagCount = qBound(0, run.bagCount, maxBagCount);
    for (int index = 0; index < bagCount; ++index)
        runs.addBag(fromWindows1252(run.bags[std::size_t(index)]), key);
    if (run.unloadingUserKnown)
        runs.setUnloadingUserId(run.unloadingUserId, key);
    if (run.runResultGiven)
        runs.setRunResultId(run.runResultId, key);
    for (int index = 0; index < bagCount; ++index) {
        // A result of 0 means the bag was given no result.
        if (const qint64 result = run.bagResultIds[std::size_t(index)]; result != 0)
            runs.setBagResultId(fromWindows1252(run.bags[std::size_t(index)]), result, key);
    }
    runs.setProcessStart(device.processStart, key);
    runs.setProcessEnd(device.processEnd, key);
    runs.setRunStart(device.runStart, key);
    runs.setRunEnd(device.runEnd, key);
}

void TLegacyInstrumentCycle::addRunReviews(const tZentrifugendaten& device, qint64 key)
{
    // Kinds 0 to lastReview each map directly to a review code with the same index.
    for (int kind = 0; kind <= RunErrorKind::lastReview; ++kind) {
        const tRunErrorKind& entry = device.runErrorKinds[std::size_t(kind)];
        if (entry.active)
            links.runs.addRunReview(links.reviews.getReviewCode(quint8(kind)), entry.value, entry.time, key);
    }
}

void TLegacyInstrumentCycle::addRunErrors(const tZentrifugendaten& device, qint64 key)
{
    // Device errors are stored with the kind's value as the error, not its index.
    for (int kind = RunErrorKind::firstDeviceError; kind <= RunErrorKind::lastDeviceError; ++kind) {
        const tRunErrorKind& entry = device.runErrorKinds[std::size_t(kind)];
        if (entry.active)
            links.runs.addRunError(entry.value, 0, entry.time, key);
    }
}

void TLegacyInstrumentCycle::setFinalState(const tZentrifugendaten& device, qint64 key)
{
    qint32 state = FinalState::regular;
    // A device error takes precedence, and the operator kinds then add no reviews.
    if (device.status.deviceError) {
        state = FinalState::deviceError;
    } else {
        // Each active operator kind adds its own operator-stop review with its own time, so a run
        // with both kinds gets two.
        for (const int kind : {RunErrorKind::operatorStop, RunErrorKind::operatorStandStill}) {
            const tRunErrorKind& entry = device.runErrorKinds[std::size_t(kind)];
            if (!entry.active)
                continue;
            links.runs.addRunReview(links.reviews.getReviewCode(RunReviewIndex::operatorStop), 0, entry.time,
                                    key);
            state = FinalState::operatorStop;
        }
    }
    links.runs.setFinalState(state, key);
}

// Once per poll cycle, at the first device that the cycle hands on, and once at the stop.
void TLegacyInstrumentCycle::storeKeptRuns()
{
    // Nothing is done while no runs are kept, or when a store was already tried in this cycle.
    if (kept.getKeptRunCount() == 0 || lastStoreRetry == now())
        return;
    lastStoreRetry = now();
    // What is left is told in the warning and tried again at the next cycle.
    static_cast<void>(kept.storeKeptRuns(storeWaitsOfCycle()));
}

// One brief wait for the database's lock per poll cycle: whatever holds the lock at one
// store of the cycle holds it at the others too, and a wait for each would push the poll off
// its grid by as many waits as runs end in the cycle.
TKeptRunStore::TStoreWaits& TLegacyInstrumentCycle::storeWaitsOfCycle()
{
    // A new waits object is built on the first call of each cycle; every later call in the same
    // cycle shares it.
    if (!storeWaits || storeWaitsCycle != now()) {
        storeWaits.emplace(links.runs, TKeptRunStore::briefLockWaitMs);
        storeWaitsCycle = now();
    }
    return *storeWaits;
}
