// Runs stored with their bags, bag findings, errors, reviews and run findings in one
// transaction, read back whole, and what a failure in the middle leaves behind.
#include "tests/support/RefusedInsert.h"
#include "tests/support/VersioningFixture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {

// While it lives, connections opened anew go through SQLite's default file system with its
// sleep watched: a connection that finds the lock held sleeps between its tries, so the
// first sleep tells that one is waiting.  The watched file system stays registered after
// it, for connections still open on it.
class TLockWaitWatch
{
public:
    // The first instance copies SQLite's default file system, renames the copy and swaps in the
    // watching sleep; later instances reuse that copy, and each resets the flags and makes it the
    // default.
    TLockWaitWatch()
    {
        if (!base) {
            base = sqlite3_vfs_find(nullptr);
            watched = *base;
            watched.zName = "lock-wait-watch";
            watched.xSleep = &TLockWaitWatch::sleep;
        }
        const std::lock_guard lock(mutex);
        waiting = false;
        stopped = false;
        sqlite3_vfs_register(&watched, 1);
    }
    // Makes the original file system the default again; the watched one stays registered.
    ~TLockWaitWatch() { sqlite3_vfs_register(base, 1); }
    TLockWaitWatch(const TLockWaitWatch&) = delete;
    TLockWaitWatch& operator=(const TLockWaitWatch&) = delete;

    // Until a connection sleeps for the lock or stopAwaiting() is called.
    void awaitWaiting()
    {
        std::unique_lock lock(mutex);
        // The predicate is checked under the mutex; stopped frees the waiter when the store never
        // slept, so the thread can always be joined.
        changed.wait(lock, [] { return waiting || stopped; });
    }
    void stopAwaiting()
    {
        const std::lock_guard lock(mutex);
        stopped = true;
        changed.notify_all();
    }
    bool sawWaiting()
    {
        const std::lock_guard lock(mutex);
        return waiting;
    }

private:
    // Static because SQLite calls it through a plain function pointer; it flags the wait, then
    // forwards to the real sleep so the retry delay still happens.
    static int sleep(sqlite3_vfs*, int microseconds)
    {
        {
            const std::lock_guard lock(mutex);
            waiting = true;
            changed.notify_all();
        }
        return base->xSleep(base, microseconds);
    }

    // Static because the callback has no instance; one watch is meant to live at a time.
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs watched{};
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool waiting = false;
    static inline bool stopped = false;
};

// The ID a run carries before it is stored; a successful store replaces it, a failed one leaves
// it.
constexpr qint64 temporaryKey = 5;
const TDateTime processStart = encodeDateTime(2024, 3, 5, 9, 0, 0);

TDateTime minutesAfterStart(int minutes)
{
    // Minutes as fractions of a day: 30 minutes adds 30 / 1440 = 0.0208333..., rounded to six
    // decimals so stored and read values compare equal.
    return roundTo6Decimals(processStart + minutes / 1440.0);
}

// The bag ID is left unset; the store fills it from the bag it belongs to.
TBagFindingInformation bagFinding(qint64 code, int minute, const QString& comment)
{
    TBagFindingInformation finding;
    finding.BAG_RESULT_ID = code;
    finding.TIME_CREATED = minutesAfterStart(minute);
    finding.CREATED_BY = 3;
    finding.COMMENT = comment;
    return finding;
}

TRunFindingInformation runFinding(qint64 code, int minute)
{
    TRunFindingInformation finding;
    finding.RUN_RESULT_ID = code;
    finding.TIME_CREATED = minutesAfterStart(minute);
    finding.CREATED_BY = 4;
    finding.COMMENT = QStringLiteral("Befund %1").arg(code);
    return finding;
}

