/*
 * Draws a progress bar whose look is kept in a cached picture, barPicture, holding a tiled pixmap,
 * a single colour or a two- or three-colour gradient. Every setter except setPosition goes through
 * change and rebuild, which mark that picture stale, and a resize does the same. paintEvent paints
 * into the offscreen image in a fixed order: drawBar copies the picture and paints the unfilled
 * part with the background colour, then the border goes over the edges, then the text goes on top.
 * The finished image is then copied to the widget in one step.
 */
#include "ui/main/ALProgressBar.h"

#include "platform/DayCountDateTime.h"
#include "ui/main/WindowsColors.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// a * b / c rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

int channel(int index, int count, int start, int end)
{
    return start + mulDiv(index - 1, end - start, count - 1);
}

} // namespace

TALProgressBar::TALProgressBar(QWidget* parent)
    : QWidget(parent), colors{windowsColor(0x008000), windowsColor(0x00FFFF), windowsColor(0x0000FF)},
      background(palette().color(QPalette::Button)), borderColors{palette().color(QPalette::Dark),
                                                                  palette().color(QPalette::Light)}
{
    resize(200, 20);
}

// Assigns without comparing to the old value, so setting the same value again still rebuilds the
// picture at the next paint.
template <typename T>
void TALProgressBar::change(T& field, const T& value)
{
    field = value;
    rebuild();
}

void TALProgressBar::rebuild()
{
    // drawBar reads this flag, and update only schedules a paint, so several setters in a row
    // rebuild the picture once.
    barPictureStale = true;
    update();
}

void TALProgressBar::setPosition(int value)
{
    // While min exceeds max, no value passes this test. setMin and setMax do not clamp an existing
    // position.
    if (value < barMin || value > barMax || value == barPosition)
        return;
    barPosition = value;
    // Only the filled length depends on the position, so the cached picture is kept and only
    // repainted.
    update();
}

void TALProgressBar::setMin(int value)
{
    change(barMin, value);
}

void TALProgressBar::setMax(int value)
{
    change(barMax, value);
}

void TALProgressBar::setDirection(TProgressDirection value)
{
    change(barDirection, value);
}

void TALProgressBar::setBarColorStyle(TBarColorStyle value)
{
    change(colorStyle, value);
}

void TALProgressBar::setBarColor1(const QColor& value)
{
    change(colors[0], value);
}

void TALProgressBar::setBarColor2(const QColor& value)
{
    change(colors[1], value);
}

void TALProgressBar::setBarColor3(const QColor& value)
{
    change(colors[2], value);
}

void TALProgressBar::setBarBitmap(const QPixmap& value)
{
    change(bitmap, value);
}

void TALProgressBar::setBackgroundColor(const QColor& value)
{
    change(background, value);
}

void TALProgressBar::setShowBorder(bool value)
{
    change(border, value);
}

void TALProgressBar::setBorderColor1(const QColor& value)
{
    change(borderColors[0], value);
}

void TALProgressBar::setBorderColor2(const QColor& value)
{
    change(borderColors[1], value);
}

void TALProgressBar::setShowPosText(bool value)
{
    change(posText, value);
}

void TALProgressBar::setPercentage(bool value)
{
    change(inPercent, value);
}

void TALProgressBar::setPosTextPrefix(const QString& value)
{
    change(prefix, value);
}

void TALProgressBar::setPosTextSuffix(const QString& value)
{
    change(suffix, value);
}

bool TALProgressBar::isHorizontal() const
{
    return barDirection == TProgressDirection::pdLeftToRight ||
           barDirection == TProgressDirection::pdRightToLeft;
}

QRect TALProgressBar::innerRect() const
{
    // The border takes one pixel on each side, so the fill and the empty area stay inside it.
    const int inset = border ? 1 : 0;
    return rect().adjusted(inset, inset, -inset, -inset);
}

int TALProgressBar::filledLength() const
{
    // A position at or below min draws nothing, and min equal to max would divide by zero below.
    if (barPosition <= barMin || barMin == barMax)
        return 0;
    const QRect inner = innerRect();
    const int length = isHorizontal() ? inner.width() : inner.height();
    // Fraction of the range times the inner length. For example, min 0, max 100, position 33 and
    // an inner width of 198 (200 minus the border) give 0.33*198 = 65.34, which becomes 65.
    return int(roundHalfEven(double(barPosition - barMin) / std::abs(barMax - barMin) * length));
}

QString TALProgressBar::positionText() const
{
    // Without a maximum there is no percentage to speak of.
    const int number = !inPercent    ? barPosition
                       : barMax == 0 ? 0
                                     : int(roundHalfEven(double(barPosition) / barMax * 100));
    // The percentage is position/max*100 and ignores min. For example, position 30 with max 200
    // shows 15.
    return prefix + QString::number(number) + suffix;
}

QColor TALProgressBar::gradientColor(int index, int count, const QColor& start, const QColor& end)
{
    if (index < 1 || index > count)
        throw std::range_error("ColorIndex can't be less than 1 or greater than " + std::to_string(count));
    // A one-line segment is just the start colour, which keeps channel from dividing by count-1 =
    // 0.
    if (count == 1)
        return start;
    // Only red, green and blue are interpolated, so the result is always opaque.
    return QColor(channel(index, count, start.red(), end.red()),
                  channel(index, count, start.green(), end.green()),
                  channel(index, count, start.blue(), end.blue()));
}

void TALProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No update is needed, because a resize already brings a paint. drawBar also rebuilds on any
    // size mismatch.
    barPictureStale = true;
}

void TALProgressBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The font matters only for the text, so the picture is repainted but not rebuilt.
    if (event->type() == QEvent::FontChange)
        update();
}

// One line of pixels at a time across the bar, from the left or top end; `order` holds
// the colours met from that end.
void TALProgressBar::drawGradient(QPainter& painter, const QColor* order, int segments)
{
    // The gradient spans the whole widget, not the inner rectangle, and the border is drawn over
    // its edge lines later.
    const int length = isHorizontal() ? width() : height();
    // With two segments the first gets half the length and the second gets the rest. For example,
    // 201 pixels split into 100 and 101, so the lines always add up to the full length.
    const int firstLength = segments == 1 ? length : length / 2;
    int line = 0;
    for (int segment = 0; segment < segments; ++segment) {
        const int count = segment == 0 ? firstLength : length - firstLength;
        for (int i = 1; i <= count; ++i, ++line) {
            // Each segment counts its lines from 1, so it starts exactly at order[segment] and
            // ends at order[segment+1]. With three colours, the middle colour closes the first
            // segment and opens the second.
            painter.setPen(gradientColor(i, count, order[segment], order[segment + 1]));
            if (isHorizontal())
                painter.drawLine(line, 0, line, height() - 1);
            else
                painter.drawLine(0, line, width() - 1, line);
        }
    }
}

void TALProgressBar::buildBarPicture()
{
    barPicture = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&barPicture);
    if (!bitmap.isNull()) {
        // A non-empty bitmap wins over any colour style. The <= bound adds one extra tile so a
        // partial remainder is covered. For example, width 200 with 64-pixel tiles draws x = 0..3,
        // which the image clips at 200.
        for (int y = 0; y <= height() / bitmap.height(); ++y) {
            for (int x = 0; x <= width() / bitmap.width(); ++x)
                painter.drawPixmap(x * bitmap.width(), y * bitmap.height(), bitmap);
        }
        return;
    }
    if (colorStyle == TBarColorStyle::cs1Color) {
        barPicture.fill(colors[0]);
        return;
    }
    // Two colours make one segment and three colours make two, and order takes the first
    // segments+1 entries of colors.
    const int segments = colorStyle == TBarColorStyle::cs2Colors ? 1 : 2;
    std::vector<QColor> order(colors, colors + segments + 1);
    // Bars that start at the right or the bottom meet their colours the other way round.
    if (barDirection == TProgressDirection::pdRightToLeft ||
        barDirection == TProgressDirection::pdBottomToTop)
        std::reverse(order.begin(), order.end());
    drawGradient(painter, order.data(), segments);
}

void TALProgressBar::drawBar(QPainter& painter)
{
    // The size check also catches a size that changed without a resize event ever marking the
    // picture stale.
    if (barPictureStale || barPicture.size() != size()) {
        buildBarPicture();
        barPictureStale = false;
    }
    painter.drawImage(0, 0, barPicture);
    const QRect inner = innerRect();
    // What remains after the filled length is painted over with the background at the end opposite
    // the start of the direction.
    const int rest = (isHorizontal() ? inner.width() : inner.height()) - filledLength();
    QRect empty;
    switch (barDirection) {
    case TProgressDirection::pdLeftToRight:
        // Left to right leaves the right end empty. For example, an inner area spanning x 1..198
        // with 65 filled gives rest 133, so the empty part starts at 199-133 = 66, right after the
        // filled pixels 1..65.
        empty = QRect(inner.right() + 1 - rest, inner.top(), rest, inner.height());
        break;
    case TProgressDirection::pdRightToLeft:
        empty = QRect(inner.left(), inner.top(), rest, inner.height());
        break;
    case TProgressDirection::pdBottomToTop:
        // Bottom to top fills from the bottom, so the empty part is at the top.
        empty = QRect(inner.left(), inner.top(), inner.width(), rest);
        break;
    case TProgressDirection::pdTopToBottom:
        empty = QRect(inner.left(), inner.bottom() + 1 - rest, inner.width(), rest);
        break;
    }
    painter.fillRect(empty, background);
}

void TALProgressBar::drawBorder(QPainter& painter) const
{
    const int right = width() - 1;
    const int bottom = height() - 1;
    // The first border colour takes the top and left edges and the second takes the bottom and
    // right. Both cover the one-pixel edge left by innerRect.
    painter.setPen(borderColors[0]);
    painter.drawLine(right, 0, 0, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(borderColors[1]);
    painter.drawLine(1, bottom, right, bottom);
    painter.drawLine(right, bottom, right, 0);
}

void TALProgressBar::drawPosText(QPainter& painter) const
{
    const QString text = positionText();
    const QFontMetrics metrics(font());
    // Centres the text's advance and line height. The baseline is then placed one ascent below the
    // top of the line.
    const int x = width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int y = height() / 2 - metrics.height() / 2;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(x, y + metrics.ascent(), text);
}

void TALProgressBar::paintEvent(QPaintEvent*)
{
    // The offscreen image is reallocated only on a size change. drawBar overwrites every pixel of
    // it, because barPicture always covers the full size.
    if (offscreen.size() != size())
        offscreen = QImage(size(), QImage::Format_RGB32);
    {
        // The painter is scoped so it finishes on the offscreen image before that image is copied
        // to the widget.
        QPainter painter(&offscreen);
        drawBar(painter);
        if (border)
            drawBorder(painter);
        if (posText)
            drawPosText(painter);
    }
    QPainter(this).drawImage(0, 0, offscreen);
}
