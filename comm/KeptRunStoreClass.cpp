#include "comm/KeptRunStoreClass.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/FieldbusDataContextClass.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/Net_type.h"
#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/FileSealClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SqliteConnectionClass.h"
#include "platform/DayCountDateTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

const QString keptFileSuffix = QStringLiteral(".run");

const QString refusedReason = QStringLiteral("Fehlercode %1");
const QString lockedReason = QStringLiteral("Datenbank von einem anderen Programm gesperrt, Fehlercode %1");
const QString listsNotReadReason = QStringLiteral("Datenverzeichnis gewechselt, seine Stammdaten noch nicht gelesen");
const QString fileBeforeReason =
    QStringLiteral("Datenverzeichnis gewechselt; der Lauf ist nur noch im Speicher und gehört zum bisherigen");
const QString noValueFileReason = QStringLiteral("Istwerte nicht schreibbar");
const QString valueFileLostReason = QStringLiteral("Istwertdatei vor dem Speichern entfernt oder überschrieben");
// Why a file is set aside: what is wrong with the file itself.
const QString notAFileReason = THeldFile::reasonOf(THeldFile::TOpening::NotAFile);
const QString tooLargeReason = THeldFile::reasonOf(THeldFile::TOpening::TooLarge);
const QString notSealedReason = QStringLiteral("nicht von diesem Programm versiegelt");
// Content without a seal that reads as a kept run: the version before the seal wrote such
// files, but so can anyone, so the reason says only what the program sees.
const QString unsealedRunReason = QStringLiteral("ohne Siegel, im Format eines gesicherten Laufs");
const QString invalidValuesReason = QStringLiteral("ungültige Werte");
// A run named by the rows it ran with, which the file open does not hold: under their ids it
// holds other records, or none.
const QString otherRecordsReason =
    QStringLiteral("Datenbank enthält nicht die Datensätze, mit denen der Lauf aufgezeichnet wurde");
// Why a file stays where it is, to be read again: nothing that speaks against the file.
const QString notLockableReason = THeldFile::reasonOf(THeldFile::TOpening::NotLockable);
const QString unreadableReason = THeldFile::reasonOf(THeldFile::TOpening::Unreadable);

// Every id that a JSON number, a double, holds exactly.
constexpr double maxId = 9007199254740992.0;
constexpr double minInt32 = std::numeric_limits<qint32>::min();
constexpr double maxInt32 = std::numeric_limits<qint32>::max();
constexpr double maxSpeed = std::numeric_limits<quint16>::max();
// The record's sample index is a word.
constexpr qsizetype maxSampleCount = qsizetype(std::numeric_limits<quint16>::max()) + 1;

// A file's name before its counter: the centrifuge and the process start, as in the name of
// the run's value file.
QString keptFileStem(qint32 busAddress, TDateTime processStart)
{
    return QStringLiteral("F%1D%2")
        .arg(busAddress, 4, 10, QLatin1Char('0'))
        .arg(formatDateTime(u"yyyymmddhhnnss", processStart));
}

TFileSeal keptRunSeal(const TRunManager& runs)
{
    return TFileSeal(QByteArrayLiteral("Quorlane kept run\n"),
                     [&runs](const QByteArray& stream) { return runs.sealOf(stream); });
}

// The stem of a name that the program gives a kept file; empty for any other name.
QString stemOfName(const QString& name)
{
    static const QRegularExpression keptName(QStringLiteral("^(F[0-9]{4}D[0-9]{14})-[0-9]{2,}\\.run$"));
    return keptName.match(name).captured(1);
}

// The names a kept file of that stem is given, by a counter from 1.
std::function<QString(int)> keptFileNames(const QString& stem)
{
    return [stem](int counter) {
        return stem + QStringLiteral("-%1").arg(counter, 2, 10, QLatin1Char('0')) + keptFileSuffix;
    };
}

const char* referenceName(TRunManager::TReference reference)
{
    switch (reference) {
    case TRunManager::TReference::Instrument:
        return "instrument";
    case TRunManager::TReference::Product:
        return "product";
    case TRunManager::TReference::LoadingUser:
        return "loadingUser";
    case TRunManager::TReference::UnloadingUser:
        return "unloadingUser";
    case TRunManager::TReference::RunResult:
        return "runResult";
    case TRunManager::TReference::BagResult:
        break;
    }
    return "bagResult";
}

