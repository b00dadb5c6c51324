#pragma once

#include "comm/RunReferenceLookupClass.h"
#include "comm/StoredTwinFinderClass.h"
#include "data/RunInformationClass.h"
#include "data/VersionedRecordClass.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class TDatabaseHandler;
class TMasterData;

// Holds the runs being assembled until they are stored and the stored runs that run
// evaluation, the exports and the reports open.  Every run is addressed by a key: a new run
// by a temporary key, which is negative, a stored or loaded run by its database id, which
// is positive; so a run being assembled is never mistaken for a stored run that is open at
// the same time.  Operations on a key that addresses no run do nothing and give 0, false
// or an empty value.
class TRunManager
{
public:
    TRunManager(TDatabaseHandler& database, TRunReferenceLookup& references);
    virtual ~TRunManager() = default;
    TRunManager(const TRunManager&) = delete;
    TRunManager& operator=(const TRunManager&) = delete;

    // A run names instruments, users, products and result codes by the ids of the lists the
    // program holds: while they are not read from the file now open (TMasterData), no run is
    // stored (10009) and the run stays as it was.  Without it every store is tried.
    void setMasterData(const TMasterData* lists) { masterData = lists; }
    bool areListsCurrent() const;

    // --- Slots ---
    // An empty run under a new temporary key: -1, -2, ... in the order of creation.
    qint64 createRun();
    // The stored run with that database id with all its children; a run that cannot be
    // read gives its slot back.  The database handler's codes tell why.
    bool loadStoredRun(qint64 runId);
    bool releaseRun(qint64 key);
    // Stores a new run with all its children in one transaction and returns its database
    // id, from then on its key.  On failure 0, and the run stays as it was, under its
    // temporary key; a stored run is never stored a second time.
    [[nodiscard]] qint64 storeRun(qint64 key);
    // What storeRunOnce() did with a run.
    enum class TStoreOnce
    {
        Stored,
        // Stored before, by this program or another: the run stays under its temporary key.
        FoundStored,
        // The database refused it, or could not tell whether it is stored.
        Refused,
        // Its value file is gone, or holds other values than the run's: stored so, the run
        // would have lost its values.
        ValueFileLost,
    };
    // The same unless the run is stored already (TStoredTwinFinder): the search and the store
    // in one write transaction, so that of two programs that store one run at once, one
    // stores it and the other finds it.  Within it, a run found new first gets what
    // `completeNewRun` adds to it (what a run is given only once it is known to be new,
    // which a failed store leaves with it), and is stored only while the value file it names
    // holds exactly its samples (`evidence`) as TActualValueFile writes them.  The id of the
    // run stored or of its stored twin; 0 otherwise.
    [[nodiscard]] qint64 storeRunOnce(qint64 key, const TRunTwinEvidence& evidence, TStoreOnce& outcome,
                                      const std::function<void()>& completeNewRun = {});
    // Runs `step` while no program can store a run, for a step that must not meet a store
    // halfway (the removal of value files that no stored run names); false when the
    // database's lock cannot be had or `step` fails.
    bool whileNoRunIsStored(const std::function<bool()>& step);
    // How long stores, flag updates and lookups wait for a lock that another connection
    // holds on the database before they fail, in ms; for callers that must not stall.
    void setLockWait(int ms);
    int getLockWait() const;
    // How many statements another connection's lock has refused so far.
    qint64 getLockRefusals() const;
    // Nil when no run has that key.
    const TRunInformation* findRun(qint64 key) const;
    // The id of the stored run whose actual-value file has that name, 0 when there is none;
    // false when the database cannot tell.
    bool findRunByActualValueFile(const QString& fileName, qint64& runId) const;

