#pragma once

#include <cstdint>
#include <vector>

// The rows chosen in a list grid whose row 0 is the title row and whose data rows count
// from 1.  The grid keeps no selection of its own: the window colours the rows held here.
// Rows keep the order in which they were chosen, since commands act on them in that order.
class TSelectedTableRows
{
public:
    void clearSelection();
    bool isEmpty() const { return rows.empty(); }
    bool isSingleSelection() const { return rows.size() == 1; }
    std::int32_t getRowCount() const { return std::int32_t(rows.size()); }
    // The row at that place of the selection order; 0 outside it.
    std::int32_t getRow(std::int32_t index) const;
    bool containsRow(std::int32_t row) const;

    // Ctrl+click: removes a chosen row or appends another; the row appended, or the last one
    // left, is where the next Shift+click starts.
    void toggleRow(std::int32_t row);
    // Shift+click: the rows from the anchor (row 1 when there is none) to this one, ascending.
    void selectRange(std::int32_t row);
    // Plain click: this row alone, or nothing when it was chosen already.
    void selectSingleRow(std::int32_t row);
    void selectAllRows(std::int32_t count);
    void assignRows(const TSelectedTableRows& other);

    std::int32_t getAnchorRow() const { return anchorRow; }

private:
    std::int32_t anchorRow = 0;
    std::vector<std::int32_t> rows;
};
