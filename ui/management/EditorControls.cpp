#include "ui/management/EditorControls.h"

#include "ui/main/PlacedControls.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QValidator>
#include <QPalette>
#include <QTableWidget>
#include <algorithm>

namespace {

constexpr int rowHeight = 17;

class TLengthValidator final : public QValidator
{
public:
    TLengthValidator(int length, QObject* parent) : QValidator(parent), length(length) {}

    State validate(QString& input, int&) const override { return input.size() <= length ? Acceptable : Invalid; }

private:
    int length;
};

} // namespace

void paintInput(QWidget* input, bool active)
{
    QPalette colours = input->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
    input->setPalette(colours);
}

void enableInput(QWidget* input, bool active)
{
    input->setEnabled(active);
    paintInput(input, active);
}

void limitTyping(QLineEdit* edit, int length)
{
    edit->setValidator(new TLengthValidator(length, edit));
}

QTableWidget* editorGrid(QWidget* parent, const char* name, const QStringList& columns, const QRect& geometry,
                         int rows)
{
    auto* grid = placed(new QTableWidget(rows, int(columns.size()), parent), name, geometry);
    grid->setHorizontalHeaderLabels(columns);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setFixedHeight(rowHeight);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setShowGrid(true);
    return grid;
}

void fillEditorGrid(QTableWidget* grid, const QList<QStringList>& rows, int leastRows)
{
    grid->setRowCount(std::max(int(rows.size()), leastRows));
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString text = row < rows.size() ? rows[row].value(column) : QString();
            grid->setItem(row, column, new QTableWidgetItem(text));
        }
    }
}

void paintGridRow(QTableWidget* grid, int row, TColor colour)
{
    for (int column = 0; column < grid->columnCount(); ++column) {
        if (QTableWidgetItem* item = grid->item(row, column)) {
            item->setBackground(windowsColor(colour));
            item->setForeground(Qt::black);
        }
    }
}
