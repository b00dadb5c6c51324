#pragma once

#include "data/ResultTableClass.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value for one '?' of a statement.  Values reach the database only this way, never as
// text formatted into a statement.
class TSqlValue
{
public:
    using Value = std::variant<qint64, double, QString>;

    // Flags, enumerations, 32-bit numbers and ids alike are stored as 64-bit integers.
    template <std::integral T>
    TSqlValue(T value) : value(qint64(value))
    {}
    TSqlValue(double value) : value(value) {}
    TSqlValue(const QString& value) : value(value) {}

    const Value& get() const { return value; }

private:
    Value value;
};

using TSqlParams = std::vector<TSqlValue>;

// Texts read from many rows that repeat a few values (an instrument's serial number, a
// product's name): each value is converted once and then shared, which saves the
// conversion and the memory of every repetition.
class TSharedTexts
{
public:
    QString text(QByteArrayView utf8);

private:
    struct THash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
    };
    std::unordered_map<std::string, QString, THash, std::equal_to<>> texts;
};

// The current row of a statement being stepped through, valid only while the reader runs.
// Fields are addressed by column name (case-insensitive); a NULL field reads as 0 or as an
// empty text.  Asking for a column the statement does not yield reads 0 or empty too and
// fails the whole read.
class TSqlRow
{
public:
    explicit TSqlRow(sqlite3_stmt* statement);

    qint64 integer(const char* column);
    double real(const char* column);
    QString text(const char* column);
    QString text(const char* column, TSharedTexts& shared);

    bool failed() const { return !error.isEmpty(); }
    const QString& errorMessage() const { return error; }

private:
    int columnOf(const char* name);
    QByteArrayView utf8(int column) const;

    sqlite3_stmt* statement;
    std::vector<QByteArray> names;
    // Readers fetch the fields of a row in the same order every row, so the search for a
    // name starts after the column found last.
    int nextColumn = 0;
    QString error;
};

// One connection to a database file through SQLite's C API.  Every failure leaves SQLite's
// message in errorMessage().  A statement is compiled once per connection and kept for the
// later calls with the same text, which only bind their values anew.
class TSqliteConnection
{
public:
    enum class OpenMode
    {
        ReadOnly,
        ReadWrite,
        Create
    };

    TSqliteConnection() = default;
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    // The name goes to SQLite as UTF-8.  A file that is no database fails here, not at the
    // first read.
    bool open(const QString& fileName, OpenMode mode);
    void close();
    bool isOpen() const { return db != nullptr; }

    // One statement (a second one in the text is refused), each value bound to its '?';
    // the rows it yields are dropped.
    bool execute(const QString& sql, const TSqlParams& params = {});
    // Reads the whole result of one statement.  A statement that yields no result table
    // (no columns: an UPDATE, say) is not run and leaves a table without columns.
    bool query(const QString& sql, const TSqlParams& params, TResultTable& result);
    // Steps through the rows of one statement and hands each to the reader in turn, without
    // copying the result first; a field the reader asks for that the statement lacks fails
    // the call.
    bool forEachRow(const QString& sql, const TSqlParams& params, const std::function<void(TSqlRow&)>& readRow);

    // The upper-case texts of the result's "name" column, in place of what the set held.
    bool queryNames(const QString& sql, const TSqlParams& params, QSet<QString>& names);

    // Table names compare case-insensitively, as SQL names do.  Every table operation asks
    // first, so the names are kept and read again whenever the file's schema has changed,
    // through this connection or any other.
    bool tableExists(const QString& name, bool& exists);
    qint64 lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;
    // Copies the whole database into a new file with SQLite's backup API.
    bool backupTo(const QString& fileName);

    const QString& errorMessage() const { return error; }

private:
    friend class TSqliteTransaction;

    bool run(const QString& sql, const TSqlParams& params, TResultTable* result);
    // The kept or newly compiled statement of the text with every value bound; none for a
    // text of nothing but blanks.
    bool bindStatement(const QString& sql, const TSqlParams& params, sqlite3_stmt*& statement);
    // Hands the bound statement to the use, which steps it, and puts it back afterwards; a
    // text of nothing but blanks is no statement and succeeds.
    bool withStatement(const QString& sql, const TSqlParams& params, const std::function<bool(sqlite3_stmt*)>& use);
    // The kept statement of the text, or a newly compiled one; none for a text of nothing
    // but blanks.
    bool prepare(const QString& sql, sqlite3_stmt*& statement);
    void finalizeStatements();
    bool fail();
    bool fail(const QString& message);

    sqlite3* db = nullptr;
    QString error;
    QHash<QString, sqlite3_stmt*> statements;
    // Upper-case names of the tables, and the schema version they were read at (-1: none).
    QSet<QString> tableNames;
    qint64 tableNamesVersion = -1;
};

// BEGIN TRANSACTION on construction; ROLLBACK on destruction unless committed, so that a
// step that returns early leaves the file as it was.
class TSqliteTransaction
{
public:
    explicit TSqliteTransaction(TSqliteConnection& connection);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;

    bool begun() const { return open; }
    bool commit();

private:
    TSqliteConnection& connection;
    bool open = false;
};
