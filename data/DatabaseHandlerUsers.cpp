// The operations on INSTRUMENTS, USERS and ACCESS_HISTORY.
#include "data/DatabaseHandlerClass.h"
#include "data/RecordTablesUsers.h"

// Instrument changes pass currentUserId() as the last argument of the shared record writers; the
// user operations below pass auditUserId() in that place instead.
bool TDatabaseHandler::addInstrument(TInstrumentInformation& instrument)
{
    return addRecord(instrument, currentUserId());
}

bool TDatabaseHandler::modifyInstrument(TInstrumentInformation& oldInstrument,
                                        TInstrumentInformation& newInstrument)
{
    return modifyRecord(oldInstrument, newInstrument, currentUserId());
}

// Collects the column name of every entry of TInstrumentInformation::updateFlags, in that list's
// order, so that only the pending update flags are written and no other column of the instrument
// row.
bool TDatabaseHandler::updateInstrumentUpdateFlags(TInstrumentInformation& instrument)
{
    std::vector<const char*> columns;
    for (const auto& flag : TInstrumentInformation::updateFlags)
        columns.push_back(flag.column);
    return updateRecordFields(instrument, columns);
}

bool TDatabaseHandler::deleteInstrument(TInstrumentInformation& instrument)
{
    return deleteRecord(instrument, currentUserId());
}

bool TDatabaseHandler::getInstrument(TInstrumentInformation& instrument)
{
    return getRecord(instrument);
}

bool TDatabaseHandler::getActiveInstruments(TInstrumentsDataArray& list)
{
    return getActiveRecords(list);
}

bool TDatabaseHandler::getDeletedInstruments(TInstrumentsDataArray& list)
{
    return getDeletedRecords(list);
}

bool TDatabaseHandler::queryInstruments(const QString& sql, const TSqlParams& params,
                                        TInstrumentsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::getInstrumentHistory(const TInstrumentInformation& instrument,
                                            TInstrumentsDataArray& list)
{
    return getRecordHistory(instrument, list);
}

// Adding, modifying and deleting a user passes auditUserId() rather than currentUserId() to the
// shared record writers.
bool TDatabaseHandler::addUser(TUserInformation& user)
{
    return addRecord(user, auditUserId());
}

bool TDatabaseHandler::modifyUser(TUserInformation& oldUser, TUserInformation& newUser)
{
    return modifyRecord(oldUser, newUser, auditUserId());
}

bool TDatabaseHandler::deleteUser(TUserInformation& user)
{
    return deleteRecord(user, auditUserId());
}

bool TDatabaseHandler::getUser(TUserInformation& user)
{
    return getRecord(user);
}

bool TDatabaseHandler::getActiveUsers(TUsersDataArray& list)
{
    return getActiveRecords(list);
}

bool TDatabaseHandler::getDeletedUsers(TUsersDataArray& list)
{
    return getDeletedRecords(list);
}

bool TDatabaseHandler::queryUsers(const QString& sql, const TSqlParams& params, TUsersDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::getUserHistory(const TUserInformation& user, TUsersDataArray& list)
{
    return getRecordHistory(user, list);
}

// The updateUser... methods below write only the columns they name, through updateRecordFields,
// and leave every other column of the row as it is.
bool TDatabaseHandler::updateUserLogonAttempts(TUserInformation& user)
{
    return updateRecordFields(user, {"LOGON_ATTEMPTS"});
}

bool TDatabaseHandler::updateUserNextLogonAttempt(TUserInformation& user)
{
    return updateRecordFields(user, {"NEXT_LOGON_ATTEMPT"});
}

// The password hash and its three related columns are written in one call, so they are updated
// together.
bool TDatabaseHandler::updateUserPassword(TUserInformation& user)
{
    return updateRecordFields(user,
                              {"PASSWORD_HASH", "NEW_PSW_REQUESTED", "LAST_PSW_CHANGE", "NEXT_PSW_CHANGE"});
}

bool TDatabaseHandler::updateUserPin(TUserInformation& user)
{
    return updateRecordFields(user, {"PIN_HASH", "LAST_PIN_CHANGE"});
}

bool TDatabaseHandler::updateUserDeviceAccessState(TUserInformation& user)
{
    return updateRecordFields(user, {"DEVICE_ACCESS_STATE"});
}

// Errors and the user are cleared first, so a true return with a cleared user means either that id
// was 0 or that no row names id as its PARENT_DATASET. False comes only from a failed query.
bool TDatabaseHandler::getUserSuccessor(TUserInformation& user, qint64 id)
{
    ProgramErrorHandler->clearErrors();
    user.clear();
    // Every first version has PARENT_DATASET 0: "no version" has no successor.
    if (id == 0)
        return true;
    TUsersDataArray successors;
    // If several rows share the parent, the first record the query returns is taken; the query has
    // no ORDER BY.
    if (!queryRecords(QStringLiteral("SELECT * FROM [USERS] WHERE [PARENT_DATASET] = ?"), {id}, successors))
        return false;
    if (!successors.empty())
        user.assign(*successors.front());
    return true;
}

bool TDatabaseHandler::addAccessHistoryEntry(TAccessHistoryInformation& entry)
{
    return addRecord(entry);
}

// The write lock the transaction holds keeps every other connection from writing the entry
// between the search and the commit.
bool TDatabaseHandler::addAccessHistoryEntryOnce(TAccessHistoryInformation& entry, bool& storedBefore)
{
    ProgramErrorHandler->clearErrors();
    // Reset first, so that a false return never leaves a value from an earlier call.
    storedBefore = false;
    constexpr DatabaseTable table = DatabaseTable::AccessHistory;
    TSqliteTransaction transaction(connection);
    // If the transaction cannot begin, nothing is searched or written, and ACCESS_HISTORY with
    // InsertFailed is passed along for the failure.
    if (!checkedTransactionBegun(transaction, table, TableFailure::InsertFailed))
        return false;
    // Set before the columns are collected, so that the search and the insert both see the same
    // fingerprint.
    entry.FINGERPRINT = fingerprintOf(entry);
    QStringList alike;
    TSqlParams values;
    for (TSqlColumn& column : rowColumns(entry)) {
        // SQL IS instead of = lets a NULL value match a NULL column; with =, a NULL on either side
        // yields NULL, and the row would never be found.
        alike << QStringLiteral("[%1] IS ?").arg(QLatin1String(column.name));
        // The values are pushed in the same order as their placeholders, so the nth ? binds the
        // nth column's value.
        values.push_back(std::move(column.value));
    }
    TAccessHistoryDataArray stored;
    if (!readRows(table,
                  QStringLiteral("SELECT * FROM [ACCESS_HISTORY] WHERE %1 LIMIT 1").arg(alike.join(" AND ")),
                  values, appendTo(stored)))
        return false;
    // A matching row means nothing is inserted: the caller gets that row's ID and storedBefore is
    // true.
    if (!stored.empty()) {
        storedBefore = true;
        entry.ID = stored.front()->ID;
        return true;
    }
    // Short-circuiting means that commitVersion runs only when insertRecord succeeded.
    return insertRecord(entry) && commitVersion(transaction, table);
}

bool TDatabaseHandler::queryAccessHistory(const QString& sql, const TSqlParams& params,
                                          TAccessHistoryDataArray& list)
{
    return queryRecords(sql, params, list);
}
