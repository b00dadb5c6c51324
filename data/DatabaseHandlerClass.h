#pragma once

#include "data/AccessHistoryInformationClass.h"
#include "data/AuditUserSourceClass.h"
#include "data/BagFindingInformationClass.h"
#include "data/BagResultInformationClass.h"
#include "data/BagScheduleInformationClass.h"
#include "data/DatabaseTables.h"
#include "data/FingerprintWriterClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/LockWaitSeriesClass.h"
#include "data/ProductInformationClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RecordArrays.h"
#include "data/RecordTables.h"
#include "data/ResultTableClass.h"
#include "data/RunFindingInformationClass.h"
#include "data/RunInformationClass.h"
#include "data/RunResultInformationClass.h"
#include "data/RunSearchClass.h"
#include "data/SqliteConnectionClass.h"
#include "data/UserInformationClass.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// Codes for the database file as a whole; a table's own codes come from tableErrorCode().
enum DatabaseErrorCode : int
{
    dbFileMissing = 10001,
    dbTableLookupFailed = 10002,
    // A fingerprinted table was asked for before the installation's constant was set.
    dbNoFingerprintConstant = 10003,
    dbNotOpen = 10004,
    dbQueryFailed = 10005,
    dbNoResultTable = 10006,
    dbUpgradeFailed = 10007,
    dbUpgradeNeeded = 10008,
    // The database was opened on another file, whose records the lists held in memory are
    // not yet read from: nothing is stored by their ids.
    dbListsNotRead = 10009,
};

// The only code that reads or writes the database file.  Every public operation but the
// four marked below clears the error collector first and returns whether it stayed empty.
// It keeps no cache: every operation goes to the file.
class TDatabaseHandler
{
public:
    explicit TDatabaseHandler(const TClock& clock = systemClock());

    // False (10008) when a table or a column of a newer schema is missing.  The check and
    // the upgrade use a connection of their own, before the open; it may write, so that a
    // write that a crash cut off is rolled back before the file is read.
    bool checkDatabase(const QString& fileName);
    // Backs the file up first and refuses without the copy.  The added columns change what
    // the rows of their tables are signed over, so a row that matched its fingerprint
    // without them is signed anew with them, in the same transaction: a failure (10007),
    // or a crash, leaves the file as it was.  A row that did not match stays as it is and
    // is refused as before: signing it would make a change made outside the program valid.
    [[nodiscard]] bool updateDatabase(const QString& fileName);
    // "yyyymmdd_QUORLANE_DATA.BAK" beside the file, at most one a day; true when today's
    // copy exists.  Leaves the collector alone.
    bool backupDatabase(const QString& fileName);

    // Also gives a file made before the run tables' indexes those indexes, where it can.
    bool openDatabase(const QString& fileName);
    // Leaves the collector alone.
    void closeDatabase();
    // The file open, named as fileNameOf() names it; empty while none is.
    const QString& getOpenFileName() const { return openFileName; }
    // A database file's name with its folders, one name for one path however it is written.
    static QString fileNameOf(const QString& fileName);
    // How long a statement waits for a lock that another connection holds, in ms: five
    // seconds by default, less (0: it fails at once, with the code of its operation) for a
    // caller that must not stall and tries again later.  Leaves the collector alone.
    void setLockWait(int ms);
    int getLockWait() const;
    // The statements so far that another connection's lock refused, and what they waited
    // for it in all, in ms (TSqliteConnection), the check's before the open among them.
    qint64 getLockRefusals() const { return connection.getLockRefusals() + checkLockRefusals; }
    qint64 getLockWaitedMs() const { return connection.getLockWaitedMs() + checkLockWaitedMs; }
    // Runs the steps in one write transaction: each write among them is taken back alone
    // when it fails, and what they wrote stays only when they return true and the
    // transaction is committed.  Another connection's lock refuses the whole at its begin or
    // its commit, after one wait.  A transaction that cannot begin or commit adds the table's
    // insert code with SQLite's message; the steps' codes are theirs to gather.
    [[nodiscard]] bool writeTogether(DatabaseTable table, const std::function<bool()>& steps);
    // Whether the open file holds DEVICE_TYPES.  Leaves the collector alone.
    bool isDatabaseUsable();
    bool isDatabaseOpen() const { return connection.isOpen(); }
    // Whether `copyFile` is a whole copy of `originalFile`: it opens, passes SQLite's
    // integrity check and has the same tables with the same row counts.  Both files are read
    // with connections of their own, not the handler's.  Leaves the collector alone.
    bool isWholeCopy(const QString& copyFile, const QString& originalFile);

    // Run first by every table operation.  It does not clear the collector, so it also
    // fails once an earlier step of the same operation has failed.
    bool checkTable(DatabaseTable table);

