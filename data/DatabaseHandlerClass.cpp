#include "data/DatabaseHandlerClass.h"

#include "data/FingerprintWriterClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

TDatabaseHandler* DatabaseHandler = nullptr;

namespace {

// Older files lack this table; it is created exactly so, to match the template.
const QString createAccessHistory = QStringLiteral(
    "CREATE TABLE [ACCESS_HISTORY] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [LOG_ON_NAME] TEXT, "
    "[USER_ID] INTEGER, [TIME_STAMP] REAL, [LOGGED_EVENT] INTEGER, [ERROR_CODE] INTEGER, [FINGERPRINT] "
    "TEXT);");

struct UpgradeColumn
{
    DatabaseTable table;
    const char* column;
    bool real; // REAL with 0.0, else INTEGER with 0
};

// Columns that later schemas added, in the order in which they are added.
constexpr std::array<UpgradeColumn, 17> upgradeColumns{{
    {DatabaseTable::Instruments, "PIN_SETUP_UPDATE", false},
    {DatabaseTable::Instruments, "USER_LOCKOUT_UPDATE", false},
    {DatabaseTable::Instruments, "USER_UNLOCK_UPDATE", false},
    {DatabaseTable::Instruments, "DEVICE_CLOCK_UPDATE", false},
    {DatabaseTable::Instruments, "TIME_ACTIVATED", true},
    {DatabaseTable::Instruments, "ACTIVATED_BY", false},
    {DatabaseTable::Users, "NEXT_LOGON_ATTEMPT", true},
    {DatabaseTable::Users, "LAST_PIN_CHANGE", true},
    {DatabaseTable::Users, "DEVICE_ACCESS_STATE", false},
    {DatabaseTable::Users, "TIME_ACTIVATED", true},
    {DatabaseTable::Users, "ACTIVATED_BY", false},
    {DatabaseTable::Products, "TIME_ACTIVATED", true},
    {DatabaseTable::Products, "ACTIVATED_BY", false},
    {DatabaseTable::RunResults, "TIME_ACTIVATED", true},
    {DatabaseTable::RunResults, "ACTIVATED_BY", false},
    {DatabaseTable::BagResults, "TIME_ACTIVATED", true},
    {DatabaseTable::BagResults, "ACTIVATED_BY", false},
}};

using UpgradeColumns = std::vector<const UpgradeColumn*>;

// What an added column holds in every row that exists already.
TSqlParams initialValue(const UpgradeColumn& upgrade)
{
    if (upgrade.real)
        return {0.0};
    return {0};
}

struct ChildIndex
{
    DatabaseTable table;
    const char* column;
};

// Reading a run back looks its children up by the run and each bag's findings by the bag,
// a new run's twin is looked for among the runs of its start, and a whitelist entry is
// updated by its bag; without these indexes every such read goes through the whole table.
// Each is named TABLE_COLUMN, as the template's schema names it.
constexpr std::array<ChildIndex, 7> childIndexes{{
    {DatabaseTable::Runs, "PROCESS_START"},
    {DatabaseTable::Bags, "RUN_ID"},
    {DatabaseTable::RunErrors, "RUN_ID"},
    {DatabaseTable::RunReviews, "RUN_ID"},
    {DatabaseTable::RunFindings, "RUN_ID"},
    {DatabaseTable::BagFindings, "BAG_ID"},
    {DatabaseTable::BagSchedules, "BAG_BARCODE"},
}};

// Upper-case names of the tables the file holds, SQLite's own left out.
bool readTableNames(TSqliteConnection& db, QSet<QString>& names)
{
    return db.queryNames(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE ? ESCAPE ?"),
        {QStringLiteral("sqlite\\_%"), QStringLiteral("\\")}, names);
}

bool anyTableMissing(const QSet<QString>& present)
{
    for (int i = 0; i < databaseTableCount; ++i) {
        if (!present.contains(tableName(DatabaseTable(i))))
            return true;
    }
    return false;
}

bool readColumnNames(TSqliteConnection& db, DatabaseTable table, QSet<QString>& names)
{
    return db.queryNames(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tableName(table)}, names);
}

