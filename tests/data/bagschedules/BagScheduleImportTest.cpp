// The bag-schedule file becomes whitelist rows with their expiry; expired rows go.
#include "tests/data/bagschedules/BagScheduleFixture.h"
#include "tests/support/HeldDatabaseLock.h"

#include <QScopeGuard>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>

namespace {

// Reads the whitelist as another program would while the merge of a file stands at one of
// its bags, inside its transaction: through a connection of its own that waits for a lock as
// long as the program's connections do.  A trigger on the whitelist's inserts calls the
// read through a function that every connection opened while the object lives is given.
class TReadDuringMerge
{
public:
    TReadDuringMerge(const QString& databaseFile, const QString& bagBarcode) : file(databaseFile)
    {
        current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addFunction));
        TSqliteConnection outside;
        EXPECT_TRUE(outside.open(file, TSqliteConnection::OpenMode::ReadWrite));
        // A trigger takes no bound values; the barcode is the test's own, of digits and letters.
        EXPECT_TRUE(outside.execute(QStringLiteral("CREATE TRIGGER read_during_merge AFTER INSERT ON "
                                                   "BAG_SCHEDULES WHEN NEW.BAG_BARCODE = '%1' "
                                                   "BEGIN SELECT read_during_merge(); END")
                                        .arg(bagBarcode)))
            << outside.errorMessage().toStdString();
    }
    ~TReadDuringMerge()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&addFunction));
        current = nullptr;
    }
    TReadDuringMerge(const TReadDuringMerge&) = delete;
    TReadDuringMerge& operator=(const TReadDuringMerge&) = delete;

    // The rows the reader was answered with; none when it was refused or never read.
    std::optional<qint64> rowsRead;
    QString refusal;

private:
    static int addFunction(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        return sqlite3_create_function(db, "read_during_merge", 0, SQLITE_UTF8, nullptr, &readNow, nullptr,
                                       nullptr);
    }
    static void readNow(sqlite3_context* context, int, sqlite3_value**)
    {
        if (current)
            current->read();
        sqlite3_result_null(context);
    }
    void read()
    {
        TSqliteConnection reader;
        TResultTable rows;
        if (reader.open(file, TSqliteConnection::OpenMode::ReadOnly) &&
            reader.query(QStringLiteral("SELECT count(*) AS N FROM BAG_SCHEDULES"), {}, rows)) {
            rows.moveFirst();
            rowsRead = rows.fieldAsInteger(QStringLiteral("N"));
        } else {
            refusal = reader.errorMessage();
        }
    }

    static inline TReadDuringMerge* current = nullptr;
    QString file;
};

using BagScheduleImport = BagScheduleTest;

TEST_F(BagScheduleImport, LinesBecomeEntriesWithTheirExpiry)
{
    struct LineCase
    {
        const char* line;
        bool valid;
        double expiresAfter; // days from now
    };
    const double day = 1.0;
    const LineCase cases[] = {
        {"B1;P1;30", true, 30 * minuteInDays},
        {"B1;P1;", true, day},
        {"B1;P1;abc", true, day},
        {"B1;P1;-5", true, -5 * minuteInDays},
        {"B1;P1;30;extra", true, day}, // the minutes item is "30;extra", no number
        {"B1;P1", false, 0},
        {";P1;", false, 0},
        {"B1;;30", false, 0},
        {"B1", false, 0},
        {"", false, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        tamper(QStringLiteral("DELETE FROM BAG_SCHEDULES"));
        ASSERT_TRUE(manager.loadBagSchedules());
        importFile(QByteArray(c.line) + "\r\n");
        const TBagScheduleInformation* entry = entryOf(QStringLiteral("B1"));
        ASSERT_EQ(entry != nullptr, c.valid);
        EXPECT_FALSE(QFile::exists(scheduleFile())) << "read files are deleted, valid or not";
        if (!entry)
            continue;
        EXPECT_EQ(entry->PRODUCT_BARCODE, QStringLiteral("P1"));
        EXPECT_DOUBLE_EQ(entry->TIME_INVALIDATED, clock.now() + c.expiresAfter);
        const TBagSchedulesDataArray rows = storedRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->ID, entry->ID);
        EXPECT_EQ(rows[0]->FINGERPRINT, entry->FINGERPRINT);
    }
}

