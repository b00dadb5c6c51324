// The free queries behind the run and sample lists of run evaluation and their filter lists.
#include "data/DatabaseHandlerClass.h"

#include <charconv>
#include <string>

namespace {

// Every name below is the code's own; every value is bound.  A list of ids is bound as one
// JSON array, so that it may be of any length (SQLite limits the number of parameters).

const QString runListSelect = QStringLiteral(
    "SELECT R.[ID] AS [ID], R.[PROCESS_START] AS [PROCESS_START], R.[FINAL_STATE] AS [FINAL_STATE], "
    "R.[LOGFILE_PENDING] AS [LOGFILE_PENDING], R.[EXPORT_PENDING] AS [EXPORT_PENDING], "
    "I.[SERIAL_NUMBER] AS [SERIAL_NUMBER], I.[DESCRIPTION] AS [DESCRIPTION], U.[USER_NAME] AS [USER_NAME], "
    "P.[SCREEN_NAME] AS [PRODUCT_SCREEN_NAME], C.[BARCODE] AS [RUN_RESULT_BARCODE] "
    "FROM [RUNS] R "
    "JOIN [INSTRUMENTS] I ON I.[ID] = R.[INSTRUMENT_ID] "
    "JOIN [PRODUCTS] P ON P.[ID] = R.[PRODUCT_ID] "
    "LEFT JOIN [USERS] U ON U.[ID] = R.[LOAD_USER_ID] "
    "LEFT JOIN [RUN_RESULTS] C ON C.[ID] = R.[RUN_RESULT_ID] ");

const QString bagListSelect = QStringLiteral(
    "SELECT B.[ID] AS [BAG_ID], B.[BARCODE] AS [BAG_BARCODE], C.[BARCODE] AS [BAG_RESULT_BARCODE], "
    "R.[ID] AS [RUN_ID], I.[SERIAL_NUMBER] AS [SERIAL_NUMBER], I.[DESCRIPTION] AS [DESCRIPTION], "
    "P.[SCREEN_NAME] AS [PRODUCT_SCREEN_NAME] "
    "FROM [BAGS] B "
    "JOIN [RUNS] R ON R.[ID] = B.[RUN_ID] "
    "JOIN [INSTRUMENTS] I ON I.[ID] = R.[INSTRUMENT_ID] "
    "JOIN [PRODUCTS] P ON P.[ID] = R.[PRODUCT_ID] "
    "LEFT JOIN [BAG_RESULTS] C ON C.[ID] = B.[BAG_RESULT_ID] ");

const QString inPeriod = QStringLiteral("WHERE R.[PROCESS_START] >= ? AND R.[PROCESS_START] < ?");
const QString inIdList = QStringLiteral("IN (SELECT [value] FROM json_each(?))");

// The findings tables are read first, so that the findings of one run or bag keep the order
// they were stored in whatever the result-code tables hold.
const QString runFindingsSelect = QStringLiteral(
    "SELECT F.[RUN_ID] AS [OWNER_ID], C.[BARCODE] AS [RESULT_BARCODE] "
    "FROM [RUN_FINDINGS] F CROSS JOIN [RUN_RESULTS] C ON C.[ID] = F.[RUN_RESULT_ID] WHERE F.[RUN_ID] ");
const QString bagFindingsSelect = QStringLiteral(
    "SELECT F.[BAG_ID] AS [OWNER_ID], C.[BARCODE] AS [RESULT_BARCODE] "
    "FROM [BAG_FINDINGS] F CROSS JOIN [BAG_RESULTS] C ON C.[ID] = F.[BAG_RESULT_ID] WHERE F.[BAG_ID] ");

QString jsonArray(const TIdList& ids)
{
    std::string text(1, '[');
    text.reserve(ids.size() * 8 + 2);
    char digits[24];
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += ',';
        const auto end = std::to_chars(digits, digits + sizeof digits, ids[i]).ptr;
        text.append(digits, end);
    }
    text += ']';
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The restriction of a run or sample query and its values.
QString whereClause(const TRunSearch& search, TSqlParams& params)
{
    if (search.kind() == TRunSearch::Kind::Period) {
        params = {search.firstDay(), search.endDay()};
        return inPeriod;
    }
    params = {jsonArray(search.ids())};
    return QStringLiteral("WHERE R.[ID] ") + inIdList;
}

void readRunListRow(TSqlRow& row, TRunListRow& run, TSharedTexts& shared)
{
    run.ID = row.integer("ID");
    run.PROCESS_START = row.real("PROCESS_START");
    run.FINAL_STATE = qint32(row.integer("FINAL_STATE"));
    run.LOGFILE_PENDING = qint32(row.integer("LOGFILE_PENDING"));
    run.EXPORT_PENDING = qint32(row.integer("EXPORT_PENDING"));
    run.SERIAL_NUMBER = row.text("SERIAL_NUMBER", shared);
    run.DESCRIPTION = row.text("DESCRIPTION", shared);
    run.USER_NAME = row.text("USER_NAME", shared);
    run.PRODUCT_SCREEN_NAME = row.text("PRODUCT_SCREEN_NAME", shared);
    run.RUN_RESULT_BARCODE = row.text("RUN_RESULT_BARCODE", shared);
}

void readBagListRow(TSqlRow& row, TBagListRow& bag, TSharedTexts& shared)
{
    bag.BAG_ID = row.integer("BAG_ID");
    bag.BAG_BARCODE = row.text("BAG_BARCODE");
    bag.BAG_RESULT_BARCODE = row.text("BAG_RESULT_BARCODE", shared);
    bag.RUN_ID = row.integer("RUN_ID");
    bag.SERIAL_NUMBER = row.text("SERIAL_NUMBER", shared);
    bag.DESCRIPTION = row.text("DESCRIPTION", shared);
    bag.PRODUCT_SCREEN_NAME = row.text("PRODUCT_SCREEN_NAME", shared);
}

// The codes of the run errors or run reviews of the runs of a list of ids.
QString runCodesSelect(DatabaseTable table, const char* codeColumn)
{
    return QStringLiteral("SELECT [RUN_ID], [%1] FROM [%2] WHERE [RUN_ID] ")
               .arg(QLatin1String(codeColumn), tableName(table)) +
           inIdList;
}

std::function<void(TSqlRow&, TListCode&)> runCodeReader(const char* codeColumn)
{
    return [codeColumn](TSqlRow& row, TListCode& code) {
        code.ownerId = row.integer("RUN_ID");
        code.code = qint32(row.integer(codeColumn));
    };
}

struct TFilterTextSource
{
    DatabaseTable table;
    const char* column;
};

// Indexed by TFilterTextColumn.
constexpr TFilterTextSource filterTextSources[] = {
    {DatabaseTable::Instruments, "SERIAL_NUMBER"}, {DatabaseTable::Instruments, "DESCRIPTION"},
    {DatabaseTable::Users, "USER_NAME"},           {DatabaseTable::Products, "SCREEN_NAME"},
    {DatabaseTable::RunResults, "BARCODE"},        {DatabaseTable::BagResults, "BARCODE"},
};

} // namespace

