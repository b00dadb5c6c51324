/*
 * Checks the SQLite wrapper. TSqliteConnection opens a file, runs one statement at a time with
 * bound parameters through execute or query, and reports failures through errorMessage. Rows come
 * back in a TResultTable that is read by column name while stepping with moveFirst, next and eof.
 * TSqliteTransaction rolls back unless committed, and one can be opened inside another. The
 * fixture opens a fresh file holding table T (ID, N, R, S) before each test, while DatabaseFiles
 * gives a second, separate connection to the same file for setup and checks.
 */
#include "tests/support/DatabaseFiles.h"

#include "data/SqliteConnectionClass.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class SqliteConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { openNew(QStringLiteral("plain.db")); }

    // A new file with table T and whatever the statements add, open in `db`.
    void openNew(const QString& name, const QStringList& statements = {})
    {
        // The path is kept so the tests can reach the same file through DatabaseFiles' own
        // connections.
        file = files.path(name);
        DatabaseFiles::run(file, QStringList{QStringLiteral(
                                     "CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER, R REAL, S TEXT)")} +
                                     statements);
        // A failing ASSERT inside this helper ends only the helper, so callers in a loop go on to
        // the next case.
        ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadWrite));
    }

    qint64 count()
    {
        TResultTable result;
        EXPECT_TRUE(db.query(QStringLiteral("SELECT count(*) AS C FROM T"), {}, result));
        return result.fieldAsInteger(QStringLiteral("C"));
    }

    DatabaseFiles files;
    QString file;
    TSqliteConnection db;
};

TEST_F(SqliteConnectionTest, FieldsReadByNameWithNullAsZeroOrEmpty)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N, R, S) VALUES (NULL, NULL, NULL)")));
    // 1 << 40 is 1099511627776, beyond 32 bits, so the value must be bound as a 64-bit integer.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N, R, S) VALUES (?, ?, ?)"),
                           {qint64(1) << 40, 45356.123456, QStringLiteral("12")}));
    TResultTable result;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT N AS n, R, S FROM T ORDER BY ID"), {}, result));
    ASSERT_EQ(result.rowCount(), 2);
    // Column names come back as the statement wrote them, with the alias "n" in lower case.
    EXPECT_EQ(result.columnNames(), QStringList({"n", "R", "S"}));

    result.moveFirst();
    // Names are looked up without regard to case, so "N" finds "n". On the all-NULL row each field
    // reads 0, 0.0 or an empty string.
    EXPECT_EQ(result.fieldAsInteger(QStringLiteral("N")), 0);
    EXPECT_EQ(result.fieldAsDouble(QStringLiteral("R")), 0.0);
    EXPECT_EQ(result.fieldAsString(QStringLiteral("S")), QString());
    EXPECT_TRUE(result.fieldAsString(QStringLiteral("S")).isEmpty());

    result.next();
    EXPECT_EQ(result.fieldAsInteger(QStringLiteral("n")), qint64(1) << 40);
    EXPECT_EQ(result.fieldAsDouble(QStringLiteral("r")), 45356.123456);
    // Fields of another type convert as the database itself would.
    EXPECT_EQ(result.fieldAsInteger(QStringLiteral("R")), 45356);
    EXPECT_EQ(result.fieldAsInteger(QStringLiteral("S")), 12);
    EXPECT_EQ(result.fieldAsString(QStringLiteral("N")), QStringLiteral("1099511627776"));
    EXPECT_EQ(result.fieldAsString(QStringLiteral("R")), QStringLiteral("45356.123456"));
    // None of these conversions counts as a failure.
    EXPECT_FALSE(result.failed());

    result.next();
    EXPECT_TRUE(result.eof());
}

TEST_F(SqliteConnectionTest, UnknownColumnOrNoRowReadsEmptyAndMarksTheTable)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (7)")));
    TResultTable result;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT N FROM T"), {}, result));
    result.moveFirst();
    // An unknown name reads 0, marks the table as failed and puts the name in its message.
    EXPECT_EQ(result.fieldAsInteger(QStringLiteral("FIRST_NAME")), 0);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.errorMessage().contains(QStringLiteral("FIRST_NAME")));

    TResultTable empty;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT N FROM T WHERE N = 8"), {}, empty));
    empty.moveFirst();
    EXPECT_TRUE(empty.eof());
    // Reading past the last row, here of an empty result, also reads empty and marks the table as
    // failed.
    EXPECT_EQ(empty.fieldAsString(QStringLiteral("N")), QString());
    EXPECT_TRUE(empty.failed());
}

