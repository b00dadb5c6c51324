#pragma once

#include "ui/evaluation/EvaluationListClass.h"

#include <QAbstractTableModel>

// A list of run evaluation as a grid's model: the title row is the header, model row r is
// grid row r + 1.  Without a shown row the grid holds one empty row.  A cell's text is
// fetched from the list only when the view shows the cell.  Shown rows are white, selected
// ones light yellow; the empty row keeps the grid's colours.
class TEvaluationListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TEvaluationListModel(TEvaluationList& shown, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the list's rows changed.
    void rowsChanged();
    // After the selection changed: the rows are coloured anew.
    void selectionChanged();
    // After cell texts of the shown rows changed: they are fetched anew.
    void textsChanged();

private:
    TEvaluationList& list;
};
