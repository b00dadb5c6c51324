// The operations on RUNS and the tables stored with a run: BAGS with their BAG_FINDINGS,
// RUN_ERRORS, RUN_REVIEWS and RUN_FINDINGS.
#include "data/DatabaseHandlerClass.h"
#include "data/RecordTablesResults.h"
#include "data/RecordTablesRuns.h"

namespace {

template <class TChild>
void setRunId(TOwnedRecords<TChild>& children, qint64 runId)
{
    for (const auto& child : children)
        child->RUN_ID = runId;
}

// Findings come oldest first; the ID keeps findings of the same moment in their order.
const QString oldestFirst = QStringLiteral(" ORDER BY [TIME_CREATED], [ID]");

// The runs of every row of the chain of versions the instrument row belongs to (the rows
// before it, and every row that followed one of them), started in a window of time.
const QString instrumentRunsStatement = QStringLiteral(
    "WITH RECURSIVE [OLDER]([ID]) AS ("
    "SELECT ? UNION SELECT I.[PARENT_DATASET] FROM [INSTRUMENTS] I JOIN [OLDER] O ON I.[ID] = O.[ID] "
    "WHERE I.[PARENT_DATASET] <> 0), "
    "[CHAIN]([ID]) AS ("
    "SELECT [ID] FROM [OLDER] UNION SELECT I.[ID] FROM [INSTRUMENTS] I JOIN [CHAIN] C "
    "ON I.[PARENT_DATASET] = C.[ID] WHERE C.[ID] <> 0) "
    "SELECT R.* FROM [RUNS] R WHERE R.[PROCESS_START] >= ? AND R.[PROCESS_START] < ? "
    "AND R.[INSTRUMENT_ID] IN (SELECT [ID] FROM [CHAIN])");

} // namespace

bool TDatabaseHandler::addRun(TRunInformation& run)
{
    qint64 storedId = 0;
    return addRunUnlessStored(
        run,
        [](qint64& id) {
            id = 0;
            return true;
        },
        storedId);
}

// The search reads through this connection inside the transaction; the write lock it holds
// keeps every other connection from storing a run between the search and the commit.  The
// first failing step ends the store, and the transaction then takes back all of it.
bool TDatabaseHandler::addRunUnlessStored(TRunInformation& run, const TStoredRunSearch& findStored,
                                          qint64& storedId)
{
    ProgramErrorHandler->clearErrors();
    storedId = 0;
    constexpr DatabaseTable table = DatabaseTable::Runs;
    TSqliteTransaction transaction(connection);
    if (!checkedTransactionBegun(transaction, table, TableFailure::InsertFailed))
        return false;
    if (!findStored(storedId))
        return false;
    if (storedId != 0)
        return true;
    run.FINGERPRINT = fingerprintOf(run);
    qint64 runId = 0;
    if (!insertRow(table, rowColumns(run), runId) || !addBags(run, runId) || !addRunErrors(run, runId) ||
        !addRunReviews(run, runId))
        return false;
    if (!run.runFindings.empty()) {
        setRunId(run.runFindings, runId);
        if (!addRunFindings(run.runFindings))
            return false;
    }
    if (!commitVersion(transaction, table))
        return false;
    run.ID = runId;
    return true;
}

bool TDatabaseHandler::whileNoRunIsStored(const std::function<bool()>& step)
{
    ProgramErrorHandler->clearErrors();
    const TSqliteTransaction transaction(connection);
    return checkedTransactionBegun(transaction, DatabaseTable::Runs, TableFailure::ReadFailed) && step();
}

bool TDatabaseHandler::addBags(TRunInformation& run, qint64 runId)
{
    if (run.bags.empty())
        return true;
    setRunId(run.bags, runId);
    if (!checkRecordTable(DatabaseTable::Bags))
        return false;
    for (const auto& bag : run.bags) {
        if (!insertRecord(*bag))
            return false;
        for (const auto& finding : bag->findings)
            finding->BAG_ID = bag->ID;
        if (!bag->findings.empty() && !addBagFindings(bag->findings))
            return false;
    }
    return true;
}

bool TDatabaseHandler::addRunErrors(TRunInformation& run, qint64 runId)
{
    if (run.runErrors.empty())
        return true;
    setRunId(run.runErrors, runId);
    return insertRecords(run.runErrors);
}

bool TDatabaseHandler::addRunReviews(TRunInformation& run, qint64 runId)
{
    if (run.runReviews.empty())
        return true;
    setRunId(run.runReviews, runId);
    return insertRecords(run.runReviews);
}

bool TDatabaseHandler::setRunExportPending(TRunInformation& run)
{
    return updateRecordFields(run, {"EXPORT_PENDING"});
}

bool TDatabaseHandler::setRunLogFilePending(TRunInformation& run)
{
    return updateRecordFields(run, {"LOGFILE_PENDING"});
}

bool TDatabaseHandler::setRunPendingFlags(TRunInformation& run)
{
    return updateRecordFields(run, {"EXPORT_PENDING", "LOGFILE_PENDING"});
}

// The run's own row replaces the record's lists with empty ones; the children follow.
bool TDatabaseHandler::getRun(TRunInformation& run)
{
    ProgramErrorHandler->clearErrors();
    if (!readRecordById(run))
        return false;
    readRunBags(run);
    readChildren("RUN_ID", run.ID, run.runErrors);
    readChildren("RUN_ID", run.ID, run.runReviews);
    readChildren("RUN_ID", run.ID, run.runFindings, oldestFirst);
    return ProgramErrorHandler->succeeded();
}

// Bags read before a failure stay with the run, without the findings that were not read.
void TDatabaseHandler::readRunBags(TRunInformation& run)
{
    readChildren("RUN_ID", run.ID, run.bags);
    for (const auto& bag : run.bags)
        readChildren("BAG_ID", bag->ID, bag->findings, oldestFirst);
}

template <PlainRecord TRecord>
bool TDatabaseHandler::readChildren(const char* column, qint64 id, TOwnedRecords<TRecord>& list,
                                    const QString& order)
{
    constexpr DatabaseTable table = TTableRow<TRecord>::table;
    const QString sql =
        QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(tableName(table), QLatin1String(column));
    return readRows(table, sql + order, {id}, appendTo(list));
}

bool TDatabaseHandler::queryRuns(const QString& sql, const TSqlParams& params, TRunsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::queryInstrumentRuns(qint64 instrumentId, TDateTime from, TDateTime to,
                                           TRunsDataArray& list)
{
    return queryRecords(instrumentRunsStatement, {instrumentId, from, to}, list);
}

bool TDatabaseHandler::getRunIdByActualValueFile(const QString& fileName, qint64& runId)
{
    runId = 0;
    TRunsDataArray named;
    if (!queryRecords(QStringLiteral("SELECT * FROM [RUNS] WHERE [LOGFILE] = ? LIMIT 1"), {fileName}, named))
        return false;
    if (!named.empty())
        runId = named.front()->ID;
    return true;
}

bool TDatabaseHandler::queryBags(const QString& sql, const TSqlParams& params, TBagsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::queryRunErrors(const QString& sql, const TSqlParams& params, TRunErrorsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::queryRunReviews(const QString& sql, const TSqlParams& params,
                                       TRunReviewsDataArray& list)
{
    return queryRecords(sql, params, list);
}