TEST_F(BagScheduleImport, NothingIsTrimmedAndEveryLineBreakCounts)
{
    importFile("A 1;P1;10\rB2; P2;10\nC3;P2 ;10\r\n\r\n");
    EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("A 1")));
    EXPECT_EQ(entryOf(QStringLiteral("B2"))->PRODUCT_BARCODE, QStringLiteral(" P2"));
    EXPECT_EQ(entryOf(QStringLiteral("C3"))->PRODUCT_BARCODE, QStringLiteral("P2 "));
    EXPECT_EQ(storedRows().size(), 3u);
}

TEST_F(BagScheduleImport, TheConfiguredListSeparatorSplitsTheLine)
{
    configure(true, true, u',');
    importFile("B1,P1,10\nB2;P2;10\n");
    EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("B1")));
    EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B2;P2;10")));
    EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(BagScheduleImport, WindowsCharactersOfTheFileAreKept)
{
    importFile("Beutel\xE4;P1;10\n");
    EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("Beutelä")));
}

TEST_F(BagScheduleImport, ANewProductMovesTheBagTheSameProductKeepsItsExpiry)
{
    importFile("B1;P1;30\n");
    const qint64 id = entryOf(QStringLiteral("B1"))->ID;
    clock.advanceMinutes(5);
    requests.raised.clear();
    importFile("B1;P2;60\n");
    const TBagScheduleInformation* moved = entryOf(QStringLiteral("B1"));
    EXPECT_EQ(moved->ID, id);
    EXPECT_EQ(moved->PRODUCT_BARCODE, QStringLiteral("P2"));
    const TDateTime movedExpiry = clock.now() + 60 * minuteInDays;
    EXPECT_DOUBLE_EQ(moved->TIME_INVALIDATED, movedExpiry);
    EXPECT_EQ(whitelistRequests(), 1);

    clock.advanceMinutes(5);
    requests.raised.clear();
    importFile("B1;P2;600\n");
    EXPECT_DOUBLE_EQ(entryOf(QStringLiteral("B1"))->TIME_INVALIDATED, movedExpiry);
    EXPECT_EQ(whitelistRequests(), 0) << "nothing changed";

    // The table holds what memory holds.
    const TBagSchedulesDataArray rows = storedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->PRODUCT_BARCODE, QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(rows[0]->TIME_INVALIDATED, roundTo6Decimals(movedExpiry));
    EXPECT_EQ(rows[0]->FINGERPRINT, entryOf(QStringLiteral("B1"))->FINGERPRINT);
}

// A bag that lines of one file move again and again, whether the file added it or the table
// held it, is stored as the file's last move has it.
TEST_F(BagScheduleImport, LaterLinesOfTheFileMoveABagAgain)
{
    importFile("B0;P1;10\n");
    importFile("B1;P1;10\nB0;P2;20\nB1;P2;20\nB0;P1;30\nB1;P2;30\n");
    const TBagSchedulesDataArray rows = storedRows();
    ASSERT_EQ(rows.size(), 2u);
    struct Expected
    {
        const char* bag;
        const char* product;
        int minutes;
    };
    const Expected expected[] = {{"B0", "P1", 30}, {"B1", "P2", 20}};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(expected[row].bag);
        const TBagScheduleInformation* entry = entryOf(QLatin1String(expected[row].bag));
        EXPECT_EQ(rows[row]->ID, entry->ID);
        EXPECT_EQ(entry->PRODUCT_BARCODE, QLatin1String(expected[row].product));
        EXPECT_EQ(rows[row]->PRODUCT_BARCODE, QLatin1String(expected[row].product));
        EXPECT_DOUBLE_EQ(rows[row]->TIME_INVALIDATED,
                         roundTo6Decimals(clock.now() + expected[row].minutes * minuteInDays));
        EXPECT_EQ(rows[row]->FINGERPRINT, entry->FINGERPRINT) << "signed as stored";
    }
}

