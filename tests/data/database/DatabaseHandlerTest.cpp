/*
 * Tests the database handler: opening files and why an open fails, whether an open database is
 * usable, and whether a copy holds the same rows as its original. It also checks the codes of
 * table checks and how they are numbered, and free queries that hand a result table to the caller.
 * Files come from DatabaseFiles, so each test starts from the generated template. Failures are
 * read back from the global ProgramErrorHandler in the order they were added. Several tests add a
 * code of their own, 4711, first, to show that a check neither clears nor adds codes.
 */
#include "tests/support/CollectedErrors.h"
#include "tests/support/DatabaseFiles.h"

#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"

#include <gtest/gtest.h>

namespace {

// Reads codes by index until getError fails, so the vector keeps the order in which they were
// collected.
std::vector<int> collectedCodes()
{
    std::vector<int> codes;
    TProgramErrorObject error;
    for (int i = 0; ProgramErrorHandler->getError(i, error); ++i)
        codes.push_back(error.code);
    return codes;
}

class DatabaseHandlerTest : public ::testing::Test
{
protected:
    // The collector is global, so clearing it here keeps codes from reaching the next test.
    void TearDown() override { ProgramErrorHandler->clearErrors(); }

    DatabaseFiles files;
    TDatabaseHandler handler;
};

TEST_F(DatabaseHandlerTest, OpenReportsWhyAFileCannotServe)
{
    QFile garbage(files.path(QStringLiteral("garbage.data")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("This is no database, however long it is.");
    garbage.close();
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("folder.data"))));

    struct Case
    {
        const char* name;
        QString file;
        std::vector<int> codes;
    };
    // A path that does not exist, a file of text and a folder with a database name; only the first
    // counts as missing.
    const Case cases[] = {
        {"missing", files.path(QStringLiteral("missing.data")), {dbFileMissing}},
        {"no database", garbage.fileName(), {dbNotOpen}},
        {"a folder", files.path(QStringLiteral("folder.data")), {dbNotOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid file is opened first in every case so the failed open can be seen to close it.
        ASSERT_TRUE(handler.openDatabase(files.fromTemplate()));
        EXPECT_FALSE(handler.openDatabase(c.file));
        EXPECT_EQ(collectedCodes(), c.codes);
        // The file open before is closed, not kept.
        EXPECT_FALSE(handler.isDatabaseUsable());
        // The failed open must not create the missing file.
        EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("missing.data"))));
    }
}

