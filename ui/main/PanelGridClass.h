#pragma once

#include <array>
#include <optional>

// The 21 x 21 cells of panel positions over the main window's client area: a panel takes
// the first free cell, row by row, that it fits into whole.
class TPanelGrid
{
public:
    static constexpr int size = 21;

    struct TCell
    {
        int row = -1;
        int column = -1;
    };

    // Marks the cell taken; none when no free cell fits a panel of that outer size.
    std::optional<TCell> takeVacantCell(int panelWidth, int panelHeight, int clientWidth, int clientHeight);
    // Indices outside the grid are left alone.
    void clear(int column, int row);
    void clearAll() { cells = {}; }
    bool isTaken(int column, int row) const;

private:
    static bool inside(int column, int row) { return column >= 0 && column < size && row >= 0 && row < size; }

    std::array<std::array<bool, size>, size> cells{};
};
