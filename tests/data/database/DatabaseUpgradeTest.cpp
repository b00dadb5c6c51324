/*
 * Checks how the versioning handler brings an older database file up to the current schema, using
 * copies of the template file that have had tables, columns or indexes removed. checkDatabase only
 * inspects a file and reports dbUpgradeNeeded when a table or column is missing. updateDatabase
 * first writes the day's backup and then adds what is missing; if any step fails, none of its
 * changes remain. openDatabase adds missing indexes and leaves tables alone. Errors gather in the
 * global ProgramErrorHandler, and the fake clock sets the day that names each backup.
 */
#include "tests/support/CollectedErrors.h"
#include "tests/support/DatabaseFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/VersioningFixture.h"

#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RecordTablesProducts.h"

#include <QMap>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct UpgradeColumnCase
{
    const char* table;
    const char* column;
    // Declared type as written in the schema; in lower case it is also the storage class typeof()
    // must report for the initial value, e.g. "REAL" expects "real".
    const char* type;
};

// Every column that a newer schema added, with the type and initial value an upgrade gives it.
const UpgradeColumnCase upgradeColumns[] = {
    {"INSTRUMENTS", "PIN_SETUP_UPDATE", "INTEGER"},
    {"INSTRUMENTS", "USER_LOCKOUT_UPDATE", "INTEGER"},
    {"INSTRUMENTS", "USER_UNLOCK_UPDATE", "INTEGER"},
    {"INSTRUMENTS", "DEVICE_CLOCK_UPDATE", "INTEGER"},
    {"INSTRUMENTS", "TIME_ACTIVATED", "REAL"},
    {"INSTRUMENTS", "ACTIVATED_BY", "INTEGER"},
    {"USERS", "NEXT_LOGON_ATTEMPT", "REAL"},
    {"USERS", "LAST_PIN_CHANGE", "REAL"},
    {"USERS", "DEVICE_ACCESS_STATE", "INTEGER"},
    {"USERS", "TIME_ACTIVATED", "REAL"},
    {"USERS", "ACTIVATED_BY", "INTEGER"},
    {"PRODUCTS", "TIME_ACTIVATED", "REAL"},
    {"PRODUCTS", "ACTIVATED_BY", "INTEGER"},
    {"RUN_RESULTS", "TIME_ACTIVATED", "REAL"},
    {"RUN_RESULTS", "ACTIVATED_BY", "INTEGER"},
    {"BAG_RESULTS", "TIME_ACTIVATED", "REAL"},
    {"BAG_RESULTS", "ACTIVATED_BY", "INTEGER"},
};

// Code of the error at index 0 of the global list, which the tests compare with dbUpgradeNeeded,
// dbNotOpen or dbUpgradeFailed.
int firstCode()
{
    TProgramErrorObject error;
    ProgramErrorHandler->getError(0, error);
    return error.code;
}

// Turns a template copy into a file of the older schema that lacks one column, e.g. ("USERS",
// "LAST_PIN_CHANGE") gives "ALTER TABLE USERS DROP COLUMN LAST_PIN_CHANGE"; the names go in
// unquoted.
QString dropColumn(const char* table, const char* column)
{
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(table), QLatin1String(column));
}

