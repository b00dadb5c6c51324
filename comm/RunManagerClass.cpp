/*
 * Keeps runs in a vector of owned slots and lets callers reach them by key: a negative temporary
 * key from createRun for a run still being assembled, or a positive database id from loadStoredRun
 * or from a store. Setters reach a run through editableRun and return false when the key names no
 * run. Getters reach it through findRun and return a default value in that case. storeRun and
 * storeRunOnce write a temporary run through the database handler and put the stored copy in its
 * slot. Ids of instruments, users, products and result codes are resolved through the references
 * lookup. Errors go to the global ProgramErrorHandler.
 */
#include "comm/RunManagerClass.h"

#include "comm/ActualValueFileClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProgramErrorHandlerClass.h"

#include <algorithm>
#include <cstddef>

// Starts null, and nothing in this file assigns it.
TRunManager* RunManager = nullptr;

namespace {

// A database id is positive; everything else is a temporary key or none.
bool isDatabaseId(qint64 key)
{
    // Zero means no run at all, so findSlot refuses it before any scan.
    return key > 0;
}

bool isTemporaryKey(qint64 key)
{
    // Temporary keys come only from createRun, which counts downwards from -1.
    return key < 0;
}

// The first bag with that barcode, mutable when the run is.
template <class TRun>
auto firstBag(TRun& run, const QString& barcode) -> decltype(run.getBag(0))
{
    // Only the first bag with a given barcode is ever found, so a later bag with the same barcode
    // cannot be reached by barcode. The return type follows getBag, so a const run yields a const
    // bag.
    for (int i = 0; i < run.getBagCount(); ++i)
        if (run.getBag(i)->BARCODE == barcode)
            return run.getBag(i);
    return nullptr;
}

// A run without samples names no value file.
bool holdsItsValues(const TRunInformation& run, const TRunTwinEvidence& evidence)
{
    // An empty LOGFILE passes without touching the disk. Otherwise the path is built from the
    // evidence's run data directory, the run's PROCESS_START and the file name, and that file must
    // hold the evidence's samples.
    return run.LOGFILE.isEmpty() ||
           TActualValueFile::holdsSamples(
               TActualValueFile(evidence.runDataDirectory).getPath(run.PROCESS_START, run.LOGFILE),
               evidence.samples);
}

} // namespace

// Both handlers are kept by reference, so they must outlive the manager.
TRunManager::TRunManager(TDatabaseHandler& database, TRunReferenceLookup& references)
    : database(database), references(references)
{}

// ---------------------------------------------------------------- slots

int TRunManager::getFreeSlot()
{
    // A freed slot is reused before the vector grows. For example, with slots [run, empty, run]
    // the result is 1. Slot indices are not run keys, so reuse never changes what a key finds.
    for (std::size_t i = 0; i < runSlots.size(); ++i)
        if (!runSlots[i])
            return int(i);
    runSlots.emplace_back();
    return int(runSlots.size()) - 1;
}

int TRunManager::findSlot(qint64 key) const
{
    // Zero never matches, even if a slot held a run whose ID is 0.
    if (key == 0)
        return -1;
    for (std::size_t i = 0; i < runSlots.size(); ++i)
        if (runSlots[i] && runSlots[i]->ID == key)
            return int(i);
    return -1;
}

const TRunInformation* TRunManager::findRun(qint64 key) const
{
    const int slot = findSlot(key);
    return slot < 0 ? nullptr : runSlots[std::size_t(slot)].get();
}

// This is the same lookup as findRun, but it gives a mutable run, so it is the only way the
// setters reach a run.
TRunInformation* TRunManager::editableRun(qint64 key)
{
    const int slot = findSlot(key);
    return slot < 0 ? nullptr : runSlots[std::size_t(slot)].get();
}

qint64 TRunManager::createRun()
{
    auto& slot = runSlots[std::size_t(getFreeSlot())];
    slot = std::make_unique<TRunInformation>();
    // The counter only grows, so the first call yields -1 and the next -2. A temporary key is
    // never handed out twice, even after releaseRun.
    slot->ID = -++temporaryKeyCounter;
    return slot->ID;
}