// Two bags, the first with two findings given newest first, two errors, two reviews and two
// run findings, also newest first.
std::unique_ptr<TRunInformation> fullRun()
{
    // Every field gets a distinct value, so a column written to the wrong place shows in the
    // comparison.
    auto run = std::make_unique<TRunInformation>();
    run->ID = temporaryKey;
    run->INSTRUMENT_ID = 11;
    run->LOAD_USER_ID = 12;
    run->UNLOAD_USER_ID = 13;
    run->PRODUCT_ID = 14;
    run->PROCESS_START = processStart;
    run->RUN_START = minutesAfterStart(1);
    run->RUN_END = minutesAfterStart(11);
    run->PROCESS_END = minutesAfterStart(12);
    run->FINAL_STATE = 3;
    run->RUN_RESULT_ID = 15;
    run->LOGFILE = QStringLiteral("F0005C01D20240305090000.log");
    run->setLogFilePending(true);
    run->setExportPending(true);

    TBagInformation first;
    first.BARCODE = QStringLiteral("=A99971234567800");
    first.BAG_RESULT_ID = 21;
    // Given newest first (minute 30, then 20), so the read, oldest first, reverses them.
    first.addFinding(bagFinding(22, 30, QStringLiteral("später")));
    first.addFinding(bagFinding(23, 20, QStringLiteral("früher")));
    run->addBag(first);
    TBagInformation second;
    second.BARCODE = QStringLiteral("12345678");
    // The second bag has no findings.
    run->addBag(second);

    // Errors at minutes 2 and 3 with codes 30 and 31, reviews at minutes 4 and 5.
    for (int i = 0; i < 2; ++i) {
        TRunErrorInformation error;
        error.ERROR_TIME = minutesAfterStart(2 + i);
        error.ERROR_CODE = 30 + i;
        error.ERROR_VALUE = -i;
        run->addRunError(error);
        TRunReviewInformation review;
        review.REVIEW_TIME = minutesAfterStart(4 + i);
        review.REVIEW_CODE = 10 + i;
        review.REVIEW_VALUE = 100 + i;
        run->addRunReview(review);
    }
    run->addRunFinding(runFinding(41, 50));
    run->addRunFinding(runFinding(42, 40));
    return run;
}

// The five child tables and the run table, in one list of row counts.
const QStringList runTables = {QStringLiteral("RUNS"),         QStringLiteral("BAGS"),
                               QStringLiteral("BAG_FINDINGS"), QStringLiteral("RUN_ERRORS"),
                               QStringLiteral("RUN_REVIEWS"),  QStringLiteral("RUN_FINDINGS")};

class RunTables : public VersioningTest
{
protected:
    // Counts in runTables order: RUNS, BAGS, BAG_FINDINGS, RUN_ERRORS, RUN_REVIEWS, RUN_FINDINGS.
    std::vector<qint64> rowCounts() const
    {
        std::vector<qint64> counts;
        for (const QString& table : runTables)
            counts.push_back(countRows(table));
        return counts;
    }

    std::unique_ptr<TRunInformation> readRun(qint64 id)
    {
        auto run = std::make_unique<TRunInformation>();
        run->ID = id;
        // EXPECT, not ASSERT, so a failed read still returns what was filled.
        EXPECT_TRUE(handler.getRun(*run)) << ::testing::PrintToString(collectedErrorCodes());
        return run;
    }

    std::unique_ptr<TRunInformation> storedRun()
    {
        auto run = fullRun();
        // The store writes the new IDs into the run and its children in place.
        EXPECT_TRUE(handler.addRun(*run)) << ::testing::PrintToString(collectedErrorCodes());
        return run;
    }
};

// Field for field: a record's fingerprint data cover every field but ID and FINGERPRINT.
template <class TRecord>
void expectSameRow(const TRecord& read, const TRecord& stored)
{
    QByteArray readFields, storedFields;
    read.writeFingerprintData(readFields);
    stored.writeFingerprintData(storedFields);
    EXPECT_EQ(read.ID, stored.ID);
    // Equal fingerprint data mean every other field matches.
    EXPECT_EQ(readFields, storedFields);
    EXPECT_EQ(read.FINGERPRINT, stored.FINGERPRINT);
}

