// The database handler against plain SQLite on the same rows, each pair in turns and by CPU
// time: storing 1,000 runs (16 bags, 2 of them with a finding, 5 run errors, 5 reviews and
// 2 run findings each, one transaction per run) in a memory-backed folder, so that the work
// and not the disk is measured, and reading 10,000 users with the fingerprint check against
// a plain SELECT of them.  Then the run tables' indexes: reading one stored run back
// through the run manager with 100,000 runs in the database against the same read with
// 1,000, the same for looking up a new run's stored twin, and, in turns by CPU time,
// storing one run into 100,000 with the indexes against the same without them, in a
// memory-backed folder.  The ratios are printed at the end.
#include "FigureReporterClass.h"
#include "InTurns.h"
#include "MemoryFolder.h"
#include "comm/RunManagerClass.h"
#include "comm/StoredTwinFinderClass.h"
#include "data/DatabaseHandlerClass.h"
#include "platform/HeapSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int runCount = 1000;
constexpr int bagsPerRun = 16;
constexpr int errorsPerRun = 5;
constexpr int reviewsPerRun = 5;
constexpr int findingsPerRun = 2;
constexpr int bagsWithFinding = 2;
constexpr int userCount = 10000;
// Databases of a few weeks' runs and of a year's.
constexpr int fewRuns = 1000;
constexpr int manyRuns = 100000;

// Any constant will do: the benchmark compares costs, not fingerprints.
const QByteArray fingerprintConstant("3f2a9c0d7e51b86a4c09d2e7f1b3a5c8d6e40b29");
const QString plainFingerprint = QStringLiteral("0123456789abcdef");