// The rows the run refers to, as the lists and the file open give them under its ids, each
// by what no write changes in place: the id, when its entity was created, when the row was
// written as a version of it, and the row it replaced.  A row's fingerprint changes when the
// row is deactivated, and a user's with every password.  Nothing when one is not found.
std::optional<QJsonArray> rowsOf(const TRunManager& runs, qint64 key)
{
    QJsonArray rows;
    const auto add = [&](TRunManager::TReference reference, qint64 id, const TVersionedRecord& row) {
        rows.append(QJsonObject{{"record", referenceName(reference)},
                                {"id", id},
                                {"created", row.TIME_CREATED},
                                {"modified", row.TIME_MODIFIED},
                                {"replaced", row.PARENT_DATASET}});
    };
    return runs.visitReferencedRecords(key, add) ? std::optional(rows) : std::nullopt;
}

// --- Writing ---

// Times go as JSON numbers, which keep every bit of a double.
QJsonArray eventEntry(TDateTime time, qint64 code, qint64 value)
{
    return {time, code, value};
}

QJsonObject runObject(const TRunInformation& run)
{
    QJsonArray bags;
    for (int i = 0; i < run.getBagCount(); ++i)
        bags.append(
            QJsonObject{{"barcode", run.getBag(i)->BARCODE}, {"resultId", run.getBag(i)->BAG_RESULT_ID}});
    QJsonArray errors;
    for (int i = 0; i < run.getRunErrorCount(); ++i) {
        const TRunErrorInformation& error = *run.getRunError(i);
        errors.append(eventEntry(error.ERROR_TIME, error.ERROR_CODE, error.ERROR_VALUE));
    }
    QJsonArray reviews;
    for (int i = 0; i < run.getRunReviewCount(); ++i) {
        const TRunReviewInformation& review = *run.getRunReview(i);
        reviews.append(eventEntry(review.REVIEW_TIME, review.REVIEW_CODE, review.REVIEW_VALUE));
    }
    return {{"instrumentId", run.INSTRUMENT_ID},
            {"loadingUserId", run.LOAD_USER_ID},
            {"unloadingUserId", run.UNLOAD_USER_ID},
            {"productId", run.PRODUCT_ID},
            {"runResultId", run.RUN_RESULT_ID},
            {"finalState", run.FINAL_STATE},
            {"processStart", run.PROCESS_START},
            {"runStart", run.RUN_START},
            {"runEnd", run.RUN_END},
            {"processEnd", run.PROCESS_END},
            {"bags", bags},
            {"errors", errors},
            {"reviews", reviews}};
}

QJsonArray sampleArray(const TActualValueSamples& samples)
{
    QJsonArray array;
    for (const TActualValueEntry& sample : samples)
        array.append(QJsonArray{sample.time, sample.rpm.value_or(0), sample.temperature.value_or(0)});
    return array;
}

// --- Reading: every value within the range the program records it in ---

// JSON holds every number as a double.
bool readWhole(const QJsonValue& value, double min, double max, qint64& number)
{
    const double read = value.toDouble();
    if (!value.isDouble() || !(read >= min && read <= max) || std::trunc(read) != read)
        return false;
    number = qint64(read);
    return true;
}

// [time, whole number, whole number], as events and samples are kept; the time is checked
// with the run's other times.
bool readEntry(const QJsonValue& value, double secondMin, double secondMax, TDateTime& time, qint64& second,
               qint64& third)
{
    const QJsonArray entry = value.toArray();
    time = entry.at(0).toDouble();
    return value.isArray() && entry.size() == 3 && entry.at(0).isDouble() &&
           readWhole(entry.at(1), secondMin, secondMax, second) && readWhole(entry.at(2), minInt32, maxInt32, third);
}

bool readSamples(const QJsonValue& value, TActualValueSamples& samples)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() > maxSampleCount)
        return false;
    for (const QJsonValue& entry : array) {
        TDateTime time = 0;
        qint64 speed = 0;
        qint64 temperature = 0;
        if (!readEntry(entry, 0, maxSpeed, time, speed, temperature))
            return false;
        samples.push_back({time, speed, std::nullopt, temperature});
    }
    return true;
}

