// The operations on the result-code catalogues, the findings and the bag whitelist.
#include "data/DatabaseHandlerClass.h"
#include "data/RecordTablesResults.h"

#include <algorithm>

// Like every catalogue operation below, this forwards to the shared record routine. The add,
// modify and delete forms pass the current user; the reads do not.
bool TDatabaseHandler::addBagResult(TBagResultInformation& code)
{
    return addRecord(code, currentUserId());
}

bool TDatabaseHandler::modifyBagResult(TBagResultInformation& oldCode, TBagResultInformation& newCode)
{
    return modifyRecord(oldCode, newCode, currentUserId());
}

bool TDatabaseHandler::deleteBagResult(TBagResultInformation& code)
{
    return deleteRecord(code, currentUserId());
}

bool TDatabaseHandler::getBagResult(TBagResultInformation& code)
{
    return getRecord(code);
}

bool TDatabaseHandler::getActiveBagResults(TBagResultsDataArray& list)
{
    return getActiveRecords(list);
}

bool TDatabaseHandler::getDeletedBagResults(TBagResultsDataArray& list)
{
    return getDeletedRecords(list);
}

bool TDatabaseHandler::queryBagResults(const QString& sql, const TSqlParams& params,
                                       TBagResultsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::getBagResultHistory(const TBagResultInformation& code, TBagResultsDataArray& list)
{
    return getRecordHistory(code, list);
}

bool TDatabaseHandler::addRunResult(TRunResultInformation& code)
{
    return addRecord(code, currentUserId());
}

bool TDatabaseHandler::modifyRunResult(TRunResultInformation& oldCode, TRunResultInformation& newCode)
{
    return modifyRecord(oldCode, newCode, currentUserId());
}

bool TDatabaseHandler::deleteRunResult(TRunResultInformation& code)
{
    return deleteRecord(code, currentUserId());
}

bool TDatabaseHandler::getRunResult(TRunResultInformation& code)
{
    return getRecord(code);
}

bool TDatabaseHandler::getActiveRunResults(TRunResultsDataArray& list)
{
    return getActiveRecords(list);
}

bool TDatabaseHandler::getDeletedRunResults(TRunResultsDataArray& list)
{
    return getDeletedRecords(list);
}

bool TDatabaseHandler::queryRunResults(const QString& sql, const TSqlParams& params,
                                       TRunResultsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::getRunResultHistory(const TRunResultInformation& code, TRunResultsDataArray& list)
{
    return getRecordHistory(code, list);
}

// Stamps the finding with the clock time, rounded to six decimals, and with the current user, then
// adds it through addRecord without a user id.
template <PlainRecord TFinding>
bool TDatabaseHandler::addFinding(TFinding& finding)
{
    finding.TIME_CREATED = roundTo6Decimals(clock.now());
    finding.CREATED_BY = currentUserId();
    return addRecord(finding);
}

bool TDatabaseHandler::addBagFinding(TBagFindingInformation& finding)
{
    return addFinding(finding);
}

bool TDatabaseHandler::addRunFinding(TRunFindingInformation& finding)
{
    return addFinding(finding);
}

// All rows go in through one transaction. A failed insert returns without committing, which ends
// the store at the first failing id. An empty id list commits without inserting anything. Every
// row shares one creation time and one creator.
template <PlainRecord TFinding>
bool TDatabaseHandler::addFindingToAll(const TFinding& finding, const TIdList& ids, qint64 TFinding::*owner)
{
    ProgramErrorHandler->clearErrors();
    // The table comes from the finding's type, so one template serves both bags and runs.
    constexpr DatabaseTable table = TTableRow<TFinding>::table;
    if (!checkRecordTable(table))
        return false;
    TSqliteTransaction transaction(connection);
    if (!transactionBegun(transaction, table, TableFailure::InsertFailed))
        return false;
    TFinding row = finding;
    row.TIME_CREATED = roundTo6Decimals(clock.now());
    row.CREATED_BY = currentUserId();
    for (const qint64 id : ids) {
        // insertRecord gives the row the ID of its insert, so the ID is set back to 0 before each
        // next insert. owner is the member that receives the id, for example BAG_ID.
        row.ID = 0;
        row.*owner = id;
        if (!insertRecord(row))
            return false;
    }
    return commitVersion(transaction, table);
}

bool TDatabaseHandler::addBagFindingToBags(const TBagFindingInformation& finding, const TIdList& bagIds)
{
    return addFindingToAll(finding, bagIds, &TBagFindingInformation::BAG_ID);
}

bool TDatabaseHandler::addRunFindingToRuns(const TRunFindingInformation& finding, const TIdList& runIds)
{
    return addFindingToAll(finding, runIds, &TRunFindingInformation::RUN_ID);
}

// The run store also calls this for each bag's findings, inside the run's transaction.
bool TDatabaseHandler::addBagFindings(TBagFindingsDataArray& findings)
{
    return insertRecords(findings);
}

bool TDatabaseHandler::addRunFindings(TRunFindingsDataArray& findings)
{
    return insertRecords(findings);
}

bool TDatabaseHandler::queryBagFindings(const QString& sql, const TSqlParams& params,
                                        TBagFindingsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::queryRunFindings(const QString& sql, const TSqlParams& params,
                                        TRunFindingsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::addBagSchedules(const std::vector<TBagScheduleInformation*>& entries)
{
    ProgramErrorHandler->clearErrors();
    return insertRecords(entries);
}

// Each entry's fingerprint is recomputed just before its own UPDATE. Rows are matched by
// BAG_BARCODE, so every row with that barcode changes. all_of stops at the first failure: earlier
// entries stay updated, since no transaction is opened here, and later ones keep their old
// fingerprint. An empty list returns true once the table check passes.
bool TDatabaseHandler::updateBagSchedules(const std::vector<TBagScheduleInformation*>& entries)
{
    ProgramErrorHandler->clearErrors();
    if (!checkRecordTable(DatabaseTable::BagSchedules))
        return false;
    return std::all_of(entries.begin(), entries.end(), [this](TBagScheduleInformation* entry) {
        entry->FINGERPRINT = fingerprintOf(*entry);
        return runStatement(
            connection,
            QStringLiteral("UPDATE [BAG_SCHEDULES] SET [PRODUCT_BARCODE] = ?, [TIME_INVALIDATED] = ?, "
                           "[FINGERPRINT] = ? WHERE [BAG_BARCODE] = ?"),
            {entry->PRODUCT_BARCODE, timeValue(entry->TIME_INVALIDATED), entry->FINGERPRINT,
             entry->BAG_BARCODE},
            tableErrorCode(DatabaseTable::BagSchedules, TableFailure::UpdateFailed));
    });
}

bool TDatabaseHandler::deleteBagSchedule(const TBagScheduleInformation& entry)
{
    ProgramErrorHandler->clearErrors();
    if (!checkRecordTable(DatabaseTable::BagSchedules)) {
        addTableError(DatabaseTable::BagSchedules, TableFailure::Missing);
        return false;
    }
    return runStatement(connection, QStringLiteral("DELETE FROM [BAG_SCHEDULES] WHERE [ID] = ?"), {entry.ID},
                        tableErrorCode(DatabaseTable::BagSchedules, TableFailure::DeleteFailed));
}

// Every row of the table, in no set order.
bool TDatabaseHandler::getBagSchedules(TBagSchedulesDataArray& list)
{
    return queryRecords(QStringLiteral("SELECT * FROM [BAG_SCHEDULES]"), {}, list);
}

bool TDatabaseHandler::queryBagSchedules(const QString& sql, const TSqlParams& params,
                                         TBagSchedulesDataArray& list)
{
    return queryRecords(sql, params, list);
}
