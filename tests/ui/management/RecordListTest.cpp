/*
 * Tests TRecordList over a real QTableWidget made by TRecordGrid. Every behaviour of the list
 * comes from the callbacks it is built with, so each test can count reads, checks, stores and
 * loads. The first test runs a table of cases through showRows and leaveRecord and compares which
 * callbacks fired and what ended up selected. The second shows sorted lines, then selects a row
 * while the store callback renames the displayed record. It checks that the selection follows the
 * record's key and that the row colours follow the selection and the plus marker.
 */
#include "ui/management/RecordGridClass.h"
#include "ui/management/RecordListClass.h"

#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each call makes a fresh grid with one Name column and no parent. The returned pointer owns it,
// so every case starts from an empty table.
std::unique_ptr<QTableWidget> recordGrid()
{
    return std::unique_ptr<QTableWidget>(
        TRecordGrid::create(nullptr, "HgRecords", {0, 0, 300, 165}, {QStringLiteral("Name")}, {}));
}

// What leaving the displayed record did with the window's steps.
struct TLeaving
{
    // The lines that readLines returns; the empty default gives a list with no record.
    QStringList lines = {};
    // Copied into the list's newMode after showing and before leaving.
    bool newMode = false;
    // Handed to the list as its option of the same name.
    bool leavesNewRecordOfEmptyList = false;
    // What checkEntry reports.
    TEnteredData entered = TEnteredData::Changed;
    // What store returns.
    bool stored = true;
    // Passed to leaveRecord, and expected back as the argument of store.
    bool adding = false;
    // Expected:
    bool left = true;
    // Whether checkEntry must have been called.
    bool checked = true;
    // Whether store must have been called.
    bool handedOver = true;
    // Shown again, with the edited record selected.
    bool shownAgain = false;
};

TEST(RecordListTest, LeavingHandsOnlyAValidChangeToTheManagerAndShowsAnUpdateInTheList)
{
    const QStringList lines{QStringLiteral("A|7"), QStringLiteral("B|8")};
    // The designated initialisers leave every other field at its default. Each case therefore
    // differs from a changed, stored, non-adding leave only in the fields it names.
    const TLeaving cases[] = {
        {.lines = lines, .entered = TEnteredData::Unchanged, .handedOver = false},
        {.lines = lines, .entered = TEnteredData::Invalid, .left = false, .handedOver = false},
        {.lines = lines, .stored = false, .left = false},
        {.lines = lines, .shownAgain = true},
        {.lines = lines, .adding = true},
        // An empty list has no record to leave, unless the window keeps a new one.
        {.checked = false, .handedOver = false},
        {.newMode = true, .checked = false, .handedOver = false},
        {.newMode = true, .leavesNewRecordOfEmptyList = true, .adding = true},
    };
    for (const TLeaving& c : cases) {
        // Prints the inputs of the case with any failure, since the loop gives no other way to
        // tell the cases apart.
        SCOPED_TRACE(testing::Message() << "lines " << c.lines.size() << ", new " << c.newMode << ", option "
                                        << c.leavesNewRecordOfEmptyList << ", entered " << int(c.entered)
                                        << ", stored " << c.stored << ", adding " << c.adding);
        const std::unique_ptr<QTableWidget> grid = recordGrid();
        bool checked = false;
        bool handedOver = false;
        // showRows makes one readLines call, so a second call shows that leaving read the list
        // again.
        int reads = 0;
        // Ids follow the bar, so "B|8" has id 8 and the single cell "B".
        TRecordList list(
            *grid,
            {.idOf = [](const QString& line) { return line.section(u'|', 1).toLongLong(); },
             .cellsOf = [](const QString& line) { return QStringList{line.section(u'|', 0, 0)}; },
             .checkEntry =
                 [&] {
                     checked = true;
                     return c.entered;
                 },
             .store =
                 [&](bool adding) {
                     handedOver = true;
                     EXPECT_EQ(adding, c.adding);
                     return c.stored;
                 },
             .editedId = [] { return qint64(8); },
             .readLines =
                 [&] {
                     ++reads;
                     return c.lines;
                 },
             .showEmpty = [] {},
             .showFilled = [] {},
             .loadSelected = [] {}},
            {.plusLineColor = std::nullopt, .leavesNewRecordOfEmptyList = c.leavesNewRecordOfEmptyList});
        // Shows the lines with row 0 selected; this is the first readLines call.
        list.showRows(0);
        list.newMode = c.newMode;
        EXPECT_EQ(list.leaveRecord(c.adding), c.left);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(handedOver, c.handedOver);
        // Only the stored change of an existing record (adding false) reads the lines again.
        // editedId 8 is then found in "B|8", the second line, so the selection moves to 1.
        EXPECT_EQ(reads, c.shownAgain ? 2 : 1);
        EXPECT_EQ(list.selected, c.shownAgain ? 1 : 0);
    }
}

TEST(RecordListTest, AClickedRecordIsFoundAgainByItsKeyAfterTheListChanged)
{
    const std::unique_ptr<QTableWidget> grid = recordGrid();
    int loaded = 0;
    // idOf strips the plus sign, so "A|7+" has id 7. The plus line is the one that gets
    // plusLineColor below.
    QStringList working{QStringLiteral("A|7+"), QStringLiteral("C|9"), QStringLiteral("B|8")};
    TRecordList list(
        *grid,
        {.idOf = [](const QString& line) { return line.section(u'|', 1).remove(u'+').toLongLong(); },
         .cellsOf = [](const QString& line) { return QStringList{line.section(u'|', 0, 0)}; },
         .checkEntry = [] { return TEnteredData::Changed; },
         // The update renames A, which then stands last.
         .store =
             [&](bool) {
                 working[0] = QStringLiteral("D|7+");
                 return true;
             },
         .editedId = [] { return qint64(7); },
         .readLines = [&] { return working; },
         .showEmpty = [] {},
         .showFilled = [] {},
         .loadSelected = [&] { ++loaded; }},
        {.plusLineColor = TColor(0xC2B4E9), .leavesNewRecordOfEmptyList = false});
    // Showing sorts the lines by name and loads the selected record once. With three lines the
    // grid still has leastRecordRows rows.
    list.show(0);
    EXPECT_EQ(list.lines, QStringList({"A|7+", "B|8", "C|9"}));
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(grid->rowCount(), TRecordGrid::leastRecordRows);

    // Row 3 holds no record, so selecting it fails.
    EXPECT_FALSE(list.selectRow(3));
    // Selecting row 2 (C|9) first leaves A, and the store renames A to D. The list read again
    // sorts D last, so C|9 is found again by its id 9 at row 1, not at row 2.
    EXPECT_TRUE(list.selectRow(2));
    EXPECT_EQ(list.lines, QStringList({"B|8", "C|9", "D|7+"}));
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(list.selectedId(), 9);
    EXPECT_EQ(loaded, 3);
    // The colours follow the new selection: row 1 is selected, D at row 2 is plus-marked, and B at
    // row 0 is plain.
    EXPECT_EQ(windowsColorValue(grid->item(1, 0)->background().color()), TRecordGrid::selectedRowColor);
    EXPECT_EQ(windowsColorValue(grid->item(2, 0)->background().color()), TColor(0xC2B4E9));
    EXPECT_EQ(windowsColorValue(grid->item(0, 0)->background().color()), TRecordGrid::plainRowColor);

    // A disabled grid refuses a selection and keeps the previous one.
    grid->setEnabled(false);
    EXPECT_FALSE(list.selectRow(0));
    EXPECT_EQ(list.selected, 1);
}

} // namespace