// The CREATE TABLE text SQLite keeps in sqlite_master, so a table in two files can be compared
// statement for statement, constraints and column order included.
QString tableSql(const QString& file, const QString& table)
{
    TResultTable result = DatabaseFiles::select(
        file, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    result.moveFirst();
    return result.fieldAsString(QStringLiteral("sql"));
}

// The file's own indexes, name and statement.
QMap<QString, QString> indexes(const QString& file)
{
    QMap<QString, QString> found;
    // sql IS NOT NULL skips the automatic indexes SQLite makes for PRIMARY KEY and UNIQUE
    // constraints, which have no statement, so only created indexes are counted.
    TResultTable rows = DatabaseFiles::select(
        file, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    for (rows.moveFirst(); !rows.eof(); rows.next())
        found.insert(rows.fieldAsString(QStringLiteral("name")), rows.fieldAsString(QStringLiteral("sql")));
    return found;
}

// Every table statement joined by ';' into one string that changes when any table or column
// changes; the inner ORDER BY name makes the same schema give the same string.
QString tablesSql(const QString& file)
{
    TResultTable rows = DatabaseFiles::select(
        file, QStringLiteral("SELECT group_concat(sql, ';') AS s FROM (SELECT sql FROM sqlite_master WHERE "
                             "type = 'table' ORDER BY name)"));
    rows.moveFirst();
    return rows.fieldAsString(QStringLiteral("s"));
}

// Listed in the ascending order QMap::keys() returns, so the list compares directly with
// indexes(file).keys().
const QStringList childIndexes = {"BAGS_RUN_ID",        "BAG_FINDINGS_BAG_ID", "BAG_SCHEDULES_BAG_BARCODE",
                                  "RUNS_PROCESS_START", "RUN_ERRORS_RUN_ID",   "RUN_FINDINGS_RUN_ID",
                                  "RUN_REVIEWS_RUN_ID"};

// A file as it was before the run tables and the whitelist had their indexes.
QStringList withoutIndexes(const QStringList& more = {})
{
    // The DROP INDEX statements come before the caller's extra ones, so an extra "DROP TABLE
    // RUN_REVIEWS" runs after that table's index is already gone.
    QStringList statements;
    for (const QString& index : childIndexes)
        statements << QStringLiteral("DROP INDEX %1").arg(index);
    return statements + more;
}

// Each test gets its own DatabaseFiles folder, a fake clock, and a versioning handler that reads
// the time from that clock.
class DatabaseUpgradeTest : public ::testing::Test
{
protected:
    // The handler signs and checks rows with the same fingerprint constant as the installed
    // settings.
    void SetUp() override { handler.setFingerprintConstant(installedSettings().fingerprintConstant()); }
    // The error list is global, so without clearing it one test's errors would count in the next
    // test.
    void TearDown() override { ProgramErrorHandler->clearErrors(); }

    // Path of the backup for the fake clock's starting day; the file name starts with that day as
    // yyyymmdd.
    QString backupPath() const { return files.path(QStringLiteral("20240305_QUORLANE_DATA.BAK")); }

    DatabaseFiles files;
    // Tests move this clock with clock.set to cross into a new day.
    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    TVersioningHandler handler{clock};
};

TEST_F(DatabaseUpgradeTest, CheckAsksForTheUpgradeOnlyWhereItHelps)
{
    // A file of 2048 identical bytes that SQLite cannot open as a database, the case that gives
    // dbNotOpen.
    QFile garbage(files.path(QStringLiteral("garbage.data")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(2048, '\x5a'));
    garbage.close();
    // Running no statements leaves a database file with no tables.
    const QString noTables = files.path(QStringLiteral("empty.data"));
    DatabaseFiles::run(noTables, {});

    struct Case
    {
        const char* name;
        QString file;
        // Any value other than 0 is the one error code the check must report.
        int code; // 0: passes
    };
    const Case cases[] = {
        {"the template", files.fromTemplate(), 0},
        // The open that follows reports the missing file.
        {"no file", files.path(QStringLiteral("missing.data")), 0},
        // Nothing to upgrade: the first table operation reports the missing table.
        {"no table at all", noTables, 0},
        {"no database", garbage.fileName(), dbNotOpen},
        {"without access history",
         files.fromTemplate({QStringLiteral("DROP TABLE ACCESS_HISTORY")}, QStringLiteral("a.data")),
         dbUpgradeNeeded},
        {"without runs", files.fromTemplate({QStringLiteral("DROP TABLE RUNS")}, QStringLiteral("b.data")),
         dbUpgradeNeeded},
        {"upgrade column lower-case",
         files.fromTemplate({QStringLiteral("ALTER TABLE USERS RENAME COLUMN "
                                            "LAST_PIN_CHANGE TO last_pin_change")},
                            QStringLiteral("c.data")),
         0},
    };
    // "no file" and "no table at all" pass because the check leaves those failures to later
    // operations. The lower-case column passes because column names match without regard to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handler.checkDatabase(c.file), c.code == 0);
        // Each failing case reports exactly one error, no more.
        EXPECT_EQ(ProgramErrorHandler->getErrorCount(), c.code == 0 ? 0 : 1);
        if (c.code != 0) {
            EXPECT_EQ(firstCode(), c.code);
        }
    }
    // The check only looks.
    EXPECT_FALSE(DatabaseFiles::tables(files.path(QStringLiteral("a.data")))
                     .contains(QStringLiteral("ACCESS_HISTORY")));
    // Checking a missing file does not create it.
    EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("missing.data"))));
}