// A run left half read in its slot would answer for that id in place of a later, whole
// copy, and the callers do not release a run they could not open.
bool TRunManager::loadStoredRun(qint64 runId)
{
    // Earlier errors are cleared first, so the handler reports only this missing Runs row.
    if (!isDatabaseId(runId)) {
        ProgramErrorHandler->clearErrors();
        ProgramErrorHandler->addError(tableErrorCode(DatabaseTable::Runs, TableFailure::NoRow));
        return false;
    }
    auto& slot = runSlots[std::size_t(getFreeSlot())];
    slot = std::make_unique<TRunInformation>();
    // The ID is set before the read so that database.getRun knows which row to fill the run from.
    slot->ID = runId;
    if (database.getRun(*slot))
        return true;
    slot.reset();
    return false;
}

bool TRunManager::releaseRun(qint64 key)
{
    const int slot = findSlot(key);
    if (slot < 0)
        return false;
    // The empty slot is handed out again by the next getFreeSlot, and the key stops finding any
    // run.
    runSlots[std::size_t(slot)].reset();
    return true;
}

bool TRunManager::areListsCurrent() const
{
    // With no master data attached, the lists count as current and stores are allowed.
    return !masterData || masterData->isCurrent();
}

bool TRunManager::mayStore() const
{
    if (areListsCurrent())
        return true;
    // Errors are cleared before dbListsNotRead is added, so a refused store reports only that
    // reason.
    ProgramErrorHandler->clearErrors();
    ProgramErrorHandler->addError(dbListsNotRead);
    return false;
}

// The store works on a copy: a failure leaves the run exactly as it was assembled, without
// the ids of rows that the rollback took back.
qint64 TRunManager::storeRun(qint64 key)
{
    // Only a temporary key may be stored. A database id, or a key with no run, returns 0 just like
    // a failed write.
    const int slot = isTemporaryKey(key) ? findSlot(key) : -1;
    if (slot < 0 || !mayStore())
        return 0;
    auto& run = runSlots[std::size_t(slot)];
    std::unique_ptr<TRunInformation> stored = run->clone();
    if (!database.addRun(*stored))
        return 0;
    // The slot now holds the copy that addRun wrote. Its ID, as addRun left it, is returned and is
    // what finds the run from now on.
    run = std::move(stored);
    return run->ID;
}

// The copy that is stored is made once the run is complete, inside the transaction.
qint64 TRunManager::storeRunOnce(qint64 key, const TRunTwinEvidence& evidence, TStoreOnce& outcome,
                                 const std::function<void()>& completeNewRun)
{
    // Refused stays in place for every early 0 return, unless the lambda has set ValueFileLost
    // first.
    outcome = TStoreOnce::Refused;
    const int slot = isTemporaryKey(key) ? findSlot(key) : -1;
    if (slot < 0 || !mayStore())
        return 0;
    auto& run = runSlots[std::size_t(slot)];
    // This copy stays empty until the lambda assigns the completed run into it. A twin or a
    // failure therefore never changes the slot's run.
    auto stored = std::make_unique<TRunInformation>();
    // addRunUnlessStored calls this lambda. A false result aborts the store, either because the
    // twin search failed or because the value file is lost. A true result with twinId set means a
    // twin is already stored. A true result with twinId 0 means the stored copy is ready to add.
    const auto findTwinElseComplete = [&](qint64& twinId) {
        if (!TStoredTwinFinder(database, references).findStoredTwin(*run, evidence, twinId))
            return false;
        if (twinId != 0)
            return true;
        // completeNewRun is optional and runs only when no twin exists. It edits the live run in
        // its slot, not the copy.
        if (completeNewRun)
            completeNewRun();
        // This check comes after completion, so it sees the LOGFILE and PROCESS_START values that
        // completion set.
        if (!holdsItsValues(*run, evidence)) {
            outcome = TStoreOnce::ValueFileLost;
            return false;
        }
        // A lookup of the search or the completion that found nothing (a run's product not
        // known here) is told in the run, and is no failure of its store.
        ProgramErrorHandler->clearErrors();
        stored->assign(*run);
        return true;
    };
    qint64 twinId = 0;
    // On failure 0 is returned, with outcome left as Refused or as ValueFileLost.
    if (!database.addRunUnlessStored(*stored, findTwinElseComplete, twinId))
        return 0;
    // The temporary run stays in its slot under its temporary key, and the caller gets the id of
    // the stored twin.
    if (twinId != 0) {
        outcome = TStoreOnce::FoundStored;
        return twinId;
    }
    outcome = TStoreOnce::Stored;
    run = std::move(stored);
    return run->ID;
}

