#pragma once

#include "ui/main/WindowsColors.h"

#include <QRect>
#include <QStringList>

class QLineEdit;
class QTableWidget;
class QWidget;

// What the editor windows of users, instruments and result codes share in their controls.

// Enabled inputs are shown on the window colour, disabled ones on the button face.
void paintInput(QWidget* input, bool active);
void enableInput(QWidget* input, bool active);
// Typing stops at `length` characters; a longer stored text is still shown whole, so that
// looking at a record does not change it.
void limitTyping(QLineEdit* edit, int length);

// A list of an editor: a title row and rows of 17 pixels, no row header, a vertical scroll
// bar.  The window draws the selected row itself, so that it can stay unmarked while a new
// record is entered.
QTableWidget* editorGrid(QWidget* parent, const char* name, const QStringList& columns, const QRect& geometry,
                         int rows);
// The grid shows at least `leastRows` rows below its title and one more than the lines
// from there on; rows beyond the lines are emptied.
void fillEditorGrid(QTableWidget* grid, const QList<QStringList>& rows, int leastRows);
void paintGridRow(QTableWidget* grid, int row, TColor colour);
