/*
 * Holds the chosen rows of a list grid and the anchor that range selection starts from. Plain and
 * Ctrl clicks rewrite both the rows and the anchor. Range selection, select-all and assigning
 * leave the anchor as it is.
 */
#include "ui/evaluation/SelectedTableRowsClass.h"

#include <algorithm>

void TSelectedTableRows::clearSelection()
{
    anchorRow = 0;
    rows.clear();
}

std::int32_t TSelectedTableRows::getRow(std::int32_t index) const
{
    // Row 0 is the title row and never a data row, so it serves as the out-of-range result.
    return index >= 0 && index < getRowCount() ? rows[std::size_t(index)] : 0;
}

bool TSelectedTableRows::containsRow(std::int32_t row) const
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

void TSelectedTableRows::toggleRow(std::int32_t row)
{
    // The anchor is reset first so that removing the only chosen row leaves no anchor.
    anchorRow = 0;
    const auto found = std::find(rows.begin(), rows.end(), row);
    if (found == rows.end()) {
        rows.push_back(row);
        anchorRow = row;
        return;
    }
    rows.erase(found);
    if (!rows.empty())
        anchorRow = rows.back();
}

void TSelectedTableRows::selectRange(std::int32_t row)
{
    // With anchor 5 and a click on row 2, the selection becomes 2, 3, 4, 5, and the anchor stays 5
    // for the next Shift+click.
    const std::int32_t from = anchorRow == 0 ? 1 : anchorRow;
    const auto [first, last] = std::minmax(from, row);
    rows.clear();
    for (std::int32_t r = first; r <= last; ++r)
        rows.push_back(r);
}

void TSelectedTableRows::selectSingleRow(std::int32_t row)
{
    if (containsRow(row)) {
        clearSelection();
        return;
    }
    rows.assign(1, row);
    anchorRow = row;
}

void TSelectedTableRows::selectAllRows(std::int32_t count)
{
    // A count of 0 leaves the selection empty.
    rows.clear();
    for (std::int32_t r = 1; r <= count; ++r)
        rows.push_back(r);
}

void TSelectedTableRows::assignRows(const TSelectedTableRows& other)
{
    // Only the rows are copied; the anchor stays as it is.
    rows = other.rows;
}
