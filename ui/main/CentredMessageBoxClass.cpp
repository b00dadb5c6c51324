#include "ui/main/CentredMessageBoxClass.h"

#include <QScreen>

void TCentredMessageBox::showEvent(QShowEvent* event)
{
    // Qt's own handler gives the box its final size.
    QMessageBox::showEvent(event);
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = owner ? owner->frameGeometry() : screen()->availableGeometry();
    QRect placed = frameGeometry();
    placed.moveCenter(area.center());
    move(placed.topLeft());
}
