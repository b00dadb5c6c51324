// The bag whitelist import of the bag-schedule manager against plain SQLite, in turns and by
// CPU time: a file of 100,000 lines merged into an empty whitelist (read, parsed,
// fingerprinted, stored in one transaction and taken into the list) against the same rows
// bound and stepped through one prepared INSERT in one transaction, and a file that moves
// each of 100,000 bags to another product against the same rows' UPDATE by the bag.  Then
// the cost per line of the import at 100,000 lines against 10,000, and, in turns, the cost of
// looking a scanned bag up in a whitelist of 100,000 against one of 10,000.  The databases
// and the file lie in a memory-backed folder, so that the work and not the disk is measured.
#include "FigureReporterClass.h"
#include "InTurns.h"
#include "MemoryFolder.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/HeapSettings.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int fewLines = 10000;
constexpr int manyLines = 100000;
constexpr int minutesValid = 1440;
constexpr int lookedUpBags = 1000;
constexpr int scansPerTurn = 100000;

// Any constant will do: the benchmark compares costs, not fingerprints.
const QByteArray fingerprintConstant("3f2a9c0d7e51b86a4c09d2e7f1b3a5c8d6e40b29");
// The baseline's statements, with the values in the same places.
const char* const insertRows = "INSERT INTO BAG_SCHEDULES (BAG_BARCODE, PRODUCT_BARCODE, TIME_INVALIDATED, "
                               "FINGERPRINT) VALUES (?1, ?2, ?3, ?4)";
const char* const moveRows = "UPDATE BAG_SCHEDULES SET PRODUCT_BARCODE = ?2, TIME_INVALIDATED = ?3, "
                             "FINGERPRINT = ?4 WHERE BAG_BARCODE = ?1";

// Bag barcodes as the blood bank's labels carry them.
QByteArray bagBarcode(int line)
{
    return QByteArrayLiteral("=A9997") + QByteArray::number(240000000000LL + line);
}

QByteArray whitelistFile(int lines, const QByteArray& productBarcode)
{
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += bagBarcode(line) + ';' + productBarcode + ';' + QByteArray::number(minutesValid) + "\r\n";
    return text;
}

