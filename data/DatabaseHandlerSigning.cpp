// The signing of every row that the upgrade does, inside its transaction.
#include "data/DatabaseHandlerClass.h"
#include "data/RecordTablesProducts.h"
#include "data/RecordTablesResults.h"
#include "data/RecordTablesRuns.h"
#include "data/RecordTablesUsers.h"

#include <limits>

namespace {

// Rows are read in batches by ID, so that a file of many years of runs is signed without
// holding a table in memory.
constexpr qint64 signingBatchRows = 1000;

} // namespace

bool TDatabaseHandler::signAllRows(TSqliteConnection& db) const
{
    if (fingerprintConstant.isEmpty()) {
        ProgramErrorHandler->addError(dbNoFingerprintConstant);
        return false;
    }
    return signRows<TUserInformation>(db) && signRows<TInstrumentInformation>(db) &&
           signRows<TProductInformation>(db) && signRows<TBagResultInformation>(db) &&
           signRows<TRunResultInformation>(db) && signRows<TBagFindingInformation>(db) &&
           signRows<TRunFindingInformation>(db) && signRows<TLimitsInformation>(db) &&
           signRows<TSetupInformation>(db) && signRows<TSettingsInformation>(db) &&
           signRows<TBagInformation>(db) && signRows<TRunInformation>(db) &&
           signRows<TRunReviewInformation>(db) && signRows<TRunErrorInformation>(db) &&
           signRows<TBagScheduleInformation>(db);
}

// A table the file lacks stays missing: the upgrade does not make it.
template <FingerprintedRecord TRecord>
bool TDatabaseHandler::signRows(TSqliteConnection& db) const
{
    const QString table = tableName(TTableRow<TRecord>::table);
    bool exists = false;
    if (!db.tableExists(table, exists)) {
        ProgramErrorHandler->addError(dbUpgradeFailed, db.errorMessage());
        return false;
    }
    if (!exists)
        return true;
    const QString select =
        QStringLiteral("SELECT * FROM [%1] WHERE [ID] > ? ORDER BY [ID] LIMIT ?").arg(table);
    const QString update = QStringLiteral("UPDATE [%1] SET [FINGERPRINT] = ? WHERE [ID] = ?").arg(table);
    for (qint64 last = std::numeric_limits<qint64>::min();;) {
        TResultTable rows;
        if (!db.query(select, {last, signingBatchRows}, rows)) {
            ProgramErrorHandler->addError(dbUpgradeFailed, db.errorMessage());
            return false;
        }
        for (rows.moveFirst(); !rows.eof(); rows.next()) {
            TRecord record;
            if (!readRecord(rows, record) ||
                !runStatement(db, update, {fingerprintOf(record), record.ID}, dbUpgradeFailed))
                return false;
            last = record.ID;
        }
        if (rows.rowCount() < signingBatchRows)
            return true;
    }
}