TEST_F(DatabaseHandlerTest, OpensAFileWhoseNameIsNotAscii)
{
    const QString folder = files.path(QStringLiteral("Gr\u00FC\u00DFe"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(DatabaseFiles::templatePath(), folder + QStringLiteral("/Quorlane.data")));
    QFile::setPermissions(folder + QStringLiteral("/Quorlane.data"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(handler.openDatabase(folder + QStringLiteral("/Quorlane.data")));
    EXPECT_TRUE(handler.isDatabaseUsable());
    // The open leaves no second file in the folder beside the database.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Quorlane.data")});
}

TEST_F(DatabaseHandlerTest, UsabilityAsksForDeviceTypesAndLeavesTheCollectorAlone)
{
    ProgramErrorHandler->clearErrors();
    ProgramErrorHandler->addError(4711);
    // With no database open the handler is not usable.
    EXPECT_FALSE(handler.isDatabaseUsable());

    const QString withoutCatalogue =
        files.fromTemplate({QStringLiteral("DROP TABLE DEVICE_TYPES")}, QStringLiteral("old.data"));
    const QString current = files.fromTemplate();
    // The template without DEVICE_TYPES is not usable, the full one is, and a closed handler is
    // not.
    ASSERT_TRUE(handler.openDatabase(withoutCatalogue));
    ProgramErrorHandler->addError(4711);
    EXPECT_FALSE(handler.isDatabaseUsable());
    ASSERT_TRUE(handler.openDatabase(current));
    ProgramErrorHandler->addError(4711);
    EXPECT_TRUE(handler.isDatabaseUsable());
    handler.closeDatabase();
    EXPECT_FALSE(handler.isDatabaseUsable());
    // No code other than the test's own 4711 is there, so none of the checks reported anything.
    EXPECT_EQ(collectedCodes(), std::vector<int>{4711});
}

// Before a workspace is given up, its database must live on whole in the local copy.
TEST_F(DatabaseHandlerTest, AWholeCopyIsIntactAndHoldsTheSameRows)
{
    const QString original = files.copyOfTemplate(QStringLiteral("original.data"));
    const auto copyOf = [&](const char* name, const QStringList& changes) {
        const QString copy = files.path(QLatin1String(name));
        EXPECT_TRUE(QFile::copy(original, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        DatabaseFiles::run(copy, changes);
        return copy;
    };
    const QString damaged = copyOf("damaged.data", {});
    {
        // A page in the middle of the file overwritten, as a failed disk leaves it.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The offset is half the size rounded down to a multiple of 4096, e.g. 100000 bytes gives
        // 50000 and then 49152, so one aligned 4096-byte block is overwritten.
        ASSERT_TRUE(file.seek(file.size() / 2 / 4096 * 4096));
        // The QFile closes at the end of the block, so the bytes are in the file before any check
        // reads it.
        file.write(QByteArray(4096, '\x5a'));
    }
    // Only an identical copy counts as whole; one row more or less, a dropped table, damage or a
    // missing copy all fail.
    const struct
    {
        const char* name;
        QString copy;
        bool whole;
    } cases[] = {
        {"the same file", copyOf("same.data", {}), true},
        {"a row more in the copy",
         copyOf("more.data", {QStringLiteral("INSERT INTO ACCESS_HISTORY (LOGGED_EVENT) VALUES (100)")}),
         false},
        {"a row less in the copy", copyOf("less.data", {QStringLiteral("DELETE FROM USERS")}), false},
        {"a table missing in the copy", copyOf("missing.data", {QStringLiteral("DROP TABLE RUN_REVIEWS")}),
         false},
        {"a damaged copy", damaged, false},
        {"no copy", files.path(QStringLiteral("none.data")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramErrorHandler->clearErrors();
        ProgramErrorHandler->addError(4711);
        // isWholeCopy answers by its result alone and leaves the collector as it was.
        EXPECT_EQ(handler.isWholeCopy(c.copy, original), c.whole);
        EXPECT_EQ(collectedCodes(), std::vector<int>{4711});
    }
    // A missing original fails too, even against a real copy.
    EXPECT_FALSE(handler.isWholeCopy(original, files.path(QStringLiteral("none.data")))) << "no original";
}

TEST_F(DatabaseHandlerTest, TableCheckCodes)
{
    ProgramErrorHandler->clearErrors();
    // Before any open the check fails with dbNotOpen.
    EXPECT_FALSE(handler.checkTable(DatabaseTable::Runs));
    EXPECT_EQ(collectedCodes(), std::vector<int>{dbNotOpen});

    // The lookup ignores the case of a name, as SQL does.
    ASSERT_TRUE(handler.openDatabase(files.fromTemplate({
        QStringLiteral("DROP TABLE RUNS"),
        QStringLiteral("DROP TABLE INSTRUMENTS"),
        QStringLiteral("ALTER TABLE USERS RENAME TO U"),
        QStringLiteral("ALTER TABLE U RENAME TO users"),
    })));
    // Missing tables give codes ending in 01, while the renamed users table and the untouched
    // DEVICE_TYPES give none.
    struct Case
    {
        DatabaseTable table;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {DatabaseTable::Runs, {11901}},
        {DatabaseTable::Instruments, {10801}},
        {DatabaseTable::Users, {}},
        {DatabaseTable::DeviceTypes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tableName(c.table).toStdString());
        ProgramErrorHandler->clearErrors();
        // The check succeeds exactly when no code is expected.
        EXPECT_EQ(handler.checkTable(c.table), c.codes.empty());
        EXPECT_EQ(collectedCodes(), c.codes);
    }

    // An earlier step's code makes every later check fail, so an operation stops there.
    ProgramErrorHandler->clearErrors();
    // Runs adds 11901; Users then fails because that code is already there, yet adds none of its
    // own.
    EXPECT_FALSE(handler.checkTable(DatabaseTable::Runs));
    EXPECT_FALSE(handler.checkTable(DatabaseTable::Users));
    EXPECT_EQ(collectedCodes(), std::vector<int>{11901});
}

TEST_F(DatabaseHandlerTest, TableNumbersMakeTheCodes)
{
    struct Case
    {
        DatabaseTable table;
        TableFailure kind;
        int code;
    };
    // The cases share a pattern: the last two digits follow the failure kind, as both SqliteFailed
    // cases end in 05, and the digits before them follow the table, as Settings gives 112 and
    // AccessHistory 123.
    const Case cases[] = {
        {DatabaseTable::DeviceConfigurations, TableFailure::Missing, 10101},
        {DatabaseTable::DeviceTypes, TableFailure::NoSearchKey, 10417},
        {DatabaseTable::Instruments, TableFailure::InsertFailed, 10814},
        {DatabaseTable::Setups, TableFailure::NoRow, 11106},
        {DatabaseTable::Settings, TableFailure::SqliteFailed, 11205},
        {DatabaseTable::BagSchedules, TableFailure::UpdateFailed, 12016},
        {DatabaseTable::AccessHistory, TableFailure::SqliteFailed, 12305},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableErrorCode(c.table, c.kind), c.code) << tableName(c.table).toStdString();
}

class FreeQueryTest : public DatabaseHandlerTest
{
protected:
    void SetUp() override
    {
        // Two rows: B1 with a non-ASCII description, B2 without one.
        ASSERT_TRUE(handler.openDatabase(files.fromTemplate({
            QStringLiteral("INSERT INTO BAG_RESULTS (BARCODE, DESCRIPTION) VALUES ('B1', 'H\u00E4molyse')"),
            QStringLiteral("INSERT INTO BAG_RESULTS (BARCODE) VALUES ('B2')"),
        })));
    }
};

TEST_F(FreeQueryTest, HandsTheWholeResultToTheCaller)
{
    std::unique_ptr<TResultTable> result;
    // The two values bind to the two placeholders in order, and the handler fills the caller's
    // pointer.
    ASSERT_TRUE(handler.executeQuery(
        QStringLiteral(
            "SELECT BARCODE, DESCRIPTION, TIME_CREATED FROM BAG_RESULTS WHERE BARCODE IN (?, ?) ORDER BY ID"),
        {QStringLiteral("B1"), QStringLiteral("B2")}, result));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->rowCount(), 2);
    result->moveFirst();
    EXPECT_EQ(result->fieldAsString(QStringLiteral("DESCRIPTION")), QStringLiteral("H\u00E4molyse"));
    result->next();
    // On the B2 row the unset description reads as an empty QString and TIME_CREATED as 0.0.
    EXPECT_EQ(result->fieldAsString(QStringLiteral("DESCRIPTION")), QString());
    EXPECT_EQ(result->fieldAsDouble(QStringLiteral("TIME_CREATED")), 0.0);
}

TEST_F(FreeQueryTest, FailuresLeaveTheCallerWithoutATable)
{
    struct Case
    {
        const char* name;
        QString sql;
        int code;
        QString detail;
    };
    // A column that does not exist fails in SQLite and its name shows in the detail; a DELETE and
    // blank text give no result table, and an empty detail asks nothing of the text.
    const Case cases[] = {
        {"SQLite fails", QStringLiteral("SELECT NOTHING FROM BAG_RESULTS"), dbQueryFailed,
         QStringLiteral("NOTHING")},
        {"no result table", QStringLiteral("DELETE FROM BAG_RESULTS"), dbNoResultTable, {}},
        {"empty text", QStringLiteral("  "), dbNoResultTable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer starts filled so the test can see the failure reset it.
        auto result = std::make_unique<TResultTable>();
        EXPECT_FALSE(handler.executeQuery(c.sql, {}, result));
        EXPECT_FALSE(result);
        EXPECT_EQ(collectedCodes(), std::vector<int>{c.code});
        EXPECT_TRUE(firstDetail().contains(c.detail)) << firstDetail().toStdString();
    }

    // The statement that yields no table did not run.
    std::unique_ptr<TResultTable> rows;
    // Both rows are still there, so the DELETE was refused before it ran.
    ASSERT_TRUE(handler.executeQuery(QStringLiteral("SELECT ID FROM BAG_RESULTS"), {}, rows));
    EXPECT_EQ(rows->rowCount(), 2);

    handler.closeDatabase();
    // After closing, the call fails with dbNotOpen and resets the pointer again.
    EXPECT_FALSE(handler.executeQuery(QStringLiteral("SELECT ID FROM BAG_RESULTS"), {}, rows));
    EXPECT_FALSE(rows);
    EXPECT_EQ(collectedCodes(), std::vector<int>{dbNotOpen});
}

} // namespace