TEST_F(DatabaseUpgradeTest, EachMissingColumnIsAddedLastWithItsTypeAndInitialValue)
{
    // Each column gets its own file, with two rows added before the column is dropped, so the
    // upgrade has existing rows to fill.
    for (const UpgradeColumnCase& c : upgradeColumns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString table = QLatin1String(c.table);
        const QString column = QLatin1String(c.column);
        const QString file = files.fromTemplate({
            QStringLiteral("INSERT INTO %1 (ID) VALUES (1)").arg(table),
            QStringLiteral("INSERT INTO %1 (ID) VALUES (2)").arg(table),
            dropColumn(c.table, c.column),
        });
        EXPECT_FALSE(handler.checkDatabase(file));
        EXPECT_EQ(firstCode(), dbUpgradeNeeded);

        // ALTER TABLE ADD COLUMN in SQLite always appends, so the restored column must be the
        // table's last one.
        ASSERT_TRUE(handler.updateDatabase(file)) << firstDetail().toStdString();
        EXPECT_EQ(DatabaseFiles::columns(file, table).last(), column);
        TResultTable rows = DatabaseFiles::select(
            file, QStringLiteral("SELECT typeof([%1]) AS T, [%1] AS V FROM %2").arg(column, table));
        ASSERT_EQ(rows.rowCount(), 2);
        for (rows.moveFirst(); !rows.eof(); rows.next()) {
            // A NULL would read "null" here; the upgrade stores 0 with the column's own storage
            // class, real 0.0 for REAL and integer 0 for INTEGER.
            EXPECT_EQ(rows.fieldAsString(QStringLiteral("T")), QString::fromLatin1(c.type).toLower());
            EXPECT_EQ(rows.fieldAsDouble(QStringLiteral("V")), 0.0);
        }
        TResultTable declared = DatabaseFiles::select(
            file, QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, column});
        declared.moveFirst();
        EXPECT_EQ(declared.fieldAsString(QStringLiteral("type")), QLatin1String(c.type));

        EXPECT_TRUE(handler.checkDatabase(file));
        // The next iteration's file then gets its own copy on the same day, instead of finding
        // this iteration's copy already there, which OneBackupADay shows is kept.
        QFile::remove(backupPath());
    }
}

TEST_F(DatabaseUpgradeTest, TwoMissingColumnsOfDifferentTablesInOneUpgrade)
{
    const QString file = files.fromTemplate({
        QStringLiteral("INSERT INTO USERS (LOG_ON_NAME, FINGERPRINT) VALUES ('anna', 'abc')"),
        QStringLiteral("INSERT INTO BAG_RESULTS (BARCODE) VALUES ('B1')"),
        dropColumn("USERS", "LAST_PIN_CHANGE"),
        dropColumn("BAG_RESULTS", "ACTIVATED_BY"),
    });
    // A single updateDatabase call fills gaps in two different tables.
    ASSERT_TRUE(handler.updateDatabase(file));
    TResultTable user = DatabaseFiles::select(file, QStringLiteral("SELECT * FROM USERS"));
    user.moveFirst();
    // The row that existed keeps its own values and gains the new column with the initial 0.
    EXPECT_EQ(user.fieldAsString(QStringLiteral("LOG_ON_NAME")), QStringLiteral("anna"));
    EXPECT_EQ(user.fieldAsString(QStringLiteral("LAST_PIN_CHANGE")), QStringLiteral("0"));
    TResultTable bag =
        DatabaseFiles::select(file, QStringLiteral("SELECT typeof(ACTIVATED_BY) AS T FROM BAG_RESULTS"));
    bag.moveFirst();
    EXPECT_EQ(bag.fieldAsString(QStringLiteral("T")), QStringLiteral("integer"));
    EXPECT_TRUE(handler.checkDatabase(file));
}

