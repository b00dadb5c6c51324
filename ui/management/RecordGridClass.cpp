/*
 * Builds and fills the record grids of the editor windows through static helpers that keep no
 * state of their own. create makes a read-only table with fixed row heights. showRows then puts a
 * new item in every cell, and paintRows colours each row and can set the current cell. showRows
 * has to run before paintRows, because paintRows colours only cells that already hold an item.
 */
#include "ui/management/RecordGridClass.h"

#include "ui/main/PlacedControls.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <algorithm>

QTableWidget* TRecordGrid::create(QWidget* parent, const char* name, const QRect& geometry,
                                  const QStringList& titles, const std::vector<int>& widths, int leastRows)
{
    auto* grid = placed(new QTableWidget(leastRows, int(titles.size()), parent), name, geometry);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setFixedHeight(rowHeight);
    grid->horizontalHeader()->setSectionsClickable(false);
    // Stretching is on only when some column has no width. With 4 titles and 3 widths, column 3
    // takes the rest of the width; with 4 widths, no column stretches.
    grid->horizontalHeader()->setStretchLastSection(widths.size() < std::size_t(titles.size()));
    for (std::size_t column = 0; column < widths.size(); ++column)
        grid->setColumnWidth(int(column), widths[column]);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The window draws the selected row itself: it stays unmarked while a new record is
    // entered.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    return grid;
}

void TRecordGrid::sortLines(QStringList& lines)
{
    // The comparison ignores case, so "abc" sorts before "Abd". std::sort is not stable, so lines
    // that differ only in case may come in either order.
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void TRecordGrid::showRows(QTableWidget& grid, const QList<QStringList>& rows, int leastRows)
{
    const QSignalBlocker quiet(grid);
    // Filler rows still get items, with empty text, because QList::value gives a default
    // QStringList or QString for an index out of range. With 3 records and leastRows 9, the grid
    // has 9 rows and 6 of them are empty.
    grid.setRowCount(std::max(int(rows.size()), leastRows));
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column)
            grid.setItem(row, column, new QTableWidgetItem(rows.value(row).value(column)));
    }
}

void TRecordGrid::paintRows(QTableWidget& grid, const std::function<TColor(int)>& colourOf, int current)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QColor colour = windowsColor(colourOf(row));
        for (int column = 0; column < grid.columnCount(); ++column) {
            if (QTableWidgetItem* item = grid.item(row, column)) {
                item->setBackground(colour);
                item->setForeground(Qt::black);
            }
        }
    }
    // A negative current leaves the current cell as it is. Blocking signals keeps setCurrentCell
    // from sending currentCellChanged, which the record list's click handler would otherwise take
    // as a click.
    if (current >= 0) {
        const QSignalBlocker quiet(grid);
        grid.setCurrentCell(current, 0);
    }
}
