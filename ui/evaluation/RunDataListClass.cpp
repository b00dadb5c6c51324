/*
 * Fills the run list from database searches and serves its cells and filters to the evaluation
 * list base. A search reads into the loading table, and swapLoadedRows exchanges it with the shown
 * table. The text filters are prepared once per filter pass against that table's texts, then each
 * row is tested against all eight filters. Error and finding texts come from side tables read for
 * the rows asked and are kept per loaded row, made on first use; dropRows empties them together
 * with the rows.
 */
#include "ui/evaluation/RunDataListClass.h"

#include "platform/DayCountDateTime.h"
#include "ui/evaluation/SideTableTextsClass.h"

namespace {

// All ten columns fit the grid beside its vertical scroll bar, as the sample list's eight
// do: "Fehler", the last, tells that a run is incomplete or had device errors, and nobody
// scrolls to find that out.
constexpr TEvaluationColumn runColumns[TRunDataList::ColumnCount] = {
    {u"ID", 45, "id"},
    {u"Datum", 68, "date"},
    {u"Uhrzeit", 55, "time"},
    {u"Zentrifuge", 66, "serialNumber"},
    {u"Zentrifuge", 95, "deviceName"},
    {u"Programm", 80, "program"},
    {u"Anwender", 66, "userName"},
    {u"Befundcode", 66, "initialFinding"},
    {u"Zweitbefund", 72, "secondFinding"},
    {u"Fehler", 120, "error"},
};

} // namespace

TRunDataList::TRunDataList(TDatabaseHandler& handler)
    : TEvaluationList(handler, runColumns, QStringLiteral("runData"))
{}

void TRunDataList::setDateTimeFormats(const QString& date, const QString& time)
{
    dateFormat = date;
    timeFormat = time;
}

TListLoad TRunDataList::loadNewRunsTableFromDatabase(const TRunSearch& search)
{
    // The search reads into loading; the shown table changes only when swapLoadedRows runs.
    return takeLoaded(database.queryRunList(search, loading));
}

void TRunDataList::swapLoadedRows()
{
    // Swaps the whole tables, rows and texts together, so the previous rows then sit in loading.
    std::swap(table, loading);
}

bool TRunDataList::prepareFilterPass()
{
    // Rows hold text numbers that table.texts resolves, so each text filter is prepared against
    // the texts of the current table.
    serialNumberFilter.prepare(filters.serialNumber, table.texts);
    descriptionFilter.prepare(filters.description, table.texts);
    userNameFilter.prepare(filters.userName, table.texts);
    productNameFilter.prepare(filters.productName, table.texts);
    resultCodeFilter.prepare(filters.resultCode, table.texts);
    // The device error filter needs every row's side texts, so all side tables are read before the
    // pass.
    if (filters.centrifugeError)
        readAllSideTables();
    // True when any of the eight filters is set.
    return filters.serialNumber || filters.description || filters.userName || filters.productName ||
           filters.resultCode || filters.pendingLogFile || filters.pendingExportFile ||
           filters.centrifugeError;
}

bool TRunDataList::rowPassesFilters(int loadedRow)
{
    const TRunListRow& run = table.rows[std::size_t(loadedRow)];
    // All eight tests must pass; && stops at the first failure, so the side texts are looked at
    // only for rows that passed the other seven.
    return runFilterSerialNumberMatch(run) && runFilterDescriptionMatch(run) && runFilterUserNameMatch(run) &&
           runFilterProductNameMatch(run) && runFilterResultCodeMatch(run) &&
           runFilterRunLogMissingMatch(run) && runFilterExportMissingMatch(run) &&
           runFilterCentrifugeError(loadedRow);
}

bool TRunDataList::runFilterSerialNumberMatch(const TRunListRow& run) const
{
    return serialNumberFilter.passes(run.SERIAL_NUMBER);
}

bool TRunDataList::runFilterDescriptionMatch(const TRunListRow& run) const
{
    return descriptionFilter.passes(run.DESCRIPTION);
}

bool TRunDataList::runFilterUserNameMatch(const TRunListRow& run) const
{
    return userNameFilter.passes(run.USER_NAME);
}

bool TRunDataList::runFilterProductNameMatch(const TRunListRow& run) const
{
    return productNameFilter.passes(run.PRODUCT_SCREEN_NAME);
}

bool TRunDataList::runFilterResultCodeMatch(const TRunListRow& run) const
{
    return resultCodeFilter.passes(run.RUN_RESULT_BARCODE);
}