bool plainRun(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A copy of the generated template, its whitelist emptied before each side's turn through a
// plain connection, which the baseline inserts with.
class TScratchWhitelist
{
public:
    explicit TScratchWhitelist(const QString& file) : fileName(file)
    {
        QFile::copy(QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~TScratchWhitelist() { sqlite3_close(db); }
    TScratchWhitelist(const TScratchWhitelist&) = delete;
    TScratchWhitelist& operator=(const TScratchWhitelist&) = delete;

    const QString& path() const { return fileName; }
    bool empty() { return plainRun(db, "DELETE FROM BAG_SCHEDULES"); }

    // The baseline: the rows that the import stores, as the list in memory holds them, their
    // fingerprints included, bound and stepped through one prepared statement (insertRows or
    // moveRows) in one transaction.
    bool writePlain(const char* sql, const TBagSchedulesDataArray& rows)
    {
        sqlite3_stmt* statement = nullptr;
        bool stored = plainRun(db, "BEGIN IMMEDIATE") &&
                      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
        for (std::size_t row = 0; stored && row < rows.size(); ++row) {
            const QByteArray bag = rows[row]->BAG_BARCODE.toUtf8();
            const QByteArray product = rows[row]->PRODUCT_BARCODE.toUtf8();
            const QByteArray fingerprint = rows[row]->FINGERPRINT.toUtf8();
            sqlite3_bind_text(statement, 1, bag.constData(), int(bag.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, product.constData(), int(product.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(statement, 3, rows[row]->TIME_INVALIDATED);
            sqlite3_bind_text(statement, 4, fingerprint.constData(), int(fingerprint.size()),
                              SQLITE_TRANSIENT);
            stored = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        return plainRun(db, stored ? "COMMIT" : "ROLLBACK") && stored;
    }

private:
    QString fileName;
    sqlite3* db = nullptr;
};

// The bag-schedule manager as the program holds it, with its configuration naming the
// bag-schedule file of a folder of its own.
class TWhitelistImport
{
public:
    TWhitelistImport() : dir(memoryFolder() + QStringLiteral("/bench-XXXXXX"))
    {
        const QString data = dir.filePath(QStringLiteral("share/Quorlane Plus/"));
        QDir().mkpath(data);
        QDir().mkpath(dir.filePath(QStringLiteral("import")));
        TProgramConfiguration config;
        config.barcodeConfig.checkBagSchedule = true;
        config.barcodeConfig.bagScheduleSetUp = true;
        config.barcodeConfig.bagScheduleDirectory = dir.filePath(QStringLiteral("import")) + u'/';
        config.barcodeConfig.bagScheduleFileName = QStringLiteral("whitelist.txt");
        config.systemConfig.useWinSeparator = false;
        config.systemConfig.listSeparator = u';';
        config.saveToFile(data + QStringLiteral("Quorlane.config"));
        database = std::make_unique<TScratchWhitelist>(data + QStringLiteral("Quorlane.data"));
        handler.setFingerprintConstant(fingerprintConstant);
        ready = registry.loadRegistrySettings() && configuration.initializeDataDirectories() &&
                handler.openDatabase(database->path());
        manager.setConfigurationHandler(&configuration);
    }

    // An empty whitelist and the file of `lines` lines.
    bool prepare(int lines, const QByteArray& productBarcode = QByteArrayLiteral("P1"))
    {
        return ready && database->empty() && manager.loadBagSchedules() && drop(lines, productBarcode);
    }
    bool drop(int lines, const QByteArray& productBarcode)
    {
        QFile file(fileName());
        return file.open(QIODevice::WriteOnly) && file.write(whitelistFile(lines, productBarcode)) > 0;
    }
    // Whether the whole file was taken.
    bool import(int lines)
    {
        manager.importBagScheduleFile();
        return ProgramErrorHandler->succeeded() && !QFile::exists(fileName()) &&
               manager.getBagSchedules().size() == std::size_t(lines);
    }
    TBagScheduleManager& whitelist() { return manager; }

private:
    QString fileName() const { return dir.filePath(QStringLiteral("import/whitelist.txt")); }

    QTemporaryDir dir;
    TRegistryHandler registry{TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)),
                              dir.filePath(QStringLiteral("config.reg"))};
    TConfigurationHandler configuration{TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)), registry,
                                        dir.filePath(QStringLiteral("share")) + u'/'};
    std::unique_ptr<TScratchWhitelist> database;
    TDatabaseHandler handler;
    TSetupManager setups{handler};
    TProductManager products{handler, setups};
    TBagScheduleManager manager{handler, products};
    bool ready = false;
};

// The rows that the import of a file of `lines` lines for the product gives.
TBagSchedulesDataArray importedRows(TWhitelistImport& ours, int lines, const QByteArray& productBarcode)
{
    TBagSchedulesDataArray rows;
    if (ours.prepare(lines, productBarcode) && ours.import(lines))
        assignClones(rows, ours.whitelist().getBagSchedules());
    return rows;
}

// Both sides empty their whitelist before each turn, so that each inserts into a file of
// the same shape.
void BM_ImportInTurns(benchmark::State& state)
{
    TWhitelistImport ours;
    const QTemporaryDir plainDir(memoryFolder() + QStringLiteral("/bench-XXXXXX"));
    TScratchWhitelist plain(QDir(plainDir.path()).filePath(QStringLiteral("Quorlane.data")));
    const TBagSchedulesDataArray rows = importedRows(ours, manyLines, QByteArrayLiteral("P1"));
    if (rows.empty()) {
        state.SkipWithError("import failed");
        return;
    }
    inTurns(
        state, [&](std::int64_t) { return ours.import(manyLines); },
        [&](std::int64_t) { return plain.writePlain(insertRows, rows); },
        [&] { return ours.prepare(manyLines) && plain.empty(); });
}

// Both sides hold the same whitelist before each turn, which the file moves to another
// product bag by bag.
void BM_MoveInTurns(benchmark::State& state)
{
    TWhitelistImport ours;
    const QTemporaryDir plainDir(memoryFolder() + QStringLiteral("/bench-XXXXXX"));
    TScratchWhitelist plain(QDir(plainDir.path()).filePath(QStringLiteral("Quorlane.data")));
    const TBagSchedulesDataArray moved = importedRows(ours, manyLines, QByteArrayLiteral("P2"));
    const TBagSchedulesDataArray rows = importedRows(ours, manyLines, QByteArrayLiteral("P1"));
    if (rows.empty() || moved.empty()) {
        state.SkipWithError("import failed");
        return;
    }
    inTurns(
        state, [&](std::int64_t) { return ours.import(manyLines); },
        [&](std::int64_t) { return plain.writePlain(moveRows, moved); },
        [&] {
            return ours.prepare(manyLines) && ours.import(manyLines) &&
                   ours.drop(manyLines, QByteArrayLiteral("P2")) && plain.empty() &&
                   plain.writePlain(insertRows, rows);
        });
}

// The import alone into an empty whitelist.
void BM_Import(benchmark::State& state)
{
    const int lines = int(state.range(0));
    TWhitelistImport ours;
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = ours.prepare(lines);
        state.ResumeTiming();
        if (!prepared || !ours.import(lines)) {
            state.SkipWithError("import failed");
            break;
        }
    }
}

// The last thousand bags of a whitelist of `lines` bags, as a scanner reads them.
std::vector<QString> lastBags(int lines)
{
    std::vector<QString> bags;
    for (int line = lines - lookedUpBags; line < lines; ++line)
        bags.push_back(QString::fromLatin1(bagBarcode(line)));
    return bags;
}

// Scanned bags looked up in a whitelist of 100,000 bags in turns with one of 10,000: each of
// the last thousand bags of its list in turn, as many in a list of either size.  Shown
// without a limit: the lookup is a hash's, whatever the size, but the processor's caches
// hold less of the larger table, which costs a scan more there (about 1.8 to 2 times here); with
// fewer bags looked up the figure swung between 0.8 and 1.3 with the hash's seed of each run.
void BM_LookUpInTurns(benchmark::State& state)
{
    TWhitelistImport many;
    TWhitelistImport few;
    if (!many.prepare(manyLines) || !many.import(manyLines) || !few.prepare(fewLines) ||
        !few.import(fewLines)) {
        state.SkipWithError("import failed");
        return;
    }
    const auto scans = [](TWhitelistImport& side, int lines) {
        return [&side, bags = lastBags(lines)](std::int64_t) {
            for (int scan = 0; scan < scansPerTurn; ++scan) {
                if (!side.whitelist().isBagScheduled(bags[std::size_t(scan) % bags.size()]))
                    return false;
            }
            return true;
        };
    };
    inTurns(state, scans(many, manyLines), scans(few, fewLines));
}

} // namespace

// The imports repeat fifteen times, so that no single repetition in a busy machine's slower
// spell decides a figure.
BENCHMARK(BM_ImportInTurns)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(15);
BENCHMARK(BM_MoveInTurns)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Import)->Arg(fewLines)->Arg(manyLines)->Unit(benchmark::kMillisecond)->Repetitions(15);
BENCHMARK(BM_LookUpInTurns)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    // As the program runs: freed memory stays with the process for the next file.
    keepFreedMemoryInProcess();
    return runBenchmarksWithFigures(
        argc, argv,
        {counterFigure("import 100,000 lines: ours / plain inserts", "BM_ImportInTurns", "ratio", 1.5),
         ratioFigure("import per line: 100,000 lines / 10,000", "BM_Import/100000", "BM_Import/10000", 1.2,
                     double(fewLines) / manyLines),
         counterFigure("move 100,000 bags: ours / plain updates", "BM_MoveInTurns", "ratio", std::nullopt),
         counterFigure("look up a bag: 100,000 bags / 10,000", "BM_LookUpInTurns", "ratio", std::nullopt)});
}