TEST_F(SqliteConnectionTest, BoundTextsAreValuesStoredAsUtf8)
{
    // The quote and statement separator stay part of the value because it is bound, not pasted
    // into the SQL; table T survives.
    const QString hostile = QStringLiteral("M\u00FCller'); DROP TABLE T; --");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (S) VALUES (?)"), {hostile}));
    TResultTable result;
    ASSERT_TRUE(db.query(QStringLiteral("SELECT S, hex(substr(S, 2, 1)) AS U FROM T WHERE S = ?"), {hostile},
                         result));
    ASSERT_EQ(result.rowCount(), 1);
    result.moveFirst();
    EXPECT_EQ(result.fieldAsString(QStringLiteral("S")), hostile);
    // The second character, ü, is stored as the two UTF-8 bytes C3 BC, not as a single byte.
    EXPECT_EQ(result.fieldAsString(QStringLiteral("U")), QStringLiteral("C3BC"));

    // An empty text stays a text, so that a search for it finds it.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (S) VALUES (?)"), {QString()}));
    ASSERT_TRUE(
        db.query(QStringLiteral("SELECT typeof(S) AS K FROM T WHERE S = ?"), {QStringLiteral("")}, result));
    ASSERT_EQ(result.rowCount(), 1);
    result.moveFirst();
    EXPECT_EQ(result.fieldAsString(QStringLiteral("K")), QStringLiteral("text"));
}

TEST_F(SqliteConnectionTest, RefusesWhatWouldNotRunAsWritten)
{
    struct Case
    {
        const char* name;
        QString sql;
        TSqlParams params;
    };
    const Case cases[] = {
        {"too few values", QStringLiteral("INSERT INTO T (N, S) VALUES (?, ?)"), {1}},
        {"too many values", QStringLiteral("INSERT INTO T (N) VALUES (?)"), {1, 2}},
        {"a second statement",
         QStringLiteral("INSERT INTO T (N) VALUES (1); INSERT INTO T (N) VALUES (2)"),
         {}},
        {"syntax error", QStringLiteral("INSERT INTO T VALUES ("), {}},
        {"no such table", QStringLiteral("INSERT INTO NOWHERE (N) VALUES (1)"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case fails with a message instead of running part of its work.
        EXPECT_FALSE(db.execute(c.sql, c.params));
        EXPECT_FALSE(db.errorMessage().isEmpty());
    }
    // Nothing was written, not even the first INSERT of the two-statement case.
    EXPECT_EQ(count(), 0);
    // A trailing separator or comment is no second statement.
    EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (1); -- done")));
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteConnectionTest, QueryDoesNotRunAStatementWithoutResultTable)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (1)")));
    TResultTable result;
    // query returns true for a statement that produces no columns but does not run it, so the row
    // stays.
    EXPECT_TRUE(db.query(QStringLiteral("DELETE FROM T"), {}, result));
    EXPECT_EQ(result.columnCount(), 0);
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteConnectionTest, TransactionRollsBackUnlessCommitted)
{
    {
        TSqliteTransaction transaction(db);
        ASSERT_TRUE(transaction.begun());
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (1)")));
        // The first row in an empty table with INTEGER PRIMARY KEY gets rowid 1.
        EXPECT_EQ(db.lastInsertRowId(), 1);
        // Reusing ID 1 breaks the primary key; the transaction then ends without commit and rolls
        // back the first insert too.
        EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)")));
    }
    // The failure that ended the transaction stays readable after the rollback.
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("UNIQUE")));
    EXPECT_EQ(count(), 0);
    {
        TSqliteTransaction transaction(db);
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (2)")));
        // Only a committed transaction keeps its rows.
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(count(), 1);
}