// With every child; findings come back oldest first (they were given newest first), the
// rest in the order they were stored.
void expectSameRun(const TRunInformation& read, const TRunInformation& stored)
{
    expectSameRow(read, stored);
    ASSERT_EQ(read.getBagCount(), stored.getBagCount());
    for (int i = 0; i < read.getBagCount(); ++i) {
        const TBagInformation& bag = *read.getBag(i);
        const TBagInformation& original = *stored.getBag(i);
        expectSameRow(bag, original);
        EXPECT_EQ(bag.RUN_ID, stored.ID);
        const int findings = original.getFindingCount();
        ASSERT_EQ(bag.getFindingCount(), findings);
        for (int f = 0; f < findings; ++f)
            expectSameRow(*bag.getFinding(f), *original.getFinding(findings - 1 - f));
    }
    ASSERT_EQ(read.getRunErrorCount(), stored.getRunErrorCount());
    for (int i = 0; i < read.getRunErrorCount(); ++i)
        expectSameRow(*read.getRunError(i), *stored.getRunError(i));
    ASSERT_EQ(read.getRunReviewCount(), stored.getRunReviewCount());
    for (int i = 0; i < read.getRunReviewCount(); ++i)
        expectSameRow(*read.getRunReview(i), *stored.getRunReview(i));
    const int findings = stored.getRunFindingCount();
    ASSERT_EQ(read.getRunFindingCount(), findings);
    for (int i = 0; i < findings; ++i)
        expectSameRow(*read.getRunFinding(i), *stored.getRunFinding(findings - 1 - i));
}

TEST_F(RunTables, AStoredRunReadsBackWithAllItsChildren)
{
    auto run = storedRun();
    EXPECT_GT(run->ID, 0);
    EXPECT_NE(run->ID, temporaryKey);
    // One run, two bags, two bag findings (all on the first bag) and two of each other child.
    EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 2, 2, 2}));
    // The findings got their bag's new ID.
    EXPECT_EQ(run->getBag(0)->getFinding(0)->BAG_ID, run->getBag(0)->ID);
    EXPECT_EQ(run->getRunFinding(1)->RUN_ID, run->ID);

    auto read = readRun(run->ID);
    expectSameRun(*read, *run);
    for (int i = 0; i < read->getBagCount(); ++i)
        EXPECT_EQ(read->getBag(i)->FINGERPRINT.size(), 16);
    EXPECT_EQ(read->FINGERPRINT.size(), 16);
}

