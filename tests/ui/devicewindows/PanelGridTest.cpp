/*
 * Tests TPanelGrid, which hands out cells row by row for panels of a given size in a client area.
 * A cell is given only where the panel fits whole, a freed cell is taken again first, and the grid
 * has 21 rows of 21 columns. The place helper records each taken cell, or -1,-1 once none is left.
 */
#include "ui/main/PanelGridClass.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Placed
{
    int row;
    int column;
};

std::vector<Placed> place(TPanelGrid& grid, int panels, int width, int height, int clientWidth,
                          int clientHeight)
{
    std::vector<Placed> cells;
    for (int i = 0; i < panels; ++i) {
        if (const auto cell = grid.takeVacantCell(width, height, clientWidth, clientHeight))
            cells.push_back({cell->row, cell->column});
        else
            cells.push_back({-1, -1});
    }
    return cells;
}

TEST(PanelGrid, PanelsFillRowsAsFarAsTheyFitWhole)
{
    TPanelGrid grid;
    const std::vector<Placed> cells = place(grid, 4, 272, 118, 600, 300);
    // 3 x 272 exceeds 600, and a third row would reach below 300.
    const Placed expected[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(cells[i].row, expected[i].row) << i;
        EXPECT_EQ(cells[i].column, expected[i].column) << i;
    }
    EXPECT_FALSE(grid.takeVacantCell(272, 118, 600, 300));
}

TEST(PanelGrid, AClientAreaSmallerThanAPanelHasNoCell)
{
    TPanelGrid grid;
    // A 272-pixel panel in 271 pixels fits no column, and a 118-pixel panel in 117 pixels fits no
    // row.
    EXPECT_FALSE(grid.takeVacantCell(272, 118, 271, 300));
    EXPECT_FALSE(grid.takeVacantCell(272, 118, 600, 117));
}

TEST(PanelGrid, AFreedCellIsTakenFirstAndOnlyGridCellsCanBeFreed)
{
    TPanelGrid grid;
    place(grid, 3, 100, 100, 300, 300);
    grid.clear(1, 0);
    // Cells outside the grid, negative or at 21, must be ignored by clear.
    grid.clear(-1, -1);
    grid.clear(21, 0);
    // The next take must return the freed cell, row 0 column 1, ahead of any cell never used.
    const auto cell = grid.takeVacantCell(100, 100, 300, 300);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->row, 0);
    EXPECT_EQ(cell->column, 1);
    grid.clearAll();
    EXPECT_FALSE(grid.isTaken(0, 0));
}

TEST(PanelGrid, TheGridEndsAfterTwentyOneCells)
{
    TPanelGrid grid;
    // A 10000-pixel area would hold 1000 ten-pixel panels a row, so only the 21-cell limit ends
    // row 0 at column 20. The 442nd take, after 21 × 21 = 441, gets no cell.
    const std::vector<Placed> cells = place(grid, 21 * 21 + 1, 10, 10, 10000, 10000);
    EXPECT_EQ(cells[20].column, 20);
    EXPECT_EQ(cells[21].row, 1);
    EXPECT_EQ(cells.back().row, -1);
}

} // namespace