bool TRunManager::whileNoRunIsStored(const std::function<bool()>& step)
{
    // The step and its result go straight to the database handler.
    return database.whileNoRunIsStored(step);
}

void TRunManager::setLockWait(int ms)
{
    database.setLockWait(ms);
}

int TRunManager::getLockWait() const
{
    return database.getLockWait();
}

qint64 TRunManager::getLockRefusals() const
{
    return database.getLockRefusals();
}

bool TRunManager::findRunByActualValueFile(const QString& fileName, qint64& runId) const
{
    // On success runId holds the id found by the database lookup.
    return database.getRunIdByActualValueFile(fileName, runId);
}

// ---------------------------------------------------------------- setters

template <class TValue>
bool TRunManager::setField(qint64 key, TValue TRunInformation::*field, const TValue& value)
{
    TRunInformation* run = editableRun(key);
    if (!run)
        return false;
    // TValue is deduced from both the member and the value, so a value whose type differs from the
    // field's type does not compile.
    run->*field = value;
    return true;
}

bool TRunManager::setIdByBarcode(qint64 key, qint64 TRunInformation::*field, TIdLookup lookup,
                                 const QString& barcode)
{
    TRunInformation* run = editableRun(key);
    if (!run)
        return false;
    // An id of 0 means the barcode is unknown. The field keeps its old value and the result is
    // false.
    const qint64 id = (references.*lookup)(barcode);
    if (id == 0)
        return false;
    run->*field = id;
    return true;
}

bool TRunManager::setInstrumentId(qint64 id, qint64 key)
{
    // The id comes before the key here, which is the reverse of setField's order.
    return setField(key, &TRunInformation::INSTRUMENT_ID, id);
}

bool TRunManager::setLoadingUserId(qint64 id, qint64 key)
{
    return setField(key, &TRunInformation::LOAD_USER_ID, id);
}

bool TRunManager::setUnloadingUserId(qint64 id, qint64 key)
{
    return setField(key, &TRunInformation::UNLOAD_USER_ID, id);
}

bool TRunManager::setProductId(qint64 id, qint64 key)
{
    return setField(key, &TRunInformation::PRODUCT_ID, id);
}

bool TRunManager::setRunResultId(qint64 id, qint64 key)
{
    return setField(key, &TRunInformation::RUN_RESULT_ID, id);
}

bool TRunManager::setLoadingUserByBarcode(const QString& barcode, qint64 key)
{
    return setIdByBarcode(key, &TRunInformation::LOAD_USER_ID, &TRunReferenceLookup::getUserIdByBarcode,
                          barcode);
}

bool TRunManager::setUnloadingUserByBarcode(const QString& barcode, qint64 key)
{
    return setIdByBarcode(key, &TRunInformation::UNLOAD_USER_ID, &TRunReferenceLookup::getUserIdByBarcode,
                          barcode);
}

bool TRunManager::setProductByBarcode(const QString& barcode, qint64 key)
{
    return setIdByBarcode(key, &TRunInformation::PRODUCT_ID, &TRunReferenceLookup::getProductIdByBarcode,
                          barcode);
}

bool TRunManager::setRunResultByBarcode(const QString& barcode, qint64 key)
{
    return setIdByBarcode(key, &TRunInformation::RUN_RESULT_ID, &TRunReferenceLookup::getRunResultIdByBarcode,
                          barcode);
}

bool TRunManager::addBag(const QString& barcode, qint64 key)
{
    TRunInformation* run = editableRun(key);
    if (!run)
        return false;
    // Duplicate barcodes are not checked, and firstBag only ever finds the first of them.
    TBagInformation bag;
    bag.BARCODE = barcode;
    run->addBag(bag);
    return true;
}

bool TRunManager::setBagResultId(const QString& bagBarcode, qint64 resultId, qint64 key)
{
    TRunInformation* run = editableRun(key);
    TBagInformation* bag = run ? firstBag(*run, bagBarcode) : nullptr;
    if (!bag)
        return false;
    bag->BAG_RESULT_ID = resultId;
    return true;
}