    // The free query of run evaluation: one SELECT with its values bound; the caller owns
    // the whole result, and receives none on failure.
    bool executeQuery(const QString& sql, const TSqlParams& params, std::unique_ptr<TResultTable>& result);

    // The constant of the installation settings (TInstallationSettings).  Without it every
    // operation on a fingerprinted table fails with 10003 rather than write a fingerprint
    // that anyone could compute.
    void setFingerprintConstant(const QByteArray& constant) { fingerprintConstant = constant; }
    // 16 lower-case hex digits: the first half of the MD5 digest of the constant followed by
    // a record's fingerprint data stream.
    QString createFingerprint(const QByteArray& stream) const;

    // The lookups in the read-only catalogue tables live in their own unit
    // (CatalogueTablesClass) and read through readTable().
    friend class TCatalogueTables;

    // The user manager, whose users the writes are recorded under; none: nobody logged on.
    void setAuditUserSource(const TAuditUserSource* source) { auditUsers = source; }

    // --- Instruments, users and the access history (DatabaseHandlerUsers.cpp) ---
    // Instruments are written under the current user, users under the audit user.  The
    // update flags of an instrument and the password, PIN, log-on counter, lock time and
    // device lock state of a user are written in place, without a new version.
    [[nodiscard]] bool addInstrument(TInstrumentInformation& instrument);
    [[nodiscard]] bool modifyInstrument(TInstrumentInformation& oldInstrument,
                                        TInstrumentInformation& newInstrument);
    [[nodiscard]] bool updateInstrumentUpdateFlags(TInstrumentInformation& instrument);
    [[nodiscard]] bool deleteInstrument(TInstrumentInformation& instrument);
    bool getInstrument(TInstrumentInformation& instrument);
    bool getActiveInstruments(TInstrumentsDataArray& list);
    bool getDeletedInstruments(TInstrumentsDataArray& list);
    bool queryInstruments(const QString& sql, const TSqlParams& params, TInstrumentsDataArray& list);
    bool getInstrumentHistory(const TInstrumentInformation& instrument, TInstrumentsDataArray& list);

    [[nodiscard]] bool addUser(TUserInformation& user);
    [[nodiscard]] bool modifyUser(TUserInformation& oldUser, TUserInformation& newUser);
    [[nodiscard]] bool deleteUser(TUserInformation& user);
    bool getUser(TUserInformation& user);
    bool getActiveUsers(TUsersDataArray& list);
    bool getDeletedUsers(TUsersDataArray& list);
    bool queryUsers(const QString& sql, const TSqlParams& params, TUsersDataArray& list);
    bool getUserHistory(const TUserInformation& user, TUsersDataArray& list);
    [[nodiscard]] bool updateUserLogonAttempts(TUserInformation& user);
    [[nodiscard]] bool updateUserNextLogonAttempt(TUserInformation& user);
    // PASSWORD_HASH, NEW_PSW_REQUESTED, LAST_PSW_CHANGE and NEXT_PSW_CHANGE together, since
    // the hash is salted with the time of the change.
    [[nodiscard]] bool updateUserPassword(TUserInformation& user);
    [[nodiscard]] bool updateUserPin(TUserInformation& user);
    [[nodiscard]] bool updateUserDeviceAccessState(TUserInformation& user);
    // The version that directly replaced the one with the ID; the user comes back cleared
    // (ID 0), and the call succeeds, when there is none.
    bool getUserSuccessor(TUserInformation& user, qint64 id);

    // The caller sets every field, TIME_STAMP included.
    [[nodiscard]] bool addAccessHistoryEntry(TAccessHistoryInformation& entry);
    // The same, unless a row holds the entry already, every column alike, its fingerprint
    // too (`storedBefore`, with that row's ID): a program that kept the entry in a file ended
    // between the commit of its row and the removal of its file.  The search and the insert
    // are one write transaction.
    [[nodiscard]] bool addAccessHistoryEntryOnce(TAccessHistoryInformation& entry, bool& storedBefore);
    // The SELECT also yields FIRST_NAME and LAST_NAME, joined from USERS.
    bool queryAccessHistory(const QString& sql, const TSqlParams& params, TAccessHistoryDataArray& list);

    // --- Result codes, findings and the bag whitelist (DatabaseHandlerResults.cpp) ---
    // The bag and run tables of each pair are twins.  Result codes are versioned and written
    // under the current user; findings are never changed once written.
    [[nodiscard]] bool addBagResult(TBagResultInformation& code);
    [[nodiscard]] bool modifyBagResult(TBagResultInformation& oldCode, TBagResultInformation& newCode);
    [[nodiscard]] bool deleteBagResult(TBagResultInformation& code);
    bool getBagResult(TBagResultInformation& code);
    bool getActiveBagResults(TBagResultsDataArray& list);
    bool getDeletedBagResults(TBagResultsDataArray& list);
    bool queryBagResults(const QString& sql, const TSqlParams& params, TBagResultsDataArray& list);
    bool getBagResultHistory(const TBagResultInformation& code, TBagResultsDataArray& list);