// The upgrade columns that the file's tables lack; a table the file does not hold adds none.
bool findMissingColumns(TSqliteConnection& db, const QSet<QString>& presentTables, UpgradeColumns& missing)
{
    QSet<QString> columns;
    for (std::size_t i = 0; i < upgradeColumns.size(); ++i) {
        const UpgradeColumn& upgrade = upgradeColumns[i];
        if (!presentTables.contains(tableName(upgrade.table)))
            continue;
        const bool firstOfTable = i == 0 || upgradeColumns[i - 1].table != upgrade.table;
        if (firstOfTable && !readColumnNames(db, upgrade.table, columns))
            return false;
        if (!columns.contains(QString::fromLatin1(upgrade.column)))
            missing.push_back(&upgrade);
    }
    return true;
}

// The rows of every table the file has (-1 for a table it lacks), in table order; none
// when the file cannot be read.
std::optional<std::vector<qint64>> tableRowCounts(TSqliteConnection& db)
{
    std::vector<qint64> counts;
    for (int i = 0; i < databaseTableCount; ++i) {
        const QString name = tableName(DatabaseTable(i));
        bool exists = false;
        if (!db.tableExists(name, exists))
            return std::nullopt;
        TResultTable rows;
        // The name is one of the program's own table names, never outside input.
        if (exists && !db.query(QStringLiteral("SELECT COUNT(*) AS N FROM [%1]").arg(name), {}, rows))
            return std::nullopt;
        counts.push_back(exists ? rows.fieldAsInteger(u"N") : -1);
    }
    return counts;
}

bool passesIntegrityCheck(TSqliteConnection& db)
{
    TResultTable check;
    return db.query(QStringLiteral("PRAGMA integrity_check"), {}, check) && check.rowCount() == 1 &&
           check.fieldAsString(u"integrity_check") == QStringLiteral("ok");
}

} // namespace

TDatabaseHandler::TDatabaseHandler(const TClock& clock) : clock(clock) {}