bool TRunManager::setBagResultByBarcode(const QString& bagBarcode, const QString& resultBarcode, qint64 key)
{
    TRunInformation* run = editableRun(key);
    // The bag is checked before the result lookup, so an unknown bag costs no lookup.
    // setBagResultId then searches for the bag again.
    if (!run || !firstBag(*run, bagBarcode))
        return false;
    const qint64 resultId = references.getBagResultIdByBarcode(resultBarcode);
    return resultId != 0 && setBagResultId(bagBarcode, resultId, key);
}

bool TRunManager::addRunFindingByBarcode(const QString& resultBarcode, const TRunFindingInformation& finding,
                                         qint64 key)
{
    TRunInformation* run = editableRun(key);
    // A result id of 0 covers both a missing run and an unknown result barcode.
    const qint64 resultId = run ? references.getRunResultIdByBarcode(resultBarcode) : 0;
    if (resultId == 0)
        return false;
    TRunFindingInformation added = finding;
    // Any RUN_RESULT_ID the caller put in the finding is replaced by the id from the barcode.
    added.RUN_RESULT_ID = resultId;
    run->addRunFinding(added);
    return true;
}

bool TRunManager::addBagFindingByBarcode(const QString& bagBarcode, const QString& resultBarcode,
                                         const TBagFindingInformation& finding, qint64 key)
{
    TRunInformation* run = editableRun(key);
    TBagInformation* bag = run ? firstBag(*run, bagBarcode) : nullptr;
    // A result id of 0 covers a missing run, a missing bag and an unknown result barcode alike.
    const qint64 resultId = bag ? references.getBagResultIdByBarcode(resultBarcode) : 0;
    if (resultId == 0)
        return false;
    TBagFindingInformation added = finding;
    added.BAG_RESULT_ID = resultId;
    bag->addFinding(added);
    return true;
}

bool TRunManager::addRunError(qint64 code, qint64 value, TDateTime time, qint64 key)
{
    TRunInformation* run = editableRun(key);
    if (!run)
        return false;
    TRunErrorInformation error;
    // The code and value are narrowed to qint32, so a number outside that range is not kept
    // unchanged.
    error.ERROR_CODE = qint32(code);
    error.ERROR_VALUE = qint32(value);
    error.ERROR_TIME = time;
    run->addRunError(error);
    return true;
}

bool TRunManager::addRunReview(qint64 code, qint64 value, TDateTime time, qint64 key)
{
    TRunInformation* run = editableRun(key);
    if (!run)
        return false;
    TRunReviewInformation review;
    review.REVIEW_CODE = qint32(code);
    review.REVIEW_VALUE = qint32(value);
    review.REVIEW_TIME = time;
    run->addRunReview(review);
    return true;
}

bool TRunManager::setFinalState(qint32 state, qint64 key)
{
    return setField(key, &TRunInformation::FINAL_STATE, state);
}

bool TRunManager::setProcessStart(TDateTime time, qint64 key)
{
    return setField(key, &TRunInformation::PROCESS_START, time);
}

bool TRunManager::setRunStart(TDateTime time, qint64 key)
{
    return setField(key, &TRunInformation::RUN_START, time);
}

bool TRunManager::setRunEnd(TDateTime time, qint64 key)
{
    return setField(key, &TRunInformation::RUN_END, time);
}

bool TRunManager::setProcessEnd(TDateTime time, qint64 key)
{
    return setField(key, &TRunInformation::PROCESS_END, time);
}

bool TRunManager::setActualValueFileName(const QString& name, qint64 key)
{
    return setField(key, &TRunInformation::LOGFILE, name);
}

// ---------------------------------------------------------------- pending flags

bool TRunManager::setPending(qint64 key, void (TRunInformation::*setFlag)(bool))
{
    // The flag is set in memory only, for a temporary or a stored run. Nothing is written until a
    // clear or save call.
    TRunInformation* run = editableRun(key);
    if (!run)
        return false;
    (run->*setFlag)(true);
    return true;
}

// Only a stored run has a row to write the flag to.
bool TRunManager::clearPending(qint64 runId, void (TRunInformation::*setFlag)(bool),
                               bool (TDatabaseHandler::*write)(TRunInformation&))
{
    TRunInformation* run = isDatabaseId(runId) ? editableRun(runId) : nullptr;
    if (!run)
        return false;
    (run->*setFlag)(false);
    // The flag is already false in memory before the write. A failed write returns false but does
    // not restore the flag.
    return (database.*write)(*run);
}

bool TRunManager::setExportPending(qint64 key)
{
    return setPending(key, &TRunInformation::setExportPending);
}

