/*
 * Presents a TEvaluationList to a Qt view without copying it: counts, texts, colours and captions
 * are asked of the list each time the view needs them. After changing the list, the window calls
 * one of the three notifiers so that the view asks again.
 */
#include "ui/evaluation/EvaluationListModelClass.h"

#include "ui/main/WindowsColors.h"

namespace {

constexpr TColor selectedRowColor = 0x97E4F9;
constexpr TColor shownRowColor = 0xFFFFFF;

} // namespace

TEvaluationListModel::TEvaluationListModel(TEvaluationList& shown, QObject* parent)
    : QAbstractTableModel(parent), list(shown)
{}

int TEvaluationListModel::rowCount(const QModelIndex& parent) const
{
    // The model always reports at least one row, so an empty list still shows an empty grid row.
    return parent.isValid() ? 0 : std::max(list.getShownCount(), 1);
}

int TEvaluationListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list.columnCount();
}

QVariant TEvaluationListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row() + 1;
    // The empty row (model row 0 while nothing is shown) stops here and gets neither text nor
    // colour.
    if (!index.isValid() || row > list.getShownCount())
        return {};
    if (role == Qt::DisplayRole)
        return list.cellText(row, index.column());
    if (role == Qt::BackgroundRole)
        return windowsColor(list.selection().containsRow(row) ? selectedRowColor : shownRowColor);
    return {};
}

QVariant TEvaluationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return list.columnCaption(section);
    return {};
}

void TEvaluationListModel::rowsChanged()
{
    // A reset is used because the row count may change, which dataChanged cannot report.
    beginResetModel();
    endResetModel();
}

void TEvaluationListModel::selectionChanged()
{
    // Only the background role of every cell is refreshed, so the cell texts are not fetched
    // again.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void TEvaluationListModel::textsChanged()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}
