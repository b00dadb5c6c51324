#include "ui/evaluation/EvaluationListClass.h"

#include <algorithm>

namespace {

// Rows whose side texts one query reads: more than a grid shows at once, few enough that
// the query costs next to nothing.
constexpr int sideTableBlock = 200;

} // namespace

void TTextFilter::prepare(const TFilterChoice& choice, const TListTextPool& texts)
{
    passesAll = !choice;
    passing.assign(std::size_t(texts.count()), 0);
    for (qint32 number = 0; choice && number < texts.count(); ++number)
        passing[std::size_t(number)] = texts.text(number) == *choice;
}

QString TEvaluationList::columnCaption(int column) const
{
    return QString::fromUtf16(columns[std::size_t(column)].caption);
}

int TEvaluationList::columnDesignWidth(int column) const
{
    return columns[std::size_t(column)].designWidth;
}

QString TEvaluationList::cellText(int row, int column)
{
    if (row < 1 || row > getShownCount() || column < 0 || column >= columnCount())
        return {};
    readSideTablesAround(row);
    return loadedCellText(loadedRowOf(row), column);
}

qint64 TEvaluationList::getRowId(int row) const
{
    return row >= 1 && row <= getShownCount() ? loadedRowId(loadedRowOf(row)) : 0;
}

std::vector<int> TEvaluationList::rowsOfTab() const
{
    std::vector<int> rows;
    if (!rowSelection.isEmpty()) {
        for (int i = 0; i < rowSelection.getRowCount(); ++i)
            rows.push_back(rowSelection.getRow(i));
        return rows;
    }
    for (int row = 1; row <= getShownCount(); ++row)
        rows.push_back(row);
    return rows;
}

TTableSaveList TEvaluationList::saveList(std::vector<int> rows)
{
    TTableGrid grid;
    for (int column = 0; column < columnCount(); ++column) {
        grid.captions << columnCaption(column);
        grid.keys << QLatin1String(columns[std::size_t(column)].key);
    }
    grid.rootName = savedListRoot;
    grid.cellText = [this](int row, int column) { return cellText(row, column); };
    for (int row = 1; row <= getShownCount(); ++row)
        grid.gridRows.push_back(row);
    return TTableSaveList(std::move(grid), std::move(rows));
}

TIdList TEvaluationList::idsOfTab() const
{
    TIdList ids;
    for (const int row : rowsOfTab())
        ids.push_back(getRowId(row));
    return ids;
}

void TEvaluationList::updateDataTableView()
{
    if (!loaded)
        return;
    rowSelection.clearSelection();
    shown.clear();
    const bool filtering = prepareFilterPass();
    const int count = loadedCount();
    shown.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        if (!filtering || rowPassesFilters(row))
            shown.push_back(row);
    }
}

void TEvaluationList::showEmptyDataTable()
{
    shown.clear();
    rowSelection.clearSelection();
}

void TEvaluationList::releaseTable()
{
    showEmptyDataTable();
    dropRows(true);
    std::vector<bool>().swap(sideTablesRead);
    std::vector<int>().swap(shown);
    loaded = false;
}

void TEvaluationList::readSideTablesAgain(const TIdList& ids)
{
    TIdList changed = ids;
    std::sort(changed.begin(), changed.end());
    for (int row = 0; row < loadedCount(); ++row) {
        if (std::binary_search(changed.begin(), changed.end(), loadedRowId(row)))
            sideTablesRead[std::size_t(row)] = false;
    }
}

TListLoad TEvaluationList::takeLoaded(bool querySucceeded)
{
    if (!querySucceeded)
        return TListLoad::Failed;
    showEmptyDataTable();
    dropRows(false);
    swapLoadedRows();
    sideTablesRead.assign(std::size_t(loadedCount()), false);
    loaded = true;
    return loadedCount() > 0 ? TListLoad::Rows : TListLoad::NoRows;
}

void TEvaluationList::readSideTablesAround(int row)
{
    if (sideTablesRead[std::size_t(loadedRowOf(row))])
        return;
    const int first = (row - 1) / sideTableBlock * sideTableBlock;
    const int end = std::min(first + sideTableBlock, getShownCount());
    std::vector<int> block;
    for (int i = first; i < end; ++i) {
        if (!sideTablesRead[std::size_t(shown[std::size_t(i)])])
            block.push_back(shown[std::size_t(i)]);
    }
    readSideTablesOf(block);
}

void TEvaluationList::readAllSideTables()
{
    std::vector<int> unread;
    for (int row = 0; row < loadedCount(); ++row) {
        if (!sideTablesRead[std::size_t(row)])
            unread.push_back(row);
    }
    if (!unread.empty())
        readSideTablesOf(unread);
}

void TEvaluationList::readSideTablesOf(const std::vector<int>& loadedRows)
{
    TIdList ids;
    ids.reserve(loadedRows.size());
    for (const int row : loadedRows) {
        ids.push_back(loadedRowId(row));
        sideTablesRead[std::size_t(row)] = true;
    }
    readSideTables(loadedRows, ids);
}