TEST_F(DatabaseUpgradeTest, CreatesTheAccessHistoryAsTheTemplateHasIt)
{
    const QString file = files.fromTemplate({QStringLiteral("DROP TABLE ACCESS_HISTORY")});
    ASSERT_TRUE(handler.updateDatabase(file));
    // The created table must match the template's CREATE statement exactly, column order and
    // constraints included.
    EXPECT_EQ(tableSql(file, QStringLiteral("ACCESS_HISTORY")),
              tableSql(DatabaseFiles::templatePath(), QStringLiteral("ACCESS_HISTORY")));
    EXPECT_TRUE(handler.checkDatabase(file));
}

TEST_F(DatabaseUpgradeTest, AnotherMissingTableIsNotCreatedSoTheQuestionReturns)
{
    const QString file =
        files.fromTemplate({QStringLiteral("DROP TABLE RUNS"), QStringLiteral("DROP TABLE ACCESS_HISTORY")});
    // The upgrade succeeds even though it creates only ACCESS_HISTORY; no other missing table is
    // rebuilt, so the next check asks again.
    EXPECT_TRUE(handler.updateDatabase(file));
    const QSet<QString> tables = DatabaseFiles::tables(file);
    EXPECT_TRUE(tables.contains(QStringLiteral("ACCESS_HISTORY")));
    EXPECT_FALSE(tables.contains(QStringLiteral("RUNS")));
    EXPECT_FALSE(handler.checkDatabase(file));
    EXPECT_EQ(firstCode(), dbUpgradeNeeded);
}

TEST_F(DatabaseUpgradeTest, AFailingStatementLeavesTheFileAsItWas)
{
    // The last step, the initial values of BAG_RESULTS.ACTIVATED_BY, is refused.
    const QString file = files.fromTemplate({
        QStringLiteral("INSERT INTO BAG_RESULTS (BARCODE) VALUES ('B1')"),
        dropColumn("USERS", "LAST_PIN_CHANGE"),
        dropColumn("BAG_RESULTS", "ACTIVATED_BY"),
        QStringLiteral("DROP TABLE ACCESS_HISTORY"),
        QStringLiteral(
            "CREATE TRIGGER REFUSE BEFORE UPDATE ON BAG_RESULTS BEGIN SELECT RAISE(ABORT, 'refused'); END"),
    });
    // The trigger aborts the UPDATE that sets the initial values, and the whole upgrade reports
    // one dbUpgradeFailed error carrying the trigger's message.
    EXPECT_FALSE(handler.updateDatabase(file));
    EXPECT_EQ(ProgramErrorHandler->getErrorCount(), 1);
    EXPECT_EQ(firstCode(), dbUpgradeFailed);
    EXPECT_TRUE(firstDetail().contains(QStringLiteral("refused")));

    // The earlier steps did not survive: the table and both columns are still missing, so the
    // steps were committed together or not at all.
    EXPECT_FALSE(DatabaseFiles::tables(file).contains(QStringLiteral("ACCESS_HISTORY")));
    EXPECT_FALSE(
        DatabaseFiles::columns(file, QStringLiteral("USERS")).contains(QStringLiteral("LAST_PIN_CHANGE")));
    EXPECT_FALSE(
        DatabaseFiles::columns(file, QStringLiteral("BAG_RESULTS")).contains(QStringLiteral("ACTIVATED_BY")));
}

