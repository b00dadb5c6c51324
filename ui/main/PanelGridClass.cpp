/*
 * Keeps which grid cells hold a panel: a panel claims the first free cell, row by row and column
 * by column, whose whole extent lies inside the client area, and clear and isTaken ignore indices
 * off the grid.
 */
#include "ui/main/PanelGridClass.h"

std::optional<TPanelGrid::TCell> TPanelGrid::takeVacantCell(int panelWidth, int panelHeight, int clientWidth,
                                                            int clientHeight)
{
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // A cell fits when its far edge stays inside: with 100-pixel panels in a 350-pixel
            // client, columns 0 to 2 fit (right edge 300) and column 3 does not (400).
            if (cells[row][column] || (column + 1) * panelWidth > clientWidth ||
                (row + 1) * panelHeight > clientHeight)
                continue;
            cells[row][column] = true;
            return TCell{row, column};
        }
    }
    return std::nullopt;
}

void TPanelGrid::clear(int column, int row)
{
    if (inside(column, row))
        cells[row][column] = false;
}

bool TPanelGrid::isTaken(int column, int row) const
{
    return inside(column, row) && cells[row][column];
}