    // --- Setters: false when no run has the key ---
    bool setInstrumentId(qint64 id, qint64 key);
    bool setLoadingUserId(qint64 id, qint64 key);
    bool setUnloadingUserId(qint64 id, qint64 key);
    bool setProductId(qint64 id, qint64 key);
    bool setRunResultId(qint64 id, qint64 key);
    // Each also false, and the run unchanged, when no stored entry has the barcode.
    bool setLoadingUserByBarcode(const QString& barcode, qint64 key);
    bool setUnloadingUserByBarcode(const QString& barcode, qint64 key);
    bool setProductByBarcode(const QString& barcode, qint64 key);
    bool setRunResultByBarcode(const QString& barcode, qint64 key);

    // Duplicates are kept; the bag operations act on the first bag with a barcode.
    bool addBag(const QString& barcode, qint64 key);
    bool setBagResultId(const QString& bagBarcode, qint64 resultId, qint64 key);
    bool setBagResultByBarcode(const QString& bagBarcode, const QString& resultBarcode, qint64 key);

    // A finding that comes with a new run (a run protocol read in), its result code given
    // by barcode; false, and the run unchanged, when the bag or the stored code is not found.
    bool addRunFindingByBarcode(const QString& resultBarcode, const TRunFindingInformation& finding,
                                qint64 key);
    bool addBagFindingByBarcode(const QString& bagBarcode, const QString& resultBarcode,
                                const TBagFindingInformation& finding, qint64 key);

    bool addRunError(qint64 code, qint64 value, TDateTime time, qint64 key);
    bool addRunReview(qint64 code, qint64 value, TDateTime time, qint64 key);

    bool setFinalState(qint32 state, qint64 key);
    bool setProcessStart(TDateTime time, qint64 key);
    bool setRunStart(TDateTime time, qint64 key);
    bool setRunEnd(TDateTime time, qint64 key);
    bool setProcessEnd(TDateTime time, qint64 key);
    bool setActualValueFileName(const QString& name, qint64 key);

    // In memory only: the store writes them with the run.
    bool setExportPending(qint64 key);
    bool setLogFilePending(qint64 key);
    // Of a stored run: cleared in memory and written with a new fingerprint.
    [[nodiscard]] bool clearExportPending(qint64 runId);
    [[nodiscard]] bool clearLogFilePending(qint64 runId);
    // Of a stored run whose exports were written: the flags of those cleared in memory, then
    // both written in one update, so that the row never holds one flag changed and a
    // fingerprint over both.  savePendingFlags() writes them again, as they are in memory,
    // after a write that failed.
    [[nodiscard]] bool clearPendingFlags(qint64 runId, bool logFile, bool exportFile);
    [[nodiscard]] bool savePendingFlags(qint64 runId);
    // The seal of a file that only this program may write: a fingerprint over the whole
    // content, made with the key the database signs its rows with.
    QString sealOf(const QByteArray& content) const;

    // --- Getters ---
    qint64 getInstrumentId(qint64 key) const;
    qint32 getFinalState(qint64 key) const;
    TDateTime getProcessStart(qint64 key) const;
    TDateTime getRunStart(qint64 key) const;
    TDateTime getRunEnd(qint64 key) const;
    TDateTime getProcessEnd(qint64 key) const;
    QString getActualValueFileName(qint64 key) const;
    bool isExportPending(qint64 key) const;

    bool hasProcessStart(qint64 key) const;
    bool hasRunStart(qint64 key) const;
    bool hasRunEnd(qint64 key) const;
    bool hasProcessEnd(qint64 key) const;
    bool hasLoadingUser(qint64 key) const;
    bool hasProduct(qint64 key) const;
    bool hasRunResult(qint64 key) const;

    // The records the run refers to, filled by their managers (older versions included);
    // false when the run has no such reference or the manager does not find it.
    bool getInstrumentInformation(TInstrumentInformation& instrument, qint64 key) const;
    bool getLoadingUserInformation(TUserInformation& user, qint64 key) const;
    bool getUnloadingUserInformation(TUserInformation& user, qint64 key) const;
    bool getProductInformation(TProductInformation& product, qint64 key) const;
    bool getRunResultInformation(TRunResultInformation& resultCode, qint64 key) const;

