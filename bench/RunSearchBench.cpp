// Run management on a database of 100,000 runs (tools/make-run-database, made once into the
// build tree): the period search from the query to the list holding its rows, and the
// window searching that period up to its first rows painted, each in turns with the same
// statement stepped through the SQLite C API with nothing else done.  The ratios are
// printed at the end.
#include "FigureReporterClass.h"
#include "InTurns.h"
#include "MemoryFolder.h"
#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "platform/HeapSettings.h"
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
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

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
        const QString path = QStringLiteral(QUORLANE_BENCH_DIR "/Runs100000.data");
        if (QFileInfo::exists(path))
            return path;
        std::printf("Making %s (once) ...\n", qPrintable(path));
        std::fflush(stdout);
        QProcess tool;
        // Each run is a transaction of its own: memory spares the disk's syncs.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), memoryFolder());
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

// "Suchen" of the whole period up to the list holding the rows the model shows, in turns
// with the same statement stepped alone.
void BM_PeriodSearchListInTurns(benchmark::State& state)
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
    inTurns(
        state,
        [&](std::int64_t) {
            manager.searchRuns();
            manager.runs().updateDataTableView();
            model.rowsChanged();
            return model.rowCount() == runCount;
        },
        [&plain](std::int64_t) { return plain.run() == runCount; });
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

// "Suchen" on the whole period and the grid painted, its first rows with their errors,
// reviews and findings, in turns with the same statement stepped alone.
void BM_WindowFirstRowsInTurns(benchmark::State& state)
{
    TProgramOnRunDatabase program;
    if (!program.opened) {
        state.SkipWithError("no run database");
        return;
    }
    TWndRunManagement window(nullptr, fixedClock);
    window.show();
    setWholePeriod(window.searchManager());
    TPlainPeriodSearch plain;
    inTurns(
        state,
        [&window](std::int64_t) {
            window.BtnExecuteSearch1->click();
            benchmark::DoNotOptimize(window.HGRunDataList->grab());
            return !window.HGRunDataList->model()->index(0, 9).data().isNull();
        },
        [&plain](std::int64_t) { return plain.run() == runCount; });
}

} // namespace

// Fifteen repetitions, as the store's pairs.
BENCHMARK(BM_PeriodSearchListInTurns)->Unit(benchmark::kMillisecond)->Repetitions(15);
BENCHMARK(BM_WindowFirstRowsInTurns)->Unit(benchmark::kMillisecond)->Repetitions(15);

int main(int argc, char** argv)
{
    // As the program runs: the run list's blocks stay with the process for the next search.
    keepFreedMemoryInProcess();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return runBenchmarksWithFigures(
        argc, argv,
        {counterFigure("period search, list / plain SQLite", "BM_PeriodSearchListInTurns", "ratio", 1.2),
         // The model, the side tables of the rows shown and the painting add about a fifth.
         counterFigure("window's first rows / plain SQLite", "BM_WindowFirstRowsInTurns", "ratio", 1.3)});
}