// Rows written by another tool may name a bag twice: the first of them counts, as before and
// after a purge.
TEST_F(BagScheduleImport, ABagTheTableHoldsTwiceIsFoundInItsFirstSlot)
{
    tamper(QStringLiteral("INSERT INTO BAG_SCHEDULES (BAG_BARCODE, PRODUCT_BARCODE, TIME_INVALIDATED) "
                          "VALUES ('B0', 'P1', ?), ('B1', 'P1', ?), ('B1', 'P2', ?)"),
           {clock.now(), clock.now() + 1, clock.now() + 1});
    ASSERT_TRUE(manager.loadBagSchedules());
    for (const char* moment : {"loaded", "purged"}) {
        SCOPED_TRACE(moment);
        EXPECT_TRUE(manager.isBagScheduledForProduct(QStringLiteral("B1"), p1));
        EXPECT_FALSE(manager.isBagScheduledForProduct(QStringLiteral("B1"), p2));
        clock.advanceMinutes(1);
        manager.importBagScheduleFile();
    }
    EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B0")));
}

TEST_F(BagScheduleImport, ExpiredEntriesArePurgedAtTheNextCheck)
{
    importFile("B1;P1;0\nB2;P1;10\n");
    EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("B1"))) << "usable until the first check after expiry";
    clock.advanceSeconds(1);
    requests.raised.clear();
    manager.importBagScheduleFile();
    EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B1")));
    EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("B2")));
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_EQ(whitelistRequests(), 1);
}

TEST_F(BagScheduleImport, PurgeRunsAndTellsTheDevicesWithoutAConfiguredFile)
{
    importFile("B1;P1;1\n");
    configure(false, true);
    dropFile("B9;P1;10\n");
    clock.advanceMinutes(2);
    requests.raised.clear();
    manager.importBagScheduleFile();
    EXPECT_TRUE(manager.getBagSchedules().size() == 1 && !manager.getBagSchedules()[0]);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_EQ(whitelistRequests(), 1);
    EXPECT_TRUE(QFile::exists(scheduleFile())) << "a file that is not configured is left alone";
}

TEST_F(BagScheduleImport, NoChangeTellsNobody)
{
    manager.importBagScheduleFile();
    importFile("only;one\n");
    EXPECT_EQ(whitelistRequests(), 0);
}

TEST_F(BagScheduleImport, ExpiredRowsOfTheTableArePurgedByTheFirstCheckAfterTheLoad)
{
    importFile("B1;P1;1\nB2;P1;100\n");
    clock.advanceMinutes(10);
    TBagScheduleManager restarted(handler, products, clock);
    ASSERT_TRUE(restarted.loadBagSchedules());
    EXPECT_TRUE(restarted.isBagScheduled(QStringLiteral("B1")));
    restarted.importBagScheduleFile();
    EXPECT_FALSE(restarted.isBagScheduled(QStringLiteral("B1")));
    EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(BagScheduleImport, NewBagFillsTheSlotOfAnExpiredOne)
{
    importFile("B1;P1;100\nB2;P1;1\nB3;P1;100\n");
    const qint64 b2 = entryOf(QStringLiteral("B2"))->ID;
    clock.advanceMinutes(10);
    importFile("B4;P2;100\n");
    const TBagSchedulesDataArray& entries = manager.getBagSchedules();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1]->BAG_BARCODE, QStringLiteral("B4"));
    EXPECT_GT(entries[1]->ID, b2) << "inserted with a row ID of its own";
    QByteArray json;
    manager.buildWhitelistJson(json);
    EXPECT_EQ(json, QByteArray("[{\"bloodBagBarcode\":\"B1\",\"programBarcode\":\"P1\"},"
                               "{\"bloodBagBarcode\":\"B4\",\"programBarcode\":\"P2\"},"
                               "{\"bloodBagBarcode\":\"B3\",\"programBarcode\":\"P1\"}]"));
}

TEST_F(BagScheduleImport, EmptyListGivesAnEmptyArray)
{
    QByteArray json = "stale";
    manager.buildWhitelistJson(json);
    EXPECT_EQ(json, QByteArray("[]"));
}

