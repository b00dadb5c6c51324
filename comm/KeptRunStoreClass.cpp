#include "comm/KeptRunStoreClass.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/DayCountDateTime.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace {

const QString keptFileSuffix = QStringLiteral(".run");
// Far beyond what a run of 65,536 samples takes; anything larger is no kept run.
constexpr qint64 maxKeptFileSize = 64 * 1024 * 1024;

// Short enough for the warning window's label.
const QString failureHeading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n");
const QString failureText = QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) "
                                           "konnte nicht gespeichert werden (%3).");
const QString refusedReason = QStringLiteral("Fehlercode %1");
const QString noValueFileReason = QStringLiteral("Istwerte nicht schreibbar");
const QString savedRetryText = QStringLiteral(
    " Er ist gesichert; die Software versucht es bei jedem Abfragezyklus und Programmstart erneut.");
const QString unsavedRetryText = QStringLiteral(
    " Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende geht er verloren.");
const QString damagedFileText =
    QStringLiteral("Die Datei eines gesicherten Laufs ist nicht lesbar; der Lauf kann nicht gespeichert "
                   "werden. Die Datei bleibt zur Prüfung im Datenverzeichnis erhalten:");
const QString damagedSuffix = QStringLiteral(".damaged");

QString keptFileName(qint32 busAddress, TDateTime processStart, int counter)
{
    return QStringLiteral("F%1D%2-%3")
               .arg(busAddress, 4, 10, QLatin1Char('0'))
               .arg(formatDateTime(u"yyyymmddhhnnss", processStart))
               .arg(counter, 2, 10, QLatin1Char('0')) +
           keptFileSuffix;
}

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

bool isNumberArray(const QJsonValue& value, qsizetype size)
{
    const QJsonArray array = value.toArray();
    return value.isArray() && array.size() == size &&
           std::all_of(array.begin(), array.end(), [](const QJsonValue& item) { return item.isDouble(); });
}

bool readSamples(const QJsonValue& value, TActualValueSamples& samples)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& entry : value.toArray()) {
        if (!isNumberArray(entry, 3))
            return false;
        const QJsonArray sample = entry.toArray();
        samples.push_back({sample[0].toDouble(), sample[1].toInteger(), std::nullopt, sample[2].toInteger()});
    }
    return true;
}

// A run as writeKeptFile() writes it; anything else in the folder is no kept run.
bool isRunObject(const QJsonObject& run)
{
    for (const char* name : {"instrumentId", "loadingUserId", "unloadingUserId", "productId", "runResultId",
                             "finalState", "processStart", "runStart", "runEnd", "processEnd"}) {
        if (!run.value(QLatin1String(name)).isDouble())
            return false;
    }
    const QJsonArray bags = run.value("bags").toArray();
    const auto isBag = [](const QJsonValue& bag) {
        return bag.toObject().value("barcode").isString() && bag.toObject().value("resultId").isDouble();
    };
    const auto isEvent = [](const QJsonValue& event) { return isNumberArray(event, 3); };
    const QJsonArray errors = run.value("errors").toArray();
    const QJsonArray reviews = run.value("reviews").toArray();
    return run.value("bags").isArray() && run.value("errors").isArray() && run.value("reviews").isArray() &&
           std::all_of(bags.begin(), bags.end(), isBag) &&
           std::all_of(errors.begin(), errors.end(), isEvent) &&
           std::all_of(reviews.begin(), reviews.end(), isEvent);
}

qint64 createRun(TRunManager& runs, const QJsonObject& run)
{
    const qint64 key = runs.createRun();
    runs.setInstrumentId(run.value("instrumentId").toInteger(), key);
    runs.setLoadingUserId(run.value("loadingUserId").toInteger(), key);
    runs.setUnloadingUserId(run.value("unloadingUserId").toInteger(), key);
    runs.setProductId(run.value("productId").toInteger(), key);
    runs.setRunResultId(run.value("runResultId").toInteger(), key);
    runs.setFinalState(qint32(run.value("finalState").toInteger()), key);
    runs.setProcessStart(run.value("processStart").toDouble(), key);
    runs.setRunStart(run.value("runStart").toDouble(), key);
    runs.setRunEnd(run.value("runEnd").toDouble(), key);
    runs.setProcessEnd(run.value("processEnd").toDouble(), key);
    for (const QJsonValue& value : run.value("bags").toArray()) {
        const QJsonObject bag = value.toObject();
        const QString barcode = bag.value("barcode").toString();
        runs.addBag(barcode, key);
        if (const qint64 result = bag.value("resultId").toInteger(); result != 0)
            runs.setBagResultId(barcode, result, key);
    }
    for (const QJsonValue& value : run.value("errors").toArray()) {
        const QJsonArray error = value.toArray();
        runs.addRunError(error[1].toInteger(), error[2].toInteger(), error[0].toDouble(), key);
    }
    for (const QJsonValue& value : run.value("reviews").toArray()) {
        const QJsonArray review = value.toArray();
        runs.addRunReview(review[1].toInteger(), review[2].toInteger(), review[0].toDouble(), key);
    }
    return key;
}

} // namespace