TEST_F(DatabaseUpgradeTest, BacksUpFirstAndRefusesWithoutTheCopy)
{
    const QString file = files.fromTemplate({dropColumn("USERS", "LAST_PIN_CHANGE")});
    // Something that is no file stands where today's copy belongs.
    ASSERT_TRUE(QDir().mkpath(backupPath()));
    // Without the copy the upgrade refuses before changing anything in the file.
    EXPECT_FALSE(handler.updateDatabase(file));
    EXPECT_EQ(firstCode(), dbUpgradeFailed);
    EXPECT_FALSE(
        DatabaseFiles::columns(file, QStringLiteral("USERS")).contains(QStringLiteral("LAST_PIN_CHANGE")));
    // No partial backup or other file is left beside the database; entryList with QDir::Files
    // ignores the blocking directory.
    EXPECT_EQ(QDir(files.path({})).entryList(QDir::Files), QStringList{QStringLiteral("Quorlane.data")});

    ASSERT_TRUE(QDir(backupPath()).removeRecursively());
    // With the path free, the same file upgrades, and the copy written first shows the file's
    // state before the change.
    ASSERT_TRUE(handler.updateDatabase(file));
    // The copy holds the file as it was before the upgrade.
    EXPECT_FALSE(DatabaseFiles::columns(backupPath(), QStringLiteral("USERS"))
                     .contains(QStringLiteral("LAST_PIN_CHANGE")));
    EXPECT_TRUE(
        DatabaseFiles::columns(file, QStringLiteral("USERS")).contains(QStringLiteral("LAST_PIN_CHANGE")));
}

TEST_F(DatabaseUpgradeTest, OneBackupADay)
{
    const QString file = files.fromTemplate({QStringLiteral("INSERT INTO RUNS (LOGFILE) VALUES ('first')")});
    // Counts RUNS rows in a given file, showing which state of the source a copy holds.
    const auto runs = [](const QString& copy) {
        return DatabaseFiles::select(copy, QStringLiteral("SELECT ID FROM RUNS")).rowCount();
    };
    EXPECT_TRUE(handler.backupDatabase(file));
    DatabaseFiles::run(file, {QStringLiteral("INSERT INTO RUNS (LOGFILE) VALUES ('second')")});
    clock.set(encodeDateTime(2024, 3, 5, 23, 59, 59));
    // A second backup late on the same day returns true but keeps the first copy, which still has
    // one row, not two.
    EXPECT_TRUE(handler.backupDatabase(file));
    EXPECT_EQ(runs(backupPath()), 1);

    clock.set(encodeDateTime(2024, 3, 6, 0, 0, 0));
    // Just after midnight the new day gets its own file with both rows, and the previous day's
    // copy is left unchanged.
    EXPECT_TRUE(handler.backupDatabase(file));
    EXPECT_EQ(runs(files.path(QStringLiteral("20240306_QUORLANE_DATA.BAK"))), 2);
    EXPECT_EQ(runs(backupPath()), 1);

    clock.set(encodeDateTime(2024, 3, 7, 8, 0, 0));
    // With no source file the backup fails and no file is created for that day.
    EXPECT_FALSE(handler.backupDatabase(files.path(QStringLiteral("missing.data"))));
    EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("20240307_QUORLANE_DATA.BAK"))));
}