// Another installation on a shared workspace, or the sqlite3 tool, holds the write lock: the
// store waits for it instead of failing.  The lock goes only once the store is seen waiting.
TEST_F(RunTables, AStoreWaitsWhileAnotherConnectionHoldsTheWriteLock)
{
    // Installed first, so the reopened connection uses the watched file system.
    TLockWaitWatch watch;
    // Opened again, so that the handler's connection goes through the watched file system.
    ASSERT_TRUE(handler.openDatabase(database));
    TSqliteConnection other;
    ASSERT_TRUE(other.open(database, TSqliteConnection::OpenMode::ReadWrite));
    // BEGIN IMMEDIATE takes the write lock; the insert lets the end check show this transaction
    // committed too.
    ASSERT_TRUE(other.execute(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO BAG_SCHEDULES (BAG_BARCODE) VALUES ('held')")));
    // Commits only once the store is seen sleeping for the lock, or after addRun returns and
    // stopAwaiting frees it.
    std::thread release([&] {
        watch.awaitWaiting();
        EXPECT_TRUE(other.execute(QStringLiteral("COMMIT")));
    });
    auto run = fullRun();
    // Blocks on this thread, retrying while the other connection holds the lock.
    const bool stored = handler.addRun(*run);
    watch.stopAwaiting();
    release.join();
    EXPECT_TRUE(watch.sawWaiting()) << "the store never waited for the lock";
    EXPECT_TRUE(stored) << ::testing::PrintToString(collectedErrorCodes());
    EXPECT_NE(run->ID, temporaryKey);
    EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(countRows(QStringLiteral("BAG_SCHEDULES")), 1);
}

TEST_F(RunTables, OneTransactionWritesTheRowsInTheirOrder)
{
    // A log table plus AFTER INSERT triggers record each insert's table and owning key in commit
    // order.
    tamper(QStringLiteral(
        "CREATE TABLE INSERTS (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, OWNER INTEGER)"));
    for (const auto& [table, owner] :
         {std::pair{"RUNS", "ID"}, std::pair{"BAGS", "RUN_ID"}, std::pair{"BAG_FINDINGS", "BAG_ID"},
          std::pair{"RUN_ERRORS", "RUN_ID"}, std::pair{"RUN_REVIEWS", "RUN_ID"},
          std::pair{"RUN_FINDINGS", "RUN_ID"}})
        tamper(QStringLiteral("CREATE TRIGGER log_%1 AFTER INSERT ON %1 "
                              "BEGIN INSERT INTO INSERTS (NAME, OWNER) VALUES ('%1', NEW.%2); END")
                   .arg(QLatin1String(table), QLatin1String(owner)));
    TRunInformation run;
    run.ID = temporaryKey;
    TBagInformation first;
    first.BARCODE = QStringLiteral("1");
    first.addFinding(bagFinding(22, 0, {}));
    run.addBag(first);
    TBagInformation second;
    second.BARCODE = QStringLiteral("2");
    run.addBag(second);
    run.addRunError(TRunErrorInformation());
    // A minimal run: two bags, the first with one finding, and one error.
    ASSERT_TRUE(handler.addRun(run));

    TResultTable inserts =
        DatabaseFiles::select(database, QStringLiteral("SELECT NAME, OWNER FROM INSERTS ORDER BY ID"));
    QStringList order;
    for (inserts.moveFirst(); !inserts.eof(); inserts.next())
        order << QStringLiteral("%1 %2")
                     .arg(inserts.fieldAsString(QStringLiteral("NAME")))
                     .arg(inserts.fieldAsInteger(QStringLiteral("OWNER")));
    // Each bag's findings follow the bag before the next bag is written; children of the run come
    // after all bags.
    EXPECT_EQ(
        order,
        (QStringList{QStringLiteral("RUNS %1").arg(run.ID), QStringLiteral("BAGS %1").arg(run.ID),
                     QStringLiteral("BAG_FINDINGS %1").arg(run.getBag(0)->ID),
                     QStringLiteral("BAGS %1").arg(run.ID), QStringLiteral("RUN_ERRORS %1").arg(run.ID)}));
}

TEST_F(RunTables, AFailureInTheMiddleLeavesNothingAndTheTemporaryKey)
{
    // The codes follow the table: 119 for runs, 118 bags, 116 bag findings, 121 errors, 122
    // reviews, 117 run findings, each ending in 14.
    const RefusedInsert failures[] = {
        {"RUNS", 0, 11914},       {"BAGS", 1, 11814},        {"BAG_FINDINGS", 1, 11614},
        {"RUN_ERRORS", 1, 12114}, {"RUN_REVIEWS", 0, 12214}, {"RUN_FINDINGS", 1, 11714},
    };
    for (const RefusedInsert& failure : failures) {
        SCOPED_TRACE(failure.table);
        // A fresh file whose trigger named refuse rejects the insert; it is dropped below.
        database = fileRefusing(files, failure);
        ASSERT_TRUE(handler.openDatabase(database));

        auto run = fullRun();
        EXPECT_FALSE(handler.addRun(*run));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{failure.code});
        // The run keeps its temporary key and no table holds a row, so the earlier inserts were
        // rolled back.
        EXPECT_EQ(run->ID, temporaryKey);
        EXPECT_EQ(rowCounts(), (std::vector<qint64>{0, 0, 0, 0, 0, 0}));

        // No transaction was left open: once the cause is gone the same run stores whole.
        tamper(QStringLiteral("DROP TRIGGER refuse"));
        // The same record, still holding the temporary key, stores whole at the second attempt.
        ASSERT_TRUE(handler.addRun(*run)) << ::testing::PrintToString(collectedErrorCodes());
        expectSameRun(*readRun(run->ID), *run);
    }
}

TEST_F(RunTables, ARunWithoutChildrenReadsWithEmptyLists)
{
    TRunInformation run;
    run.ID = temporaryKey;
    run.INSTRUMENT_ID = 1;
    ASSERT_TRUE(handler.addRun(run));
    // The record starts full of children; the read replaces its lists, so they come back empty.
    auto read = fullRun();
    read->ID = run.ID;
    ASSERT_TRUE(handler.getRun(*read));
    expectSameRun(*read, run);
}

TEST_F(RunTables, AnUnknownRunIsNotFound)
{
    auto run = fullRun();
    run->ID = 999;
    EXPECT_FALSE(handler.getRun(*run));
    // A missing run reports 11906.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11906});
}

TEST_F(RunTables, AReadThatFailsKeepsWhatWasReadBeforeIt)
{
    auto run = storedRun();
    tamper(QStringLiteral("DROP TABLE RUN_REVIEWS"));
    TRunInformation read;
    read.ID = run->ID;
    EXPECT_FALSE(handler.getRun(read));
    // The reads go run, bags with findings, errors, reviews, run findings; reviews fail with
    // 12201.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12201});
    EXPECT_EQ(read.INSTRUMENT_ID, run->INSTRUMENT_ID);
    EXPECT_EQ(read.getBagCount(), 2);
    EXPECT_EQ(read.getBag(0)->getFindingCount(), 2);
    EXPECT_EQ(read.getRunErrorCount(), 2);
    EXPECT_EQ(read.getRunReviewCount(), 0);
    // What came before the failure stays in the record.
    EXPECT_EQ(read.getRunFindingCount(), 0) << "the reads after the failure are skipped";
}

TEST_F(RunTables, ClearingAPendingFlagRewritesOnlyThatFlagAndTheFingerprint)
{
    // Pairs each flag's setter with the handler call that writes it.
    struct Flag
    {
        const char* column;
        void (TRunInformation::*set)(bool);
        bool (TDatabaseHandler::*write)(TRunInformation&);
    };
    const Flag flags[] = {
        {"EXPORT_PENDING", &TRunInformation::setExportPending, &TDatabaseHandler::setRunExportPending},
        {"LOGFILE_PENDING", &TRunInformation::setLogFilePending, &TDatabaseHandler::setRunLogFilePending},
    };
    for (const Flag& flag : flags) {
        SCOPED_TRACE(flag.column);
        auto run = storedRun();
        const qint64 id = run->ID;
        const QString sql = QStringLiteral("SELECT * FROM RUNS WHERE ID = ?");
        TResultTable before = DatabaseFiles::select(database, sql, {id});

        (run.get()->*flag.set)(false);
        // The flag write must keep the run's ID.
        ASSERT_TRUE((handler.*flag.write)(*run));
        EXPECT_EQ(run->ID, id);

        TResultTable after = DatabaseFiles::select(database, sql, {id});
        // Both flags were set by fullRun, so clearing one changes its column; every other column
        // except the fingerprint must read the same.
        for (const QString& column : before.columnNames()) {
            SCOPED_TRACE(column.toStdString());
            const bool rewritten =
                column == QLatin1String(flag.column) || column == QLatin1String("FINGERPRINT");
            EXPECT_EQ(before.fieldAsString(column) != after.fieldAsString(column), rewritten);
        }
        auto read = readRun(id);
        expectSameRun(*read, *run);
    }
}

// The runs that may be a run of an instrument: those of every version of its record, the
// versions before it and after it, started in the window; other instruments' runs and
// runs outside the window are not.
TEST_F(RunTables, TheRunsOfAnInstrumentAreThoseOfEveryVersionOfItsRecord)
{
    TInstrumentInformation first;
    first.DESCRIPTION = QStringLiteral("Zentrifuge 1");
    ASSERT_TRUE(handler.addInstrument(first));
    TInstrumentInformation second = first;
    second.DESCRIPTION = QStringLiteral("Zentrifuge 1 neu");
    ASSERT_TRUE(handler.modifyInstrument(first, second));
    TInstrumentInformation third = second;
    third.DESCRIPTION = QStringLiteral("Zentrifuge 1 neuer");
    ASSERT_TRUE(handler.modifyInstrument(second, third));
    TInstrumentInformation other;
    other.DESCRIPTION = QStringLiteral("Zentrifuge 2");
    ASSERT_TRUE(handler.addInstrument(other));

    // Returns the ID the store gave the run.
    const auto storeRun = [&](qint64 instrumentId, int minute) {
        TRunInformation run;
        run.ID = temporaryKey;
        run.INSTRUMENT_ID = instrumentId;
        run.PROCESS_START = minutesAfterStart(minute);
        EXPECT_TRUE(handler.addRun(run));
        return run.ID;
    };
    const qint64 ofFirst = storeRun(first.ID, 0);
    const qint64 ofThird = storeRun(third.ID, 1);
    storeRun(other.ID, 0);
    // Minute 5 is the window's end, so this run of the second version is left out: a start equal
    // to the end is outside.
    storeRun(second.ID, 5);
    // Asking with any of the three version IDs finds the same two runs, never the other
    // instrument's.
    for (const qint64 version : {first.ID, second.ID, third.ID}) {
        SCOPED_TRACE(version);
        TRunsDataArray runs;
        ASSERT_TRUE(handler.queryInstrumentRuns(version, minutesAfterStart(0), minutesAfterStart(5), runs));
        std::vector<qint64> ids;
        for (const auto& run : runs)
            ids.push_back(run->ID);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<qint64>{ofFirst, ofThird}));
    }
}

