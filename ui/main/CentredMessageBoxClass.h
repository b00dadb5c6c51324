#pragma once

#include <QMessageBox>

// A message box that stands centred on the window it belongs to (its parent), or on the
// screen without one.  Qt places a dialog before the box has taken its size from its
// text, which leaves the box's corner, not its middle, over the parent's centre.
class TCentredMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;
};
