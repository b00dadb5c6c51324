// Run management on a database of 100,000 runs (tools/make-run-database, made once into the
// build tree): the period search from the query to the list holding its rows against the
// same statement stepped through the SQLite C API with nothing else done, and the window
// opened on that period up to its first rows painted, against reading the side tables of
// every run (what the window does not do).  Each pair is timed in turns; the medians of the
// ratios are printed at the end.
#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "platform/ProgramFolder.h"
#include "ui/evaluation/EvaluationListModelClass.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/evaluation/RunSearchManagerClass.h"
#include "ui/main/ProgramObjects.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int runCount = 100000;
// The generated runs end on this day and start two years before it.
const char* const lastDay = "2024-03-05";

class TFixedClock : public TClock
{
public:
    TDateTime now() const override { return encodeDate(2024, 3, 5); }
    qint64 elapsedMs() const override { return 0; }
};

const TFixedClock fixedClock;

// The database, made by the tool on the first run of the benchmark.
QString runDatabase()
{
    static const QString file = [] {
        const QString path = QStringLiteral(QUORLANE_BENCH_DATA_DIR "/Runs100000.data");
        if (QFileInfo::exists(path))
            return path;
        std::printf("Making %s (once) ...\n", qPrintable(path));
        std::fflush(stdout);
        QProcess tool;
        // Each run is a transaction of its own: memory spares the disk's syncs.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (QDir(QStringLiteral("/dev/shm")).exists())
            environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/dev/shm"));
        tool.setProcessEnvironment(environment);
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(QStringLiteral(QUORLANE_TOOLS_DIR "/make-run-database"),
                   {QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"),
                    QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.install"), path,
                    QString::number(runCount), QString::fromLatin1(lastDay)});
        tool.waitForFinished(-1);
        return tool.exitCode() == 0 ? path : QString();
    }();
    return file;
}

// The whole period of the generated runs.
TRunSearch wholePeriod()
{
    return TRunSearch::period(encodeDate(2022, 1, 1), encodeDate(2024, 3, 5));
}

void setWholePeriod(TRunSearchManager& manager)
{
    manager.setSearchStart(encodeDate(2022, 1, 1));
    manager.setSearchEnd(encodeDate(2024, 3, 5));
}

// Two ways to the same result timed in turns, the first one first every other turn, so that
// a change in the machine's load between them does not tilt the ratio: the medians of each
// way's times and of the ratios of the turns.
class TPairedTimes
{
public:
    template <class TOurs, class TTheirs>
    double time(benchmark::State& state, TOurs&& ours, TTheirs&& theirs)
    {
        const bool oursFirst = oursTimes.size() % 2 == 0;
        if (!oursFirst)
            theirsTimes.push_back(seconds(theirs));
        oursTimes.push_back(seconds(ours));
        if (oursFirst)
            theirsTimes.push_back(seconds(theirs));
        ratios.push_back(oursTimes.back() / theirsTimes.back());
        state.SetIterationTime(oursTimes.back());
        return oursTimes.back();
    }

    void report(benchmark::State& state, const char* theirsName) const
    {
        state.counters[theirsName] = median(theirsTimes) * 1000;
        state.counters["ratio"] = median(ratios);
    }

private:
    template <class TWork>
    static double seconds(TWork&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    }

    std::vector<double> oursTimes;
    std::vector<double> theirsTimes;
    std::vector<double> ratios;
};

