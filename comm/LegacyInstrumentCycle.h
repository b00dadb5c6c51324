#pragma once

#include "comm/FieldbusPollCycleClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/KeptRunStoreClass.h"
#include "comm/Net_type.h"
#include "platform/DayCountDateTime.h"

#include <QtGlobal>
#include <optional>

struct TFieldbusRunLinks;

// The run cycle of a fieldbus centrifuge: a step machine on the device's record that runs
// once after every completed poll of the device.  It leads the operator through the
// entries at the centrifuge, follows the run, records the actual values and hands the
// finished run with them to the run manager and the kept-run store, which writes the
// actual-value file with the run's store.
//
// A run that cannot be stored is kept and tried again at the next poll cycle, at the stop
// of communication and at the next start of the program; the warning window tells of it
// once that next try has failed too (at the stop, at once).
// A run still in progress when the communication stops is stored as incomplete.
class TLegacyInstrumentCycle final : public TFieldbusRunCycle
{
public:
    explicit TLegacyInstrumentCycle(TFieldbusRunLinks& links);
    TLegacyInstrumentCycle(const TLegacyInstrumentCycle&) = delete;
    TLegacyInstrumentCycle& operator=(const TLegacyInstrumentCycle&) = delete;

    void setFirstCycleStep(qint32 step) override;
    void setUpInstrumentCycle(tZentrifugendaten& device) override;
    void executeInstrumentCycle(tZentrifugendaten& device) override;
    void interruptInstrumentCycle(tZentrifugendaten& device, TBusStopCause cause) override;
    void processDeviceBarcode(tZentrifugendaten& device) override;

    void restartInstrumentCycle(tZentrifugendaten& device);

    void startActualValues(tZentrifugendaten& device);
    void updateActualValues(tZentrifugendaten& device);
    void storeFinalActualValue(tZentrifugendaten& device);

    // Why a run ends before its centrifuge ended it: the review it gets, and since when.
    struct TRunInterruption
    {
        quint8 reviewIndex = 0;
        TDateTime time = 0;
    };

    // Hands a run with its product and complete bags, and its actual values, to the run
    // manager and stores it; the record's samples are taken in any case.
    void finishFieldbusRun(tZentrifugendaten& device,
                           const std::optional<TRunInterruption>& interruption = std::nullopt);
    // The runs that could not be stored yet; the program's start and end try them too.
    TKeptRunStore& keptRuns() { return kept; }

private:
    // The blocks of one pass, in their order.
    void handleSwitchedOff(tZentrifugendaten& device);
    void handleSetValues(tZentrifugendaten& device);
    void handleSwitchedOffStep(tZentrifugendaten& device);
    void handleLoadingUserStep(tZentrifugendaten& device);
    void handleProductStep(tZentrifugendaten& device);
    void handleBagStep(tZentrifugendaten& device);
    void handleReadyStep(tZentrifugendaten& device);
    void handleProcessStartedStep(tZentrifugendaten& device);
    void handleAccelerationStep(tZentrifugendaten& device);
    void handleHoldStep(tZentrifugendaten& device);
    void handleBrakingStep(tZentrifugendaten& device);
    void handleStoppedStep(tZentrifugendaten& device);
    void handleNoRecordingStep(tZentrifugendaten& device);
    void handleQcAbortStep(tZentrifugendaten& device);
    void handleEndCodeStep(tZentrifugendaten& device);
    void handleUnloadingUserStep(tZentrifugendaten& device);
    void handleRunResultStep(tZentrifugendaten& device);
    void handleBagResultStep(tZentrifugendaten& device);
    void handleLockedStep(tZentrifugendaten& device);
    void handleQcReadyStep(tZentrifugendaten& device);
    void handleQcStartedStep(tZentrifugendaten& device);
    void handleQcTurningStep(tZentrifugendaten& device);
    void handleQcStoppedStep(tZentrifugendaten& device);
    void handleScheduleFailureStep(tZentrifugendaten& device);
    void makePendingRotorCheck(tZentrifugendaten& device);
    void handleReaderLock(tZentrifugendaten& device);
    void handleRecording(tZentrifugendaten& device);
    void collectSpeedSample(tZentrifugendaten& device);

    // Pieces the blocks share.
    void showText(tZentrifugendaten& device, int firstText, int secondText = 0, int numberForFirst = 0);
    void showNextBagNumber(tZentrifugendaten& device);
    void showWaitingForStart(tZentrifugendaten& device);
    void showPretemperatureResult(tZentrifugendaten& device);
    void showRunEndDisplay(tZentrifugendaten& device);
    void inhibitInMonitoringMode(tZentrifugendaten& device);
    void releaseInhibitedStart(tZentrifugendaten& device);
    bool askForUnloadingEntries(tZentrifugendaten& device);
    void askForUnloadingUser(tZentrifugendaten& device);
    void finishAndCheckLock(tZentrifugendaten& device);
    void checkLock(tZentrifugendaten& device);
    void enterQcRun(tZentrifugendaten& device);
    void raiseKind(tZentrifugendaten& device, int kind);
    void raiseKindOnce(tZentrifugendaten& device, int kind);
    void noteHoldEndB(tZentrifugendaten& device);
    void appendSample(tZentrifugendaten& device);
    TDateTime now() const;

    // Run end.
    void reportUncheckedChecks(tZentrifugendaten& device);
    // `text` with the run's bus address (%1) and process start (%2).
    void tellOperator(const tZentrifugendaten& device, const QString& text);
    void addRunRecords(const tZentrifugendaten& device, qint64 key);
    void addRunReviews(const tZentrifugendaten& device, qint64 key);
    void addRunErrors(const tZentrifugendaten& device, qint64 key);
    void setFinalState(const tZentrifugendaten& device, qint64 key);
    void storeKeptRuns();
    // The waits of the poll cycle's stores.
    TKeptRunStore::TStoreWaits& storeWaitsOfCycle();

    TFieldbusRunLinks& links;
    qint32 firstStep;
    TKeptRunStore kept;
    // The poll cycle that last tried to store a run; one try per poll cycle.
    TDateTime lastStoreRetry = 0;
    // Those of the poll cycle that last stored.
    std::optional<TKeptRunStore::TStoreWaits> storeWaits;
    TDateTime storeWaitsCycle = 0;
};