bool readBags(TRunManager& runs, const QJsonValue& value, qint64 key)
{
    const QJsonArray bags = value.toArray();
    if (!value.isArray() || bags.size() > maxBagCount)
        return false;
    for (const QJsonValue& entry : bags) {
        const QJsonObject bag = entry.toObject();
        qint64 result = 0;
        if (!bag.value("barcode").isString() || !readWhole(bag.value("resultId"), 0, maxId, result))
            return false;
        const QString barcode = bag.value("barcode").toString();
        if (!runs.addBag(barcode, key) || (result != 0 && !runs.setBagResultId(barcode, result, key)))
            return false;
    }
    return true;
}

bool readEvents(TRunManager& runs, const QJsonValue& value, qint64 key,
                bool (TRunManager::*add)(qint64, qint64, TDateTime, qint64))
{
    const QJsonArray events = value.toArray();
    if (!value.isArray() || events.size() > runErrorKindCount)
        return false;
    for (const QJsonValue& entry : events) {
        TDateTime time = 0;
        qint64 code = 0;
        qint64 number = 0;
        if (!readEntry(entry, minInt32, maxInt32, time, code, number) || !(runs.*add)(code, number, time, key))
            return false;
    }
    return true;
}

// The run of a kept file into the run with the key; its times are only taken here, and
// checked before anything computes with them.
bool readRun(TRunManager& runs, const QJsonObject& run, qint64 key)
{
    qint64 instrument = 0;
    qint64 loadingUser = 0;
    qint64 unloadingUser = 0;
    qint64 product = 0;
    qint64 runResult = 0;
    qint64 finalState = 0;
    const auto isTime = [&run](const char* name) { return run.value(QLatin1String(name)).isDouble(); };
    if (!readWhole(run.value("instrumentId"), 1, maxId, instrument) ||
        !readWhole(run.value("loadingUserId"), 0, maxId, loadingUser) ||
        !readWhole(run.value("unloadingUserId"), 0, maxId, unloadingUser) ||
        !readWhole(run.value("productId"), 1, maxId, product) ||
        !readWhole(run.value("runResultId"), 0, maxId, runResult) ||
        !readWhole(run.value("finalState"), FinalState::regular, FinalState::operatorStop, finalState) ||
        !isTime("processStart") || !isTime("runStart") || !isTime("runEnd") || !isTime("processEnd"))
        return false;
    return runs.setInstrumentId(instrument, key) && runs.setLoadingUserId(loadingUser, key) &&
           runs.setUnloadingUserId(unloadingUser, key) && runs.setProductId(product, key) &&
           runs.setRunResultId(runResult, key) && runs.setFinalState(qint32(finalState), key) &&
           runs.setProcessStart(run.value("processStart").toDouble(), key) &&
           runs.setRunStart(run.value("runStart").toDouble(), key) &&
           runs.setRunEnd(run.value("runEnd").toDouble(), key) &&
           runs.setProcessEnd(run.value("processEnd").toDouble(), key) &&
           readBags(runs, run.value("bags"), key) &&
           readEvents(runs, run.value("errors"), key, &TRunManager::addRunError) &&
           readEvents(runs, run.value("reviews"), key, &TRunManager::addRunReview);
}

} // namespace

TKeptRunStore::TKeptRunStore(TFieldbusRunLinks& links) : links(links), warning(links.windows) {}

bool TKeptRunStore::storeRun(qint64 key, qint32 busAddress, TActualValueSamples samples, TStoreWaits& waits,
                             TNextTry next)
{
    TKeptRun& run = keptRuns.emplace_back();
    run.key = key;
    run.identity = {busAddress, links.runs.getProcessStart(key)};
    run.samples = std::move(samples);
    if (waits([&] { return tryStore(run); }) == TOutcome::Stored) {
        keptRuns.pop_back();
        return true;
    }
    if (next == TNextTry::None || run.awaitsLists) {
        tellFailure(run);
        readAgainIfItAwaitsLists(std::prev(keptRuns.end()));
        warning.publish();
    }
    return false;
}