bool TDatabaseHandler::readEachRow(const QString& sql, const TSqlParams& params,
                                   const std::function<void(TSqlRow&)>& readRow)
{
    if (!connection.isOpen())
        ProgramErrorHandler->addError(dbNotOpen);
    else if (!connection.forEachRow(sql, params, readRow))
        ProgramErrorHandler->addError(dbQueryFailed, connection.errorMessage());
    return ProgramErrorHandler->succeeded();
}

template <class TRow>
bool TDatabaseHandler::readListRows(const QString& sql, const TSqlParams& params, std::vector<TRow>& rows,
                                    const std::function<void(TSqlRow&, TRow&)>& readRow)
{
    ProgramErrorHandler->clearErrors();
    rows.clear();
    if (readEachRow(sql, params, [&](TSqlRow& row) { readRow(row, rows.emplace_back()); }))
        return true;
    rows.clear();
    return false;
}

QString TDatabaseHandler::runListStatement(const TRunSearch& search, TSqlParams& params)
{
    return runListSelect + whereClause(search, params);
}

bool TDatabaseHandler::queryRunList(const TRunSearch& search, TRunListRows& rows)
{
    TSqlParams params;
    const QString sql = runListStatement(search, params);
    TSharedTexts shared;
    return readListRows<TRunListRow>(sql, params, rows,
                                     [&](TSqlRow& row, TRunListRow& run) { readRunListRow(row, run, shared); });
}