bool TRunDataList::runFilterRunLogMissingMatch(const TRunListRow& run) const
{
    // Unticked, every run passes; ticked, only a stored 1 does.
    return !filters.pendingLogFile || run.LOGFILE_PENDING == 1;
}

bool TRunDataList::runFilterExportMissingMatch(const TRunListRow& run) const
{
    return !filters.pendingExportFile || run.EXPORT_PENDING == 1;
}

bool TRunDataList::runFilterCentrifugeError(int loadedRow)
{
    return !filters.centrifugeError || sideTextsOf(loadedRow).centrifugeError;
}

TRunDataList::TSideTexts& TRunDataList::sideTextsOf(int loadedRow)
{
    // The vector is sized to the loaded rows when it is empty, so after dropRows it is made again
    // on first use; loadedRow must be below table.rows.size().
    if (sideTexts.empty())
        sideTexts.resize(table.rows.size());
    return sideTexts[std::size_t(loadedRow)];
}

QString TRunDataList::loadedCellText(int loadedRow, int column)
{
    const TRunListRow& run = table.rows[std::size_t(loadedRow)];
    switch (column) {
    case IdColumn:
        return QString::number(run.ID);
    case DateColumn:
        // Date and time come from the same stored start, formatted with the two patterns from
        // setDateTimeFormats.
        return formatStoredDateTime(dateFormat, run.PROCESS_START);
    case TimeColumn:
        return formatStoredDateTime(timeFormat, run.PROCESS_START);
    case SerialNumberColumn:
        return text(run.SERIAL_NUMBER);
    case DescriptionColumn:
        return text(run.DESCRIPTION);
    case ProductColumn:
        return text(run.PRODUCT_SCREEN_NAME);
    case UserColumn:
        return text(run.USER_NAME);
    case ResultCodeColumn:
        return text(run.RUN_RESULT_BARCODE);
    case FindingsColumn:
        // Findings and errors stay empty strings until readSideTables has filled this row's side
        // texts; any column number past FindingsColumn shows the errors.
        return sideTextsOf(loadedRow).findings;
    default:
        return sideTextsOf(loadedRow).errors;
    }
}

bool TRunDataList::readSideTables(const std::vector<int>& loadedRows, const TIdList& ids)
{
    // Errors come before reviews whatever order the two tables give.  After another
    // program's lock refused one, the next is not asked: it would wait for it again.
    const TLockRefusalWatch lock(database);
    // joined(i) and isEmpty(i) are read below for loadedRows[i], so the ids must be in the same
    // order as loadedRows.
    TSideTableTexts errors(ids);
    TListCodes codes;
    // The same codes list is filled again by the review query once the error codes have been
    // added.
    bool errorsRead = database.queryRunErrorCodes(ids, codes);
    if (errorsRead)
        errors.addCodes(codes, QStringLiteral("E-"));
    // Review codes are asked only when the error codes were read and no lock has refused so far; a
    // failure of either query marks the whole error column unread.
    errorsRead = errorsRead && !lock.refused() && database.queryRunReviewCodes(ids, codes);
    if (errorsRead)
        errors.addCodes(codes, QStringLiteral("F-"));
    TSideTableTexts findings(ids);
    TListTexts barcodes;
    // Findings are read even after the error tables failed, unless a lock refused.
    const bool findingsRead = !lock.refused() && database.queryRunFindingBarcodes(ids, barcodes);
    if (findingsRead)
        findings.addTexts(barcodes);
    for (std::size_t i = 0; i < loadedRows.size(); ++i) {
        TSideTexts& texts = sideTextsOf(loadedRows[i]);
        // An unread table puts unreadText into that column for every row of this call.
        texts.errors = errorsRead ? errors.joined(i) : unreadText;
        // A run whose errors are not known is not hidden by the filter for them.
        texts.centrifugeError = !errorsRead || !errors.isEmpty(i);
        texts.findings = findingsRead ? findings.joined(i) : unreadText;
    }
    // True only when both columns could be filled.
    return errorsRead && findingsRead;
}

void TRunDataList::dropRows(bool release)
{
    // Without release only the contents are emptied; with release the swap with a fresh vector
    // frees sideTexts' storage, release() is called on both row tables, and the loading texts are
    // emptied too.
    sideTexts.clear();
    table.rows.clear();
    table.texts = {};
    if (release) {
        decltype(sideTexts)().swap(sideTexts);
        table.rows.release();
        loading.rows.release();
        loading.texts = {};
    }
}