    // In bag order; the list is left alone when no run has the key.
    void getBagBarcodes(QStringList& barcodes, qint64 key) const;
    int getBagCount(qint64 key) const;
    bool hasBags(qint64 key) const;
    bool hasBag(const QString& barcode, qint64 key) const;

    // The entry getters copy the entry; false for an index outside the list.
    int getRunErrorCount(qint64 key) const;
    bool hasRunErrors(qint64 key) const;
    bool getRunError(int index, TRunErrorInformation& error, qint64 key) const;
    int getRunReviewCount(qint64 key) const;
    bool hasRunReviews(qint64 key) const;
    bool getRunReview(int index, TRunReviewInformation& review, qint64 key) const;

    // The last finding in list order (the newest of a stored run) with its result code.
    bool hasRunFindings(qint64 key) const;
    bool getLastRunFinding(TRunFindingInformation& finding, TRunResultInformation& resultCode,
                           qint64 key) const;
    bool hasBagFindings(qint64 key) const;
    bool getLastBagFinding(const QString& bagBarcode, TBagFindingInformation& finding,
                           TBagResultInformation& resultCode, qint64 key) const;

    bool hasBagResults(qint64 key) const;
    bool getBagResultInformation(const QString& bagBarcode, TBagResultInformation& resultCode,
                                 qint64 key) const;

    // For a run that comes from a file rather than from the program's own recording (a run
    // protocol read in, a kept run taken up at a start), before anything computes with it:
    // whether every time of the run, its errors and reviews and the samples lies within the
    // calendar (isValidDateTime()), and whether every record it names exists (its instrument
    // and product always; users and result codes where it names them).
    bool hasCalendarTimes(qint64 key, const TActualValueSamples& samples) const;
    bool refersToKnownRecords(qint64 key) const;
    // Each record the run refers to by id, with its role and the row as the managers give it.
    enum class TReference
    {
        Instrument,
        Product,
        LoadingUser,
        UnloadingUser,
        RunResult,
        // Once for each bag that has one, in bag order.
        BagResult,
    };
    using TReferenceVisit = std::function<void(TReference reference, qint64 id, const TVersionedRecord& row)>;
    // Visits them in the order of TReference; false at the first that is not found.
    bool visitReferencedRecords(qint64 key, const TReferenceVisit& visit) const;

    // The same questions about a run at hand.
    static bool hasBagResults(const TRunInformation& run);
    static bool hasBagFindings(const TRunInformation& run);

private:
    using TIdLookup = qint64 (TRunReferenceLookup::*)(const QString&);

    int getFreeSlot();
    int findSlot(qint64 key) const;
    // False, with 10009, while the lists are not the open file's.
    bool mayStore() const;
    TRunInformation* editableRun(qint64 key);

    template <class TValue>
    bool setField(qint64 key, TValue TRunInformation::*field, const TValue& value);
    template <class TValue>
    TValue getField(qint64 key, TValue TRunInformation::*field) const;
    bool setIdByBarcode(qint64 key, qint64 TRunInformation::*field, TIdLookup lookup, const QString& barcode);
    template <class TRecord>
    bool getReferenced(qint64 key, qint64 TRunInformation::*field, TRecord& record,
                       bool (TRunRecordLookup::*read)(qint64, TRecord&)) const;
    bool setPending(qint64 key, void (TRunInformation::*setFlag)(bool));
    bool clearPending(qint64 runId, void (TRunInformation::*setFlag)(bool),
                      bool (TDatabaseHandler::*write)(TRunInformation&));

    TDatabaseHandler& database;
    TRunReferenceLookup& references;
    const TMasterData* masterData = nullptr;
    // Counts the runs created during the program run; the temporary keys are its negatives.
    qint64 temporaryKeyCounter = 0;
    // An empty entry is a free slot.
    TRunsDataArray runSlots;
};

// Created and released by the program body.
extern TRunManager* RunManager;