bool TDatabaseHandler::checkDatabase(const QString& fileName)
{
    ProgramErrorHandler->clearErrors();
    // A missing file is the open's to report.
    if (!QFileInfo::exists(fileName))
        return true;
    // Opened for writing: a read-only connection cannot roll back what a writer that ended
    // in a transaction (a crash, a power cut) left in the journal, and would refuse the file.
    TSqliteConnection db;
    // It waits for another program's lock as the handler's statements do and counts what
    // the lock refused with theirs, so that a start tells a file held for the moment from
    // one it cannot open.
    db.setBusyTimeout(getLockWait());
    const auto counted = qScopeGuard([&] {
        checkLockRefusals += db.getLockRefusals();
        checkLockWaitedMs += db.getLockWaitedMs();
    });
    if (!db.open(fileName, TSqliteConnection::OpenMode::ReadWrite)) {
        ProgramErrorHandler->addError(dbNotOpen, db.errorMessage());
        return false;
    }
    // A file without any table is no older schema; its first table operation reports it.
    QSet<QString> tables;
    if (!readTableNames(db, tables) || tables.isEmpty())
        return true;
    UpgradeColumns missing;
    if (anyTableMissing(tables) || (findMissingColumns(db, tables, missing) && !missing.empty()))
        ProgramErrorHandler->addError(dbUpgradeNeeded);
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::updateDatabase(const QString& fileName)
{
    ProgramErrorHandler->clearErrors();
    if (!QFileInfo::exists(fileName))
        return true;
    // The user was promised a copy; without one the file is not touched.
    QString backupError;
    if (!makeBackup(fileName, backupError)) {
        ProgramErrorHandler->addError(dbUpgradeFailed, backupError);
        return false;
    }
    TSqliteConnection db;
    if (!db.open(fileName, TSqliteConnection::OpenMode::ReadWrite)) {
        ProgramErrorHandler->addError(dbNotOpen, db.errorMessage());
        return false;
    }
    TSqliteTransaction transaction(db);
    TAddedColumns added;
    if (!transaction.begun())
        ProgramErrorHandler->addError(dbUpgradeFailed, db.errorMessage());
    else if (applyUpgrade(db, added) && signUpgradedRows(db, added) && !transaction.commit())
        ProgramErrorHandler->addError(dbUpgradeFailed, db.errorMessage());
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::applyUpgrade(TSqliteConnection& db, TAddedColumns& added)
{
    QSet<QString> tables;
    UpgradeColumns missing;
    if (!readTableNames(db, tables) || !findMissingColumns(db, tables, missing)) {
        ProgramErrorHandler->addError(dbUpgradeFailed, db.errorMessage());
        return false;
    }
    // Other missing tables stay missing: their rows would come from the template alone.
    if (!tables.contains(tableName(DatabaseTable::AccessHistory)) &&
        !runStatement(db, createAccessHistory, {}, dbUpgradeFailed))
        return false;
    for (const UpgradeColumn* upgrade : missing) {
        // Names come from the list above, never from outside; only values can be bound.
        const QString table = tableName(upgrade->table);
        const QString column = QString::fromLatin1(upgrade->column);
        const QString type = upgrade->real ? QStringLiteral("REAL") : QStringLiteral("INTEGER");
        const QString addColumn =
            QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] %3").arg(table, column, type);
        const QString setInitial = QStringLiteral("UPDATE [%1] SET [%2] = ?").arg(table, column);
        if (!runStatement(db, addColumn, {}, dbUpgradeFailed) ||
            !runStatement(db, setInitial, initialValue(*upgrade), dbUpgradeFailed))
            return false;
        added[std::size_t(upgrade->table)].insert(upgrade->column);
    }
    return true;
}

bool TDatabaseHandler::backupDatabase(const QString& fileName)
{
    QString ignored;
    return makeBackup(fileName, ignored);
}

bool TDatabaseHandler::makeBackup(const QString& fileName, QString& error) const
{
    const QString target = QFileInfo(fileName).absoluteDir().filePath(
        formatDateTime(u"yyyymmdd", clock.now()) + QStringLiteral("_QUORLANE_DATA.BAK"));
    // The day's first copy holds the state before the day's upgrades; it is never replaced.
    if (QFileInfo(target).isFile())
        return true;
    // Copied under another name first, so that a failed copy never passes for the day's backup.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // Made private before SQLite writes into it: the copy holds the password hashes too.
    QFile part(partial);
    const bool created = openPrivate(part, QIODevice::WriteOnly | QIODevice::NewOnly);
    part.close();
    TSqliteConnection source;
    bool copied =
        created && source.open(fileName, TSqliteConnection::OpenMode::ReadWrite) && source.backupTo(partial);
    error = created ? source.errorMessage() : QStringLiteral("cannot create %1").arg(partial);
    if (copied && !QFile::rename(partial, target)) {
        copied = false;
        error = QStringLiteral("cannot create %1").arg(target);
    }
    if (!copied)
        QFile::remove(partial);
    return copied;
}

bool TDatabaseHandler::openDatabase(const QString& fileName)
{
    ProgramErrorHandler->clearErrors();
    connection.close();
    if (!QFileInfo::exists(fileName))
        ProgramErrorHandler->addError(dbFileMissing);
    else if (!connection.open(fileName, TSqliteConnection::OpenMode::ReadWrite))
        ProgramErrorHandler->addError(dbNotOpen, connection.errorMessage());
    else {
        // A transaction's pages stay in memory until its commit: spilled into the file
        // before, they would take the lock that keeps other programs' readers out for the
        // rest of it (the merge of a large whitelist).  The cache then has room for the pages
        // such a transaction changes and those it reads beside them (64 MiB, taken only as
        // pages are read): in SQLite's default 2 MiB, once the changed pages filled it, every
        // page read would be read from the file again at its next use.  Neither pragma
        // writes anything.
        static_cast<void>(connection.execute(QStringLiteral("PRAGMA cache_spill = OFF")));
        static_cast<void>(connection.execute(QStringLiteral("PRAGMA cache_size = -65536")));
        addChildIndexes();
    }
    openFileName = connection.isOpen() ? fileNameOf(fileName) : QString();
    return ProgramErrorHandler->succeeded();
}

// Files made before the indexes get them here.  Rows and columns stay as they were, so
// older programs read the file all the same.  A file that cannot be written now (read-only,
// or another program is writing) is read without them, and the next open tries again:
// the indexes only speed up reads, so the open neither waits for another program's lock
// nor tries the remaining indexes once one was refused.
void TDatabaseHandler::addChildIndexes()
{
    QSet<QString> tables;
    QSet<QString> indexes;
    if (!readTableNames(connection, tables) ||
        !connection.queryNames(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"), {},
                               indexes))
        return;
    const int busyTimeout = connection.getBusyTimeout();
    connection.setBusyTimeout(0);
    for (const ChildIndex& index : childIndexes) {
        // Names come from the list above, never from outside.
        const QString table = tableName(index.table);
        const QString column = QString::fromLatin1(index.column);
        const QString name = table + u'_' + column;
        if (tables.contains(table) && !indexes.contains(name) &&
            !connection.execute(
                QStringLiteral("CREATE INDEX IF NOT EXISTS [%1] ON [%2] ([%3])").arg(name, table, column)))
            break;
    }
    connection.setBusyTimeout(busyTimeout);
}

QString TDatabaseHandler::fileNameOf(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

void TDatabaseHandler::closeDatabase()
{
    connection.close();
    openFileName.clear();
}

void TDatabaseHandler::setLockWait(int ms)
{
    connection.setBusyTimeout(ms);
}

int TDatabaseHandler::getLockWait() const
{
    return connection.getBusyTimeout();
}

bool TDatabaseHandler::isDatabaseUsable()
{
    bool exists = false;
    return connection.isOpen() && connection.tableExists(tableName(DatabaseTable::DeviceTypes), exists) &&
           exists;
}

bool TDatabaseHandler::isWholeCopy(const QString& copyFile, const QString& originalFile)
{
    TSqliteConnection copy;
    TSqliteConnection original;
    if (!copy.open(copyFile, TSqliteConnection::OpenMode::ReadOnly) ||
        !original.open(originalFile, TSqliteConnection::OpenMode::ReadOnly) || !passesIntegrityCheck(copy))
        return false;
    const std::optional<std::vector<qint64>> copied = tableRowCounts(copy);
    return copied && copied == tableRowCounts(original);
}

bool TDatabaseHandler::checkTable(DatabaseTable table)
{
    bool exists = false;
    if (!connection.isOpen())
        ProgramErrorHandler->addError(dbNotOpen);
    else if (!connection.tableExists(tableName(table), exists))
        ProgramErrorHandler->addError(dbTableLookupFailed, connection.errorMessage());
    else if (!exists)
        ProgramErrorHandler->addError(tableErrorCode(table, TableFailure::Missing));
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::executeQuery(const QString& sql, const TSqlParams& params,
                                    std::unique_ptr<TResultTable>& result)
{
    ProgramErrorHandler->clearErrors();
    result.reset();
    auto table = std::make_unique<TResultTable>();
    if (readTable(sql, params, *table, dbQueryFailed, dbNoResultTable))
        result = std::move(table);
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::runStatement(TSqliteConnection& db, const QString& sql, const TSqlParams& params,
                                    int failureCode)
{
    if (db.execute(sql, params))
        return true;
    ProgramErrorHandler->addError(failureCode, db.errorMessage());
    return false;
}

bool TDatabaseHandler::readTable(const QString& sql, const TSqlParams& params, TResultTable& table,
                                 int sqliteCode, int noResultCode)
{
    if (!connection.isOpen())
        ProgramErrorHandler->addError(dbNotOpen);
    else if (!connection.query(sql, params, table))
        ProgramErrorHandler->addError(sqliteCode, connection.errorMessage());
    else if (table.columnCount() == 0)
        ProgramErrorHandler->addError(noResultCode);
    return ProgramErrorHandler->succeeded();
}

// Every row stored or read is signed or checked here: the digits are written straight into
// the text, without the digest's copies.
QString TDatabaseHandler::createFingerprint(const QByteArray& stream) const
{
    static constexpr char digits[] = "0123456789abcdef";
    QCryptographicHash digest(QCryptographicHash::Md5);
    digest.addData(fingerprintConstant);
    digest.addData(stream);
    const QByteArrayView sum = digest.resultView();
    QString text(16, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(sum[i]);
        out[2 * i] = QLatin1Char(digits[byte >> 4]);
        out[2 * i + 1] = QLatin1Char(digits[byte & 0x0f]);
    }
    return text;
}

// Table and column names in the statements below come from the code's own constants;
// every value is bound.

bool TDatabaseHandler::checkRecordTable(DatabaseTable table)
{
    if (checkTable(table) && fingerprintConstant.isEmpty())
        ProgramErrorHandler->addError(dbNoFingerprintConstant);
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::insertRow(DatabaseTable table, TSqlColumns&& columns, qint64& id)
{
    TSqlParams values;
    values.reserve(columns.size());
    for (TSqlColumn& column : columns)
        values.push_back(std::move(column.value));
    if (!connection.execute(insertText(table, columns), values)) {
        addTableError(table, TableFailure::InsertFailed, connection.errorMessage());
        return false;
    }
    id = connection.lastInsertRowId();
    return true;
}

const QString& TDatabaseHandler::insertText(DatabaseTable table, const TSqlColumns& columns)
{
    TInsertText& insert = insertTexts[std::size_t(table)];
    const bool same = std::equal(insert.columns.begin(), insert.columns.end(), columns.begin(), columns.end(),
                                 [](const char* name, const TSqlColumn& column) {
                                     return name == column.name || qstrcmp(name, column.name) == 0;
                                 });
    if (same && !insert.sql.isEmpty())
        return insert.sql;
    QStringList names;
    insert.columns.clear();
    for (const TSqlColumn& column : columns) {
        names << QStringLiteral("[%1]").arg(QLatin1String(column.name));
        insert.columns.push_back(column.name);
    }
    insert.sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                     .arg(tableName(table), names.join(QStringLiteral(", ")),
                          QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    return insert.sql;
}

bool TDatabaseHandler::updateRow(DatabaseTable table, qint64 id, const TSqlColumns& columns,
                                 TableFailure failure, bool onlyActiveRow)
{
    QStringList assignments;
    TSqlParams values;
    for (const TSqlColumn& column : columns) {
        assignments << QStringLiteral("[%1] = ?").arg(QLatin1String(column.name));
        values.push_back(column.value);
    }
    values.emplace_back(id);
    const QString sql = QStringLiteral("UPDATE [%1] SET %2 WHERE [ID] = ?%3")
                            .arg(tableName(table), assignments.join(QStringLiteral(", ")),
                                 onlyActiveRow ? QStringLiteral(" AND [DATASET_ACTIVE] <> 0") : QString());
    if (!connection.execute(sql, values))
        addTableError(table, failure, connection.errorMessage());
    else if (onlyActiveRow && connection.changes() == 0)
        addTableError(table, failure, QStringLiteral("no active row with ID %1").arg(id));
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::readRows(DatabaseTable table, const QString& sql, const TSqlParams& params,
                                const RowReader& readRow)
{
    TResultTable result;
    if (!checkRecordTable(table) ||
        !readTable(sql, params, result, tableErrorCode(table, TableFailure::SqliteFailed),
                   tableErrorCode(table, TableFailure::NoResultTable)))
        return false;
    for (result.moveFirst(); !result.eof(); result.next()) {
        if (!readRow(result))
            break;
    }
    return ProgramErrorHandler->succeeded();
}

bool TDatabaseHandler::readRowById(DatabaseTable table, qint64 id, const RowReader& readRow)
{
    return readRows(table, QStringLiteral("SELECT * FROM [%1] WHERE [ID] = ?").arg(tableName(table)), {id},
                    readRow);
}

bool TDatabaseHandler::followChain(DatabaseTable table, qint64 first,
                                   const std::function<bool(qint64 id, qint64& next)>& readLink)
{
    QSet<qint64> visited;
    for (qint64 id = first; id != 0;) {
        if (visited.contains(id)) {
            addTableError(table, TableFailure::ReadFailed,
                          QStringLiteral("the chain leads back to %1").arg(id));
            return false;
        }
        visited.insert(id);
        qint64 next = 0;
        if (!readLink(id, next))
            return false;
        id = next;
    }
    return true;
}

bool TDatabaseHandler::checkSigned(DatabaseTable table, const QString& fingerprint, TableFailure failure)
{
    if (fingerprint != invalidFingerprint)
        return true;
    addTableError(table, failure, QStringLiteral("the row does not match its fingerprint"));
    return false;
}

bool TDatabaseHandler::writeTogether(DatabaseTable table, const std::function<bool()>& steps)
{
    ProgramErrorHandler->clearErrors();
    TSqliteTransaction transaction(connection);
    return transactionBegun(transaction, table, TableFailure::InsertFailed) && steps() &&
           commitVersion(transaction, table);
}

bool TDatabaseHandler::commitVersion(TSqliteTransaction& transaction, DatabaseTable table)
{
    if (transaction.commit())
        return true;
    addTableError(table, TableFailure::InsertFailed, connection.errorMessage());
    return false;
}

bool TDatabaseHandler::transactionBegun(const TSqliteTransaction& transaction, DatabaseTable table,
                                        TableFailure failure)
{
    if (transaction.begun())
        return true;
    addTableError(table, failure, connection.errorMessage());
    return false;
}

bool TDatabaseHandler::checkedTransactionBegun(const TSqliteTransaction& transaction, DatabaseTable table,
                                               TableFailure failure)
{
    if (!connection.isOpen())
        return checkRecordTable(table);
    return transactionBegun(transaction, table, failure) && checkRecordTable(table);
}

void TDatabaseHandler::addTableError(DatabaseTable table, TableFailure failure, const QString& detail)
{
    ProgramErrorHandler->addError(tableErrorCode(table, failure), detail);
}

TSqlColumns TDatabaseHandler::selectColumns(const TSqlColumns& columns, const std::vector<const char*>& names)
{
    TSqlColumns selected;
    for (const char* name : names) {
        const auto found = std::find_if(columns.begin(), columns.end(), [name](const TSqlColumn& column) {
            return qstrcmp(column.name, name) == 0;
        });
        Q_ASSERT(found != columns.end());
        if (found != columns.end())
            selected.push_back(*found);
    }
    return selected;
}

void TDatabaseHandler::stampFirstVersion(TVersionedRecord& record, qint64 auditUser) const
{
    record.TIME_CREATED = roundTo6Decimals(clock.now());
    record.CREATED_BY = auditUser;
    record.setActive(true);
    record.PARENT_DATASET = 0;
}

void TDatabaseHandler::stampNextVersion(TVersionedRecord& record, qint64 parentId, qint64 auditUser) const
{
    record.TIME_MODIFIED = roundTo6Decimals(clock.now());
    record.MODIFIED_BY = auditUser;
    record.setActive(true);
    record.PARENT_DATASET = parentId;
}

void TDatabaseHandler::stampDeleted(TVersionedRecord& record, qint64 auditUser) const
{
    record.TIME_DELETED = roundTo6Decimals(clock.now());
    record.DELETED_BY = auditUser;
    record.setActive(false);
}
