#include "data/SqliteConnectionClass.h"

#include "data/UTF8Strings.h"

#include <memory>
#include <sqlite3.h>

namespace {

// Enough for every statement of the table operations; the free queries of run evaluation
// add a few texts of their own.  When it is full, the kept statements start anew.
constexpr qsizetype keptStatementLimit = 100;

// Put back after every call, with its values released, so that no statement holds the file
// or its bound texts between calls.
class StatementReset
{
public:
    explicit StatementReset(sqlite3_stmt* statement) : statement(statement) {}
    ~StatementReset()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* statement;
};

int bindValue(sqlite3_stmt* statement, int index, const TSqlValue& value)
{
    if (const auto* whole = std::get_if<qint64>(&value.get()))
        return sqlite3_bind_int64(statement, index, *whole);
    if (const auto* real = std::get_if<double>(&value.get()))
        return sqlite3_bind_double(statement, index, *real);
    const QString& text = std::get<QString>(value.get());
    // SQLite copies the bytes, so a short text (nearly every one) is converted on the stack.
    char buffer[256];
    if (text.size() < qsizetype(sizeof buffer) / 3) {
        const std::size_t written = WideToUtf8Buffer(
            buffer, sizeof buffer, reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        return sqlite3_bind_text(statement, index, buffer, int(written - 1), SQLITE_TRANSIENT);
    }
    const QByteArray bytes = WideToUtf8String(text);
    return sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

TResultTable::Cell readCell(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return std::monostate();
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default: { // TEXT, and a BLOB as the same bytes
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

QStringList columnNames(sqlite3_stmt* statement)
{
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    return names;
}

} // namespace

TSqliteConnection::~TSqliteConnection()
{
    close();
}

bool TSqliteConnection::open(const QString& fileName, OpenMode mode)
{
    close();
    error.clear();
    // A connection serves one thread at a time, so SQLite need not lock it on every call.
    const int flags =
        SQLITE_OPEN_NOMUTEX | (mode == OpenMode::ReadOnly    ? SQLITE_OPEN_READONLY
                               : mode == OpenMode::ReadWrite ? SQLITE_OPEN_READWRITE
                                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const QByteArray name = WideToUtf8String(fileName);
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK) {
        fail();
        close();
        return false;
    }
    // Another installation on a shared workspace, or the sqlite3 tool, may hold the file's
    // lock for a moment: a statement waits for it as long as set rather than failing at once.
    setBusyTimeout(busyTimeoutMs);
    // SQLite opens lazily; only a first read tells a database from any other file.
    if (!execute(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        close();
        return false;
    }
    return true;
}

void TSqliteConnection::setBusyTimeout(int ms)
{
    busyTimeoutMs = ms;
    if (db)
        sqlite3_busy_timeout(db, ms);
}

void TSqliteConnection::close()
{
    // Kept statements are reset after every call; once they are finalized the plain close
    // always succeeds.
    finalizeStatements();
    sqlite3_close(db);
    db = nullptr;
    tableNamesVersion = -1;
}

void TSqliteConnection::finalizeStatements()
{
    for (sqlite3_stmt* statement : std::as_const(statements))
        sqlite3_finalize(statement);
    statements.clear();
}

bool TSqliteConnection::execute(const QString& sql, const TSqlParams& params)
{
    return run(sql, params, nullptr);
}

bool TSqliteConnection::query(const QString& sql, const TSqlParams& params, TResultTable& result)
{
    result = TResultTable();
    return run(sql, params, &result);
}

bool TSqliteConnection::bindStatement(const QString& sql, const TSqlParams& params, sqlite3_stmt*& statement)
{
    statement = nullptr;
    if (!db)
        return fail(QStringLiteral("no database open"));
    sqlite3_stmt* raw = nullptr;
    if (!prepare(sql, raw))
        return false;
    if (!raw)
        return true;
    if (!sqlite3_stmt_readonly(raw) && !mayWrite())
        return false;
    const int expected = sqlite3_bind_parameter_count(raw);
    if (expected != int(params.size()))
        return fail(QStringLiteral("%1 values bound, %2 expected").arg(params.size()).arg(expected));
    for (int i = 0; i < expected; ++i) {
        if (bindValue(raw, i + 1, params[std::size_t(i)]) != SQLITE_OK) {
            sqlite3_clear_bindings(raw);
            return fail();
        }
    }
    statement = raw;
    return true;
}

bool TSqliteConnection::withStatement(const QString& sql, const TSqlParams& params,
                                      const std::function<bool(sqlite3_stmt*)>& use)
{
    error.clear();
    sqlite3_stmt* raw = nullptr;
    if (!bindStatement(sql, params, raw))
        return false;
    if (!raw)
        return true;
    const StatementReset reset(raw);
    return use(raw);
}

bool TSqliteConnection::run(const QString& sql, const TSqlParams& params, TResultTable* result)
{
    return withStatement(sql, params, [this, result](sqlite3_stmt* raw) {
        if (result && sqlite3_column_count(raw) == 0)
            return true;
        std::vector<TResultTable::Row> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            if (!result)
                continue;
            // Counted after the step: a kept statement is compiled anew when the file's schema
            // has changed, and "SELECT *" may then yield other columns than before.
            const int columns = sqlite3_column_count(raw);
            TResultTable::Row& row = rows.emplace_back();
            row.reserve(std::size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(readCell(raw, c));
        }
        if (step != SQLITE_DONE)
            return fail();
        if (result)
            *result = TResultTable(columnNames(raw), std::move(rows));
        return true;
    });
}

bool TSqliteConnection::stepToRow(sqlite3_stmt* statement)
{
    lastStep = sqlite3_step(statement);
    return lastStep == SQLITE_ROW;
}

bool TSqliteConnection::stepsEnded()
{
    return lastStep == SQLITE_DONE || fail();
}

bool TSqliteConnection::prepare(const QString& sql, sqlite3_stmt*& statement)
{
    statement = statements.value(sql);
    if (statement)
        return true;
    const QByteArray text = WideToUtf8String(sql);
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK)
        return fail();
    using StatementPtr = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
    StatementPtr compiled(statement, &sqlite3_finalize);

    // Only blanks and comments may follow the statement: a second one would silently not run.
    sqlite3_stmt* second = nullptr;
    const int rest =
        sqlite3_prepare_v2(db, tail, int(text.constData() + text.size() - tail), &second, nullptr);
    sqlite3_finalize(second);
    if (rest != SQLITE_OK || second) {
        statement = nullptr;
        return fail(rest != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db))
                                      : QStringLiteral("more than one statement"));
    }
    // A text of nothing but blanks compiles to no statement at all.
    if (!statement)
        return true;
    if (statements.size() >= keptStatementLimit)
        finalizeStatements();
    statements.insert(sql, compiled.release());
    return true;
}

bool TSqliteConnection::queryNames(const QString& sql, const TSqlParams& params, QSet<QString>& names)
{
    TResultTable result;
    if (!query(sql, params, result))
        return false;
    names.clear();
    for (result.moveFirst(); !result.eof(); result.next())
        names.insert(result.fieldAsString(u"name").toUpper());
    return true;
}

bool TSqliteConnection::queryInteger(const QString& sql, qint64& value)
{
    return withStatement(sql, {}, [this, &value](sqlite3_stmt* raw) {
        if (stepToRow(raw)) {
            value = sqlite3_column_int64(raw, 0);
            return true;
        }
        return stepsEnded() && fail(QStringLiteral("no row"));
    });
}

bool TSqliteConnection::tableExists(const QString& name, bool& exists)
{
    qint64 current = 0;
    if (!queryInteger(QStringLiteral("PRAGMA schema_version"), current))
        return false;
    if (current != tableNamesVersion) {
        if (!queryNames(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {},
                        tableNames))
            return false;
        tableNamesVersion = current;
    }
    exists = tableNames.contains(name.toUpper());
    return true;
}

qint64 TSqliteConnection::lastInsertRowId() const
{
    return db ? sqlite3_last_insert_rowid(db) : 0;
}

qint64 TSqliteConnection::changes() const
{
    return db ? sqlite3_changes64(db) : 0;
}

bool TSqliteConnection::backupTo(const QString& fileName)
{
    error.clear();
    if (!db)
        return fail(QStringLiteral("no database open"));
    TSqliteConnection target;
    if (!target.open(fileName, OpenMode::Create))
        return fail(target.errorMessage());
    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", db, "main");
    if (!backup)
        return fail(QString::fromUtf8(sqlite3_errmsg(target.db)));
    const int step = sqlite3_backup_step(backup, -1);
    // The backup's own failure reaches the target connection only through finish.
    if (sqlite3_backup_finish(backup) != SQLITE_OK || step != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errmsg(target.db)));
    return true;
}

bool TSqliteConnection::isOuterTransactionLost() const
{
    return outerTransactionOpen && db && sqlite3_get_autocommit(db);
}

bool TSqliteConnection::mayWrite()
{
    return !isOuterTransactionLost() ||
           fail(QStringLiteral("Die Datenbank hat die Transaktion nach einem Fehler zurückgenommen; bis zum "
                               "Ende des Vorgangs wird nichts mehr geschrieben."));
}

bool TSqliteConnection::fail()
{
    if (db && sqlite3_errcode(db) == SQLITE_BUSY) {
        ++lockRefusals;
        lockWaitedMs += busyTimeoutMs;
    }
    return fail(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

bool TSqliteConnection::fail(const QString& message)
{
    error = message;
    return false;
}

TSqliteTransaction::TSqliteTransaction(TSqliteConnection& connection)
    : connection(connection),
      nested(connection.outerTransactionOpen || (connection.db && !sqlite3_get_autocommit(connection.db)))
{
    // A write made as one step of a larger one (an editor's commit writes its rows and reads
    // them back as one) is a savepoint in the larger one's transaction: taken back alone when
    // it fails, and written only with the larger one.  Every other transaction writes: taking
    // the write lock at once lets it wait for another writer.  A deferred one that had read
    // first could not wait (SQLite would fail it at once, as waiting might deadlock).
    if (nested && !connection.mayWrite())
        return;
    open = connection.execute(nested ? QStringLiteral("SAVEPOINT nested_write")
                                     : QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
    connection.outerTransactionOpen = connection.outerTransactionOpen || (open && !nested);
}

TSqliteTransaction::~TSqliteTransaction()
{
    if (!open)
        return;
    if (!nested)
        connection.outerTransactionOpen = false;
    // SQLite has taken it back already: there is nothing left to roll back.
    if (connection.db && sqlite3_get_autocommit(connection.db))
        return;
    // The failure that led here is the one worth reporting, not the rollback's, and a
    // destructor can do nothing more about a rollback that fails.
    const QString reason = connection.error;
    if (nested) {
        static_cast<void>(connection.execute(QStringLiteral("ROLLBACK TO nested_write")));
        static_cast<void>(connection.execute(QStringLiteral("RELEASE nested_write")));
    } else {
        static_cast<void>(connection.execute(QStringLiteral("ROLLBACK")));
    }
    connection.error = reason;
}

bool TSqliteTransaction::commit()
{
    if (!open || !connection.mayWrite())
        return false;
    open = !connection.execute(nested ? QStringLiteral("RELEASE nested_write") : QStringLiteral("COMMIT"));
    if (!open && !nested)
        connection.outerTransactionOpen = false;
    return !open;
}