TEST_F(DatabaseUpgradeTest, OpenAddsTheIndexesAsTheTemplateHasThem)
{
    const QMap<QString, QString> expected = indexes(DatabaseFiles::templatePath());
    // The template's own indexes are exactly childIndexes, so expected covers every case.
    ASSERT_EQ(expected.keys(), childIndexes);
    struct Case
    {
        const char* name;
        QStringList statements;
        QStringList added;
    };
    const Case cases[] = {
        {"every table", {}, childIndexes},
        // A table the file lacks stays missing, and so does its index.
        {"without run reviews",
         {QStringLiteral("DROP TABLE RUN_REVIEWS")},
         {"BAGS_RUN_ID", "BAG_FINDINGS_BAG_ID", "BAG_SCHEDULES_BAG_BARCODE", "RUNS_PROCESS_START",
          "RUN_ERRORS_RUN_ID", "RUN_FINDINGS_RUN_ID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file named after the case, with every child index dropped first.
        const QString file = files.fromTemplate(withoutIndexes(c.statements), QLatin1String(c.name));
        const QString tablesBefore = tablesSql(file);
        ASSERT_TRUE(indexes(file).isEmpty());
        // An older file without them is no reason for the upgrade question.
        EXPECT_EQ(handler.checkDatabase(file), c.statements.isEmpty());

        // openDatabase adds indexes whether or not the check asked for an upgrade.
        ASSERT_TRUE(handler.openDatabase(file));
        const QMap<QString, QString> added = indexes(file);
        // With RUN_REVIEWS dropped, only its index RUN_REVIEWS_RUN_ID is skipped, and the open
        // still succeeds.
        EXPECT_EQ(added.keys(), c.added);
        for (const QString& name : c.added)
            EXPECT_EQ(added.value(name), expected.value(name));
        // Tables and columns stay as they were, so older programs still read the file.
        EXPECT_EQ(tablesSql(file), tablesBefore);
    }
}

TEST_F(DatabaseUpgradeTest, AFileThatCannotBeWrittenNowOpensWithoutTheIndexes)
{
    const QString file = files.fromTemplate(withoutIndexes());
    {
        // Another program is writing; a read-only file refuses the indexes the same way.
        TSqliteConnection writer;
        ASSERT_TRUE(writer.open(file, TSqliteConnection::OpenMode::ReadWrite));
        ASSERT_TRUE(writer.execute(QStringLiteral("BEGIN IMMEDIATE")));
        // The open still succeeds and reports no error even though the indexes could not be
        // written.
        ASSERT_TRUE(handler.openDatabase(file));
        EXPECT_EQ(ProgramErrorHandler->getErrorCount(), 0);
        // The indexes only speed up reads: the start does not stall for the writer.
        EXPECT_GT(handler.getLockRefusals(), 0) << "the writer's lock refused the indexes";
        // The lock refusal returns at once; no time is spent waiting for the writer.
        EXPECT_EQ(handler.getLockWaitedMs(), 0);
        std::unique_ptr<TResultTable> bags;
        // Reads work without the indexes, only without their speed-up.
        EXPECT_TRUE(handler.executeQuery(QStringLiteral("SELECT * FROM BAGS WHERE RUN_ID = ?"), {1}, bags));
        EXPECT_TRUE(indexes(file).isEmpty());
        ASSERT_TRUE(writer.execute(QStringLiteral("ROLLBACK")));
    }
    // Once the writer has rolled back, the next open adds every index.
    ASSERT_TRUE(handler.openDatabase(file));
    EXPECT_EQ(indexes(file).keys(), childIndexes);
}

// A file of an older schema: its rows were signed without the columns it lacks.  The
// upgrade signs them anew with those columns; a row changed since keeps its fingerprint and
// is still refused, and so is every row of a table that gained no column.
TEST_F(DatabaseUpgradeTest, SignsAnewOnlyTheRowsThatMatchedWithoutTheAddedColumns)
{
    const QString file = files.fromTemplate();
    // Reads the stored FINGERPRINT column directly, bypassing the handler's check.
    const auto fingerprint = [&](const QString& table, qint64 id) {
        TResultTable rows = DatabaseFiles::select(
            file, QStringLiteral("SELECT FINGERPRINT FROM %1 WHERE ID = ?").arg(table), {id});
        rows.moveFirst();
        return rows.fieldAsString(QStringLiteral("FINGERPRINT"));
    };
    // Each table, by the operation that adds its rows, with the columns it lacked; its first
    // two rows have the IDs 1 and 2.
    const auto eachTable = [](auto&& step) {
        step(&TDatabaseHandler::addUser, {"NEXT_LOGON_ATTEMPT", "LAST_PIN_CHANGE", "DEVICE_ACCESS_STATE",
                                          "TIME_ACTIVATED", "ACTIVATED_BY"});
        step(&TDatabaseHandler::addInstrument,
             {"PIN_SETUP_UPDATE", "USER_LOCKOUT_UPDATE", "USER_UNLOCK_UPDATE", "DEVICE_CLOCK_UPDATE",
              "TIME_ACTIVATED", "ACTIVATED_BY"});
        step(&TDatabaseHandler::addProduct, {"TIME_ACTIVATED", "ACTIVATED_BY"});
        step(&TDatabaseHandler::addRunResult, {"TIME_ACTIVATED", "ACTIVATED_BY"});
        step(&TDatabaseHandler::addBagResult, {"TIME_ACTIVATED", "ACTIVATED_BY"});
    };
    const qint64 sound = 1;
    const qint64 changed = 2;

    // The handler adds two records per table, so rows 1 and 2 start with fingerprints it made
    // itself.
    ASSERT_TRUE(handler.openDatabase(file));
    eachTable([&]<VersionedRecord TRecord>(bool (TDatabaseHandler::*add)(TRecord&), const TColumnNames&) {
        TRecord first;
        TRecord second;
        ASSERT_TRUE((handler.*add)(first));
        ASSERT_TRUE((handler.*add)(second));
    });
    // Closed before other connections rewrite the rows underneath it.
    handler.closeDatabase();
    const QStringList plainTables = {"BAG_FINDINGS", "RUN_FINDINGS",  "LIMITS",        "SETUPS",
                                     "SETTINGS",     "BAGS",          "RUNS",          "RUN_REVIEWS",
                                     "RUN_ERRORS",   "BAG_SCHEDULES", "ACCESS_HISTORY"};
    // One row per table that gained no column, with a fixed fingerprint text the upgrade must
    // leave as it is.
    for (const QString& table : plainTables)
        DatabaseFiles::run(file, {QStringLiteral("INSERT INTO %1 (ID, FINGERPRINT) VALUES (100, "
                                                 "'0123456789abcdef')")
                                      .arg(table)});
    QMap<QString, QString> changedFingerprints;
    eachTable([&]<VersionedRecord TRecord>(bool (TDatabaseHandler::*)(TRecord&), const TColumnNames& older) {
        const QString table = tableName(TTableRow<TRecord>::table);
        // Row 2 is changed after being signed as the older schema, so its fingerprint no longer
        // matches its content; the value is saved to compare after the upgrade.
        signAsAnOlderSchema<TRecord>(file, older);
        DatabaseFiles::run(
            file, {QStringLiteral("UPDATE %1 SET CREATED_BY = 99 WHERE ID = %2").arg(table).arg(changed)});
        changedFingerprints.insert(table, fingerprint(table, changed));
    });

    // firstDetail() is streamed into the failure message to show why the upgrade was refused.
    ASSERT_TRUE(handler.updateDatabase(file)) << firstDetail().toStdString();
    ASSERT_TRUE(handler.openDatabase(file));
    eachTable([&]<VersionedRecord TRecord>(bool (TDatabaseHandler::*)(TRecord&), const TColumnNames&) {
        const QString table = tableName(TTableRow<TRecord>::table);
        SCOPED_TRACE(table.toStdString());
        TRecord read;
        read.ID = sound;
        ASSERT_TRUE(handler.getRecord(read));
        // Row 1 matched before the upgrade, so it now carries a fresh fingerprint that is valid,
        // and what the handler read equals what is stored.
        EXPECT_NE(read.FINGERPRINT, invalidFingerprint);
        EXPECT_EQ(fingerprint(table, sound), read.FINGERPRINT);
        read.ID = changed;
        ASSERT_TRUE(handler.getRecord(read));
        // Row 2 still reads as invalid, and its stored fingerprint is exactly the one saved before
        // the upgrade.
        EXPECT_EQ(read.FINGERPRINT, invalidFingerprint);
        EXPECT_EQ(fingerprint(table, changed), changedFingerprints.value(table));
    });
    for (const QString& table : plainTables) {
        SCOPED_TRACE(table.toStdString());
        // Tables that gained no column keep their fingerprints untouched.
        EXPECT_EQ(fingerprint(table, 100), QStringLiteral("0123456789abcdef"));
    }
}

} // namespace