// SQLite takes back a whole transaction by itself after some failures (a full file, a
// trigger that rolls back).  The steps after it must not land on their own, each committed
// at once, while the ones before it are gone.
TEST_F(SqliteConnectionTest, NothingIsWrittenOnceSQLiteHasTakenTheTransactionBack)
{
    const struct
    {
        const char* name;
        QStringList setUp;
        QString failing;
    } causes[] = {
        {"a full file", {}, QStringLiteral("INSERT INTO T (S) VALUES (zeroblob(100000))")},
        {"a trigger that rolls back",
         {QStringLiteral("CREATE TRIGGER back BEFORE INSERT ON T WHEN NEW.N = 99 "
                         "BEGIN SELECT RAISE(ROLLBACK, 'taken back'); END")},
         QStringLiteral("INSERT INTO T (N) VALUES (99)")},
    };
    // The two later steps are a plain write and a write inside a transaction nested in the outer
    // one.
    const struct
    {
        const char* name;
        std::function<bool(TSqliteConnection&)> write;
    } laterSteps[] = {
        {"a plain write",
         [](TSqliteConnection& c) { return c.execute(QStringLiteral("INSERT INTO T (N) VALUES (2)")); }},
        {"a savepoint's write",
         [](TSqliteConnection& c) {
             TSqliteTransaction nested(c);
             return nested.begun() && c.execute(QStringLiteral("INSERT INTO T (N) VALUES (2)")) &&
                    nested.commit();
         }},
    };
    for (const auto& cause : causes) {
        for (const auto& later : laterSteps) {
            SCOPED_TRACE(std::string(cause.name) + ", then " + later.name);
            // Each pairing of cause and later step gets its own file, so leftovers from one cannot
            // affect the next.
            openNew(QStringLiteral("%1 %2.db").arg(QLatin1String(cause.name), QLatin1String(later.name)),
                    cause.setUp);
            TResultTable pages;
            ASSERT_TRUE(db.query(QStringLiteral("PRAGMA page_count"), {}, pages));
            // Limiting the file to its current page count stops it from growing, so the
            // 100000-byte blob fails with SQLite's disk-full error.
            ASSERT_TRUE(db.execute(
                QStringLiteral("PRAGMA max_page_count = %1").arg(pages.fieldAsInteger(u"page_count"))));
            {
                TSqliteTransaction outer(db);
                ASSERT_TRUE(outer.begun());
                ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (1)")));
                EXPECT_FALSE(db.execute(cause.failing));
                // The later write is refused instead of committing on its own outside the lost
                // transaction.
                EXPECT_FALSE(later.write(db));
                // The message must name the taken-back transaction, not just repeat the earlier
                // failure.
                EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("zurückgenommen")))
                    << db.errorMessage().toStdString();
                // Commit also refuses, since there is nothing left to commit.
                EXPECT_FALSE(outer.commit());
            }
            // Read through a separate connection: not even the first insert remains.
            EXPECT_EQ(DatabaseFiles::select(file, QStringLiteral("SELECT * FROM T")).rowCount(), 0);
            // Once the transaction object has ended, the connection writes again.
            EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N) VALUES (3)")));
            EXPECT_EQ(count(), 1);
        }
    }
}

TEST_F(SqliteConnectionTest, ANameTwiceReadsTheFirstColumnWhateverWasReadBefore)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N, S) VALUES (3, 'x')")));
    TResultTable result;
    // Joining T with itself gives one row with three columns: ID (a.N, 3), S ('x') and ID (b.ID,
    // 1).
    ASSERT_TRUE(db.query(QStringLiteral("SELECT a.N AS ID, a.S, b.ID FROM T a JOIN T b"), {}, result));
    ASSERT_EQ(result.columnCount(), 3);
    result.moveFirst();
    // The search for a name starts after the column found last, here the second ID.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(result.fieldAsString(u"s"), QStringLiteral("x"));
        // Both spellings return 3 from the first ID on every round, never b.ID's 1, even though
        // the search starts after the column found just before.
        EXPECT_EQ(result.fieldAsInteger(u"id"), 3);
        EXPECT_EQ(result.fieldAsInteger(QLatin1String("ID")), 3);
    }
    EXPECT_FALSE(result.failed());
}

