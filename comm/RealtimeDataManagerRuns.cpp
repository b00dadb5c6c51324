// The runs downloaded from network centrifuges: read from the kept runs reply, assembled
// through the run manager, checked, written to their actual-value files, stored, exported
// and confirmed to the device.
#include "comm/AsciiExportHandlerClass.h"
#include "comm/DeviceAnswerReading.h"
#include "comm/NetworkDeviceClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "comm/RunManagerClass.h"
#include "comm/RunProcessingWarningDisplayClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Final states of a downloaded run that are reviews of their own.
constexpr qint32 noCentrifugationState = 0;
constexpr qint32 operatorStopState = 3;

const QString runStorageWarningText =
    QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n\r\n"
                   "Die Software konnte empfangenen Laufdaten nicht in der Datenbank speichern. "
                   "Dieses Problem besteht bereits seit mehr als 24 Stunden. Die Laufdaten liegen "
                   "noch auf den betroffenen Zentrifugen. ");

// The samples that carry their time and temperature, in the device's order; a sample
// without either, or with a value that cannot be read, says nothing and is left out.
TActualValueSamples readSamples(const TJSONObject& entry)
{
    TActualValueSamples samples;
    const TJSONObject* values = entry.getObject("actualValues");
    for (int i = 0; values && i < values->getObjectCount(); ++i) {
        TActualValueEntry sample;
        try {
            if (TActualValueFile::readSample(*values->getObjectAt(i), sample) && sample.temperature)
                samples.push_back(sample);
        } catch (const EJSONInvalidAccess&) {
        }
    }
    return samples;
}

} // namespace

QString TRealtimeDataManager::makeBagBarcode(const QString& text)
{
    QString barcode = text;
    return barcode.replace(u'"', u'_');
}

void TRealtimeDataManager::importDownloadedRuns(qint64 instrumentId)
{
    TRealtimeData* data = find(instrumentId);
    if (!data || !runLinks)
        return;
    const TJSONParser reply(data->runsReply);
    if (reply.error)
        return;
    // The network tick must not stall on a lock that another connection holds: a run that
    // cannot be stored at once stays on its device, which offers it again.
    const TLockWaitScope lockWait(runLinks->runs, 0);
    data->runIdsToConfirm.clear();
    for (int i = 0; i < reply.getObjectCount(); ++i)
        importRunEntry(*reply.getObjectAt(i), *data);
    if (data->runIdsToConfirm.size() == std::size_t(reply.getObjectCount()))
        clearStorageFailures();
    else
        noteRunStorageFailure();
    if (!data->runIdsToConfirm.empty() && requestTarget)
        requestTarget->raiseRequestOnDevice(nrbConfirmRuns, instrumentId);
}

// Pretempering and quality-control runs are only confirmed; an entry without its three
// flags and id is left alone.
void TRealtimeDataManager::importRunEntry(const TJSONObject& entry, TRealtimeData& data)
{
    const TJSONValue* pretempering = entry.getValue("pretempering");
    const TJSONValue* qc = entry.getValue("qc");
    const TJSONValue* id = entry.getValue("id");
    if (!pretempering || !qc || !id)
        return;
    qint32 runId = 0;
    bool toStore = false;
    try {
        runId = readInteger(*id);
        toStore = !pretempering->asBoolean() && !qc->asBoolean();
    } catch (const EJSONInvalidAccess&) {
        return;
    }
    if (!toStore || importRun(entry, data.instrumentId))
        data.runIdsToConfirm.push_back(runId);
}

// True when the device may forget the run: it is stored now, was stored before (its
// confirmation was lost), or is not to be stored.  A run that cannot be read, written or
// stored stays on the device, which offers it again.
bool TRealtimeDataManager::importRun(const TJSONObject& entry, qint64 instrumentId)
{
    TRunManager& runs = runLinks->runs;
    qint64 key = runs.createRun();
    const auto release = qScopeGuard([&] { runs.releaseRun(key); });
    TActualValueSamples samples;
    try {
        runs.setInstrumentId(instrumentId, key);
        readIntegerIfPresent(entry, "programId", [&](qint32 v) { runs.setProductId(v, key); });
        readDownloadedBags(entry, key);
        // The product id is taken as the device sends it; the checks tell whether it is known.
        if (!runs.hasProduct(key) || !runs.hasBags(key))
            return true;
        readDownloadedRecords(entry, key);
        samples = readSamples(entry);
    } catch (const EJSONInvalidAccess&) {
        return false;
    }
    // The file's folder and the search for the stored run need the process start, which a
    // device may leave to the samples.
    completeRunTimes(samples, key);
    QString path;
    if (!writeActualValueLogFile(samples, path, key))
        return false;
    // The run is in memory under its key: what it is given cannot fail.
    runs.setActualValueFileName(QFileInfo(path).fileName(), key);
    runs.setLogFilePending(key);
    runs.setExportPending(key);
    const TRunTwinEvidence evidence{TRunOrigin::Device, samples,
                                    runLinks->configuration.getRunDataDirectory()};
    TRunManager::TStoreOnce stored = TRunManager::TStoreOnce::Refused;
    // Checked against its product only once it is known to be new: a run offered again after
    // a lost confirmation, by this program or another, locks its centrifuge no second time.
    const qint64 runId = runs.storeRunOnce(key, evidence, stored, [&] { checkActualValues(samples, key); });
    if (stored != TRunManager::TStoreOnce::Stored) {
        // Only a stored run names its file; the next offer writes one of its own.  What lies
        // under the name of a lost file is another's, perhaps a stored run's.
        if (stored == TRunManager::TStoreOnce::ValueFileLost)
            removeUnstoredValueFiles(key, [&](const QString& name) { return name == QFileInfo(path).fileName(); });
        else if (!path.isEmpty())
            QFile::remove(path);
        return stored == TRunManager::TStoreOnce::FoundStored;
    }
    key = runId;
    // The run is stored whatever its exports do: an export not written keeps its pending
    // flag for run management, and a flag whose write failed leaves that export pending
    // once more, to be written twice rather than lost.
    static_cast<void>(runLinks->exports.exportStoredRun(runId, runs));
    return true;
}

