#pragma once

#include "ui/main/PlacedControls.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <cmath>
#include <vector>

// What the evaluation windows' list grids and date fields share.

// Cells are read-only and rows are chosen by the window, which colours them itself.
inline void setUpListGrid(QTableView* grid)
{
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setHighlightSections(false);
}

// A grid is laid out for a design height with rows of 17 pixels; a grid of another height
// scales its columns and rows once, when its window is created.
inline void scaleListGrid(QTableView* grid, int designHeight, const std::vector<int>& designWidths)
{
    constexpr int designRowHeight = 17;
    const double factor = double(grid->height()) / designHeight;
    for (std::size_t column = 0; column < designWidths.size(); ++column)
        grid->setColumnWidth(int(column), int(std::trunc(designWidths[column] * factor)));
    const int rowHeight = int(std::trunc(designRowHeight * factor));
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setFixedHeight(rowHeight);
}

// A sunken field that shows a date of the search period.
inline QLabel* placedDateField(QWidget* parent, const char* name, const QRect& geometry)
{
    QLabel* field = placedLabel(parent, name, {}, geometry);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setAlignment(Qt::AlignCenter);
    return field;
}