    [[nodiscard]] bool addRunResult(TRunResultInformation& code);
    [[nodiscard]] bool modifyRunResult(TRunResultInformation& oldCode, TRunResultInformation& newCode);
    [[nodiscard]] bool deleteRunResult(TRunResultInformation& code);
    bool getRunResult(TRunResultInformation& code);
    bool getActiveRunResults(TRunResultsDataArray& list);
    bool getDeletedRunResults(TRunResultsDataArray& list);
    bool queryRunResults(const QString& sql, const TSqlParams& params, TRunResultsDataArray& list);
    bool getRunResultHistory(const TRunResultInformation& code, TRunResultsDataArray& list);

    // A finding given later to a stored bag or run: made now by the current user; the
    // caller sets the bag or run, the result code and the comment.
    [[nodiscard]] bool addBagFinding(TBagFindingInformation& finding);
    [[nodiscard]] bool addRunFinding(TRunFindingInformation& finding);
    // The same finding given to several stored bags or runs at once: one row for each ID,
    // all made now by the current user in one transaction, so that a failure writes none.
    // The finding's bag or run is ignored.
    [[nodiscard]] bool addBagFindingToBags(const TBagFindingInformation& finding, const TIdList& bagIds);
    [[nodiscard]] bool addRunFindingToRuns(const TRunFindingInformation& finding, const TIdList& runIds);
    // The findings of one bag or run inside the run store's transaction, as the records hold
    // them.  They leave the collector as it was, so that a failure rolls the store back.
    [[nodiscard]] bool addBagFindings(TBagFindingsDataArray& findings);
    [[nodiscard]] bool addRunFindings(TRunFindingsDataArray& findings);
    bool queryBagFindings(const QString& sql, const TSqlParams& params, TBagFindingsDataArray& list);
    bool queryRunFindings(const QString& sql, const TSqlParams& params, TRunFindingsDataArray& list);

    // Whitelist rows are updated in place and deleted for good.  They are added in turn, the
    // table checked once: a whitelist file brings them by the hundred thousand.
    [[nodiscard]] bool addBagSchedules(const std::vector<TBagScheduleInformation*>& entries);
    // Each entry is signed anew, and every row of its bag barcode takes its product barcode,
    // expiry and fingerprint; the table is checked once.
    [[nodiscard]] bool updateBagSchedules(const std::vector<TBagScheduleInformation*>& entries);
    [[nodiscard]] bool deleteBagSchedule(const TBagScheduleInformation& entry);
    bool getBagSchedules(TBagSchedulesDataArray& list);
    bool queryBagSchedules(const QString& sql, const TSqlParams& params, TBagSchedulesDataArray& list);

    // --- Products with their setup, steps and limits (DatabaseHandlerProducts.cpp) ---
    // Written under the current user.  A part is written only when the product's reference
    // to it is 0, so versions share every part that stayed the same; a changed step list is
    // written as a whole new chain.  Every reader reads the parts with the product and
    // leaves out a product whose parts cannot be read.  A failed add or change rolls back
    // completely and gives the product back the part references it came with.
    [[nodiscard]] bool addProduct(TProductInformation& product);
    [[nodiscard]] bool modifyProduct(TProductInformation& oldProduct, TProductInformation& newProduct);
    [[nodiscard]] bool deleteProduct(TProductInformation& product);
    bool getProduct(TProductInformation& product);
    bool getActiveProducts(TProductsDataArray& list);
    bool getDeletedProducts(TProductsDataArray& list);
    bool queryProducts(const QString& sql, const TSqlParams& params, TProductsDataArray& list);
    bool getProductHistory(const TProductInformation& product, TProductsDataArray& list);