// The same statement as the handler's, stepped through the SQLite C API with nothing else
// done.
class TPlainPeriodSearch
{
public:
    TPlainPeriodSearch()
    {
        if (sqlite3_open_v2(runDatabase().toUtf8().constData(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return;
        sql = TDatabaseHandler::runListStatement(wholePeriod(), params).toUtf8();
    }
    ~TPlainPeriodSearch() { sqlite3_close(db); }
    TPlainPeriodSearch(const TPlainPeriodSearch&) = delete;
    TPlainPeriodSearch& operator=(const TPlainPeriodSearch&) = delete;

    int run()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
        for (int i = 0; i < int(params.size()); ++i)
            sqlite3_bind_int64(statement, i + 1, std::get<qint64>(params[std::size_t(i)].get()));
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db = nullptr;
    TSqlParams params;
    QByteArray sql;
};

// "Suchen" of the whole period up to the list holding the rows the model shows, against the
// same statement stepped alone.
void BM_PeriodSearch(benchmark::State& state)
{
    TDatabaseHandler database;
    if (runDatabase().isEmpty() || !database.openDatabase(runDatabase())) {
        state.SkipWithError("no run database");
        return;
    }
    TRunSearchManager manager(database, fixedClock);
    setWholePeriod(manager);
    TEvaluationListModel model(manager.runs());
    TPlainPeriodSearch plain;
    TPairedTimes times;
    int plainRows = 0;
    for (auto _ : state) {
        times.time(
            state,
            [&] {
                manager.searchRuns();
                manager.runs().updateDataTableView();
                model.rowsChanged();
            },
            [&] { plainRows = plain.run(); });
        if (model.rowCount() != runCount || plainRows != runCount)
            state.SkipWithError("not every run found");
    }
    times.report(state, "plain ms");
}

// The program's single objects on temporary folders, with the run database open.
class TProgramOnRunDatabase
{
public:
    TProgramOnRunDatabase()
    {
        createProgramObjects(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)),
                             QDir(folder.path()).filePath(QStringLiteral("Quorlane Plus.reg")),
                             folder.path());
        RegistryHandler->importDefaultRegistry();
        RegistryHandler->loadRegistrySettings();
        opened = !runDatabase().isEmpty() && DatabaseHandler->openDatabase(runDatabase());
    }
    ~TProgramOnRunDatabase() { releaseProgramObjects(); }
    TProgramOnRunDatabase(const TProgramOnRunDatabase&) = delete;
    TProgramOnRunDatabase& operator=(const TProgramOnRunDatabase&) = delete;

    bool opened = false;

private:
    QTemporaryDir folder;
};

// "Suchen" on the whole period and the grid painted: the first rows with their errors,
// reviews and findings; against reading the side tables of every run found, which the window
// does not do.
void BM_WindowFirstRows(benchmark::State& state)
{
    TProgramOnRunDatabase program;
    if (!program.opened) {
        state.SkipWithError("no run database");
        return;
    }
    TWndRunManagement window(nullptr, fixedClock);
    window.show();
    setWholePeriod(window.searchManager());
    TIdList ids;
    for (qint64 id = 1; id <= runCount; ++id)
        ids.push_back(id);
    TPairedTimes times;
    for (auto _ : state) {
        times.time(
            state,
            [&] {
                window.BtnExecuteSearch1->click();
                benchmark::DoNotOptimize(window.HGRunDataList->grab());
            },
            [&] {
                TListCodes errors, reviews;
                TListTexts findings;
                DatabaseHandler->queryRunErrorCodes(ids, errors);
                DatabaseHandler->queryRunReviewCodes(ids, reviews);
                DatabaseHandler->queryRunFindingBarcodes(ids, findings);
            });
        if (window.HGRunDataList->model()->index(0, 9).data().isNull())
            state.SkipWithError("no rows shown");
    }
    times.report(state, "every run's side tables ms");
}

// Prints the ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end())
                ratios[run.run_name.function_name] = ratio->second.value;
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printRatio("period search, list / plain SQLite", "BM_PeriodSearch", "(target at most 1.2)");
        printRatio("first rows of the window / side tables of every run", "BM_WindowFirstRows", "");
    }

private:
    void printRatio(const char* what, const std::string& name, const char* target)
    {
        const auto found = ratios.find(name);
        if (found != ratios.end())
            std::printf("%s = %.2f %s\n", what, found->second, target);
    }

    std::map<std::string, double> ratios;
};

} // namespace

BENCHMARK(BM_PeriodSearch)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();
BENCHMARK(BM_WindowFirstRows)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