void TRealtimeDataManager::readDownloadedBags(const TJSONObject& entry, qint64 key)
{
    TRunManager& runs = runLinks->runs;
    const TJSONObject* bags = entry.getObject("bloodBags");
    for (int i = 0; bags && i < bags->getObjectCount(); ++i) {
        const TJSONObject& bag = *bags->getObjectAt(i);
        const TJSONValue* id = bag.getValue("id");
        if (!id)
            continue;
        const QString barcode = makeBagBarcode(fromWindows1252(id->asString()));
        runs.addBag(barcode, key);
        readIntegerIfPresent(bag, "bloodBagResultCodeId",
                             [&](qint32 v) { runs.setBagResultId(barcode, v, key); });
    }
}

void TRealtimeDataManager::readDownloadedRecords(const TJSONObject& entry, qint64 key)
{
    TRunManager& runs = runLinks->runs;
    readIntegerIfPresent(entry, "userIdAtStart", [&](qint32 v) { runs.setLoadingUserId(v, key); });
    readIntegerIfPresent(entry, "userIdAtUnload", [&](qint32 v) { runs.setUnloadingUserId(v, key); });
    readIntegerIfPresent(entry, "runResultCodeId", [&](qint32 v) { runs.setRunResultId(v, key); });
    readDateTimeIfPresent(entry, "startTime", [&](TDateTime v) { runs.setProcessStart(v, key); });
    readDateTimeIfPresent(entry, "endTime", [&](TDateTime v) { runs.setProcessEnd(v, key); });
    readIntegerIfPresent(entry, "endState", [&](qint32 v) {
        runs.setFinalState(v, key);
        addFinalStateReview(v, key);
    });
    if (const TJSONObject* error = entry.getObject("error")) {
        TErrorInformation deviceError;
        readErrorInformation(error, deviceError);
        runs.addRunError(deviceError.code, 0, deviceError.timestamp, key);
    }
}

// At the process end when the device sent one, else at the process start; a run that did
// not turn at all without a process end was switched off.
void TRealtimeDataManager::addFinalStateReview(qint32 finalState, qint64 key)
{
    TRunManager& runs = runLinks->runs;
    const TDateTime end = runs.getProcessEnd(key);
    const bool ended = isValidTime(end);
    int reviewIndex = 0;
    if (finalState == noCentrifugationState)
        reviewIndex = ended ? RunReviewIndex::noCentrifugation : RunReviewIndex::switchedOffWhileRecording;
    else if (finalState == operatorStopState)
        reviewIndex = RunReviewIndex::operatorStop;
    else
        return;
    runs.addRunReview(runLinks->reviews.getReviewCode(quint8(reviewIndex)), 0,
                      ended ? end : runs.getProcessStart(key), key);
}

// A file that an earlier download of the run wrote and never stored (the program ended in
// between) goes before the run's own is written.
bool TRealtimeDataManager::writeActualValueLogFile(const TActualValueSamples& samples, QString& path,
                                                   qint64 key)
{
    path.clear();
    if (samples.empty())
        return true;
    const TRunManager& runs = runLinks->runs;
    const qint32 instrument = qint32(runs.getInstrumentId(key));
    const TDateTime processStart = runs.getProcessStart(key);
    removeUnstoredValueFiles(key, [&](const QString& name) {
        return TActualValueFile::isFileName(name, u'N', instrument, processStart);
    });
    const TActualValueFile file(runLinks->configuration.getRunDataDirectory());
    return file.write(u'N', instrument, processStart, samples, path);
}

// Of the run's process start, those that `isRunFile` takes and no stored run names, under the
// lock in which every store looks at its value file, so that none goes that a store of
// another program is about to commit.  What cannot go now goes at the run's next offer.
void TRealtimeDataManager::removeUnstoredValueFiles(qint64 key,
                                                    const std::function<bool(const QString& name)>& isRunFile)
{
    TRunManager& runs = runLinks->runs;
    const TActualValueFile files(runLinks->configuration.getRunDataDirectory());
    const TDateTime processStart = runs.getProcessStart(key);
    runs.whileNoRunIsStored([&] { return files.removeUnnamedFiles(processStart, isRunFile, runs); });
}

// --- Runs that could not be stored ---

void TRealtimeDataManager::noteRunStorageFailure()
{
    const TDateTime now = clock.now();
    if (firstStorageFailure == 0) {
        firstStorageFailure = now;
        return;
    }
    if (now - firstStorageFailure <= storageFailureWarningDays || !warningDisplay)
        return;
    if (warningDisplay->isWarningVisible()) {
        warningDisplay->bringWarningToFront();
        return;
    }
    warningDisplay->setWarningMessage(runStorageWarningText);
    warningDisplay->showWarning();
}