bool TKeptRunStore::storeKeptRuns(TLockWait wait)
{
    TStoreWaits waits(links.runs, lockWaitMsOf(wait));
    return storeKeptRuns(waits);
}

// A file is checked against the lists of the file open, once they are read from it.
bool TKeptRunStore::storeKeptRuns(TStoreWaits& waits)
{
    if (links.runs.areListsCurrent()) {
        std::vector<TFileToTakeUp> files = std::exchange(filesToReadAgain, {});
        for (const TFileToTakeUp& file : files) {
            if (const QString stem = stemOfName(QFileInfo(file.path).fileName()); !stem.isEmpty())
                heldElsewhere.removeAll(stem);
        }
        takeUpFiles(files, waits);
    }
    return storeEveryKeptRun(waits);
}

bool TKeptRunStore::storeEveryKeptRun(TStoreWaits& waits)
{
    for (auto run = keptRuns.begin(); run != keptRuns.end();) {
        if (waits([&] { return tryStore(*run); }) == TOutcome::Stored) {
            warning.tellStored(run->warningId, run->identity, links.context.getCycleStartTime());
            run = keptRuns.erase(run);
            continue;
        }
        tellFailure(*run);
        run = readAgainIfItAwaitsLists(run);
    }
    warning.publish();
    return keptRuns.empty() && filesToReadAgain.empty();
}

// Its ids were read from the file before the one now open: read again from its file once the
// lists are the open file's, it is checked against that file as a start checks what it takes
// up.  Its value file stays under its name until then.
std::list<TKeptRunStore::TKeptRun>::iterator TKeptRunStore::readAgainIfItAwaitsLists(std::list<TKeptRun>::iterator run)
{
    if (!run->awaitsLists || !run->file.isHeld() || run->storedId != 0)
        return std::next(run);
    readAgainLater(run->file.path(), run->warningId);
    run->file.release();
    links.runs.releaseRun(run->key);
    return keptRuns.erase(run);
}

// A computer renamed since, or another computer that shares the workspace, may have left runs.
bool TKeptRunStore::restoreKeptRuns()
{
    heldElsewhere.clear();
    std::vector<TFileToTakeUp> files;
    for (const QString& folder : keptRunFolders()) {
        THeldFile::removeUnfinished(folder);
        for (const QString& path : THeldFile::entriesIn(folder, keptFileSuffix))
            files.push_back({path});
    }
    TStoreWaits waits(links.runs, TSqliteConnection::defaultBusyTimeoutMs);
    takeUpFiles(files, waits);
    return storeEveryKeptRun(waits);
}

void TKeptRunStore::leaveToTheFileBefore()
{
    leftUnstored.clear();
    leftStored.clear();
    for (auto run = keptRuns.begin(); run != keptRuns.end();) {
        if (!run->file.isHeld() && run->storedId == 0)
            writeKeptFile(*run);
        if (!run->file.isHeld() && run->storedId == 0) {
            run->ofFileBefore = true;
            ++run;
            continue;
        }
        // A stored run's flags stay in its row there; the next start there writes them.
        if (run->storedId == 0) {
            dropUnnamedValueFile(*run);
            if (run->warningId == 0)
                run->warningId = ++lastWarningId;
            warning.tellLeftBehind(run->warningId, run->identity);
            leftUnstored.push_back({run->file.path(), run->warningId});
        } else {
            leftStored << run->file.path();
        }
        run->file.release();
        links.runs.releaseRun(run->key);
        run = keptRuns.erase(run);
    }
    filesToReadAgain.clear();
    heldElsewhere.clear();
    warning.publish();
}

int TKeptRunStore::countUnstoredRuns() const
{
    QStringList held;
    int count = 0;
    for (const TKeptRun& run : keptRuns) {
        held << run.file.path();
        if (run.storedId == 0 && !run.ofFileBefore)
            ++count;
    }
    for (const QString& folder : keptRunFolders()) {
        for (const QString& path : THeldFile::entriesIn(folder, keptFileSuffix))
            count += held.contains(path) ? 0 : 1;
    }
    return count;
}

QStringList TKeptRunStore::listUnstoredFiles() const
{
    QStringList files;
    for (const QString& folder : keptRunFolders()) {
        for (const QString& path : THeldFile::entriesIn(folder, keptFileSuffix)) {
            if (!leftStored.contains(path))
                files << path;
        }
    }
    return files;
}