TEST_F(BagScheduleImport, BagIsScheduledOnlyForItsExactProductBarcode)
{
    EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B1")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{bsmNoSchedules});
    importFile("B1;P1;100\n");
    EXPECT_TRUE(manager.isBagScheduledForProduct(QStringLiteral("B1"), p1));
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_FALSE(manager.isBagScheduledForProduct(QStringLiteral("B1"), lowerP1));
    EXPECT_FALSE(manager.isBagScheduledForProduct(QStringLiteral("B1"), p2));
    EXPECT_FALSE(manager.isBagScheduledForProduct(QStringLiteral("B1"), 999999));
    EXPECT_FALSE(manager.isBagScheduledForProduct(QStringLiteral("b1"), p1));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{bsmBagNotScheduled});
}

TEST_F(BagScheduleImport, FileHeldByItsWriterStaysForTheNextCheck)
{
    dropFile("B1;P1;10\n");
    QFile writer(scheduleFile());
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    ASSERT_EQ(flock(writer.handle(), LOCK_EX | LOCK_NB), 0);
    manager.importBagScheduleFile();
    EXPECT_TRUE(QFile::exists(scheduleFile()));
    EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B1")));
    writer.close();
    manager.importBagScheduleFile();
    EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("B1")));
    EXPECT_FALSE(QFile::exists(scheduleFile()));
}

// A file the database refuses for another cause than a lock or a closed database would be
// refused at every check: it is set aside with the database's code, and nothing of it is
// merged.
TEST_F(BagScheduleImport, AFileTheDatabaseRefusesForAnotherCauseIsSetAsideWithItsCode)
{
    struct RefusalCase
    {
        const char* name;
        const char* statement;
        int code;
    };
    const RefusalCase cases[] = {
        {"the table missing", "DROP TABLE BAG_SCHEDULES", 12001},
        {"a new bag refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON BAG_SCHEDULES BEGIN SELECT RAISE(ABORT, 'refused'); END",
         12014},
        {"a moved bag refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON BAG_SCHEDULES BEGIN SELECT RAISE(ABORT, 'refused'); END",
         12016},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        database = files.fromTemplate({}, QLatin1String(c.name));
        ASSERT_TRUE(handler.openDatabase(database));
        ASSERT_TRUE(manager.loadBagSchedules());
        importFile("B1;P1;10\n");
        tamper(QLatin1String(c.statement));
        dropFile("B1;P2;10\nB2;P1;10\n");
        manager.importBagScheduleFile();
        EXPECT_FALSE(QFile::exists(scheduleFile()));
        EXPECT_TRUE(QFile::exists(scheduleFile() + ".fehler"));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{bsmFileRowNotStored});
        EXPECT_EQ(firstDetail(), scheduleFile() + u' ' + QString::number(c.code));
        EXPECT_EQ(entryOf(QStringLiteral("B1"))->PRODUCT_BARCODE, QStringLiteral("P1"))
            << "the whole file or nothing";
        EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B2")));
        QFile::remove(scheduleFile() + ".fehler");
    }
}

// Another program reads on while a large file is merged: the merge's pages stay in memory
// until its commit and take no lock that keeps readers out before it.
TEST_F(BagScheduleImport, AReaderOfAnotherConnectionIsAnsweredWhileALargeFileIsMerged)
{
    // Some 3 MB of whitelist, more than SQLite's memory is allowed below: the pages of a
    // connection that may spill its cache go into the file then, whatever its cache's size.
    // Given back however the test ends, for the tests after it in this program.
    const auto heapLimit = qScopeGuard(
        [limitBefore = sqlite3_soft_heap_limit64(1 << 20)] { sqlite3_soft_heap_limit64(limitBefore); });
    constexpr int lines = 12000;
    const QString padding(200, u'x');
    QByteArray content;
    for (int line = 1; line <= lines; ++line)
        content += QStringLiteral("%1%2;P1;10\n").arg(line).arg(padding).toLatin1();
    const TReadDuringMerge reader(database, QString::number(lines) + padding);
    ASSERT_TRUE(handler.openDatabase(database));
    importFile(content);
    EXPECT_TRUE(reader.refusal.isEmpty()) << reader.refusal.toStdString();
    EXPECT_EQ(reader.rowsRead, 0) << "read before the commit";
    EXPECT_FALSE(QFile::exists(scheduleFile()));
    EXPECT_EQ(storedRows().size(), std::size_t(lines));
    EXPECT_TRUE(manager.isBagScheduled(QString::number(lines) + padding));
}