bool TDatabaseHandler::queryBagList(const TRunSearch& search, TBagListRows& rows)
{
    TSqlParams params;
    const QString where = whereClause(search, params);
    TSharedTexts shared;
    return readListRows<TBagListRow>(bagListSelect + where, params, rows,
                                     [&](TSqlRow& row, TBagListRow& bag) { readBagListRow(row, bag, shared); });
}

bool TDatabaseHandler::queryBagListByBarcode(const QString& pattern, TBagListRows& rows)
{
    TSharedTexts shared;
    return readListRows<TBagListRow>(bagListSelect + QStringLiteral("WHERE B.[BARCODE] LIKE ?"), {pattern}, rows,
                                     [&](TSqlRow& row, TBagListRow& bag) { readBagListRow(row, bag, shared); });
}

bool TDatabaseHandler::queryRunErrorCodes(const TIdList& runIds, TListCodes& codes)
{
    return readListRows<TListCode>(runCodesSelect(DatabaseTable::RunErrors, "ERROR_CODE"), {jsonArray(runIds)},
                                   codes, runCodeReader("ERROR_CODE"));
}

bool TDatabaseHandler::queryRunReviewCodes(const TIdList& runIds, TListCodes& codes)
{
    return readListRows<TListCode>(runCodesSelect(DatabaseTable::RunReviews, "REVIEW_CODE"), {jsonArray(runIds)},
                                   codes, runCodeReader("REVIEW_CODE"));
}

namespace {

void readFindingBarcode(TSqlRow& row, TListText& barcode, TSharedTexts& shared)
{
    barcode.ownerId = row.integer("OWNER_ID");
    barcode.text = row.text("RESULT_BARCODE", shared);
}

} // namespace

bool TDatabaseHandler::queryRunFindingBarcodes(const TIdList& runIds, TListTexts& barcodes)
{
    TSharedTexts shared;
    return readListRows<TListText>(runFindingsSelect + inIdList, {jsonArray(runIds)}, barcodes,
                                   [&](TSqlRow& row, TListText& text) { readFindingBarcode(row, text, shared); });
}

bool TDatabaseHandler::queryBagFindingBarcodes(const TIdList& bagIds, TListTexts& barcodes)
{
    TSharedTexts shared;
    return readListRows<TListText>(bagFindingsSelect + inIdList, {jsonArray(bagIds)}, barcodes,
                                   [&](TSqlRow& row, TListText& text) { readFindingBarcode(row, text, shared); });
}

bool TDatabaseHandler::queryFilterTexts(TFilterTextColumn column, QStringList& texts)
{
    ProgramErrorHandler->clearErrors();
    texts.clear();
    const TFilterTextSource& source = filterTextSources[std::size_t(column)];
    const QString sql = QStringLiteral("SELECT DISTINCT [%1] AS [TEXT] FROM [%2]")
                            .arg(QLatin1String(source.column), tableName(source.table));
    if (readEachRow(sql, {}, [&](TSqlRow& row) { texts << row.text("TEXT"); }))
        return true;
    texts.clear();
    return false;
}
