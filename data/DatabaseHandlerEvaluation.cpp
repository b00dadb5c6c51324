// The free queries behind the run and sample lists of run evaluation and their filter lists.
#include "data/DatabaseHandlerClass.h"
#include "data/SqlRowClass.h"

#include <charconv>
#include <string>
#include <unordered_map>

namespace {

// Every name below is the code's own; every value is bound.  A list of ids is bound as one
// JSON array, so that it may be of any length (SQLite limits the number of parameters).

const QString runListSelect =
    QStringLiteral("SELECT R.[ID] AS [ID], R.[PROCESS_START] AS [PROCESS_START], R.[LOGFILE_PENDING] AS "
                   "[LOGFILE_PENDING], R.[EXPORT_PENDING] AS [EXPORT_PENDING], "
                   "R.[INSTRUMENT_ID] AS [INSTRUMENT_ID], R.[LOAD_USER_ID] AS [LOAD_USER_ID], R.[PRODUCT_ID] "
                   "AS [PRODUCT_ID], "
                   "R.[RUN_RESULT_ID] AS [RUN_RESULT_ID], I.[SERIAL_NUMBER] AS [SERIAL_NUMBER], "
                   "I.[DESCRIPTION] AS [DESCRIPTION], U.[USER_NAME] AS [USER_NAME], "
                   "P.[SCREEN_NAME] AS [PRODUCT_SCREEN_NAME], C.[BARCODE] AS [RUN_RESULT_BARCODE] "
                   "FROM [RUNS] R "
                   "JOIN [INSTRUMENTS] I ON I.[ID] = R.[INSTRUMENT_ID] "
                   "JOIN [PRODUCTS] P ON P.[ID] = R.[PRODUCT_ID] "
                   "LEFT JOIN [USERS] U ON U.[ID] = R.[LOAD_USER_ID] "
                   "LEFT JOIN [RUN_RESULTS] C ON C.[ID] = R.[RUN_RESULT_ID] ");

// The sample list: each bag with its run, instrument and product. These are inner joins, so a bag
// whose run, instrument or product row is not found drops out; only the result code is a LEFT
// JOIN, so a bag without one still appears. The run alias R lets the run list's WHERE clauses
// follow unchanged.
const QString bagListSelect = QStringLiteral(
    "SELECT B.[ID] AS [BAG_ID], B.[BARCODE] AS [BAG_BARCODE], B.[BAG_RESULT_ID] AS [BAG_RESULT_ID], "
    "C.[BARCODE] AS [BAG_RESULT_BARCODE], R.[ID] AS [RUN_ID], R.[INSTRUMENT_ID] AS [INSTRUMENT_ID], "
    "R.[PRODUCT_ID] AS [PRODUCT_ID], I.[SERIAL_NUMBER] AS [SERIAL_NUMBER], I.[DESCRIPTION] AS [DESCRIPTION], "
    "P.[SCREEN_NAME] AS [PRODUCT_SCREEN_NAME] "
    "FROM [BAGS] B "
    "JOIN [RUNS] R ON R.[ID] = B.[RUN_ID] "
    "JOIN [INSTRUMENTS] I ON I.[ID] = R.[INSTRUMENT_ID] "
    "JOIN [PRODUCTS] P ON P.[ID] = R.[PRODUCT_ID] "
    "LEFT JOIN [BAG_RESULTS] C ON C.[ID] = B.[BAG_RESULT_ID] ");

// A half-open period: a run started exactly at the end value falls into the next period, so
// periods that meet share no run. whereClause binds the first and end day in this order.
const QString inPeriod = QStringLiteral("WHERE R.[PROCESS_START] >= ? AND R.[PROCESS_START] < ?");
// Follows a column reference. json_each turns the bound array into one row per element, so "[3,9]"
// matches ids 3 and 9, and "[]" matches nothing.
const QString inIdList = QStringLiteral("IN (SELECT [value] FROM json_each(?))");

// The findings tables are read first, so that the findings of one run or bag keep the order
// they were stored in whatever the result-code tables hold.
const QString runFindingsSelect = QStringLiteral(
    "SELECT F.[RUN_ID] AS [OWNER_ID], C.[BARCODE] AS [RESULT_BARCODE] "
    "FROM [RUN_FINDINGS] F CROSS JOIN [RUN_RESULTS] C ON C.[ID] = F.[RUN_RESULT_ID] WHERE F.[RUN_ID] ");
// It uses the same OWNER_ID and RESULT_BARCODE aliases as the run query, so one reader serves
// both; the caller appends inIdList. The inner join drops a finding whose result code row is not
// found.
const QString bagFindingsSelect = QStringLiteral(
    "SELECT F.[BAG_ID] AS [OWNER_ID], C.[BARCODE] AS [RESULT_BARCODE] "
    "FROM [BAG_FINDINGS] F CROSS JOIN [BAG_RESULTS] C ON C.[ID] = F.[BAG_RESULT_ID] WHERE F.[BAG_ID] ");

// Writes the ids as a JSON array of decimal numbers: {7, 42} gives "[7,42]" and an empty list
// gives "[]". The reserve guesses eight characters per id; the string grows past it when needed.
QString jsonArray(const TIdList& ids)
{
    std::string text(1, '[');
    text.reserve(ids.size() * 8 + 2);
    char digits[24];
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += ',';
        // to_chars writes no terminating zero; the returned pointer marks the end of the digits to
        // append.
        const auto end = std::to_chars(digits, digits + sizeof digits, ids[i]).ptr;
        text.append(digits, end);
    }
    text += ']';
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The restriction of a run or sample query and its values.
QString whereClause(const TRunSearch& search, TSqlParams& params)
{
    // params is assigned, not appended to, so whatever it held is replaced. Every kind other than
    // Period is taken as an id list.
    if (search.kind() == TRunSearch::Kind::Period) {
        params = {search.firstDay(), search.endDay()};
        return inPeriod;
    }
    params = {jsonArray(search.ids())};
    // R is the run alias in both the run and the bag list queries, so with an id search the bag
    // list is restricted by run ids, not by bag ids.
    return QStringLiteral("WHERE R.[ID] ") + inIdList;
}

// The pool numbers of one column's texts by the key that the rows joined them on (the
// instrument's id for its serial number): each key's text is read and converted once, since
// a year of runs repeats a few dozen of them.
class TTextsByKey
{
public:
    TTextsByKey(TListTextPool& texts, const char* text) : pool(texts), textColumn(text) {}