    // --- Runs with their bags, errors, reviews and findings (DatabaseHandlerRuns.cpp) ---
    // A run is stored with all its children in one transaction and takes its database ID
    // only when that is committed: a failed store leaves nothing of it in the file and the
    // run with its temporary key.  Apart from the two pending flags a stored run is never
    // changed.
    [[nodiscard]] bool addRun(TRunInformation& run);
    // Gives the id of the stored run that is the run about to be stored, 0 when there is
    // none; false, with its codes collected, when it cannot tell.
    using TStoredRunSearch = std::function<bool(qint64& storedId)>;
    // Stores the run as addRun() does unless the search finds it stored already (storedId),
    // the search and the store in one write transaction: of two programs that store the
    // same run at once, one stores it and the other waits and then finds it.
    [[nodiscard]] bool addRunUnlessStored(TRunInformation& run, const TStoredRunSearch& findStored,
                                          qint64& storedId);
    // Runs `step` while this connection holds the write lock, writing nothing: no connection
    // stores a run meanwhile, so what `step` finds about the stored runs stays true until it
    // ends.  False when the lock cannot be had (its code collected) or `step` fails.
    bool whileNoRunIsStored(const std::function<bool()>& step);
    [[nodiscard]] bool setRunExportPending(TRunInformation& run);
    [[nodiscard]] bool setRunLogFilePending(TRunInformation& run);
    // Both flags at once, as the record holds them.
    [[nodiscard]] bool setRunPendingFlags(TRunInformation& run);
    // Fills the run whose ID it holds, with all its children; after a failure the run keeps
    // what was read before it.
    bool getRun(TRunInformation& run);
    bool queryRuns(const QString& sql, const TSqlParams& params, TRunsDataArray& list);
    // The runs of every version of the instrument (the versions before it and every version
    // that followed one of them) whose process start lies from `from` up to before `to`.
    bool queryInstrumentRuns(qint64 instrumentId, TDateTime from, TDateTime to, TRunsDataArray& list);
    // The id of a stored run whose actual-value file has that name; 0 when there is none.
    bool getRunIdByActualValueFile(const QString& fileName, qint64& runId);
    bool queryBags(const QString& sql, const TSqlParams& params, TBagsDataArray& list);
    bool queryRunErrors(const QString& sql, const TSqlParams& params, TRunErrorsDataArray& list);
    bool queryRunReviews(const QString& sql, const TSqlParams& params, TRunReviewsDataArray& list);

    // --- The lists of run evaluation (DatabaseHandlerEvaluation.cpp) ---
    // Free queries like executeQuery() (same codes), each one SELECT with its values bound
    // and read straight into the rows, since a search may find a year of runs: the texts
    // that rows share are read once, and the rows go into the memory of those the table
    // held before.  Rows come in the order the database returns them; on failure the list is
    // left empty.  Runs whose instrument or product row is missing are not found.
    bool queryRunList(const TRunSearch& search, TRunListTable& table);
    // The statement that queryRunList() runs for the search, and its values.
    static QString runListStatement(const TRunSearch& search, TSqlParams& params);
    bool queryBagList(const TRunSearch& search, TBagListTable& table);
    // The bags whose barcode is LIKE the pattern ("%" and "_" are wildcards, ASCII letters
    // match in either case), whenever their runs started.
    bool queryBagListByBarcode(const QString& pattern, TBagListTable& table);
    // The side tables of the lists for the runs or bags of the ids, in the order the
    // database returns them (for one run or bag, the order they were stored in).
    bool queryRunErrorCodes(const TIdList& runIds, TListCodes& codes);
    bool queryRunReviewCodes(const TIdList& runIds, TListCodes& codes);
    bool queryRunFindingBarcodes(const TIdList& runIds, TListTexts& barcodes);
    bool queryBagFindingBarcodes(const TIdList& bagIds, TListTexts& barcodes);
    // Every text of the column over all rows of its table (all versions, active or not),
    // each once, in no particular order; a missing value reads as the empty text.
    bool queryFilterTexts(TFilterTextColumn column, QStringList& texts);

protected:
    // The row operations that the operations of every fingerprinted table are made of: a
    // table plugs in through its TTableRow and names its public operations after itself
    // (addInstrument() calls addRecord()).  All but insertRecord() and checkFingerprint(),
    // which run inside larger operations, clear the collector first.  The audit user is the
    // one the table's writes are recorded under (0: nobody logged on).  A record read as
    // "INVALID" is changed, deleted or updated by none of them (checkSigned()).

