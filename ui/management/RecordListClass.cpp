/*
 * Runs the record list of an editor window through callbacks that the window supplies. show reads
 * and sorts the lines, fills the grid, picks the screen, loads the selected record and paints. A
 * click goes through selectRow and then leaveRecord, so the displayed record is checked and stored
 * before the clicked one is shown. The fields highlighted, newMode, selected and rememberedRow are
 * state shared between these steps; beginNewMode and endNewMode switch them, and show and paint
 * read them.
 */
#include "ui/management/RecordListClass.h"

#include "ui/management/RecordGridClass.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

TRecordList::TRecordList(QTableWidget& grid, TSteps steps, TOptions options)
    : grid(grid), steps(std::move(steps)), options(options)
{}

void TRecordList::takeClicks(QObject& context, const std::function<bool(int row)>& select)
{
    // Only the new row of currentCellChanged is taken. A refused row puts the cell back on
    // selected with signals blocked, so putting it back does not call select again.
    QObject::connect(&grid, &QTableWidget::currentCellChanged, &context, [this, select](int row) {
        if (!select(row)) {
            const QSignalBlocker quiet(grid);
            grid.setCurrentCell(selected, 0);
        }
    });
}

void TRecordList::reset()
{
    highlighted = true;
    newMode = false;
    selected = 0;
}

void TRecordList::showRows(qint64 keepId)
{
    lines = steps.readLines();
    TRecordGrid::sortLines(lines);
    QList<QStringList> rows;
    for (int row = 0; row < int(lines.size()); ++row) {
        rows << steps.cellsOf(lines[row]);
        // With keepId 0, or with no matching line, selected keeps its old index, which show then
        // clamps.
        if (keepId != 0 && steps.idOf(lines[row]) == keepId)
            selected = row;
    }
    TRecordGrid::showRows(grid, rows);
}

void TRecordList::show(qint64 keepId)
{
    showRows(keepId);
    if (lines.isEmpty()) {
        steps.showEmpty();
    } else {
        steps.showFilled();
        if (highlighted) {
            // Clamping keeps the selection on a row that still exists: with 5 lines and selected
            // 7, row 4 is chosen.
            selected = std::clamp(selected, 0, int(lines.size()) - 1);
            steps.loadSelected();
        }
    }
    paint();
}

void TRecordList::paint()
{
    // In new mode highlighted is false, so no row is marked, and -1 leaves the current cell where
    // it is.
    const bool marked = highlighted && selected < int(lines.size());
    TRecordGrid::paintRows(
        grid,
        [&](int row) {
            if (marked && row == selected)
                return TRecordGrid::selectedRowColor;
            if (options.plusLineColor && row < int(lines.size()) && lines[row].endsWith(u'+'))
                return *options.plusLineColor;
            return TRecordGrid::plainRowColor;
        },
        marked ? selected : -1);
}

bool TRecordList::selectRow(int row)
{
    // Filler rows below the records and a disabled grid refuse the click.
    if (row < 0 || row >= int(lines.size()) || !grid.isEnabled())
        return false;
    const qint64 clicked = steps.idOf(lines[row]);
    if (!leaveRecord(false))
        return false;
    // Rows move when a change renamed the record: the clicked one is found again by its key.
    selected = row;
    show(clicked);
    return true;
}

bool TRecordList::leaveRecord(bool adding)
{
    // An empty list has no displayed record to check, unless the options let a new record of the
    // empty list be added.
    if (lines.isEmpty() && !(newMode && options.leavesNewRecordOfEmptyList))
        return true;
    const TEnteredData entered = steps.checkEntry();
    if (entered != TEnteredData::Changed)
        return entered == TEnteredData::Unchanged;
    if (!steps.store(adding))
        return false;
    // The grid shows the record as it is now.
    if (!adding)
        show(steps.editedId());
    return true;
}

qint64 TRecordList::selectedId() const
{
    // lines must not be empty here, because selected indexes it without a check.
    return steps.idOf(lines[selected]);
}

void TRecordList::showAfterRefusedCommit()
{
    if (newMode)
        endNewMode();
    show(0);
}

void TRecordList::beginNewMode()
{
    rememberedRow = selected;
    highlighted = false;
    newMode = true;
    paint();
}

void TRecordList::endNewMode()
{
    newMode = false;
    highlighted = true;
    // Unlike beginNewMode, this does not repaint; the next show does.
    selected = rememberedRow;
}
