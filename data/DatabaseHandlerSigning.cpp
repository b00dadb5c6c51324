// The signing that the upgrade does inside its transaction, for the rows of the tables it
// gave new columns.
#include "data/DatabaseHandlerClass.h"
#include "data/RecordTablesProducts.h"
#include "data/RecordTablesResults.h"
#include "data/RecordTablesUsers.h"

#include <limits>

namespace {

// Rows are read in batches by ID, so that a file of many years is signed without holding a
// table in memory.
constexpr qint64 signingBatchRows = 1000;

} // namespace

// Only the versioned tables gain columns; the other tables are signed over what they were
// signed over before, so their rows stay as they are.
bool TDatabaseHandler::signUpgradedRows(TSqliteConnection& db, const TAddedColumns& added) const
{
    const auto columnsOf = [&added](DatabaseTable table) -> const TColumnNames& {
        return added[std::size_t(table)];
    };
    return signRows<TUserInformation>(db, columnsOf(DatabaseTable::Users)) &&
           signRows<TInstrumentInformation>(db, columnsOf(DatabaseTable::Instruments)) &&
           signRows<TProductInformation>(db, columnsOf(DatabaseTable::Products)) &&
           signRows<TBagResultInformation>(db, columnsOf(DatabaseTable::BagResults)) &&
           signRows<TRunResultInformation>(db, columnsOf(DatabaseTable::RunResults));
}

// A row that matched its fingerprint without the added columns is signed with them.  One
// that already matches with them at their initial values needs nothing; one that matches
// neither was changed outside the program and keeps its fingerprint, so it is still refused.
template <VersionedRecord TRecord>
bool TDatabaseHandler::signRows(TSqliteConnection& db, const TColumnNames& added) const
{
    if (added.empty())
        return true;
    if (fingerprintConstant.isEmpty()) {
        ProgramErrorHandler->addError(dbNoFingerprintConstant);
        return false;
    }
    const QString table = tableName(TTableRow<TRecord>::table);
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
            if (!readRecord(rows, record))
                return false;
            last = record.ID;
            if (record.FINGERPRINT == fingerprintOf(record, added) &&
                !runStatement(db, update, {fingerprintOf(record), record.ID}, dbUpgradeFailed))
                return false;
        }
        if (rows.rowCount() < signingBatchRows)
            return true;
    }
}