    // TIME_CREATED and CREATED_BY, then the first version of a new entity.
    template <VersionedRecord TRecord>
    [[nodiscard]] bool addRecord(TRecord& record, qint64 auditUser);
    template <PlainRecord TRecord>
    [[nodiscard]] bool addRecord(TRecord& record);
    // The fingerprint and the INSERT of every column but ID; the record takes the new ID.
    template <FingerprintedRecord TRecord>
    [[nodiscard]] bool insertRecord(TRecord& record);
    // In one transaction: the new version's parts are written, the old version is
    // deactivated and the new one inserted after it.
    // When the old row is no longer the active version (changed or deleted meanwhile),
    // nothing is written: two versions of one entity are never active together.  The new
    // record takes its ID once the transaction is committed.
    template <VersionedRecord TRecord>
    [[nodiscard]] bool modifyRecord(TRecord& oldRecord, TRecord& newRecord, qint64 auditUser);
    // Marks the row deleted and inactive; nothing is ever removed.
    template <VersionedRecord TRecord>
    [[nodiscard]] bool deleteRecord(TRecord& record, qint64 auditUser);
    // Writes the named columns and the new fingerprint in place, without a new version.
    template <FingerprintedRecord TRecord>
    [[nodiscard]] bool updateRecordFields(TRecord& record, const std::vector<const char*>& columns);
    // Fills the record from the row with its ID, through the record's assign().
    template <FingerprintedRecord TRecord>
    bool getRecord(TRecord& record);
    // The list reader: appends one checked record per row of the SELECT, in the order the
    // database returns them.  After a failure the list holds the records completed before it.
    template <FingerprintedRecord TRecord>
    bool queryRecords(const QString& sql, const TSqlParams& params, TOwnedRecords<TRecord>& list);
    template <VersionedRecord TRecord>
    bool getActiveRecords(TOwnedRecords<TRecord>& list);
    // Deleted and never re-activated.
    template <VersionedRecord TRecord>
    bool getDeletedRecords(TOwnedRecords<TRecord>& list);
    // Appends the record's stored row and then every earlier version, newest first.  A chain
    // that leads back to a version already read (a damaged file) ends the read with the
    // table's read failure.
    template <VersionedRecord TRecord>
    bool getRecordHistory(const TRecord& record, TOwnedRecords<TRecord>& list);

    // Room for the stream of every record of the run tables, which are signed by the thousand,
    // so that building one allocates once.
    static constexpr qsizetype fingerprintStreamCapacity = 256;
    // The same for a row's columns: a versioned row has its own columns, the audit block and
    // the fingerprint.
    static constexpr std::size_t rowColumnCapacity = 32;
    template <FingerprintedRecord TRecord>
    QString fingerprintOf(const TRecord& record) const;
    // As a file signed the record whose table lacked the `absent` columns.
    template <VersionedRecord TRecord>
    QString fingerprintOf(const TRecord& record, const TColumnNames& absent) const;
    // Run on every row right after it is read: a row that does not match its fingerprint,
    // whatever it holds in place of one, is marked "INVALID" in memory only.
    template <FingerprintedRecord TRecord>
    void checkFingerprint(TRecord& record) const;

private:
    // The two steps every table operation is built of; each adds the given code with
    // SQLite's message when it fails.
    [[nodiscard]] static bool runStatement(TSqliteConnection& db, const QString& sql,
                                           const TSqlParams& params, int failureCode);
    bool readTable(const QString& sql, const TSqlParams& params, TResultTable& table, int sqliteCode,
                   int noResultCode);
    // The free query's codes for a SELECT read row by row, each as readRow(TSqlRow&).
    template <class TReadRow>
    bool readEachRow(const QString& sql, const TSqlParams& params, TReadRow&& readRow);
    // The reader is called as readRow(TSqlRow&, row) for each row appended.
    template <class TRows, class TReader>
    bool readListRows(const QString& sql, const TSqlParams& params, TRows& rows, TReader&& readRow);
    bool readBagList(const QString& sql, const TSqlParams& params, TBagListTable& table);

    bool makeBackup(const QString& fileName, QString& error) const;
    // The upgrade columns that the upgrade added, by table.
    using TAddedColumns = std::array<TColumnNames, databaseTableCount>;
    [[nodiscard]] static bool applyUpgrade(TSqliteConnection& db, TAddedColumns& added);
    // The rows of the tables that gained columns, each as its file signed it without them.
    [[nodiscard]] bool signUpgradedRows(TSqliteConnection& db, const TAddedColumns& added) const;
    template <VersionedRecord TRecord>
    [[nodiscard]] bool signRows(TSqliteConnection& db, const TColumnNames& added) const;
    void addChildIndexes();

    // The steps below the row operations; each adds the table's code when it fails.
    using RowReader = std::function<bool(TResultTable& row)>;