bool TRunManager::setLogFilePending(qint64 key)
{
    return setPending(key, &TRunInformation::setLogFilePending);
}

bool TRunManager::clearExportPending(qint64 runId)
{
    return clearPending(runId, &TRunInformation::setExportPending, &TDatabaseHandler::setRunExportPending);
}

bool TRunManager::clearLogFilePending(qint64 runId)
{
    return clearPending(runId, &TRunInformation::setLogFilePending, &TDatabaseHandler::setRunLogFilePending);
}

// The chosen flags are cleared, then both of the run's flags are written in one database call.
bool TRunManager::clearPendingFlags(qint64 runId, bool logFile, bool exportFile)
{
    TRunInformation* run = isDatabaseId(runId) ? editableRun(runId) : nullptr;
    if (!run)
        return false;
    if (logFile)
        run->setLogFilePending(false);
    if (exportFile)
        run->setExportPending(false);
    return database.setRunPendingFlags(*run);
}

bool TRunManager::savePendingFlags(qint64 runId)
{
    // Neither flag changes, so this only writes the run's current flags to its row.
    return clearPendingFlags(runId, false, false);
}

QString TRunManager::sealOf(const QByteArray& content) const
{
    // The fingerprint comes from the database handler. The run slots play no part.
    return database.createFingerprint(content);
}

// ---------------------------------------------------------------- getters

template <class TValue>
TValue TRunManager::getField(qint64 key, TValue TRunInformation::*field) const
{
    const TRunInformation* run = findRun(key);
    // An unknown key gives a value-initialised TValue, such as 0 or an empty string. Callers
    // therefore cannot tell a missing run from an unset field.
    return run ? run->*field : TValue();
}

qint64 TRunManager::getInstrumentId(qint64 key) const
{
    return getField(key, &TRunInformation::INSTRUMENT_ID);
}

qint32 TRunManager::getFinalState(qint64 key) const
{
    return getField(key, &TRunInformation::FINAL_STATE);
}

TDateTime TRunManager::getProcessStart(qint64 key) const
{
    return getField(key, &TRunInformation::PROCESS_START);
}

TDateTime TRunManager::getRunStart(qint64 key) const
{
    return getField(key, &TRunInformation::RUN_START);
}

TDateTime TRunManager::getRunEnd(qint64 key) const
{
    return getField(key, &TRunInformation::RUN_END);
}

TDateTime TRunManager::getProcessEnd(qint64 key) const
{
    return getField(key, &TRunInformation::PROCESS_END);
}

QString TRunManager::getActualValueFileName(qint64 key) const
{
    return getField(key, &TRunInformation::LOGFILE);
}

bool TRunManager::isExportPending(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run && run->isExportPending();
}

bool TRunManager::hasProcessStart(qint64 key) const
{
    // A time of 0 counts as unset, so a missing run also reads as having no process start.
    return getProcessStart(key) != 0;
}

bool TRunManager::hasRunStart(qint64 key) const
{
    return getRunStart(key) != 0;
}

bool TRunManager::hasRunEnd(qint64 key) const
{
    return getRunEnd(key) != 0;
}

bool TRunManager::hasProcessEnd(qint64 key) const
{
    return getProcessEnd(key) != 0;
}

bool TRunManager::hasLoadingUser(qint64 key) const
{
    return getField(key, &TRunInformation::LOAD_USER_ID) != 0;
}

bool TRunManager::hasProduct(qint64 key) const
{
    return getField(key, &TRunInformation::PRODUCT_ID) != 0;
}

bool TRunManager::hasRunResult(qint64 key) const
{
    return getField(key, &TRunInformation::RUN_RESULT_ID) != 0;
}

// ---------------------------------------------------------------- referenced records

template <class TRecord>
bool TRunManager::getReferenced(qint64 key, qint64 TRunInformation::*field, TRecord& record,
                                bool (TRunRecordLookup::*read)(qint64, TRecord&)) const
{
    const qint64 id = getField(key, field);
    // The lookup runs only for a nonzero id. Without a run or a reference the result is false and
    // the record is untouched.
    return id != 0 && (references.*read)(id, record);
}

bool TRunManager::getInstrumentInformation(TInstrumentInformation& instrument, qint64 key) const
{
    return getReferenced(key, &TRunInformation::INSTRUMENT_ID, instrument, &TRunRecordLookup::getInstrument);
}

