// The database handler against plain SQLite on the same rows: storing 1,000 runs (16 bags,
// 5 run errors, 5 reviews and 2 findings each, one transaction per run), and reading 10,000
// users with the fingerprint check against a plain SELECT of them.  The ratios of handler
// to plain time are printed at the end.
#include "RatioReporterClass.h"
#include "data/DatabaseHandlerClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int runCount = 1000;
constexpr int bagsPerRun = 16;
constexpr int errorsPerRun = 5;
constexpr int reviewsPerRun = 5;
constexpr int findingsPerRun = 2;
constexpr int userCount = 10000;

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

void BM_StoreRunsHandler(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ScratchDatabase database;
        TDatabaseHandler handler;
        handler.setFingerprintConstant(fingerprintConstant);
        if (!handler.openDatabase(database.path()))
            state.SkipWithError("cannot open the database");
        state.ResumeTiming();
        for (const auto& run : runs()) {
            if (!handler.addRun(*run)) {
                state.SkipWithError("store failed");
                break;
            }
        }
    }
    state.counters["runs/s"] =
        benchmark::Counter(double(state.iterations()) * runCount, benchmark::Counter::kIsRate);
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

bool storePlain(sqlite3* db, PlainStatement& runRow, PlainStatement& bagRow, PlainStatement& errorRow,
                PlainStatement& reviewRow, PlainStatement& findingRow, const TRunInformation& run)
{
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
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
    for (int i = 0; stored && i < run.getBagCount(); ++i) {
        const TBagInformation& bag = *run.getBag(i);
        stored = bagRow.bind(1, runId)
                     .bind(2, bag.BARCODE)
                     .bind(3, bag.BAG_RESULT_ID)
                     .bind(4, plainFingerprint)
                     .run();
    }
    for (int i = 0; stored && i < run.getRunErrorCount(); ++i) {
        const TRunErrorInformation& error = *run.getRunError(i);
        stored = errorRow.bind(1, runId)
                     .bind(2, error.ERROR_TIME)
                     .bind(3, qint64(error.ERROR_CODE))
                     .bind(4, qint64(error.ERROR_VALUE))
                     .bind(5, plainFingerprint)
                     .run();
    }
    for (int i = 0; stored && i < run.getRunReviewCount(); ++i) {
        const TRunReviewInformation& review = *run.getRunReview(i);
        stored = reviewRow.bind(1, runId)
                     .bind(2, review.REVIEW_TIME)
                     .bind(3, qint64(review.REVIEW_CODE))
                     .bind(4, qint64(review.REVIEW_VALUE))
                     .bind(5, plainFingerprint)
                     .run();
    }
    for (int i = 0; stored && i < run.getRunFindingCount(); ++i) {
        const TRunFindingInformation& finding = *run.getRunFinding(i);
        stored = findingRow.bind(1, runId)
                     .bind(2, finding.RUN_RESULT_ID)
                     .bind(3, finding.TIME_CREATED)
                     .bind(4, finding.CREATED_BY)
                     .bind(5, finding.COMMENT)
                     .bind(6, plainFingerprint)
                     .run();
    }
    sqlite3_exec(db, stored ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return stored;
}

void BM_StoreRunsPlain(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ScratchDatabase database;
        sqlite3* db = nullptr;
        sqlite3_open_v2(database.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        state.ResumeTiming();
        {
            PlainStatement runRow(
                db, "INSERT INTO RUNS (INSTRUMENT_ID, LOAD_USER_ID, UNLOAD_USER_ID, PRODUCT_ID, "
                    "PROCESS_START, RUN_START, RUN_END, PROCESS_END, FINAL_STATE, RUN_RESULT_ID, "
                    "LOGFILE, LOGFILE_PENDING, EXPORT_PENDING, FINGERPRINT) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            PlainStatement bagRow(
                db, "INSERT INTO BAGS (RUN_ID, BARCODE, BAG_RESULT_ID, FINGERPRINT) VALUES (?, ?, ?, ?)");
            PlainStatement errorRow(db,
                                    "INSERT INTO RUN_ERRORS (RUN_ID, ERROR_TIME, ERROR_CODE, ERROR_VALUE, "
                                    "FINGERPRINT) VALUES (?, ?, ?, ?, ?)");
            PlainStatement reviewRow(
                db, "INSERT INTO RUN_REVIEWS (RUN_ID, REVIEW_TIME, REVIEW_CODE, REVIEW_VALUE, "
                    "FINGERPRINT) VALUES (?, ?, ?, ?, ?)");
            PlainStatement findingRow(
                db, "INSERT INTO RUN_FINDINGS (RUN_ID, RUN_RESULT_ID, TIME_CREATED, CREATED_BY, "
                    "COMMENT, FINGERPRINT) VALUES (?, ?, ?, ?, ?, ?)");
            for (const auto& run : runs()) {
                if (!storePlain(db, runRow, bagRow, errorRow, reviewRow, findingRow, *run)) {
                    state.SkipWithError("store failed");
                    break;
                }
            }
        }
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["runs/s"] =
        benchmark::Counter(double(state.iterations()) * runCount, benchmark::Counter::kIsRate);
}

// 10,000 users written once through the handler, so that every fingerprint matches.  The
// writes go to a memory-backed folder where there is one: only the reads are measured.
const ScratchDatabase& userDatabase()
{
    static const std::unique_ptr<ScratchDatabase> database = [] {
        const QString memory = QStringLiteral("/dev/shm");
        auto scratch = std::make_unique<ScratchDatabase>(QDir(memory).exists() ? memory : QDir::tempPath());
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
            handler.addUser(user);
        }
        return scratch;
    }();
    return *database;
}

void BM_ReadUsersHandler(benchmark::State& state)
{
    TDatabaseHandler handler;
    handler.setFingerprintConstant(fingerprintConstant);
    handler.openDatabase(userDatabase().path());
    for (auto _ : state) {
        TUsersDataArray users;
        if (!handler.getActiveUsers(users) || users.size() < std::size_t(userCount))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(users);
    }
    state.counters["users/s"] =
        benchmark::Counter(double(state.iterations()) * userCount, benchmark::Counter::kIsRate);
}

// The same rows stepped through once, every field taken as its column stores it.
void BM_ReadUsersPlain(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(userDatabase().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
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
        if (rows.size() < std::size_t(userCount))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
    state.counters["users/s"] =
        benchmark::Counter(double(state.iterations()) * userCount, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_StoreRunsHandler)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoreRunsPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadUsersHandler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadUsersPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(
        argc, argv,
        {{"store: handler / plain", "BM_StoreRunsHandler", "BM_StoreRunsPlain", 1.5},
         {"read: handler / plain", "BM_ReadUsersHandler", "BM_ReadUsersPlain", 3.0}});
}