    bool checkRecordTable(DatabaseTable table);
    // The columns' values are moved into the statement's parameters.
    [[nodiscard]] bool insertRow(DatabaseTable table, TSqlColumns&& columns, qint64& id);
    // The INSERT of the table for these columns, built once: it runs for every row of a
    // stored run.
    const QString& insertText(DatabaseTable table, const TSqlColumns& columns);
    // The row with the ID; onlyActiveRow also requires it to be the active version, and
    // fails when no row qualifies.
    [[nodiscard]] bool updateRow(DatabaseTable table, qint64 id, const TSqlColumns& columns,
                                 TableFailure failure, bool onlyActiveRow = false);
    // The table check, the whole result of the SELECT, then readRow for each row until it
    // returns false.
    bool readRows(DatabaseTable table, const QString& sql, const TSqlParams& params,
                  const RowReader& readRow);
    // A record read from a row that did not match its fingerprint is never signed anew: a
    // change, delete or field update of it fails with the table's code of that write.
    static bool checkSigned(DatabaseTable table, const QString& fingerprint, TableFailure failure);
    bool readRowById(DatabaseTable table, qint64 id, const RowReader& readRow);
    // Walks a chain of rows linked by ID from the first until a link of 0: readLink reads
    // the row with the ID and gives the next one.  A chain that leads back to a row already
    // read (a damaged file) ends the walk with the table's read failure, never a hang.
    bool followChain(DatabaseTable table, qint64 first,
                     const std::function<bool(qint64 id, qint64& next)>& readLink);
    [[nodiscard]] bool commitVersion(TSqliteTransaction& transaction, DatabaseTable table);
    // False, with the table's code of the write, when the transaction could not begin.
    bool transactionBegun(const TSqliteTransaction& transaction, DatabaseTable table, TableFailure failure);
    // The same, then the table check, inside the transaction: there the check needs no lock
    // of its own, which outside it is taken and given back.  A closed database is reported
    // by the check.
    bool checkedTransactionBegun(const TSqliteTransaction& transaction, DatabaseTable table,
                                 TableFailure failure);

    static void addTableError(DatabaseTable table, TableFailure failure, const QString& detail = {});
    // The named columns, in the order of the names.
    static TSqlColumns selectColumns(const TSqlColumns& columns, const std::vector<const char*>& names);
    void stampFirstVersion(TVersionedRecord& record, qint64 auditUser) const;
    void stampNextVersion(TVersionedRecord& record, qint64 parentId, qint64 auditUser) const;
    void stampDeleted(TVersionedRecord& record, qint64 auditUser) const;

    template <FingerprintedRecord TRecord>
    static TSqlColumns rowColumns(const TRecord& record);
    template <FingerprintedRecord TRecord>
    static bool readRecord(TResultTable& row, TRecord& record);
    template <FingerprintedRecord TRecord>
    RowReader appendTo(TOwnedRecords<TRecord>& list);
    // getRecord() without clearing the collector, for the steps of a larger read.
    template <FingerprintedRecord TRecord>
    bool readRecordById(TRecord& record);
    // A record whose parts live in tables of their own (a product) has overloads of these
    // two: the parts are written inside the transaction of its add or change, before its
    // own row, and read right after its row by every reader.  Other records have none.
    template <class TRecord>
    [[nodiscard]] bool writeRecordParts(TRecord&)
    {
        return true;
    }
    template <class TRecord>
    bool readRecordParts(TRecord&)
    {
        return true;
    }

    template <PlainRecord TFinding>
    [[nodiscard]] bool addFinding(TFinding& finding);
    template <PlainRecord TFinding>
    [[nodiscard]] bool addFindingToAll(const TFinding& finding, const TIdList& ids, qint64 TFinding::*owner);
    // The table check, then insertRecord() for each record in list order, the list owning
    // them or pointing at them; the children of a run, its findings and a whitelist file's
    // new bags are written so.
    template <class TRecords>
    requires PlainRecord<typename std::pointer_traits<typename TRecords::value_type>::element_type>
    [[nodiscard]] bool insertRecords(const TRecords& records);

    // Products: the parts of a new version, and their reads.
    [[nodiscard]] bool writeRecordParts(TProductInformation& product);
    [[nodiscard]] bool writeProductSetup(TProductInformation& product);
    [[nodiscard]] bool writeProductSteps(TProductInformation& product);
    [[nodiscard]] bool writeProductLimits(TProductInformation& product);
    bool readRecordParts(TProductInformation& product);
    bool readProductSetup(TProductInformation& product);
    bool readProductSteps(TProductInformation& product);
    bool readProductLimits(TProductInformation& product);

    // Runs: the children of a run being stored under its new ID, and their reads.
    [[nodiscard]] bool addBags(TRunInformation& run, qint64 runId);
    [[nodiscard]] bool addRunErrors(TRunInformation& run, qint64 runId);
    [[nodiscard]] bool addRunReviews(TRunInformation& run, qint64 runId);
    void readRunBags(TRunInformation& run);
    // The rows of the table whose column holds the ID, in the order the SELECT gives them.
    template <PlainRecord TRecord>
    bool readChildren(const char* column, qint64 id, TOwnedRecords<TRecord>& list, const QString& order = {});

    qint64 currentUserId() const { return auditUsers ? auditUsers->getCurrentUserId() : 0; }
    qint64 auditUserId() const { return auditUsers ? auditUsers->getAuditUserId() : 0; }