// Each keeps its entry in the warning, where it was told as left behind.
void TKeptRunStore::takeUpAgainstTheFileNow(const QStringList& files)
{
    std::vector<TFileToTakeUp> moved;
    for (const QString& path : files) {
        const auto left = std::find_if(leftUnstored.begin(), leftUnstored.end(),
                                       [&](const TFileToTakeUp& file) { return file.path == path; });
        moved.push_back({moveBesideTheFileNow(path), left == leftUnstored.end() ? 0 : left->warningId});
    }
    leftUnstored.clear();
    leftStored.clear();
    if (!links.runs.areListsCurrent()) {
        for (const TFileToTakeUp& file : moved)
            warning.tellNotRead(readAgainLater(file.path, file.warningId), placeOf(file.path), listsNotReadReason);
        warning.publish();
        return;
    }
    TStoreWaits waits(links.runs, TSqliteConnection::defaultBusyTimeoutMs);
    takeUpFiles(moved, waits);
    static_cast<void>(storeEveryKeptRun(waits));
}

bool TKeptRunStore::areKeptRunsSaved() const
{
    return std::all_of(keptRuns.begin(), keptRuns.end(), [](const TKeptRun& run) { return run.file.isHeld(); });
}

int TKeptRunStore::lockWaitMsOf(TLockWait wait)
{
    return wait == TLockWait::Wait ? TSqliteConnection::defaultBusyTimeoutMs : briefLockWaitMs;
}

TKeptRunStore::TOutcome TKeptRunStore::tryStore(TKeptRun& run)
{
    if (run.ofFileBefore) {
        run.lastReason = fileBeforeReason;
        return TOutcome::Refused;
    }
    const TLockRefusalWatch lock(links.runs);
    // Before the first try, so that no end of the program after a refusal loses the run;
    // again at every try while it could not be written.
    if (!run.file.isHeld() && run.storedId == 0)
        writeKeptFile(run);
    TOutcome outcome = run.storedId == 0 ? storeOnce(run) : TOutcome::Stored;
    if (outcome == TOutcome::Stored)
        outcome = settleExports(run);
    if (outcome == TOutcome::Stored) {
        forget(run);
    } else {
        TProgramErrorObject error;
        run.awaitsLists = ProgramErrorHandler->getFirstError(error) && error.code == dbListsNotRead;
        run.lastReason = run.awaitsLists ? listsNotReadReason : reasonOf(outcome, lock.refused());
        // After a crash nothing would name the value file; the next try writes it again.
        if (!run.file.isHeld() && run.storedId == 0)
            dropValueFile(run);
    }
    return outcome;
}

TKeptRunStore::TOutcome TKeptRunStore::storeOnce(TKeptRun& run)
{
    TRunManager& runs = links.runs;
    if (run.restored && !removeLeftoverValueFiles(run))
        return TOutcome::Refused;
    run.restored = false;
    if (!writeValueFile(run))
        return TOutcome::NoValueFile;
    // Exported only once stored: a crash before the store leaves no export of a run that is
    // in no database.  Each export that is then written clears its flag.
    if (!runs.setActualValueFileName(QFileInfo(run.valueFile).fileName(), run.key) ||
        !runs.setLogFilePending(run.key) || !runs.setExportPending(run.key))
        return TOutcome::Refused;
    TRunManager::TStoreOnce stored = TRunManager::TStoreOnce::Refused;
    const qint64 runId = runs.storeRunOnce(
        run.key, {TRunOrigin::Device, run.samples, links.folders.getRunDataDirectory()}, stored);
    if (stored == TRunManager::TStoreOnce::ValueFileLost) {
        // What lies under its name is no longer the file written: it goes, unless a stored run
        // names it by now, and the next try writes one.
        dropUnnamedValueFile(run);
        run.valueFile.clear();
        return TOutcome::ValueFileLost;
    }
    if (runId == 0)
        return TOutcome::Refused;
    if (stored == TRunManager::TStoreOnce::FoundStored) {
        dropUnnamedValueFile(run);
        // The run is in memory under its temporary key: its release cannot fail.
        runs.releaseRun(run.key);
    }
    run.key = runId;
    run.storedId = runId;
    return TOutcome::Stored;
}

