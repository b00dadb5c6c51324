/*
 * Replays click sequences on a row selection and checks what it holds afterwards. Each case runs
 * its steps on a fresh TSelectedTableRows through apply. It then reads the rows back by position
 * through rowsOf, so the expected lists are in the order the selection keeps them. Against those
 * lists it checks the anchor row, isEmpty and isSingleSelection. A second test checks
 * selectAllRows, reads at positions outside the list, containsRow, and assignRows between two
 * selections.
 */
#include "ui/evaluation/SelectedTableRowsClass.h"

#include <gtest/gtest.h>

namespace {

// Clear calls clearSelection and leaves the step's row unused.
enum class TClick
{
    Plain,
    Shift,
    Ctrl,
    Clear
};

struct TStep
{
    TClick click;
    int row;
};

// Reads positions 0 to getRowCount() - 1 in turn, so the vector keeps the selection's own order
// rather than a sorted one.
std::vector<int> rowsOf(const TSelectedTableRows& selection)
{
    std::vector<int> rows;
    for (int i = 0; i < selection.getRowCount(); ++i)
        rows.push_back(selection.getRow(i));
    return rows;
}

void apply(TSelectedTableRows& selection, const TStep& step)
{
    switch (step.click) {
    case TClick::Plain:
        selection.selectSingleRow(step.row);
        break;
    case TClick::Shift:
        selection.selectRange(step.row);
        break;
    case TClick::Ctrl:
        selection.toggleRow(step.row);
        break;
    case TClick::Clear:
        selection.clearSelection();
        break;
    }
}

} // namespace

TEST(SelectedTableRows, ClicksSelectRowsInTheOrderTheyWereChosen)
{
    struct TCase
    {
        const char* name;
        std::vector<TStep> steps;
        std::vector<int> rows;
        int anchor;
    };
    // Traced from the second case: a plain click on 3 sets the anchor to 3, shift to 6 gives 3 to
    // 6, and shift to 1 replaces that with 1 to 3 while the anchor stays 3.
    const TCase cases[] = {
        {"shift from a click", {{TClick::Plain, 3}, {TClick::Shift, 6}}, {3, 4, 5, 6}, 3},
        {"shift back over the anchor",
         {{TClick::Plain, 3}, {TClick::Shift, 6}, {TClick::Shift, 1}},
         {1, 2, 3},
         3},
        {"ctrl appends", {{TClick::Plain, 4}, {TClick::Ctrl, 2}, {TClick::Ctrl, 7}}, {4, 2, 7}, 7},
        {"ctrl removes and the last left anchors",
         {{TClick::Plain, 4}, {TClick::Ctrl, 2}, {TClick::Ctrl, 7}, {TClick::Ctrl, 7}},
         {4, 2},
         2},
        {"ctrl removes the only row", {{TClick::Ctrl, 4}, {TClick::Ctrl, 4}}, {}, 0},
        {"a second click clears", {{TClick::Plain, 5}, {TClick::Plain, 5}}, {}, 0},
        {"a click inside a range clears",
         {{TClick::Plain, 2}, {TClick::Shift, 4}, {TClick::Plain, 3}},
         {},
         0},
        {"a click outside a range selects it alone",
         {{TClick::Plain, 2}, {TClick::Shift, 4}, {TClick::Plain, 8}},
         {8},
         8},
        {"shift right after clearing starts at row 1",
         {{TClick::Plain, 6}, {TClick::Clear, 0}, {TClick::Shift, 4}},
         {1, 2, 3, 4},
         0},
        {"shift after ctrl starts at the row appended",
         {{TClick::Plain, 9}, {TClick::Ctrl, 5}, {TClick::Shift, 3}},
         {3, 4, 5},
         5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new selection per case, so no anchor or row carries over from the case before.
        TSelectedTableRows selection;
        for (const TStep& step : c.steps)
            apply(selection, step);
        EXPECT_EQ(rowsOf(selection), c.rows);
        EXPECT_EQ(selection.getAnchorRow(), c.anchor);
        EXPECT_EQ(selection.isEmpty(), c.rows.empty());
        EXPECT_EQ(selection.isSingleSelection(), c.rows.size() == 1);
    }
}

TEST(SelectedTableRows, RowsOutsideTheSelectionOrderReadAsZero)
{
    TSelectedTableRows selection;
    selection.selectAllRows(3);
    EXPECT_EQ(rowsOf(selection), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(selection.getRow(-1), 0);
    EXPECT_EQ(selection.getRow(3), 0);
    EXPECT_TRUE(selection.containsRow(2));
    EXPECT_FALSE(selection.containsRow(0));

    TSelectedTableRows copy;
    copy.selectSingleRow(9);
    // Leaves rows 1 and 3, which then take the place of the copy's row 9.
    selection.toggleRow(2);
    copy.assignRows(selection);
    EXPECT_EQ(rowsOf(copy), (std::vector<int>{1, 3}));
    // The copy's own anchor stays.
    EXPECT_EQ(copy.getAnchorRow(), 9);
}