    // A key read before answers from the vector without touching the row: key 5 gives
    // smallKeys[5]. Only the first row that brings a key has its text read; later rows with that
    // key carry the text of the same joined row. A stored number below 0 counts as not read.
    qint32 number(TSqlRow& row, qint64 key)
    {
        if (key >= 0 && std::size_t(key) < smallKeys.size() && smallKeys[std::size_t(key)] >= 0)
            return smallKeys[std::size_t(key)];
        return firstNumber(row, key);
    }

private:
    // 1 << 20 is 1,048,576. Keys from 0 up to below it index the vector directly, so the vector
    // never grows past that many entries; other keys go to the map.
    static constexpr qint64 smallKeyLimit = 1 << 20;

    // The key's text read from this row, or a large key's number; kept out of line, so that
    // the lookup of every row stays small.
    [[gnu::noinline]] qint32 firstNumber(TSqlRow& row, qint64 key)
    {
        // Negative and large keys are looked up first, so their text too is read only once.
        if (key < 0 || key >= smallKeyLimit) {
            const auto found = otherKeys.find(key);
            if (found != otherKeys.end())
                return found->second;
            return otherKeys.emplace(key, readText(row)).first->second;
        }
        // Growing fills the gap with -1: an empty vector and key 10 give eleven unread entries, 0
        // to 10, before entry 10 is set.
        if (std::size_t(key) >= smallKeys.size())
            smallKeys.resize(std::size_t(key) + 1, -1);
        return smallKeys[std::size_t(key)] = readText(row);
    }

    // Adds this cache's column text to the pool shared by the reader's caches and returns its
    // number.
    qint32 readText(TSqlRow& row) { return pool.add(row.text(textColumn.in(row))); }

    TListTextPool& pool;
    TRowColumn textColumn;
    // By key; -1: not read yet.
    std::vector<qint32> smallKeys;
    std::unordered_map<qint64, qint32> otherKeys;
};

// Turns rows of runListSelect into TRunListRow values, with text columns stored as pool numbers.
// Its caches hold numbers of the pool it was built on, so each query gets a new reader.
class TRunListReader
{
public:
    explicit TRunListReader(TListTextPool& pool)
        : serialNumbers(pool, "SERIAL_NUMBER"), descriptions(pool, "DESCRIPTION"),
          userNames(pool, "USER_NAME"), productNames(pool, "PRODUCT_SCREEN_NAME"),
          resultCodes(pool, "RUN_RESULT_BARCODE")
    {}