// Statements and table names are kept between calls; a schema change made through another
// connection must show all the same.
TEST_F(SqliteConnectionTest, KeptStatementsFollowAnotherConnectionsSchemaChange)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (N, S) VALUES (1, 'a')")));
    const QString selectAll = QStringLiteral("SELECT * FROM T");
    TResultTable before;
    // This first run prepares and keeps the SELECT * statement.
    ASSERT_TRUE(db.query(selectAll, {}, before));
    EXPECT_EQ(before.columnCount(), 4);
    bool exists = false;
    // The table name lookup ignores case, so "t" finds T.
    ASSERT_TRUE(db.tableExists(QStringLiteral("t"), exists));
    EXPECT_TRUE(exists);

    // Another connection changes the schema, so the kept statement and table names are now out of
    // date.
    DatabaseFiles::run(file, {QStringLiteral("ALTER TABLE T ADD COLUMN EXTRA INTEGER DEFAULT 5"),
                              QStringLiteral("CREATE TABLE U (ID INTEGER PRIMARY KEY)")});
    TResultTable after;
    ASSERT_TRUE(db.query(selectAll, {}, after));
    // The same SQL text now returns five columns, so the kept statement was prepared again for the
    // new schema.
    ASSERT_EQ(after.columnCount(), 5);
    after.moveFirst();
    // The existing row reads the column's default of 5, and the other fields still read correctly.
    EXPECT_EQ(after.fieldAsInteger(u"EXTRA"), 5);
    EXPECT_EQ(after.fieldAsString(u"S"), QStringLiteral("a"));
    EXPECT_FALSE(after.failed());
    // U is found, so table names are not answered from the older list.
    ASSERT_TRUE(db.tableExists(QStringLiteral("U"), exists));
    EXPECT_TRUE(exists);

    DatabaseFiles::run(file, {QStringLiteral("DROP TABLE T")});
    ASSERT_TRUE(db.tableExists(QStringLiteral("T"), exists));
    // After T is dropped elsewhere, tableExists reports it gone and the kept SELECT fails.
    EXPECT_FALSE(exists);
    EXPECT_FALSE(db.query(selectAll, {}, after));
}

TEST(SqliteConnection, OpensOnlyDatabaseFiles)
{
    DatabaseFiles files;
    const QString garbage = files.path(QStringLiteral("garbage.data"));
    QFile out(garbage);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 4096 bytes of text without SQLite's file header, so neither open mode accepts the file.
    out.write(QByteArray(4096, 'x'));
    out.close();

    TSqliteConnection db;
    EXPECT_FALSE(db.open(garbage, TSqliteConnection::OpenMode::ReadOnly));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.errorMessage().isEmpty());

    const QString missing = files.path(QStringLiteral("missing.data"));
    // Opening a missing file read-write fails instead of creating it.
    EXPECT_FALSE(db.open(missing, TSqliteConnection::OpenMode::ReadWrite));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(SqliteConnection, FileNameReachesTheFileSystemAsUtf8)
{
    DatabaseFiles files;
    // Folder name with non-ASCII letters, which the path must carry to the file system intact.
    const QString folder = files.path(QStringLiteral("Daten \u00C4\u00D6\u00DC\u00DF"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Quorlane.data");
    DatabaseFiles::run(file, {QStringLiteral("CREATE TABLE T (N INTEGER)")});
    ASSERT_TRUE(QFile::exists(file));
    TSqliteConnection db;
    bool exists = false;
    ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadWrite));
    // Opening and reading the table through that path shows the file name reached the file system
    // as UTF-8.
    ASSERT_TRUE(db.tableExists(QStringLiteral("t"), exists));
    EXPECT_TRUE(exists);
}

TEST(SqliteConnection, BackupCopiesTheWholeDatabase)
{
    DatabaseFiles files;
    const QString file = files.path(QStringLiteral("source.db"));
    DatabaseFiles::run(
        file, {QStringLiteral("CREATE TABLE T (N INTEGER)"), QStringLiteral("INSERT INTO T VALUES (42)")});
    TSqliteConnection db;
    // A read-only connection is enough to make a backup.
    ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadOnly));
    const QString copy = files.path(QStringLiteral("copy.db"));
    ASSERT_TRUE(db.backupTo(copy)) << db.errorMessage().toStdString();
    TResultTable result = DatabaseFiles::select(copy, QStringLiteral("SELECT N FROM T"));
    result.moveFirst();
    // The copy opens on its own and holds the source's row.
    EXPECT_EQ(result.fieldAsInteger(QStringLiteral("N")), 42);
}

} // namespace
