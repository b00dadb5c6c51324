#include "ui/evaluation/BagDataListClass.h"

#include "ui/evaluation/SideTableTextsClass.h"

namespace {

struct TColumnLayout
{
    const char16_t* caption;
    int width;
};

constexpr TColumnLayout columns[TBagDataList::ColumnCount] = {
    {u"ID", 60},        {u"Barcode", 120},   {u"Befundcode", 75}, {u"Zweitbefund", 100},
    {u"Programm", 100}, {u"Zentrifuge", 80}, {u"Zentrifuge", 120}, {u"Lauf ID", 60},
};

} // namespace

TBagDataList::TBagDataList(TDatabaseHandler& database) : database(database) {}

QString TBagDataList::columnCaption(int column) const
{
    return QString::fromUtf16(columns[column].caption);
}

int TBagDataList::columnDesignWidth(int column) const
{
    return columns[column].width;
}

TListLoad TBagDataList::loadNewBagsTableFromDatabase(const TRunSearch& search)
{
    releaseTable();
    return takeRows(database.queryBagList(search, rows));
}

TListLoad TBagDataList::loadNewBagsTableByBarcode(const QString& pattern)
{
    releaseTable();
    return takeRows(database.queryBagListByBarcode(pattern, rows));
}

TListLoad TBagDataList::takeRows(bool querySucceeded)
{
    findingsTexts.assign(rows.size(), {});
    return rowsLoaded(querySucceeded);
}

TIdList TBagDataList::runIdsOfTab() const
{
    TIdList ids;
    for (const int row : rowsOfTab()) {
        const qint64 runId = rows[std::size_t(loadedRowOf(row))].RUN_ID;
        if (ids.empty() || ids.back() != runId)
            ids.push_back(runId);
    }
    return ids;
}

TPatternFilterChange TBagDataList::toggleBarcodeFilter(const QString& pattern)
{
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

bool TBagDataList::rowPassesFilters(int loadedRow)
{
    const TBagListRow& bag = rows[std::size_t(loadedRow)];
    return bagFilterSerialNumberMatch(bag) && bagFilterDescriptionMatch(bag) && bagFilterProductNameMatch(bag) &&
           bagFilterResultCodeMatch(bag) && bagFilterBarcodeRegExMatch(bag);
}

bool TBagDataList::bagFilterSerialNumberMatch(const TBagListRow& bag) const
{
    return filterPasses(filters.serialNumber, bag.SERIAL_NUMBER);
}

bool TBagDataList::bagFilterDescriptionMatch(const TBagListRow& bag) const
{
    return filterPasses(filters.description, bag.DESCRIPTION);
}

bool TBagDataList::bagFilterProductNameMatch(const TBagListRow& bag) const
{
    return filterPasses(filters.productName, bag.PRODUCT_SCREEN_NAME);
}

bool TBagDataList::bagFilterResultCodeMatch(const TBagListRow& bag) const
{
    return filterPasses(filters.resultCode, bag.BAG_RESULT_BARCODE);
}

bool TBagDataList::bagFilterBarcodeRegExMatch(const TBagListRow& bag) const
{
    return !barcodeFilterOn || barcodePattern.exec(bag.BAG_BARCODE);
}

QString TBagDataList::loadedCellText(int loadedRow, int column)
{
    const TBagListRow& bag = rows[std::size_t(loadedRow)];
    switch (column) {
    case IdColumn:
        return QString::number(bag.BAG_ID);
    case BarcodeColumn:
        return bag.BAG_BARCODE;
    case ResultCodeColumn:
        return bag.BAG_RESULT_BARCODE;
    case FindingsColumn:
        return findingsTexts[std::size_t(loadedRow)];
    case ProductColumn:
        return bag.PRODUCT_SCREEN_NAME;
    case SerialNumberColumn:
        return bag.SERIAL_NUMBER;
    case DescriptionColumn:
        return bag.DESCRIPTION;
    default:
        return QString::number(bag.RUN_ID);
    }
}

void TBagDataList::readSideTables(const std::vector<int>& loadedRows, const TIdList& ids)
{
    TSideTableTexts findings(ids);
    TListTexts barcodes;
    if (database.queryBagFindingBarcodes(ids, barcodes))
        findings.addTexts(barcodes);
    for (std::size_t i = 0; i < loadedRows.size(); ++i)
        findingsTexts[std::size_t(loadedRows[i])] = findings.joined(i);
}

void TBagDataList::releaseRows()
{
    TBagListRows().swap(rows);
    std::vector<QString>().swap(findingsTexts);
}