TKeptRunStore::TKeptRunStore(TFieldbusRunLinks& links) : links(links) {}

bool TKeptRunStore::storeRun(qint64 key, qint32 busAddress, TActualValueSamples samples, TLockWait wait)
{
    TKeptRun& run = keptRuns.emplace_back();
    run.key = key;
    run.busAddress = busAddress;
    run.samples = std::move(samples);
    if (tryStore(run, wait) == TOutcome::Stored) {
        keptRuns.pop_back();
        return true;
    }
    reportFailure(run);
    return false;
}

bool TKeptRunStore::storeKeptRuns(TLockWait wait)
{
    for (auto run = keptRuns.begin(); run != keptRuns.end();) {
        if (tryStore(*run, wait) == TOutcome::Stored) {
            run = keptRuns.erase(run);
            continue;
        }
        wait = TLockWait::FailAtOnce;
        ++run;
    }
    if (keptRuns.empty()) {
        failureReported = false;
        return true;
    }
    reportFailure(keptRuns.front());
    return false;
}

bool TKeptRunStore::restoreKeptRuns()
{
    QStringList damaged;
    const QString folder = links.folders.getInstallationKeptRunDirectory();
    if (!folder.isEmpty()) {
        takeOverSharedKeptFiles(folder);
        for (const QString& name : QDir(folder).entryList({u'*' + keptFileSuffix}, QDir::Files, QDir::Name)) {
            TKeptRun run;
            run.keptFile = folder + name;
            run.restored = true;
            if (readKeptFile(run.keptFile, run))
                keptRuns.push_back(std::move(run));
            else
                damaged << setAside(run.keptFile);
        }
    }
    const bool allStored = storeKeptRuns(TLockWait::Wait);
    if (!damaged.isEmpty())
        reportDamagedFiles(damaged);
    return allStored;
}

bool TKeptRunStore::areKeptRunsSaved() const
{
    return std::all_of(keptRuns.begin(), keptRuns.end(),
                       [](const TKeptRun& run) { return !run.keptFile.isEmpty(); });
}

TKeptRunStore::TOutcome TKeptRunStore::tryStore(TKeptRun& run, TLockWait wait)
{
    const TRunLockWaitScope lockWait(links.runs, wait == TLockWait::Wait);
    // Before the first try, so that no end of the program after a refusal loses the run;
    // again at every try while it could not be written.
    if (run.keptFile.isEmpty())
        run.keptFile = writeKeptFile(run);
    run.lastOutcome = storeOnce(run);
    run.tried = true;
    if (run.lastOutcome == TOutcome::Stored) {
        forget(run);
    } else if (run.keptFile.isEmpty()) {
        // After a crash nothing would name the value file; the next try writes it again.
        dropValueFile(run);
    }
    return run.lastOutcome;
}

TKeptRunStore::TOutcome TKeptRunStore::storeOnce(TKeptRun& run)
{
    TRunManager& runs = links.runs;
    bool stored = false;
    if (!settleEarlierStore(run, stored))
        return TOutcome::Refused;
    if (stored)
        return TOutcome::Stored;
    if (!writeValueFile(run))
        return TOutcome::NoValueFile;
    runs.setActualValueFileName(QFileInfo(run.valueFile).fileName(), run.key);
    // Exported only once stored: a crash before the store leaves no export of a run that is
    // in no database.  Each export that is then written clears its flag.
    runs.setLogFilePending(run.key);
    runs.setExportPending(run.key);
    const qint64 runId = runs.storeRun(run.key);
    if (runId == 0)
        return TOutcome::Refused;
    run.key = runId;
    links.exports.exportStoredRun(runId, runs);
    return TOutcome::Stored;
}

bool TKeptRunStore::settleEarlierStore(TKeptRun& run, bool& stored)
{
    // Another program of this installation on the same workspace takes up at its start what
    // is in the run's file, and may have stored it since this program's last try.
    if (!run.restored && (!run.tried || run.keptFile.isEmpty()))
        return true;
    qint64 storedId = 0;
    if (!links.runs.findStoredTwin(run.key, {TRunOrigin::Device, run.samples, links.folders.getRunDataDirectory()},
                                   storedId))
        return false;
    stored = storedId != 0;
    if (stored) {
        dropUnnamedValueFile(run);
        return true;
    }
    if (!run.restored)
        return true;
    const TDateTime processStart = links.runs.getProcessStart(run.key);
    const auto isRunFile = [&](const QString& name) {
        return TActualValueFile::isFileName(name, u'F', run.busAddress, processStart);
    };
    if (!TActualValueFile(links.folders.getRunDataDirectory())
             .removeUnnamedFiles(processStart, isRunFile, links.runs, keptValueFileNames()))
        return false;
    run.restored = false;
    return true;
}