    void read(TSqlRow& row, TRunListRow& run)
    {
        run.ID = row.integer(id.in(row));
        run.PROCESS_START = row.real(processStart.in(row));
        run.LOGFILE_PENDING = qint32(row.integer(logFilePending.in(row)));
        run.EXPORT_PENDING = qint32(row.integer(exportPending.in(row)));
        // Serial number and description both come from the instrument row, so both caches are
        // keyed by the same instrument id.
        const qint64 instrument = row.integer(instrumentId.in(row));
        run.SERIAL_NUMBER = serialNumbers.number(row, instrument);
        run.DESCRIPTION = descriptions.number(row, instrument);
        run.USER_NAME = userNames.number(row, row.integer(loadUserId.in(row)));
        run.PRODUCT_SCREEN_NAME = productNames.number(row, row.integer(productId.in(row)));
        run.RUN_RESULT_BARCODE = resultCodes.number(row, row.integer(runResultId.in(row)));
    }

private:
    TRowColumn id{"ID"};
    TRowColumn processStart{"PROCESS_START"};
    TRowColumn logFilePending{"LOGFILE_PENDING"};
    TRowColumn exportPending{"EXPORT_PENDING"};
    TRowColumn instrumentId{"INSTRUMENT_ID"};
    TRowColumn loadUserId{"LOAD_USER_ID"};
    TRowColumn productId{"PRODUCT_ID"};
    TRowColumn runResultId{"RUN_RESULT_ID"};
    TTextsByKey serialNumbers;
    TTextsByKey descriptions;
    TTextsByKey userNames;
    TTextsByKey productNames;
    TTextsByKey resultCodes;
};

class TBagListReader
{
public:
    explicit TBagListReader(TListTextPool& pool)
        : resultCodes(pool, "BAG_RESULT_BARCODE"), serialNumbers(pool, "SERIAL_NUMBER"),
          descriptions(pool, "DESCRIPTION"), productNames(pool, "PRODUCT_SCREEN_NAME")
    {}