bool TRunManager::getLoadingUserInformation(TUserInformation& user, qint64 key) const
{
    return getReferenced(key, &TRunInformation::LOAD_USER_ID, user, &TRunRecordLookup::getUser);
}

bool TRunManager::getUnloadingUserInformation(TUserInformation& user, qint64 key) const
{
    return getReferenced(key, &TRunInformation::UNLOAD_USER_ID, user, &TRunRecordLookup::getUser);
}

bool TRunManager::getProductInformation(TProductInformation& product, qint64 key) const
{
    return getReferenced(key, &TRunInformation::PRODUCT_ID, product, &TRunRecordLookup::getProduct);
}

bool TRunManager::getRunResultInformation(TRunResultInformation& resultCode, qint64 key) const
{
    return getReferenced(key, &TRunInformation::RUN_RESULT_ID, resultCode, &TRunRecordLookup::getRunResult);
}

// ---------------------------------------------------------------- bags, errors, reviews

void TRunManager::getBagBarcodes(QStringList& barcodes, qint64 key) const
{
    const TRunInformation* run = findRun(key);
    if (!run)
        return;
    // For an unknown key the list is left as it was. Otherwise it is replaced by every bag's
    // barcode in bag order, duplicates included.
    barcodes.clear();
    for (int i = 0; i < run->getBagCount(); ++i)
        barcodes << run->getBag(i)->BARCODE;
}

int TRunManager::getBagCount(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run ? run->getBagCount() : 0;
}

bool TRunManager::hasBags(qint64 key) const
{
    return getBagCount(key) > 0;
}

bool TRunManager::hasBag(const QString& barcode, qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run && firstBag(*run, barcode);
}

int TRunManager::getRunErrorCount(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run ? run->getRunErrorCount() : 0;
}

bool TRunManager::hasRunErrors(qint64 key) const
{
    return getRunErrorCount(key) > 0;
}

bool TRunManager::getRunError(int index, TRunErrorInformation& error, qint64 key) const
{
    const TRunInformation* run = findRun(key);
    // When the run is unknown, or getRunError yields no entry, the result is false and error is
    // untouched.
    const TRunErrorInformation* entry = run ? run->getRunError(index) : nullptr;
    if (!entry)
        return false;
    error.assign(*entry);
    return true;
}

int TRunManager::getRunReviewCount(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run ? run->getRunReviewCount() : 0;
}

bool TRunManager::hasRunReviews(qint64 key) const
{
    return getRunReviewCount(key) > 0;
}

bool TRunManager::getRunReview(int index, TRunReviewInformation& review, qint64 key) const
{
    const TRunInformation* run = findRun(key);
    const TRunReviewInformation* entry = run ? run->getRunReview(index) : nullptr;
    if (!entry)
        return false;
    review.assign(*entry);
    return true;
}

// ---------------------------------------------------------------- findings and results

bool TRunManager::hasRunFindings(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run && run->getRunFindingCount() > 0;
}

bool TRunManager::getLastRunFinding(TRunFindingInformation& finding, TRunResultInformation& resultCode,
                                    qint64 key) const
{
    const TRunInformation* run = findRun(key);
    // The last finding sits at count minus one. With no findings that index is -1, and the result
    // depends on getRunFinding yielding null for it.
    const TRunFindingInformation* last = run ? run->getRunFinding(run->getRunFindingCount() - 1) : nullptr;
    if (!last)
        return false;
    // The finding is copied before the result lookup, so a false result can still leave the
    // finding filled.
    finding.assign(*last);
    return references.getRunResult(last->RUN_RESULT_ID, resultCode);
}

bool TRunManager::hasBagFindings(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run && hasBagFindings(*run);
}

bool TRunManager::getLastBagFinding(const QString& bagBarcode, TBagFindingInformation& finding,
                                    TBagResultInformation& resultCode, qint64 key) const
{
    const TRunInformation* run = findRun(key);
    const TBagInformation* bag = run ? firstBag(*run, bagBarcode) : nullptr;
    const TBagFindingInformation* last = bag ? bag->getFinding(bag->getFindingCount() - 1) : nullptr;
    if (!last)
        return false;
    finding.assign(*last);
    return references.getBagResult(last->BAG_RESULT_ID, resultCode);
}