// Another program's lock costs the minute's check one brief wait, and neither it nor a
// database closed for another file is a fault of the file: the file stays whole for the next
// check, and no bag reaches the list or the devices that the database does not hold.
TEST_F(BagScheduleImport, ALockOrAClosedDatabaseKeepsTheWholeFileForTheNextCheck)
{
    struct RefusalCase
    {
        const char* name;
        std::function<std::shared_ptr<void>()> refuse;
    };
    const RefusalCase cases[] = {
        {"another program's exclusive lock",
         [&] {
             auto lock = std::make_shared<THeldDatabaseLock>(database, THeldDatabaseLock::TKind::Exclusive);
             EXPECT_TRUE(lock->isHeld());
             return std::shared_ptr<void>(lock);
         }},
        {"another program's write lock",
         [&] {
             auto lock = std::make_shared<THeldDatabaseLock>(database, THeldDatabaseLock::TKind::Write);
             EXPECT_TRUE(lock->isHeld());
             return std::shared_ptr<void>(lock);
         }},
        {"a database closed for another file",
         [&] {
             handler.closeDatabase();
             return std::shared_ptr<void>(nullptr, [&](void*) { EXPECT_TRUE(handler.openDatabase(database)); });
         }},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries that the check purges, so that the purge meets the lock first.
        importFile("B0;P1;0\nB9;P2;0\n");
        clock.advanceMinutes(1);
        requests.raised.clear();
        {
            const std::shared_ptr<void> refusal = c.refuse();
            const qint64 waitedBefore = handler.getLockWaitedMs();
            importFile("B1;P1;10\nB2;P2;10\n");
            EXPECT_LE(handler.getLockWaitedMs() - waitedBefore, TBagScheduleManager::importLockWaitMs);
            EXPECT_TRUE(QFile::exists(scheduleFile()));
            EXPECT_FALSE(QFile::exists(scheduleFile() + ".fehler"));
            EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B1")));
            EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B2")));
        }
        manager.importBagScheduleFile();
        EXPECT_FALSE(QFile::exists(scheduleFile()));
        EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("B1")));
        EXPECT_TRUE(manager.isBagScheduled(QStringLiteral("B2")));
        QStringList stored;
        for (const auto& row : storedRows())
            stored << row->BAG_BARCODE;
        EXPECT_TRUE(stored.contains(QStringLiteral("B1")) && stored.contains(QStringLiteral("B2")))
            << stored.join(u' ').toStdString();
        EXPECT_GE(whitelistRequests(), 1);
        DatabaseFiles::run(database, {QStringLiteral("DELETE FROM BAG_SCHEDULES")});
        ASSERT_TRUE(manager.loadBagSchedules());
    }
}

// The configured name is used only inside the configured folder: a file elsewhere is
// neither read nor deleted nor renamed.
TEST_F(BagScheduleImport, AConfiguredNameWithAPathIsRefusedBeforeAnyFileIsTouched)
{
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("B9;P1;10\n");
    }
    for (const QString& name : {QStringLiteral("../victim.txt"), victim, QStringLiteral("..\\victim.txt")}) {
        SCOPED_TRACE(name.toStdString());
        configure(true, true, u';', name);
        manager.importBagScheduleFile();
        TProgramErrorObject error;
        ASSERT_TRUE(ProgramErrorHandler->getFirstError(error));
        EXPECT_EQ(error.code, bsmFileUnreadable);
        EXPECT_TRUE(error.detail.endsWith(name)) << error.detail.toStdString();
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_FALSE(QFile::exists(victim + ".fehler"));
        EXPECT_FALSE(manager.isBagScheduled(QStringLiteral("B9")));
    }
}

} // namespace