// A run found stored may have missed its exports: a program that stored it ended before it
// wrote them, and its flags still ask for them.
TKeptRunStore::TOutcome TKeptRunStore::settleExports(TKeptRun& run)
{
    TRunManager& runs = links.runs;
    if (!runs.findRun(run.storedId) && !runs.loadStoredRun(run.storedId))
        return TOutcome::Refused;
    if (run.exported)
        return runs.savePendingFlags(run.storedId) ? TOutcome::Stored : TOutcome::Refused;
    run.exported = true;
    return links.exports.exportStoredRun(run.storedId, runs) ? TOutcome::Stored : TOutcome::Refused;
}

// A crash between a value file and its commit left a file that no stored run names.  Such
// files of the run's centrifuge and process start are removed before the run's own is
// written, unless another program keeps a run of them: the file may be that run's.
bool TKeptRunStore::removeLeftoverValueFiles(const TKeptRun& run)
{
    const TDateTime processStart = run.identity.processStart;
    if (heldElsewhere.contains(keptFileStem(run.identity.busAddress, processStart)))
        return true;
    const auto isRunFile = [&](const QString& name) {
        return TActualValueFile::isFileName(name, u'F', run.identity.busAddress, processStart);
    };
    return TActualValueFile(links.folders.getRunDataDirectory())
        .removeUnnamedFiles(processStart, isRunFile, links.runs, keptValueFileNames());
}

bool TKeptRunStore::writeValueFile(TKeptRun& run)
{
    if ((!run.valueFile.isEmpty() && QFileInfo::exists(run.valueFile)) || run.samples.empty())
        return true;
    return TActualValueFile(links.folders.getRunDataDirectory())
        .write(u'F', run.identity.busAddress, run.identity.processStart, run.samples, run.valueFile);
}

void TKeptRunStore::dropValueFile(TKeptRun& run)
{
    if (!run.valueFile.isEmpty() && QFile::remove(run.valueFile))
        run.valueFile.clear();
}

// The program that stored the run wrote a value file of its own.
void TKeptRunStore::dropUnnamedValueFile(TKeptRun& run)
{
    qint64 namingRun = 0;
    if (!run.valueFile.isEmpty() &&
        links.runs.findRunByActualValueFile(QFileInfo(run.valueFile).fileName(), namingRun) && namingRun == 0)
        dropValueFile(run);
}

// A file whose removal failed is found stored at the next start and removed then; the run is
// in memory under its key, so its release cannot fail.
void TKeptRunStore::forget(TKeptRun& run)
{
    run.file.remove();
    links.runs.releaseRun(run.key);
}

// A stored run whose export flags wait for their write is no run that could not be stored.
void TKeptRunStore::tellFailure(TKeptRun& run)
{
    if (run.storedId != 0)
        return;
    if (run.warningId == 0)
        run.warningId = ++lastWarningId;
    warning.tellNotStored(run.warningId, run.identity, run.lastReason, run.file.isHeld());
}

QStringList TKeptRunStore::keptValueFileNames() const
{
    QStringList names;
    for (const TKeptRun& run : keptRuns) {
        if (!run.valueFile.isEmpty())
            names << QFileInfo(run.valueFile).fileName();
    }
    return names;
}

// --- The files beside the database ---

// Named after the centrifuge and the process start, as its value file is; sealed, written in
// one piece and on the disk before the run's first try.
void TKeptRunStore::writeKeptFile(TKeptRun& run)
{
    const TRunInformation* record = links.runs.findRun(run.key);
    const QString folder = links.folders.getInstallationKeptRunDirectory();
    // A row that cannot be looked up now is named at the next try.
    const std::optional<QJsonArray> rows = rowsOf(links.runs, run.key);
    if (!record || folder.isEmpty() || !rows)
        return;
    const QByteArray body = QJsonDocument(QJsonObject{{"busAddress", run.identity.busAddress},
                                                      {"rows", *rows},
                                                      {"run", runObject(*record)},
                                                      {"samples", sampleArray(run.samples)}})
                                .toJson(QJsonDocument::Compact);
    // Whether it is written shows in run.file.isHeld(), which every try asks.
    static_cast<void>(
        run.file.create(folder, keptFileNames(keptFileStem(run.identity.busAddress, run.identity.processStart)),
                        keptRunSeal(links.runs).sealed(body)));
}