bool TRunManager::hasBagResults(qint64 key) const
{
    const TRunInformation* run = findRun(key);
    return run && hasBagResults(*run);
}

bool TRunManager::getBagResultInformation(const QString& bagBarcode, TBagResultInformation& resultCode,
                                          qint64 key) const
{
    const TRunInformation* run = findRun(key);
    const TBagInformation* bag = run ? firstBag(*run, bagBarcode) : nullptr;
    // A BAG_RESULT_ID of 0 means the bag has no result, and false comes back without a lookup.
    return bag && bag->BAG_RESULT_ID != 0 && references.getBagResult(bag->BAG_RESULT_ID, resultCode);
}

bool TRunManager::hasBagResults(const TRunInformation& run)
{
    // The scan stops at the first bag with a result. A run with no bags gives false.
    for (int i = 0; i < run.getBagCount(); ++i)
        if (run.getBag(i)->BAG_RESULT_ID != 0)
            return true;
    return false;
}

bool TRunManager::hasBagFindings(const TRunInformation& run)
{
    for (int i = 0; i < run.getBagCount(); ++i)
        if (run.getBag(i)->getFindingCount() > 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- runs from files

bool TRunManager::hasCalendarTimes(qint64 key, const TActualValueSamples& samples) const
{
    const TRunInformation* run = findRun(key);
    if (!run)
        return false;
    // All four process times, every error and review time and every sample time must be valid. The
    // first invalid one gives false, and empty samples pass.
    for (const TDateTime time : {run->PROCESS_START, run->RUN_START, run->RUN_END, run->PROCESS_END})
        if (!isValidDateTime(time))
            return false;
    for (int i = 0; i < run->getRunErrorCount(); ++i)
        if (!isValidDateTime(run->getRunError(i)->ERROR_TIME))
            return false;
    for (int i = 0; i < run->getRunReviewCount(); ++i)
        if (!isValidDateTime(run->getRunReview(i)->REVIEW_TIME))
            return false;
    return std::all_of(samples.begin(), samples.end(),
                       [](const TActualValueEntry& sample) { return isValidDateTime(sample.time); });
}

bool TRunManager::refersToKnownRecords(qint64 key) const
{
    // The visitor does nothing, so this only checks that every reference resolves.
    return visitReferencedRecords(key, [](TReference, qint64, const TVersionedRecord&) {});
}

bool TRunManager::visitReferencedRecords(qint64 key, const TReferenceVisit& visit) const
{
    const TRunInformation* run = findRun(key);
    if (!run)
        return false;
    TInstrumentInformation instrument;
    TProductInformation product;
    // One user record serves both user references. Each read refills it just before that reference
    // is visited.
    TUserInformation user;
    TRunResultInformation runResult;
    TBagResultInformation bagResult;
    // The record of a reference that names one; false when it names one the manager lacks.
    const auto visited = [&](TReference reference, qint64 id, auto& record, auto read) {
        // Unset users and result codes are skipped. Instrument and product are always looked up,
        // even at id 0, so a run lacking them passes only if the lookup accepts 0.
        if (id == 0 && reference != TReference::Instrument && reference != TReference::Product)
            return true;
        if (!(references.*read)(id, record))
            return false;
        visit(reference, id, record);
        return true;
    };
    // The visits run in order: instrument, product, loading user, unloading user, run result, then
    // bags. The first failure stops the walk, after earlier references have already been visited.
    if (!visited(TReference::Instrument, run->INSTRUMENT_ID, instrument, &TRunRecordLookup::getInstrument) ||
        !visited(TReference::Product, run->PRODUCT_ID, product, &TRunRecordLookup::getProduct) ||
        !visited(TReference::LoadingUser, run->LOAD_USER_ID, user, &TRunRecordLookup::getUserRow) ||
        !visited(TReference::UnloadingUser, run->UNLOAD_USER_ID, user, &TRunRecordLookup::getUserRow) ||
        !visited(TReference::RunResult, run->RUN_RESULT_ID, runResult, &TRunRecordLookup::getRunResult))
        return false;
    for (int i = 0; i < run->getBagCount(); ++i) {
        // The bag result record is reused for every bag and refilled before each visit.
        if (!visited(TReference::BagResult, run->getBag(i)->BAG_RESULT_ID, bagResult,
                     &TRunRecordLookup::getBagResult))
            return false;
    }
    return true;
}