TEST_F(RunTables, ARunIsFoundByTheNameOfItsActualValueFile)
{
    const auto run = storedRun();
    // Preset to -1 so the 0 below shows an unknown name is written as 0 with success.
    qint64 id = -1;
    ASSERT_TRUE(handler.getRunIdByActualValueFile(run->LOGFILE, id));
    EXPECT_EQ(id, run->ID);
    ASSERT_TRUE(handler.getRunIdByActualValueFile(QStringLiteral("F0005C02D20240305090000.log"), id));
    EXPECT_EQ(id, 0);
    tamper(QStringLiteral("DROP TABLE RUNS"));
    // A failing query returns false.
    EXPECT_FALSE(handler.getRunIdByActualValueFile(run->LOGFILE, id));
}

// The search for a stored twin runs inside the store's write transaction: while it looks,
// no other connection can write, so none can store the same run between the search and
// the commit.  A run found stored is not stored again, and a search that cannot tell
// stores nothing.
TEST_F(RunTables, AStoreUnlessStoredSearchesUnderTheWriteLock)
{
    const qint64 earlier = storedRun()->ID;
    TSqliteConnection other;
    ASSERT_TRUE(other.open(database, TSqliteConnection::OpenMode::ReadWrite));
    // A zero busy timeout makes BEGIN IMMEDIATE fail at once while the handler holds the lock,
    // instead of waiting on the store that waits on the search.
    other.setBusyTimeout(0);
    struct Case
    {
        const char* name;
        bool searched;
        qint64 found;
        bool stored;
    };
    const Case cases[] = {
        {"found stored", true, earlier, false},
        {"cannot tell", false, 0, false},
        {"new", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = fullRun();
        bool othersWrote = true;
        const auto search = [&](qint64& id) {
            // Succeeds only if the write lock is free; the rollback then lets the store go on.
            othersWrote = other.execute(QStringLiteral("BEGIN IMMEDIATE"));
            if (othersWrote) {
                EXPECT_TRUE(other.execute(QStringLiteral("ROLLBACK")));
            }
            id = c.found;
            if (!c.searched)
                ProgramErrorHandler->addError(11905);
            return c.searched;
        };
        const std::vector<qint64> before = rowCounts();
        qint64 storedId = -1;
        // The store's result follows the search's success, whatever it found.
        EXPECT_EQ(handler.addRunUnlessStored(*run, search, storedId), c.searched);
        EXPECT_FALSE(othersWrote) << "another connection wrote during the search";
        EXPECT_EQ(storedId, c.found);
        EXPECT_EQ(run->ID == temporaryKey, !c.stored);
        std::vector<qint64> after = before;
        if (c.stored)
            after = {before[0] + 1, before[1] + 2, before[2] + 2, before[3] + 2, before[4] + 2, before[5] + 2};
        EXPECT_EQ(rowCounts(), after);
        if (!c.searched) {
            EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11905});
        }
    }
    // After all three cases the store has released the write lock.
    EXPECT_TRUE(other.execute(QStringLiteral("BEGIN IMMEDIATE"))) << "the lock was given back";
    EXPECT_TRUE(other.execute(QStringLiteral("ROLLBACK")));
}

TEST_F(RunTables, BothPendingFlagsAreWrittenAsTheRecordHoldsThem)
{
    auto run = storedRun();
    run->setExportPending(false);
    run->setLogFilePending(false);
    // Both flags are written in one call.
    ASSERT_TRUE(handler.setRunPendingFlags(*run));
    auto read = readRun(run->ID);
    EXPECT_FALSE(read->isExportPending());
    EXPECT_FALSE(read->isLogFilePending());
    expectSameRun(*read, *run);
}

} // namespace
