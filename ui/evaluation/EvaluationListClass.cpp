/*
 * Keeps track of two things for a list of run evaluation: which loaded rows the grid shows, and
 * whether each row's side texts were read. The rows, filters and texts themselves belong to the
 * subclass. A load hands over its rows through takeLoaded, the filter pass fills shown, and each
 * cell maps its grid row through shown to a loaded row, reading side texts block by block the
 * first time one of the block's cells is asked for. sideReads runs parallel to the loaded rows and
 * is sized only by takeLoaded, so it must run whenever the held rows change. One lock wait series
 * serves every display read of a load, while rows that leave the program get a series of their
 * own.
 */
#include "ui/evaluation/EvaluationListClass.h"

#include <algorithm>

namespace {

// Rows whose side texts one query reads: more than a grid shows at once, few enough that
// the query costs next to nothing.
constexpr int sideTableBlock = 200;

} // namespace

// With no choice the loop does not run, every entry stays 0 and passesAll answers for all texts.
// With the choice "X" over the texts "A", "X", the table becomes {0, 1}, so only text number 1
// passes.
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
    // Row 0 is the title row and is not held here, so it gives the empty text. So do rows beyond
    // the shown ones and any unknown column.
    if (row < 1 || row > getShownCount() || column < 0 || column >= columnCount())
        return {};
    // The block's side texts are read first, so the subclass has them when it builds the cell.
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
    // The callback captures this, which is why the list must outlive the saved list. gridRows gets
    // every shown row, while rows names only the ones to be written.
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
    // The selection's grid rows refer to the old order of shown rows, so they cannot survive the
    // pass.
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
    // Swapping with empty vectors gives up their memory, which clear would keep.
    std::vector<TSideRead>().swap(sideReads);
    std::vector<int>().swap(shown);
    sideReadWaits.reset();
    loaded = false;
}

void TEvaluationList::readSideTablesAgain(const TIdList& ids)
{
    TIdList changed = ids;
    // The ids are sorted once, so each loaded row costs one binary search. Rows with these ids
    // that were left Unanswered also become Unread.
    std::sort(changed.begin(), changed.end());
    for (int row = 0; row < loadedCount(); ++row) {
        if (std::binary_search(changed.begin(), changed.end(), loadedRowId(row)))
            sideReads[std::size_t(row)] = TSideRead::Unread;
    }
}

// What leaves the program is asked for anew, with a wait of its own: the person asked for it
// and may have waited for the other program to let go.
bool TEvaluationList::readSideTablesOfRows(const std::vector<int>& rows)
{
    std::vector<int> lacking;
    for (const int row : rows) {
        // Unanswered rows count as lacking too, so a block the lock refused is asked again here.
        if (row >= 1 && row <= getShownCount() && sideReads[std::size_t(loadedRowOf(row))] != TSideRead::Read)
            lacking.push_back(loadedRowOf(row));
    }
    if (lacking.empty())
        return true;
    // This is a fresh series rather than loadWaits, so an earlier refusal during display does not
    // stop this read from waiting.
    TLockWaits waits(database, database.getLockWait());
    return readSideTablesOf(lacking, waits);
}

TListLoad TEvaluationList::takeLoaded(bool querySucceeded)
{
    if (!querySucceeded)
        return TListLoad::Failed;
    // shown is cleared before the held rows are swapped, because its entries index the old rows.
    showEmptyDataTable();
    dropRows(false);
    swapLoadedRows();
    // Every new row starts Unread, and the reset series lets the new load wait for the lock once
    // again.
    sideReads.assign(std::size_t(loadedCount()), TSideRead::Unread);
    sideReadWaits.reset();
    loaded = true;
    return loadedCount() > 0 ? TListLoad::Rows : TListLoad::NoRows;
}

// The rows the database did not answer keep saying so while they are shown: asking again
// at every paint would only be refused again.
void TEvaluationList::readSideTablesAround(int row)
{
    if (sideReads[std::size_t(loadedRowOf(row))] != TSideRead::Unread)
        return;
    // Blocks are aligned on shown indexes. Row 450 gives first 400 and end 600, or the shown count
    // when that is smaller, which covers grid rows 401 to 600.
    const int first = (row - 1) / sideTableBlock * sideTableBlock;
    const int end = std::min(first + sideTableBlock, getShownCount());
    std::vector<int> block;
    for (int i = first; i < end; ++i) {
        // Only Unread rows join the block, so rows already read or left unanswered are not asked
        // again while painting.
        if (sideReads[std::size_t(shown[std::size_t(i)])] == TSideRead::Unread)
            block.push_back(shown[std::size_t(i)]);
    }
    readSideTablesOf(block, loadWaits());
}

void TEvaluationList::readAllSideTables()
{
    std::vector<int> unread;
    for (int row = 0; row < loadedCount(); ++row) {
        // Unanswered rows are included because a filter needs the real texts.
        if (sideReads[std::size_t(row)] != TSideRead::Read)
            unread.push_back(row);
    }
    if (!unread.empty())
        readSideTablesOf(unread, loadWaits());
}

TEvaluationList::TLockWaits& TEvaluationList::loadWaits()
{
    // The series is created at the first side read of a load and kept until takeLoaded or
    // releaseTable resets it, so every display block of that load shares it.
    if (!sideReadWaits)
        sideReadWaits.emplace(database, database.getLockWait());
    return *sideReadWaits;
}

bool TEvaluationList::readSideTablesOf(const std::vector<int>& loadedRows, TLockWaits& waits)
{
    TIdList ids;
    ids.reserve(loadedRows.size());
    for (const int row : loadedRows)
        ids.push_back(loadedRowId(row));
    // One answer covers the whole block. If any side table is refused, every row of the block
    // becomes Unanswered, including rows whose tables did answer.
    const bool answered = waits([&] { return readSideTables(loadedRows, ids); });
    const TSideRead state = answered ? TSideRead::Read : TSideRead::Unanswered;
    for (const int row : loadedRows)
        sideReads[std::size_t(row)] = state;
    return answered;
}
