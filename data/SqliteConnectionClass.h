#pragma once

#include "data/ResultTableClass.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <concepts>
#include <functional>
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

// A row of a statement being read (SqlRowClass.h).
class TSqlRow;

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

    // How long a statement waits for a lock that another connection holds, unless set.
    static constexpr int defaultBusyTimeoutMs = 5000;

    // The name goes to SQLite as UTF-8.  A file that is no database fails here, not at the
    // first read.
    bool open(const QString& fileName, OpenMode mode);
    void close();
    bool isOpen() const { return db != nullptr; }
    // 0: a statement that finds the lock held fails at once.  Kept across a new open.
    void setBusyTimeout(int ms);
    int getBusyTimeout() const { return busyTimeoutMs; }
    // The statements so far that a lock held by another connection refused, and what they
    // waited for it in all, in ms: each its whole busy time-out.  A caller tells by the
    // first whether what it asked for was refused, not absent, and by the second whether
    // one that must not stall waited.
    qint64 getLockRefusals() const { return lockRefusals; }
    qint64 getLockWaitedMs() const { return lockWaitedMs; }

    // One statement (a second one in the text is refused), each value bound to its '?';
    // the rows it yields are dropped.
    [[nodiscard]] bool execute(const QString& sql, const TSqlParams& params = {});
    // Reads the whole result of one statement.  A statement that yields no result table
    // (no columns: an UPDATE, say) is not run and leaves a table without columns.
    bool query(const QString& sql, const TSqlParams& params, TResultTable& result);
    // Steps through the rows of one statement and hands each to the reader, called as
    // readRow(TSqlRow&), in turn, without copying the result first; a field the reader asks
    // for that the statement lacks fails the call.  Defined in SqlRowClass.h.
    template <class TReadRow>
    bool forEachRow(const QString& sql, const TSqlParams& params, TReadRow&& readRow);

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
    [[nodiscard]] bool backupTo(const QString& fileName);

    const QString& errorMessage() const { return error; }

private:
    friend class TSqliteTransaction;

    // Whether SQLite has taken back the outer transaction of ours that is still open: after
    // a full disk, an I/O error or too little memory it may end the whole transaction by
    // itself, and a later write would then land on its own, without the ones before it.
    bool isOuterTransactionLost() const;
    // False, with the reason as the message, while it is lost.
    bool mayWrite();

    [[nodiscard]] bool run(const QString& sql, const TSqlParams& params, TResultTable* result);
    // The first field of the statement's first row, read straight from the statement: every
    // table operation asks for the schema's version this way.
    bool queryInteger(const QString& sql, qint64& value);
    // The kept or newly compiled statement of the text with every value bound; none for a
    // text of nothing but blanks.
    bool bindStatement(const QString& sql, const TSqlParams& params, sqlite3_stmt*& statement);
    // Hands the bound statement to the use, which steps it, and puts it back afterwards; a
    // text of nothing but blanks is no statement and succeeds.
    bool withStatement(const QString& sql, const TSqlParams& params,
                       const std::function<bool(sqlite3_stmt*)>& use);
    // One step: true while it yields a row; afterwards stepsEnded() tells whether the
    // statement ran to its end, or else leaves SQLite's message.
    bool stepToRow(sqlite3_stmt* statement);
    bool stepsEnded();
    int lastStep = 0;
    // The kept statement of the text, or a newly compiled one; none for a text of nothing
    // but blanks.
    bool prepare(const QString& sql, sqlite3_stmt*& statement);
    void finalizeStatements();
    bool fail();
    bool fail(const QString& message);

    sqlite3* db = nullptr;
    int busyTimeoutMs = defaultBusyTimeoutMs;
    qint64 lockRefusals = 0;
    qint64 lockWaitedMs = 0;
    QString error;
    // Set while a TSqliteTransaction of ours holds the connection's transaction.
    bool outerTransactionOpen = false;
    QHash<QString, sqlite3_stmt*> statements;
    // Upper-case names of the tables, and the schema version they were read at (-1: none).
    QSet<QString> tableNames;
    qint64 tableNamesVersion = -1;
};

// BEGIN IMMEDIATE TRANSACTION (the write lock, waited for while another connection holds
// it) on construction; ROLLBACK on destruction unless committed, so that a step that returns
// early leaves the file as it was.  Made while the connection is inside a transaction
// already, it is a savepoint of that one: committed, it stays only if the outer one is.  Once
// SQLite has taken back the outer one by itself, every write, savepoint and commit on the
// connection is refused until the outer object ends.
class TSqliteTransaction
{
public:
    explicit TSqliteTransaction(TSqliteConnection& connection);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;

    bool begun() const { return open; }
    [[nodiscard]] bool commit();

private:
    TSqliteConnection& connection;
    const bool nested;
    bool open = false;
};
