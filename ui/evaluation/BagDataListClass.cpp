/*
 * Fills the base evaluation list's hooks for bag rows. The two loaders query the database into the
 * loading table and hand the outcome to takeLoaded, and swapLoadedRows exchanges that table with
 * the one held. A filter pass prepares the four text filters against the table's text pool, then
 * tests each row against all of them and the optional barcode pattern. Cells turn the rows' text
 * numbers into strings, while the findings column comes from a side table that is read per group
 * of rows and kept by loaded row.
 */
#include "ui/evaluation/BagDataListClass.h"

#include "ui/evaluation/SideTableTextsClass.h"

namespace {

// One entry per Column, in the enum's order; both centrifuge columns share the caption and differ
// only in their key.
constexpr TEvaluationColumn bagColumns[TBagDataList::ColumnCount] = {
    {u"ID", 60, "id"},                      {u"Barcode", 120, "barcode"},
    {u"Befundcode", 75, "initialFinding"},  {u"Zweitbefund", 100, "secondFinding"},
    {u"Programm", 100, "program"},          {u"Zentrifuge", 80, "serialNumber"},
    {u"Zentrifuge", 120, "deviceName"},     {u"Lauf ID", 60, "runId"},
};

} // namespace

TBagDataList::TBagDataList(TDatabaseHandler& handler)
    : TEvaluationList(handler, bagColumns, QStringLiteral("sampleData"))
{}

TListLoad TBagDataList::loadNewBagsTableFromDatabase(const TRunSearch& search)
{
    return takeLoaded(database.queryBagList(search, loading));
}

TListLoad TBagDataList::loadNewBagsTableByBarcode(const QString& pattern)
{
    return takeLoaded(database.queryBagListByBarcode(pattern, loading));
}

void TBagDataList::swapLoadedRows()
{
    std::swap(table, loading);
}

TIdList TBagDataList::runIdsOfTab() const
{
    TIdList ids;
    for (const int row : rowsOfTab()) {
        // Ids 7, 7, 9, 7 on the tab's rows give 7, 9, 7.
        const qint64 runId = table.rows[std::size_t(loadedRowOf(row))].RUN_ID;
        if (ids.empty() || ids.back() != runId)
            ids.push_back(runId);
    }
    return ids;
}

TPatternFilterChange TBagDataList::toggleBarcodeFilter(const QString& pattern)
{
    // Switching off keeps the compiled pattern; a later switch-on compiles the new text again.
    if (barcodeFilterOn) {
        barcodeFilterOn = false;
        return TPatternFilterChange::SwitchedOff;
    }
    if (pattern.isEmpty())
        return TPatternFilterChange::NoPattern;
    if (!barcodePattern.compile(pattern))
        return TPatternFilterChange::InvalidPattern;
    barcodeFilterOn = true;
    return TPatternFilterChange::SwitchedOn;
}

bool TBagDataList::prepareFilterPass()
{
    serialNumberFilter.prepare(filters.serialNumber, table.texts);
    descriptionFilter.prepare(filters.description, table.texts);
    productNameFilter.prepare(filters.productName, table.texts);
    resultCodeFilter.prepare(filters.resultCode, table.texts);
    // Tells the caller whether any filter is set at all; the text filters are prepared either way.
    return filters.serialNumber || filters.description || filters.productName || filters.resultCode ||
           barcodeFilterOn;
}

bool TBagDataList::rowPassesFilters(int loadedRow)
{
    const TBagListRow& bag = table.rows[std::size_t(loadedRow)];
    return bagFilterSerialNumberMatch(bag) && bagFilterDescriptionMatch(bag) &&
           bagFilterProductNameMatch(bag) && bagFilterResultCodeMatch(bag) && bagFilterBarcodeRegExMatch(bag);
}

bool TBagDataList::bagFilterSerialNumberMatch(const TBagListRow& bag) const
{
    return serialNumberFilter.passes(bag.SERIAL_NUMBER);
}

bool TBagDataList::bagFilterDescriptionMatch(const TBagListRow& bag) const
{
    return descriptionFilter.passes(bag.DESCRIPTION);
}

bool TBagDataList::bagFilterProductNameMatch(const TBagListRow& bag) const
{
    return productNameFilter.passes(bag.PRODUCT_SCREEN_NAME);
}

bool TBagDataList::bagFilterResultCodeMatch(const TBagListRow& bag) const
{
    return resultCodeFilter.passes(bag.BAG_RESULT_BARCODE);
}

bool TBagDataList::bagFilterBarcodeRegExMatch(const TBagListRow& bag) const
{
    // With the pattern off, every barcode passes.
    return !barcodeFilterOn || barcodePattern.exec(bag.BAG_BARCODE);
}

QString TBagDataList::loadedCellText(int loadedRow, int column)
{
    const TBagListRow& bag = table.rows[std::size_t(loadedRow)];
    switch (column) {
    case IdColumn:
        return QString::number(bag.BAG_ID);
    case BarcodeColumn:
        return bag.BAG_BARCODE;
    case ResultCodeColumn:
        return text(bag.BAG_RESULT_BARCODE);
    case FindingsColumn:
        // Empty until readSideTables has created the vector for the first time.
        return findingsTexts.empty() ? QString() : findingsTexts[std::size_t(loadedRow)];
    case ProductColumn:
        return text(bag.PRODUCT_SCREEN_NAME);
    case SerialNumberColumn:
        return text(bag.SERIAL_NUMBER);
    case DescriptionColumn:
        return text(bag.DESCRIPTION);
    // Reached by RunIdColumn and by any column outside the enum.
    default:
        return QString::number(bag.RUN_ID);
    }
}

bool TBagDataList::readSideTables(const std::vector<int>& loadedRows, const TIdList& ids)
{
    TSideTableTexts findings(ids);
    TListTexts barcodes;
    const bool read = database.queryBagFindingBarcodes(ids, barcodes);
    if (read)
        findings.addTexts(barcodes);
    // Sized to all held rows at first use, so later reads write only their own rows and keep the
    // others.
    if (findingsTexts.empty())
        findingsTexts.resize(table.rows.size());
    for (std::size_t i = 0; i < loadedRows.size(); ++i)
        findingsTexts[std::size_t(loadedRows[i])] = read ? findings.joined(i) : unreadText;
    return read;
}

void TBagDataList::dropRows(bool release)
{
    findingsTexts.clear();
    table.rows.clear();
    table.texts = {};
    if (release) {
        // Swapping with an empty vector gives up the storage that clear keeps.
        decltype(findingsTexts)().swap(findingsTexts);
        table.rows.release();
        loading.rows.release();
        loading.texts = {};
    }
}
