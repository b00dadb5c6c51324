/*
 * Paints the widget as a rounded rectangle filled with its colour and outlined in a darker shade.
 */
#include "ui/main/RoundedTileClass.h"

#include <QPainter>

namespace {

constexpr double cornerRadius = 8;

} // namespace

TRoundedTile::TRoundedTile(QWidget* parent, const QColor& colour) : QWidget(parent), fill(colour) {}

void TRoundedTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill.darker(140), 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the one-pixel outline inside the widget's edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}