    const TClock& clock;
    TSqliteConnection connection;
    QString openFileName;
    // What another connection's lock refused the connections of checkDatabase().
    qint64 checkLockRefusals = 0;
    qint64 checkLockWaitedMs = 0;
    QByteArray fingerprintConstant;
    const TAuditUserSource* auditUsers = nullptr;
    // Per table, what insertText() built last and the columns it was built for.
    struct TInsertText
    {
        std::vector<const char*> columns;
        QString sql;
    };
    std::array<TInsertText, databaseTableCount> insertTexts;
};

// Created at program start, released by the main window's close handler.
extern TDatabaseHandler* DatabaseHandler;

template <VersionedRecord TRecord>
bool TDatabaseHandler::addRecord(TRecord& record, qint64 auditUser)
{
    ProgramErrorHandler->clearErrors();
    if (!checkRecordTable(TTableRow<TRecord>::table))
        return false;
    stampFirstVersion(record, auditUser);
    return insertRecord(record);
}

template <PlainRecord TRecord>
bool TDatabaseHandler::addRecord(TRecord& record)
{
    ProgramErrorHandler->clearErrors();
    return checkRecordTable(TTableRow<TRecord>::table) && insertRecord(record);
}

template <FingerprintedRecord TRecord>
bool TDatabaseHandler::insertRecord(TRecord& record)
{
    record.FINGERPRINT = fingerprintOf(record);
    return insertRow(TTableRow<TRecord>::table, rowColumns(record), record.ID);
}

template <class TRecords>
requires PlainRecord<typename std::pointer_traits<typename TRecords::value_type>::element_type>
bool TDatabaseHandler::insertRecords(const TRecords& records)
{
    using TRecord = typename std::pointer_traits<typename TRecords::value_type>::element_type;
    if (!checkRecordTable(TTableRow<TRecord>::table))
        return false;
    for (const auto& record : records) {
        if (!insertRecord(*record))
            return false;
    }
    return true;
}

template <VersionedRecord TRecord>
bool TDatabaseHandler::modifyRecord(TRecord& oldRecord, TRecord& newRecord, qint64 auditUser)
{
    ProgramErrorHandler->clearErrors();
    constexpr DatabaseTable table = TTableRow<TRecord>::table;
    if (!checkRecordTable(table) ||
        !checkSigned(table, oldRecord.FINGERPRINT, TableFailure::DeactivateFailed))
        return false;
    TSqliteTransaction transaction(connection);
    if (!transactionBegun(transaction, table, TableFailure::DeactivateFailed))
        return false;
    if (!writeRecordParts(newRecord))
        return false;
    oldRecord.setActive(false);
    oldRecord.FINGERPRINT = fingerprintOf(oldRecord);
    if (!updateRow(table, oldRecord.ID,
                   selectColumns(rowColumns(oldRecord), {"DATASET_ACTIVE", "FINGERPRINT"}),
                   TableFailure::DeactivateFailed, true))
        return false;
    stampNextVersion(newRecord, oldRecord.ID, auditUser);
    newRecord.FINGERPRINT = fingerprintOf(newRecord);
    qint64 newId = 0;
    if (!insertRow(table, rowColumns(newRecord), newId) || !commitVersion(transaction, table))
        return false;
    newRecord.ID = newId;
    return true;
}

template <VersionedRecord TRecord>
bool TDatabaseHandler::deleteRecord(TRecord& record, qint64 auditUser)
{
    ProgramErrorHandler->clearErrors();
    constexpr DatabaseTable table = TTableRow<TRecord>::table;
    if (!checkRecordTable(table)) {
        addTableError(table, TableFailure::Missing);
        return false;
    }
    if (!checkSigned(table, record.FINGERPRINT, TableFailure::DeleteFailed))
        return false;
    stampDeleted(record, auditUser);
    record.FINGERPRINT = fingerprintOf(record);
    return updateRow(
        table, record.ID,
        selectColumns(rowColumns(record), {"TIME_DELETED", "DELETED_BY", "DATASET_ACTIVE", "FINGERPRINT"}),
        TableFailure::DeleteFailed);
}

template <FingerprintedRecord TRecord>
bool TDatabaseHandler::updateRecordFields(TRecord& record, const std::vector<const char*>& columns)
{
    ProgramErrorHandler->clearErrors();
    constexpr DatabaseTable table = TTableRow<TRecord>::table;
    if (!checkRecordTable(table) || !checkSigned(table, record.FINGERPRINT, TableFailure::UpdateFailed))
        return false;
    record.FINGERPRINT = fingerprintOf(record);
    TSqlColumns written = selectColumns(rowColumns(record), columns);
    written.push_back({"FINGERPRINT", record.FINGERPRINT});
    return updateRow(table, record.ID, written, TableFailure::UpdateFailed);
}