// A value file of an earlier try may have been taken for a crashed program's leftover by
// the start of another program of this installation: it is written again.
bool TKeptRunStore::writeValueFile(TKeptRun& run)
{
    if ((!run.valueFile.isEmpty() && QFileInfo::exists(run.valueFile)) || run.samples.empty())
        return true;
    return TActualValueFile(links.folders.getRunDataDirectory())
        .write(u'F', run.busAddress, links.runs.getProcessStart(run.key), run.samples, run.valueFile);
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

void TKeptRunStore::forget(const TKeptRun& run)
{
    if (!run.keptFile.isEmpty() && QFile::remove(run.keptFile))
        syncFolder(QFileInfo(run.keptFile).path());
    links.runs.releaseRun(run.key);
}

void TKeptRunStore::reportFailure(const TKeptRun& run)
{
    if (failureReported)
        return;
    failureReported = true;
    links.windows.showRunStoreWarning(failureHeading + failureWarning(run));
}

QString TKeptRunStore::failureWarning(const TKeptRun& run) const
{
    QString reason = noValueFileReason;
    if (run.lastOutcome != TOutcome::NoValueFile) {
        TProgramErrorObject error;
        ProgramErrorHandler->getFirstError(error);
        reason = refusedReason.arg(error.code);
    }
    return failureText.arg(run.busAddress)
               .arg(formatDateTime(u"dd.mm.yyyy hh:nn", links.runs.getProcessStart(run.key)), reason) +
           (run.keptFile.isEmpty() ? unsavedRetryText : savedRetryText);
}

// By their place in the data folder, one a line, for whoever looks after the installation.
// The window shows one text at a time: runs still kept are told in it too.
void TKeptRunStore::reportDamagedFiles(const QStringList& paths)
{
    const QDir dataFolder(links.folders.getDataDirectory());
    QString text = failureHeading;
    if (!keptRuns.empty())
        text += failureWarning(keptRuns.front()) + QStringLiteral("\r\n");
    text += damagedFileText;
    for (const QString& path : paths)
        text += QStringLiteral("\r\n") + dataFolder.relativeFilePath(path);
    links.windows.showRunStoreWarning(text);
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

// Named after the centrifuge and the process start, as its value file is; written in one
// piece and on the disk before the run's first try.
QString TKeptRunStore::writeKeptFile(const TKeptRun& run) const
{
    const TRunInformation* record = links.runs.findRun(run.key);
    if (!record)
        return {};
    const QString folder = links.folders.getInstallationKeptRunDirectory();
    if (folder.isEmpty() || !makeSyncedPrivatePath(folder))
        return {};
    QString path;
    int counter = 0;
    do
        path = folder + keptFileName(run.busAddress, record->PROCESS_START, ++counter);
    while (QFileInfo::exists(path));
    const QByteArray content = QJsonDocument(QJsonObject{{"busAddress", run.busAddress},
                                                         {"run", runObject(*record)},
                                                         {"samples", sampleArray(run.samples)}})
                                   .toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    if (!openPrivate(file, QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !syncFile(file) || !file.commit() || !syncFolder(folder)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

bool TKeptRunStore::readKeptFile(const QString& path, TKeptRun& run)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxKeptFileSize)
        return false;
    const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject record = kept.value("run").toObject();
    if (!kept.value("busAddress").isDouble() || !isRunObject(record) ||
        !readSamples(kept.value("samples"), run.samples))
        return false;
    run.busAddress = qint32(kept.value("busAddress").toInteger());
    run.key = createRun(links.runs, record);
    return true;
}

// Runs kept before each installation had a folder of its own belong to none that runs now.
// A rename takes a file over whole, and only one of two programs that start together gets it.
void TKeptRunStore::takeOverSharedKeptFiles(const QString& folder) const
{
    const QDir shared(links.folders.getKeptRunDirectory());
    const QStringList names = shared.entryList({u'*' + keptFileSuffix}, QDir::Files, QDir::Name);
    if (names.isEmpty() || !makeSyncedPrivatePath(folder))
        return;
    for (const QString& name : names) {
        QString target = folder + name;
        for (int counter = 2; QFileInfo::exists(target); ++counter)
            target = folder + QFileInfo(name).completeBaseName() + u'-' + QString::number(counter) + keptFileSuffix;
        if (::rename(QFile::encodeName(shared.filePath(name)).constData(), QFile::encodeName(target).constData()) == 0)
            syncFolder(folder);
    }
    syncFolder(shared.path());
}

// Renamed so that no start reads it again; where that fails it stays as it is.
QString TKeptRunStore::setAside(const QString& path) const
{
    const QString aside = path + damagedSuffix;
    if (!QFile::rename(path, aside))
        return path;
    syncFolder(QFileInfo(path).path());
    return aside;
}
