/*
 * Sets the pixmap on the first show only, from the style's standard icon at the given square size.
 */
#include "ui/main/StandardPictureLabel.h"

TStandardPictureLabel::TStandardPictureLabel(QStyle::StandardPixmap picture, int size, QWidget* parent)
    : QLabel(parent), picture(picture), size(size)
{}

void TStandardPictureLabel::showEvent(QShowEvent* event)
{
    if (pixmap().isNull())
        setPixmap(style()->standardIcon(picture).pixmap(size, size));
    QLabel::showEvent(event);
}
