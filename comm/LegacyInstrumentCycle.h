#pragma once

#include "comm/FieldbusPollCycleClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/Net_type.h"
#include "platform/DelphiDateTime.h"

#include <QtGlobal>
#include <optional>
#include <vector>

struct TFieldbusRunLinks;

// The run cycle of a fieldbus centrifuge: a step machine on the device's record that runs
// once after every completed poll of the device.  It leads the operator through the
// entries at the centrifuge, follows the run, records the actual values, writes the
// actual-value file when the lid opens and hands the finished run to the run manager.
//
// A run that the database refuses is kept in the run manager and stored again at the next
// poll cycle and at the stop of communication, so no finished run is lost while the
// program runs; the warning window tells of it.  A run still in progress when the
// communication stops is stored as incomplete.
class TLegacyInstrumentCycle final : public TFieldbusRunCycle
{
public:
    explicit TLegacyInstrumentCycle(TFieldbusRunLinks& links);
    TLegacyInstrumentCycle(const TLegacyInstrumentCycle&) = delete;
    TLegacyInstrumentCycle& operator=(const TLegacyInstrumentCycle&) = delete;

    void setFirstCycleStep(qint32 step) override;
    void setUpInstrumentCycle(tZentrifugendaten& device) override;
    void executeInstrumentCycle(tZentrifugendaten& device) override;
    void interruptInstrumentCycle(tZentrifugendaten& device,
                                  TBusStopCause cause = TBusStopCause::Requested) override;
    void processDeviceBarcode(tZentrifugendaten& device) override;

    void restartInstrumentCycle(tZentrifugendaten& device);

    void startActualValues(tZentrifugendaten& device);
    void updateActualValues(tZentrifugendaten& device);
    void storeFinalActualValue(tZentrifugendaten& device);
    // A file that cannot be written leaves the record without a file name; the run is
    // stored without it.
    void writeFieldbusRunLogFile(tZentrifugendaten& device);

    // Why a run ends before its centrifuge ended it: the review it gets, and since when.
    struct TRunInterruption
    {
        quint8 reviewIndex = 0;
        TDateTime time = 0;
    };

    // Hands a run with its product and complete bags to the run manager and stores it.
    void finishFieldbusRun(tZentrifugendaten& device,
                           const std::optional<TRunInterruption>& interruption = std::nullopt);
    // The temporary keys of finished runs that the database has refused so far.
    int getUnstoredRunCount() const { return int(unstoredRuns.size()); }
    // Tries every kept run again now; true when none is left.
    bool storeKeptRuns();

private:
    struct TUnstoredRun
    {
        qint64 key = 0;
        qint32 busAddress = 0;
    };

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
    void addRunRecords(const tZentrifugendaten& device, qint64 key);
    void addRunReviews(const tZentrifugendaten& device, qint64 key);
    void addRunErrors(const tZentrifugendaten& device, qint64 key);
    void setFinalState(const tZentrifugendaten& device, qint64 key);
    void exportRun(qint64 key);
    void storeRun(qint64 key, const tZentrifugendaten& device);
    void storeUnstoredRuns();
    void reportStoreFailure(const tZentrifugendaten& device);

    TFieldbusRunLinks& links;
    qint32 firstStep;
    std::vector<TUnstoredRun> unstoredRuns;
    // The poll cycle that last tried to store a run; one try per poll cycle.
    TDateTime lastStoreRetry = 0;
    // Told once until every kept run is stored.
    bool storeFailureReported = false;
};
