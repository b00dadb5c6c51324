#pragma once

#include "ui/main/WindowsColors.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <vector>

// The record list of the editor windows: a grid with a title row and rows of 17 px, laid
// out for a design height of 165 px, at least ten rows with the title, whose rows the
// window paints itself (the selected one is marked only while the window says so).
class TRecordGrid
{
public:
    static constexpr int rowHeight = 17;
    // Rows below the title row that the grid shows even with fewer records.
    static constexpr int leastRecordRows = 9;
    static constexpr TColor selectedRowColor = 0x97E4F9;
    static constexpr TColor plainRowColor = 0xFFFFFF;

    // A grid placed in `parent` with its titles and column widths; with fewer widths than
    // titles the last column stretches.
    static QTableWidget* create(QWidget* parent, const char* name, const QRect& geometry,
                                const QStringList& titles, const std::vector<int>& widths,
                                int leastRows = leastRecordRows);
    // The editor lines in the order the grid shows them: alphabetical over the whole line.
    static void sortLines(QStringList& lines);
    // One row per record with its cells, at least `leastRows`; the rows beyond the records
    // are emptied.  The grid's own signals stay quiet, so that filling it is no click.
    static void showRows(QTableWidget& grid, const QList<QStringList>& rows, int leastRows = leastRecordRows);
    // Each row in colourOf(row); `current` (when not negative) becomes the current row,
    // quietly too.
    static void paintRows(QTableWidget& grid, const std::function<TColor(int)>& colourOf, int current);
};