    void read(TSqlRow& row, TBagListRow& bag)
    {
        bag.BAG_ID = row.integer(id.in(row));
        // The bag's own barcode is taken as text on every row, not through a cache.
        bag.BAG_BARCODE = row.text(barcode.in(row));
        bag.BAG_RESULT_BARCODE = resultCodes.number(row, row.integer(bagResultId.in(row)));
        bag.RUN_ID = row.integer(runId.in(row));
        const qint64 instrument = row.integer(instrumentId.in(row));
        bag.SERIAL_NUMBER = serialNumbers.number(row, instrument);
        bag.DESCRIPTION = descriptions.number(row, instrument);
        bag.PRODUCT_SCREEN_NAME = productNames.number(row, row.integer(productId.in(row)));
    }

private:
    TRowColumn id{"BAG_ID"};
    TRowColumn barcode{"BAG_BARCODE"};
    TRowColumn bagResultId{"BAG_RESULT_ID"};
    TRowColumn runId{"RUN_ID"};
    TRowColumn instrumentId{"INSTRUMENT_ID"};
    TRowColumn productId{"PRODUCT_ID"};
    TTextsByKey resultCodes;
    TTextsByKey serialNumbers;
    TTextsByKey descriptions;
    TTextsByKey productNames;
};

// The codes of the run errors or run reviews of the runs of a list of ids.
QString runCodesSelect(DatabaseTable table, const char* codeColumn)
{
    // For RunErrors and ERROR_CODE this gives SELECT [RUN_ID], [ERROR_CODE] FROM the table's name
    // WHERE [RUN_ID] IN (SELECT [value] FROM json_each(?)). The names are put into the text, and
    // only the id array is bound.
    return QStringLiteral("SELECT [RUN_ID], [%1] FROM [%2] WHERE [RUN_ID] ")
               .arg(QLatin1String(codeColumn), tableName(table)) +
           inIdList;
}

// The column name must be the one given to runCodesSelect, since the reader looks the code up by
// it; each caller passes the same literal to both. The code is narrowed to qint32.
std::function<void(TSqlRow&, TListCode&)> runCodeReader(const char* codeColumn)
{
    return
        [runId = TRowColumn("RUN_ID"), code = TRowColumn(codeColumn)](TSqlRow& row, TListCode& read) mutable {
            read.ownerId = row.integer(runId.in(row));
            read.code = qint32(row.integer(code.in(row)));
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

// A failure is recorded in the error handler. The result is the handler's overall state, so an
// error recorded before the call also makes it false, which is why its callers clear the errors
// first.
template <class TReadRow>
bool TDatabaseHandler::readEachRow(const QString& sql, const TSqlParams& params, TReadRow&& readRow)
{
    if (!connection.isOpen())
        ProgramErrorHandler->addError(dbNotOpen);
    else if (!connection.forEachRow(sql, params, readRow))
        ProgramErrorHandler->addError(dbQueryFailed, connection.errorMessage());
    return ProgramErrorHandler->succeeded();
}

// Each result row appends a default element that readRow fills in place. On failure the rows read
// so far are dropped, so the caller gets either the whole list or an empty one.
template <class TRows, class TReader>
bool TDatabaseHandler::readListRows(const QString& sql, const TSqlParams& params, TRows& rows,
                                    TReader&& readRow)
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

// The pool is emptied before the reader is built on it, so the numbers in the rows index this
// query's texts only; texts added before a failure stay in the pool.
bool TDatabaseHandler::queryRunList(const TRunSearch& search, TRunListTable& table)
{
    TSqlParams params;
    const QString sql = runListStatement(search, params);
    table.texts = {};
    TRunListReader reader(table.texts);
    return readListRows(sql, params, table.rows,
                        [&reader](TSqlRow& row, TRunListRow& run) { reader.read(row, run); });
}

// With an id search, the ids are those of runs, and every bag of those runs is listed.
bool TDatabaseHandler::queryBagList(const TRunSearch& search, TBagListTable& table)
{
    TSqlParams params;
    const QString where = whereClause(search, params);
    return readBagList(bagListSelect + where, params, table);
}

// The pattern is bound to LIKE as given, so any % or _ wildcards come from the caller.
bool TDatabaseHandler::queryBagListByBarcode(const QString& pattern, TBagListTable& table)
{
    return readBagList(bagListSelect + QStringLiteral("WHERE B.[BARCODE] LIKE ?"), {pattern}, table);
}

bool TDatabaseHandler::readBagList(const QString& sql, const TSqlParams& params, TBagListTable& table)
{
    table.texts = {};
    TBagListReader reader(table.texts);
    return readListRows(sql, params, table.rows,
                        [&reader](TSqlRow& row, TBagListRow& bag) { reader.read(row, bag); });
}

bool TDatabaseHandler::queryRunErrorCodes(const TIdList& runIds, TListCodes& codes)
{
    return readListRows(runCodesSelect(DatabaseTable::RunErrors, "ERROR_CODE"), {jsonArray(runIds)}, codes,
                        runCodeReader("ERROR_CODE"));
}

bool TDatabaseHandler::queryRunReviewCodes(const TIdList& runIds, TListCodes& codes)
{
    return readListRows(runCodesSelect(DatabaseTable::RunReviews, "REVIEW_CODE"), {jsonArray(runIds)}, codes,
                        runCodeReader("REVIEW_CODE"));
}

namespace {

std::function<void(TSqlRow&, TListText&)> findingBarcodeReader()
{
    return [owner = TRowColumn("OWNER_ID"), barcode = TRowColumn("RESULT_BARCODE")](TSqlRow& row,
                                                                                    TListText& read) mutable {
        read.ownerId = row.integer(owner.in(row));
        read.text = row.text(barcode.in(row));
    };
}

} // namespace

bool TDatabaseHandler::queryRunFindingBarcodes(const TIdList& runIds, TListTexts& barcodes)
{
    return readListRows(runFindingsSelect + inIdList, {jsonArray(runIds)}, barcodes, findingBarcodeReader());
}

bool TDatabaseHandler::queryBagFindingBarcodes(const TIdList& bagIds, TListTexts& barcodes)
{
    return readListRows(bagFindingsSelect + inIdList, {jsonArray(bagIds)}, barcodes, findingBarcodeReader());
}

// column must be one of the six values that index filterTextSources. The list holds each distinct
// value of the whole table, including rows that no run or bag refers to, in the order SQLite
// returns them.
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