QStringList TKeptRunStore::keptRunFolders() const
{
    const QString own = links.folders.getInstallationKeptRunDirectory();
    const QString shared = links.folders.getKeptRunDirectory();
    QStringList folders;
    if (!own.isEmpty())
        folders << own;
    for (const QString& name : QDir(shared).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                      QDir::Name)) {
        if (shared + name + u'/' != own)
            folders << shared + name + u'/';
    }
    return folders << shared;
}

// Its seal holds wherever it lies: written whole under a free name in this installation's
// folder beside the database open, then removed where it was.  One that is not a file this
// program names so, or that cannot be moved now, stays where it is.
QString TKeptRunStore::moveBesideTheFileNow(const QString& path)
{
    const QString folder = links.folders.getInstallationKeptRunDirectory();
    const QString stem = stemOfName(QFileInfo(path).fileName());
    if (folder.isEmpty() || stem.isEmpty() || path.startsWith(links.folders.getKeptRunDirectory()))
        return path;
    THeldFile source;
    QByteArray content;
    THeldFile moved;
    if (source.open(path, content) != THeldFile::TOpening::Held ||
        moved.create(folder, keptFileNames(stem), content) != THeldFile::TCreation::Created)
        return path;
    const QString target = moved.path();
    if (!source.remove()) {
        static_cast<void>(moved.remove());
        return path;
    }
    return target;
}

void TKeptRunStore::takeUpFiles(const std::vector<TFileToTakeUp>& files, TStoreWaits& waits)
{
    for (const TFileToTakeUp& file : files)
        waits([&] { takeUp(file.path, file.warningId); });
}

// A file is set aside only for what is wrong with it: its kind, its size, its seal, its
// values.  One that cannot be locked or read now, or whose checks a lock refused, stays
// where it is and is read again at the next try.
void TKeptRunStore::takeUp(const QString& path, int warningId)
{
    TKeptRun run;
    QByteArray content;
    switch (run.file.open(path, content)) {
    case THeldFile::TOpening::HeldElsewhere:
        if (const QString stem = stemOfName(QFileInfo(path).fileName()); !stem.isEmpty())
            heldElsewhere << stem;
        warning.tellTakenElsewhere(warningId);
        return;
    case THeldFile::TOpening::Gone:
        warning.tellTakenElsewhere(warningId);
        return;
    case THeldFile::TOpening::NotAFile:
        setAside(path, notAFileReason, warningId);
        return;
    case THeldFile::TOpening::TooLarge:
        setAside(path, tooLargeReason, warningId);
        return;
    case THeldFile::TOpening::NotLockable:
        warning.tellNotRead(readAgainLater(path, warningId), placeOf(path), notLockableReason);
        return;
    case THeldFile::TOpening::Unreadable:
        warning.tellNotRead(readAgainLater(path, warningId), placeOf(path), unreadableReason);
        return;
    case THeldFile::TOpening::Held:
        break;
    }
    QString fault;
    const TLockRefusalWatch lock(links.runs);
    switch (readKeptRun(content, run, fault)) {
    case TReading::Faulty:
        setAside(path, fault, warningId);
        return;
    case TReading::LookupFailed:
        // Named by what its seal vouches for.
        warning.tellNotStored(readAgainLater(path, warningId), run.identity, refusalReason(lock.refused()),
                              true);
        return;
    case TReading::Read:
        break;
    }
    run.restored = true;
    run.warningId = warningId;
    keptRuns.push_back(std::move(run));
}

// No value file of its centrifuge and process start is removed meanwhile: it may be its run's.
int TKeptRunStore::readAgainLater(const QString& path, int warningId)
{
    if (warningId == 0)
        warningId = ++lastWarningId;
    filesToReadAgain.push_back({path, warningId});
    if (const QString stem = stemOfName(QFileInfo(path).fileName()); !stem.isEmpty() && !heldElsewhere.contains(stem))
        heldElsewhere << stem;
    return warningId;
}