template <FingerprintedRecord TRecord>
bool TDatabaseHandler::getRecord(TRecord& record)
{
    ProgramErrorHandler->clearErrors();
    return readRecordById(record);
}

template <FingerprintedRecord TRecord>
bool TDatabaseHandler::readRecordById(TRecord& record)
{
    constexpr DatabaseTable table = TTableRow<TRecord>::table;
    TOwnedRecords<TRecord> rows;
    if (!readRowById(table, record.ID, appendTo(rows)))
        return false;
    if (rows.empty()) {
        addTableError(table, TableFailure::NoRow);
        return false;
    }
    record.assign(*rows.front());
    return true;
}

template <FingerprintedRecord TRecord>
bool TDatabaseHandler::queryRecords(const QString& sql, const TSqlParams& params,
                                    TOwnedRecords<TRecord>& list)
{
    ProgramErrorHandler->clearErrors();
    return readRows(TTableRow<TRecord>::table, sql, params, appendTo(list));
}

template <VersionedRecord TRecord>
bool TDatabaseHandler::getActiveRecords(TOwnedRecords<TRecord>& list)
{
    return queryRecords(QStringLiteral("SELECT * FROM [%1] WHERE [DATASET_ACTIVE] <> 0")
                            .arg(tableName(TTableRow<TRecord>::table)),
                        {}, list);
}

template <VersionedRecord TRecord>
bool TDatabaseHandler::getDeletedRecords(TOwnedRecords<TRecord>& list)
{
    return queryRecords(
        QStringLiteral("SELECT * FROM [%1] WHERE [TIME_DELETED] > 1.0 AND [TIME_ACTIVATED] < 1.0")
            .arg(tableName(TTableRow<TRecord>::table)),
        {}, list);
}

template <VersionedRecord TRecord>
bool TDatabaseHandler::getRecordHistory(const TRecord& record, TOwnedRecords<TRecord>& list)
{
    ProgramErrorHandler->clearErrors();
    constexpr DatabaseTable table = TTableRow<TRecord>::table;
    if (!checkRecordTable(table))
        return false;
    return followChain(table, record.ID, [&](qint64 id, qint64& next) {
        auto version = std::make_unique<TRecord>();
        version->ID = id;
        if (!readRecordById(*version))
            return false;
        next = version->PARENT_DATASET;
        list.push_back(std::move(version));
        return true;
    });
}

template <FingerprintedRecord TRecord>
QString TDatabaseHandler::fingerprintOf(const TRecord& record) const
{
    QByteArray stream;
    stream.reserve(fingerprintStreamCapacity);
    record.writeFingerprintData(stream);
    return createFingerprint(stream);
}

template <VersionedRecord TRecord>
QString TDatabaseHandler::fingerprintOf(const TRecord& record, const TColumnNames& absent) const
{
    QByteArray stream;
    stream.reserve(fingerprintStreamCapacity);
    record.writeFingerprintData(stream, absent);
    return createFingerprint(stream);
}

template <FingerprintedRecord TRecord>
void TDatabaseHandler::checkFingerprint(TRecord& record) const
{
    if (record.FINGERPRINT != fingerprintOf(record))
        record.FINGERPRINT = invalidFingerprint;
}

template <FingerprintedRecord TRecord>
TSqlColumns TDatabaseHandler::rowColumns(const TRecord& record)
{
    TSqlColumns columns;
    columns.reserve(rowColumnCapacity);
    TTableRow<TRecord>::writeColumns(record, columns);
    if constexpr (VersionedRecord<TRecord>)
        writeAuditBlock(record, columns);
    columns.push_back({"FINGERPRINT", record.FINGERPRINT});
    return columns;
}

// False, with the table's code, when the result lacks one of the record's columns.
template <FingerprintedRecord TRecord>
bool TDatabaseHandler::readRecord(TResultTable& row, TRecord& record)
{
    TTableRow<TRecord>::readRecord(row, record);
    if constexpr (VersionedRecord<TRecord>)
        readAuditBlock(row, record);
    record.FINGERPRINT = textField(row, "FINGERPRINT");
    if (!row.failed())
        return true;
    addTableError(TTableRow<TRecord>::table, TableFailure::SqliteFailed, row.errorMessage());
    return false;
}

template <FingerprintedRecord TRecord>
TDatabaseHandler::RowReader TDatabaseHandler::appendTo(TOwnedRecords<TRecord>& list)
{
    // Only a record that was read and checked whole joins the list.
    return [this, &list](TResultTable& row) {
        auto record = std::make_unique<TRecord>();
        if (!readRecord(row, *record))
            return false;
        checkFingerprint(*record);
        if (!readRecordParts(*record))
            return false;
        list.push_back(std::move(record));
        return true;
    };
}