// A copy of the generated template in a folder of its own.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString& folder = QDir::tempPath())
        : dir(folder + QStringLiteral("/bench-XXXXXX"))
    {
        file = QDir(dir.path()).filePath(QStringLiteral("Quorlane.data"));
        QFile::copy(QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    const QString& path() const { return file; }

private:
    QTemporaryDir dir;
    QString file;
};

std::unique_ptr<TRunInformation> makeRun(int index)
{
    auto run = std::make_unique<TRunInformation>();
    run->ID = index + 1;
    run->INSTRUMENT_ID = 1 + index % 4;
    run->LOAD_USER_ID = 2;
    run->UNLOAD_USER_ID = 3;
    run->PRODUCT_ID = 1;
    run->PROCESS_START = 45000.25 + index / 100.0;
    run->RUN_START = run->PROCESS_START + 0.001;
    run->RUN_END = run->PROCESS_START + 0.01;
    run->PROCESS_END = run->PROCESS_START + 0.011;
    run->FINAL_STATE = 1;
    run->LOGFILE = QStringLiteral("F0005C01D2024030509%1.log").arg(index % 10000, 4, 10, QLatin1Char('0'));
    run->setExportPending(true);
    for (int b = 0; b < bagsPerRun; ++b) {
        TBagInformation bag;
        bag.BARCODE =
            QStringLiteral("=A9997%1%2").arg(index, 6, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'));
        if (b < bagsWithFinding) {
            TBagFindingInformation finding;
            finding.BAG_RESULT_ID = 1;
            finding.TIME_CREATED = run->PROCESS_END;
            finding.COMMENT = QStringLiteral("Beutel");
            bag.addFinding(finding);
        }
        run->addBag(bag);
    }
    for (int e = 0; e < errorsPerRun; ++e) {
        TRunErrorInformation error;
        error.ERROR_TIME = run->RUN_START + e / 86400.0;
        error.ERROR_CODE = 22 + e;
        run->addRunError(error);
        TRunReviewInformation review;
        review.REVIEW_TIME = run->RUN_START + e / 86400.0;
        review.REVIEW_CODE = 10 + e;
        review.REVIEW_VALUE = e;
        run->addRunReview(review);
    }
    for (int f = 0; f < findingsPerRun; ++f) {
        TRunFindingInformation finding;
        finding.RUN_RESULT_ID = 1 + f;
        finding.TIME_CREATED = run->PROCESS_END;
        finding.COMMENT = QStringLiteral("Befund");
        run->addRunFinding(finding);
    }
    return run;
}

const std::vector<std::unique_ptr<TRunInformation>>& runs()
{
    static const std::vector<std::unique_ptr<TRunInformation>> all = [] {
        std::vector<std::unique_ptr<TRunInformation>> list;
        for (int i = 0; i < runCount; ++i)
            list.push_back(makeRun(i));
        return list;
    }();
    return all;
}

// The baseline: one prepared INSERT per table, bound and stepped for every row.
class PlainStatement
{
public:
    PlainStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~PlainStatement() { sqlite3_finalize(statement); }
    PlainStatement(const PlainStatement&) = delete;
    PlainStatement& operator=(const PlainStatement&) = delete;

    PlainStatement& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(statement, index, value);
        return *this;
    }
    PlainStatement& bind(int index, double value)
    {
        sqlite3_bind_double(statement, index, value);
        return *this;
    }
    PlainStatement& bind(int index, const QString& value)
    {
        const QByteArray text = value.toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool run()
    {
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        return done;
    }

private:
    sqlite3_stmt* statement = nullptr;
};

// One prepared INSERT per table, bound and stepped for every row of a run.
class PlainInserts
{
public:
    explicit PlainInserts(sqlite3* database)
        : db(database),
          runRow(db, "INSERT INTO RUNS (INSTRUMENT_ID, LOAD_USER_ID, UNLOAD_USER_ID, PRODUCT_ID, "
                     "PROCESS_START, RUN_START, RUN_END, PROCESS_END, FINAL_STATE, RUN_RESULT_ID, "
                     "LOGFILE, LOGFILE_PENDING, EXPORT_PENDING, FINGERPRINT) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          bagRow(db, "INSERT INTO BAGS (RUN_ID, BARCODE, BAG_RESULT_ID, FINGERPRINT) VALUES (?, ?, ?, ?)"),
          bagFindingRow(db, "INSERT INTO BAG_FINDINGS (BAG_ID, BAG_RESULT_ID, TIME_CREATED, CREATED_BY, "
                            "COMMENT, FINGERPRINT) VALUES (?, ?, ?, ?, ?, ?)"),
          errorRow(db, "INSERT INTO RUN_ERRORS (RUN_ID, ERROR_TIME, ERROR_CODE, ERROR_VALUE, "
                       "FINGERPRINT) VALUES (?, ?, ?, ?, ?)"),
          reviewRow(db, "INSERT INTO RUN_REVIEWS (RUN_ID, REVIEW_TIME, REVIEW_CODE, REVIEW_VALUE, "
                        "FINGERPRINT) VALUES (?, ?, ?, ?, ?)"),
          findingRow(db, "INSERT INTO RUN_FINDINGS (RUN_ID, RUN_RESULT_ID, TIME_CREATED, CREATED_BY, "
                         "COMMENT, FINGERPRINT) VALUES (?, ?, ?, ?, ?, ?)")
    {}

    // The rows of one run, inside the caller's transaction; the run's new id, or 0.
    qint64 insert(const TRunInformation& run)
    {
        bool stored = runRow.bind(1, run.INSTRUMENT_ID)
                          .bind(2, run.LOAD_USER_ID)
                          .bind(3, run.UNLOAD_USER_ID)
                          .bind(4, run.PRODUCT_ID)
                          .bind(5, run.PROCESS_START)
                          .bind(6, run.RUN_START)
                          .bind(7, run.RUN_END)
                          .bind(8, run.PROCESS_END)
                          .bind(9, qint64(run.FINAL_STATE))
                          .bind(10, run.RUN_RESULT_ID)
                          .bind(11, run.LOGFILE)
                          .bind(12, qint64(run.isLogFilePending()))
                          .bind(13, qint64(run.isExportPending()))
                          .bind(14, plainFingerprint)
                          .run();
        const qint64 runId = sqlite3_last_insert_rowid(db);
        for (int i = 0; stored && i < run.getBagCount(); ++i)
            stored = insertBag(*run.getBag(i), runId);
        for (int i = 0; stored && i < run.getRunErrorCount(); ++i) {
            const TRunErrorInformation& error = *run.getRunError(i);
            stored = insertEvent(errorRow, runId, error.ERROR_TIME, error.ERROR_CODE, error.ERROR_VALUE);
        }
        for (int i = 0; stored && i < run.getRunReviewCount(); ++i) {
            const TRunReviewInformation& review = *run.getRunReview(i);
            stored =
                insertEvent(reviewRow, runId, review.REVIEW_TIME, review.REVIEW_CODE, review.REVIEW_VALUE);
        }
        for (int i = 0; stored && i < run.getRunFindingCount(); ++i) {
            const TRunFindingInformation& finding = *run.getRunFinding(i);
            stored = insertFinding(findingRow, runId, finding.RUN_RESULT_ID, finding.TIME_CREATED,
                                   finding.CREATED_BY, finding.COMMENT);
        }
        return stored ? runId : 0;
    }

private:
    bool insertBag(const TBagInformation& bag, qint64 runId)
    {
        bool stored = bagRow.bind(1, runId)
                          .bind(2, bag.BARCODE)
                          .bind(3, bag.BAG_RESULT_ID)
                          .bind(4, plainFingerprint)
                          .run();
        const qint64 bagId = sqlite3_last_insert_rowid(db);
        for (int i = 0; stored && i < bag.getFindingCount(); ++i) {
            const TBagFindingInformation& finding = *bag.getFinding(i);
            stored = insertFinding(bagFindingRow, bagId, finding.BAG_RESULT_ID, finding.TIME_CREATED,
                                   finding.CREATED_BY, finding.COMMENT);
        }
        return stored;
    }

    // A run error or review.
    static bool insertEvent(PlainStatement& row, qint64 runId, TDateTime time, qint64 code, qint64 value)
    {
        return row.bind(1, runId).bind(2, time).bind(3, code).bind(4, value).bind(5, plainFingerprint).run();
    }

    // A finding of a bag or a run.
    static bool insertFinding(PlainStatement& row, qint64 ownerId, qint64 resultId, TDateTime time,
                              qint64 createdBy, const QString& comment)
    {
        return row.bind(1, ownerId)
            .bind(2, resultId)
            .bind(3, time)
            .bind(4, createdBy)
            .bind(5, comment)
            .bind(6, plainFingerprint)
            .run();
    }

    sqlite3* db;
    PlainStatement runRow;
    PlainStatement bagRow;
    PlainStatement bagFindingRow;
    PlainStatement errorRow;
    PlainStatement reviewRow;
    PlainStatement findingRow;
};

// The thousand runs into a fresh copy of the template through the handler.
bool storeRunsThroughHandler()
{
    const ScratchDatabase database(memoryFolder());
    TDatabaseHandler handler;
    handler.setFingerprintConstant(fingerprintConstant);
    if (!handler.openDatabase(database.path()))
        return false;
    for (const auto& run : runs()) {
        if (!handler.addRun(*run))
            return false;
    }
    return true;
}

// The same runs into a fresh copy through the plain statements, one transaction a run.
bool storeRunsPlain()
{
    const ScratchDatabase database(memoryFolder());
    sqlite3* db = nullptr;
    bool stored = sqlite3_open_v2(database.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                                  nullptr) == SQLITE_OK;
    {
        PlainInserts inserts(db);
        for (std::size_t i = 0; stored && i < runs().size(); ++i) {
            sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
            stored = inserts.insert(*runs()[i]) != 0;
            sqlite3_exec(db, stored ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    return stored;
}

// Copying the template and opening it, each side in its turn, weighs a fraction of a
// percent of the thousand stores.
void BM_StoreRunsInTurns(benchmark::State& state)
{
    inTurns(
        state, [](std::int64_t) { return storeRunsThroughHandler(); },
        [](std::int64_t) { return storeRunsPlain(); });
}

// 10,000 users written once through the handler, so that every fingerprint matches.  The
// writes go to a memory-backed folder where there is one: only the reads are measured.
const ScratchDatabase& userDatabase()
{
    static const std::unique_ptr<ScratchDatabase> database = [] {
        auto scratch = std::make_unique<ScratchDatabase>(memoryFolder());
        TDatabaseHandler handler;
        handler.setFingerprintConstant(fingerprintConstant);
        handler.openDatabase(scratch->path());
        for (int i = 0; i < userCount; ++i) {
            TUserInformation user;
            user.FIRST_NAME = QStringLiteral("Vorname%1").arg(i);
            user.LAST_NAME = QStringLiteral("Nachname%1").arg(i);
            user.LOG_ON_NAME = QStringLiteral("benutzer%1").arg(i);
            user.setPcAccess(true);
            user.PASSWORD_HASH = QString(64, QLatin1Char('a' + i % 6));
            user.LAST_PSW_CHANGE = 45000.5 + i / 1000.0;
            user.NEXT_PSW_CHANGE = user.LAST_PSW_CHANGE + 90;
            user.PRIVILEGES = 0x10000001;
            user.USER_NAME = QStringLiteral("USR%1").arg(i, 5, 10, QLatin1Char('0'));
            user.PIN_HASH = QString(64, QLatin1Char('0' + i % 10));
            user.BARCODE = QStringLiteral("USR%1").arg(i);
            // A user not written shows in the reads, which count the rows they find.
            static_cast<void>(handler.addUser(user));
        }
        return scratch;
    }();
    return *database;
}

bool readUsersThroughHandler(TDatabaseHandler& handler)
{
    TUsersDataArray users;
    const bool read = handler.getActiveUsers(users) && users.size() >= std::size_t(userCount);
    benchmark::DoNotOptimize(users);
    return read;
}

// The same rows stepped through once, every field taken as its column stores it.
bool readUsersPlain(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM USERS WHERE DATASET_ACTIVE <> 0", -1, &statement, nullptr);
    std::vector<std::vector<QVariant>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<QVariant>& row = rows.emplace_back();
        const int columns = sqlite3_column_count(statement);
        row.reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(qint64(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(statement, c));
                break;
            default:
                row.emplace_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                      sqlite3_column_bytes(statement, c)));
            }
        }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(rows);
    return rows.size() >= std::size_t(userCount);
}

void BM_ReadUsersInTurns(benchmark::State& state)
{
    TDatabaseHandler handler;
    handler.setFingerprintConstant(fingerprintConstant);
    handler.openDatabase(userDatabase().path());
    sqlite3* db = nullptr;
    sqlite3_open_v2(userDatabase().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    inTurns(
        state, [&](std::int64_t) { return readUsersThroughHandler(handler); },
        [db](std::int64_t) { return readUsersPlain(db); });
    sqlite3_close(db);
}

// The run manager asks nothing of these while it reads stored runs.
class NoReferences : public TRunReferenceLookup
{
public:
    bool getInstrument(qint64, TInstrumentInformation&) override { return false; }
    bool getUser(qint64, TUserInformation&) override { return false; }
    bool getUserRow(qint64, TUserInformation&) override { return false; }
    bool getProduct(qint64, TProductInformation&) override { return false; }
    bool getRunResult(qint64, TRunResultInformation&) override { return false; }
    bool getBagResult(qint64, TBagResultInformation&) override { return false; }
    qint64 getUserIdByBarcode(const QString&) override { return 0; }
    qint64 getProductIdByBarcode(const QString&) override { return 0; }
    qint64 getRunResultIdByBarcode(const QString&) override { return 0; }
    qint64 getBagResultIdByBarcode(const QString&) override { return 0; }
};

// A copy of the template filled with `count` runs of the shape above, with or without
// the run tables' indexes, and a handler that keeps it open.  It lies in a memory-backed
// folder where there is one: on disk, the kernel's work for each commit's sync counts as
// the store's CPU time too, and dilutes the indexes' share by as much as the disk makes it.
// The runs go in through plain SQL in one transaction, which keeps a year of them quick
// to make; their fingerprints do not match, which a read only marks.
class FilledDatabase
{
public:
    FilledDatabase(int count, bool indexed) : database(memoryFolder())
    {
        databaseHandler.setFingerprintConstant(fingerprintConstant);
        if (!databaseHandler.openDatabase(database.path()))
            return;
        sqlite3* db = nullptr;
        sqlite3_open_v2(database.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The open gives a file its missing indexes, so they are taken away behind it, while
        // the tables are still empty.
        if (!indexed) {
            for (const char* index : {"RUNS_PROCESS_START", "BAGS_RUN_ID", "BAG_FINDINGS_BAG_ID",
                                      "RUN_ERRORS_RUN_ID", "RUN_FINDINGS_RUN_ID", "RUN_REVIEWS_RUN_ID"})
                sqlite3_exec(db, ("DROP INDEX " + std::string(index)).c_str(), nullptr, nullptr, nullptr);
        }
        {
            PlainInserts inserts(db);
            sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
            for (int i = 0; i < count; ++i) {
                const qint64 id = inserts.insert(*runs()[std::size_t(i % runCount)]);
                if (id == 0)
                    break;
                ids.push_back(id);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        ready = ids.size() == std::size_t(count);
    }

    // Nil when the database could not be made.
    TDatabaseHandler* handler() { return ready ? &databaseHandler : nullptr; }
    // Ids of the runs filled in, spread over the whole file.
    qint64 runId(std::int64_t n) const { return ids[std::size_t((n * 7919) % std::int64_t(ids.size()))]; }

private:
    ScratchDatabase database;
    TDatabaseHandler databaseHandler;
    std::vector<qint64> ids;
    bool ready = false;
};

enum class DatabaseUse
{
    Reads,
    Stores
};

// The reads share their databases; the stores have theirs, so that no read takes the pages
// a store needs out of the indexed side's cache only.
FilledDatabase& filledDatabase(int count, bool indexed = true, DatabaseUse use = DatabaseUse::Reads)
{
    static std::map<std::tuple<int, bool, DatabaseUse>, std::unique_ptr<FilledDatabase>> databases;
    auto& database = databases[{count, indexed, use}];
    if (!database)
        database = std::make_unique<FilledDatabase>(count, indexed);
    return *database;
}

// Reopening stored runs as run evaluation does, each read a different run of the file.
void BM_ReadStoredRun(benchmark::State& state)
{
    FilledDatabase& database = filledDatabase(int(state.range(0)));
    TDatabaseHandler* handler = database.handler();
    if (!handler) {
        state.SkipWithError("cannot fill the database");
        return;
    }
    NoReferences references;
    TRunManager manager(*handler, references);
    std::int64_t read = 0;
    for (auto _ : state) {
        const qint64 id = database.runId(read++);
        const TRunInformation* run = manager.loadStoredRun(id) ? manager.findRun(id) : nullptr;
        if (!run || run->getBagCount() != bagsPerRun) {
            state.SkipWithError("read failed");
            break;
        }
        manager.releaseRun(id);
    }
}

// Whether a new run is stored already, as every protocol read in and every run a device
// offers asks; this one started between the first two runs of the shape above, so no
// stored run is its twin.
void BM_FindStoredTwin(benchmark::State& state)
{
    TDatabaseHandler* handler = filledDatabase(int(state.range(0))).handler();
    if (!handler) {
        state.SkipWithError("cannot fill the database");
        return;
    }
    NoReferences references;
    TRunManager manager(*handler, references);
    const qint64 key = manager.createRun();
    manager.setInstrumentId(1, key);
    manager.setProcessStart(45000.255, key);
    manager.addBag(QStringLiteral("=A9997999999900"), key);
    const TActualValueSamples noSamples;
    const TRunTwinEvidence evidence{TRunOrigin::Protocol, noSamples, QString()};
    for (auto _ : state) {
        qint64 twin = 0;
        if (!TStoredTwinFinder(*handler, references).findStoredTwin(*manager.findRun(key), evidence, twin) ||
            twin != 0) {
            state.SkipWithError("lookup failed");
            break;
        }
    }
}

// One run stored after another into two databases of a year's runs in turns, one with the run
// tables' indexes and one without, each store in its own transaction.
void BM_StoreOneRunInTurns(benchmark::State& state)
{
    TDatabaseHandler* indexed = filledDatabase(manyRuns, true, DatabaseUse::Stores).handler();
    TDatabaseHandler* bare = filledDatabase(manyRuns, false, DatabaseUse::Stores).handler();
    if (!indexed || !bare) {
        state.SkipWithError("cannot fill the databases");
        return;
    }
    const auto storeInto = [](TDatabaseHandler* handler) {
        return [handler](std::int64_t turn) {
            return handler->addRun(*runs()[std::size_t(turn) % runs().size()]);
        };
    };
    inTurns(state, storeInto(indexed), storeInto(bare));
}

// A database of a few weeks' runs against a year's.
void aYearAgainstWeeks(benchmark::internal::Benchmark* pair)
{
    pair->Arg(fewRuns)
        ->Arg(manyRuns)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(0.2)
        ->Repetitions(15);
}

} // namespace

// Every benchmark repeats fifteen times, so that no single repetition in a busy machine's
// slower spell decides a figure.  The reads behind the indexes' ratios, two benchmarks
// each, repeat in short runs, so that both sides meet the same mix of spells.
BENCHMARK(BM_StoreRunsInTurns)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(15);
BENCHMARK(BM_ReadUsersInTurns)->Unit(benchmark::kMillisecond)->Repetitions(15);
BENCHMARK(BM_ReadStoredRun)->Apply(aYearAgainstWeeks);
BENCHMARK(BM_FindStoredTwin)->Apply(aYearAgainstWeeks);
BENCHMARK(BM_StoreOneRunInTurns)->Unit(benchmark::kMillisecond)->MinTime(0.6)->Repetitions(15);

int main(int argc, char** argv)
{
    // As the program runs: freed memory stays with the process for the next read.
    keepFreedMemoryInProcess();
    return runBenchmarksWithFigures(
        argc, argv,
        {counterFigure("store in memory: handler / plain", "BM_StoreRunsInTurns", "ratio", 1.3),
         // The handler checks every user's fingerprint, which adds about two thirds to the plain
         // read's time.
         counterFigure("read 10,000 users: handler / plain", "BM_ReadUsersInTurns", "ratio", 3.0),
         ratioFigure("read one run: 100,000 runs / 1,000 runs", "BM_ReadStoredRun/100000",
                     "BM_ReadStoredRun/1000", 1.5),
         ratioFigure("look for a run's twin: 100,000 runs / 1,000 runs", "BM_FindStoredTwin/100000",
                     "BM_FindStoredTwin/1000", 1.5),
         // By CPU time in memory the six indexes add about two fifths to a store, each a
         // twentieth to a tenth (the bags' index, with sixteen entries a run, the most); 1.5
         // leaves a tenth for another machine, less than another index like the bags' adds.
         counterFigure("store one run into 100,000: indexes / none", "BM_StoreOneRunInTurns", "ratio", 1.5)});
}