// Sealed first: only a body that the seal vouches for names a run, and only one whose values
// pass is taken up.
TKeptRunStore::TReading TKeptRunStore::readKeptRun(const QByteArray& content, TKeptRun& run, QString& fault)
{
    TRunManager& runs = links.runs;
    const std::optional<QByteArray> body = keptRunSeal(runs).bodyOf(content);
    if (!body) {
        fault = readBody(content, run) ? unsealedRunReason : notSealedReason;
        releaseBody(run);
        return TReading::Faulty;
    }
    fault = invalidValuesReason;
    QJsonValue rows;
    if (!readBody(*body, run, &rows))
        return TReading::Faulty;
    const TReading reading = checkRecords(run, rows, fault);
    if (reading != TReading::Read)
        releaseBody(run);
    return reading;
}

// Against the rows the file open holds under the run's ids, when the kept file names the rows
// its run ran with; by the ids alone in a file of a version before.  A record is gone only when
// the database said so.
TKeptRunStore::TReading TKeptRunStore::checkRecords(const TKeptRun& run, const QJsonValue& rows,
                                                    QString& fault) const
{
    const TRunManager& runs = links.runs;
    const bool named = !rows.isUndefined();
    const std::optional<QJsonArray> held = named ? rowsOf(runs, run.key) : std::nullopt;
    const bool found = named ? held.has_value() : runs.refersToKnownRecords(run.key);
    TInstrumentInformation instrument;
    if (!found || !runs.getInstrumentInformation(instrument, run.key)) {
        if (!databaseAnswered())
            return TReading::LookupFailed;
        fault = named ? otherRecordsReason : invalidValuesReason;
        return TReading::Faulty;
    }
    if (named && QJsonValue(*held) != rows) {
        fault = otherRecordsReason;
        return TReading::Faulty;
    }
    return instrument.FIELDBUS_ADDRESS == run.identity.busAddress ? TReading::Read : TReading::Faulty;
}

// The run of a kept file's body under a new key, with its samples and its identity, when
// every value lies within the range the program records it in; nothing when one does not.
bool TKeptRunStore::readBody(const QByteArray& body, TKeptRun& run, QJsonValue* rows)
{
    TRunManager& runs = links.runs;
    QJsonParseError error;
    const QJsonObject kept = QJsonDocument::fromJson(body, &error).object();
    qint64 busAddress = 0;
    TActualValueSamples samples;
    if (error.error != QJsonParseError::NoError || !readWhole(kept.value("busAddress"), 1, maxInt32, busAddress) ||
        !readSamples(kept.value("samples"), samples))
        return false;
    run.key = runs.createRun();
    if (!readRun(runs, kept.value("run").toObject(), run.key) || !runs.hasCalendarTimes(run.key, samples)) {
        releaseBody(run);
        return false;
    }
    run.samples = std::move(samples);
    run.identity = {qint32(busAddress), runs.getProcessStart(run.key)};
    if (rows)
        *rows = kept.value("rows");
    return true;
}

void TKeptRunStore::releaseBody(TKeptRun& run)
{
    // False only when no run has the key: readBody() made none, and there is none to release.
    links.runs.releaseRun(std::exchange(run.key, 0));
}

// By the first collected code, and by another program's lock when one refused the try.
QString TKeptRunStore::refusalReason(bool refusedByLock)
{
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    return (refusedByLock ? lockedReason : refusedReason).arg(error.code);
}

QString TKeptRunStore::reasonOf(TOutcome outcome, bool refusedByLock)
{
    switch (outcome) {
    case TOutcome::NoValueFile:
        return noValueFileReason;
    case TOutcome::ValueFileLost:
        return valueFileLostReason;
    case TOutcome::Stored:
    case TOutcome::Refused:
        break;
    }
    return refusalReason(refusedByLock);
}

// Relative to the data folder, for whoever looks after the installation; in full outside it.
QString TKeptRunStore::placeOf(const QString& path) const
{
    const QString relative = QDir(links.folders.getDataDirectory()).relativeFilePath(path);
    return relative.startsWith(QStringLiteral("../")) ? QDir::toNativeSeparators(path) : relative;
}

void TKeptRunStore::setAside(const QString& path, const QString& reason, int warningId)
{
    warning.tellSetAside(warningId, placeOf(THeldFile::setAside(path)), reason);
}
