/*
 * A combo box that, while flat, paints its own frame, button and text in paintFlat instead of
 * using the platform look. The frame appears only while the box is hot (mouse over or focus),
 * unless alwaysShowBorder is set; enter, leave, focus, mouse and popup events keep mouseOver and
 * pushed current and repaint. The list is a TExtentListView whose extent can widen its horizontal
 * scroll range. Each showPopup either sizes the list's minimum width or sets its extent from the
 * widest item text; the two modes exclude each other. A disabled flat box wears its parent's
 * window colour until it is enabled again.
 */
#include "ui/main/EnhCBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <qdrawutil.h>

// The drop-down list, which can be scrolled across a width of its own.
class TExtentListView : public QListView
{
public:
    using QListView::QListView;

    // 0 leaves the range the base view computed.
    int extent = 0;

protected:
    void updateGeometries() override
    {
        QListView::updateGeometries();
        const int hidden = extent - viewport()->width();
        // Only widens: with extent 300 and a viewport 200 wide the range becomes 0..100, unless
        // the base range is already larger.
        if (hidden > horizontalScrollBar()->maximum())
            horizontalScrollBar()->setRange(0, hidden);
    }
};

namespace {

// Widths of the frame around the text and button.
constexpr int frameWidth = 2;
// Room around an item's text in an automatically sized list.
constexpr int itemMargin = 8;

} // namespace

TCustomEnhComboBox::TCustomEnhComboBox(QWidget* parent) : QComboBox(parent), list(new TExtentListView(this))
{
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view replaces the default list; it was created with this box as its parent.
    setView(list);
    setAttribute(Qt::WA_Hover);
}

void TCustomEnhComboBox::setFlat(bool value)
{
    isFlat = value;
    update();
}

void TCustomEnhComboBox::setAlwaysShowBorder(bool value)
{
    borderAlways = value;
    update();
}

void TCustomEnhComboBox::setShowBorderWhenInactive(bool value)
{
    borderWhenInactive = value;
    update();
}

void TCustomEnhComboBox::setAutoDropDownWidth(bool value)
{
    autoWidth = value;
    // Turning one auto mode on turns the other off; turning it off touches nothing else.
    if (value)
        autoScroll = false;
}

void TCustomEnhComboBox::setAutoHorizontalScroll(bool value)
{
    autoScroll = value;
    if (value)
        autoWidth = false;
}

int TCustomEnhComboBox::dropDownWidth() const
{
    // With listWidth still 0 the list is as wide as the control.
    return std::max(listWidth, width());
}

void TCustomEnhComboBox::setDropDownWidth(int value)
{
    // Calls the base hidePopup, so the pushed look and closeUp are not touched here.
    QComboBox::hidePopup();
    listWidth = value;
    list->setMinimumWidth(value);
}

int TCustomEnhComboBox::horizontalExtent() const
{
    return list->extent;
}

void TCustomEnhComboBox::setHorizontalExtent(int value)
{
    QComboBox::hidePopup();
    list->extent = value;
    // Relayout runs updateGeometries, which applies the new extent to the scroll range.
    list->doItemsLayout();
}

bool TCustomEnhComboBox::isBorderShown() const
{
    if (borderAlways)
        return true;
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Hot means mouse over or focus; when the application is not active, the border needs
    // borderWhenInactive as well.
    return (mouseOver || hasFocus()) && (borderWhenInactive || active);
}

int TCustomEnhComboBox::buttonWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 1;
}

QRect TCustomEnhComboBox::buttonRect() const
{
    const QRect inner = rect().adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    // For a box 100 px wide the inner right edge is 97, so a 17 px button spans x 81 to 97.
    return {inner.right() + 1 - buttonWidth(), inner.top(), buttonWidth(), inner.height()};
}

std::optional<QSize> TCustomEnhComboBox::itemExtent(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    return fontMetrics().size(Qt::TextSingleLine, itemText(index));
}

int TCustomEnhComboBox::widestItem() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    return widest;
}

void TCustomEnhComboBox::showPopup()
{
    if (autoWidth) {
        // Room for a vertical scroll bar only when more items exist than the list shows at once.
        const int scrollBar =
            count() > maxVisibleItems() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        // Widest text 120 plus margin 8 plus a 16 px bar gives 144; dropDownWidth still never
        // reports less than the control.
        setDropDownWidth(widestItem() + itemMargin + scrollBar);
    } else if (autoScroll) {
        setHorizontalExtent(widestItem() + itemMargin);
    }
    QComboBox::showPopup();
}

void TCustomEnhComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Every close clears the pushed look and emits closeUp.
    setPushed(false);
    emit closeUp();
}

void TCustomEnhComboBox::setPushed(bool value)
{
    if (pushed == value)
        return;
    pushed = value;
    update();
}

void TCustomEnhComboBox::updateHint()
{
    if (!cutOffHint)
        return;
    // Cut off when the text is wider than the box less its button; an empty string removes the
    // hint.
    const bool cutOff = fontMetrics().horizontalAdvance(currentText()) > width() - buttonWidth();
    setToolTip(cutOff ? currentText() : QString());
}

void TCustomEnhComboBox::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    // Outside flat, enabled use mouseOver stays false, but leaving always clears it.
    if (!isFlat || !isEnabled())
        return;
    mouseOver = true;
    updateHint();
    setPushed(false);
    update();
}

void TCustomEnhComboBox::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    mouseOver = false;
    update();
}

void TCustomEnhComboBox::mousePressEvent(QMouseEvent* event)
{
    // An editable box opens its list only from the button; the others from anywhere.
    if (isFlat && event->button() == Qt::LeftButton &&
        (!isEditable() || buttonRect().contains(event->position().toPoint())))
        setPushed(true);
    QComboBox::mousePressEvent(event);
}

void TCustomEnhComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    QComboBox::mouseReleaseEvent(event);
    // With staysPushed the look lasts until hidePopup or the next enter clears it.
    if (!staysPushed)
        setPushed(false);
}

void TCustomEnhComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Focus feeds isBorderShown, so gaining or losing it must repaint.
    update();
}

void TCustomEnhComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    update();
}

void TCustomEnhComboBox::keyPressEvent(QKeyEvent* event)
{
    // Only without modifiers: F4 is swallowed, and Down opens a closed list; everything else goes
    // to the base.
    if (extendedUi && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F4) {
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Down && !view()->isVisible()) {
            showPopup();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TCustomEnhComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !isFlat)
        return;
    // The check on enabledLook keeps the saved palette from being overwritten by a second disable;
    // enabling restores it once and drops it.
    if (!isEnabled() && !enabledLook) {
        enabledLook = palette();
        QPalette parentLook = palette();
        const QColor parentColor =
            (parentWidget() ? parentWidget()->palette() : QApplication::palette()).color(QPalette::Window);
        parentLook.setColor(QPalette::Base, parentColor);
        parentLook.setColor(QPalette::Button, parentColor);
        setPalette(parentLook);
    } else if (isEnabled() && enabledLook) {
        setPalette(*enabledLook);
        enabledLook.reset();
    }
}

void TCustomEnhComboBox::paintEvent(QPaintEvent* event)
{
    if (!isFlat) {
        QComboBox::paintEvent(event);
        return;
    }
    paintFlat();
}

void TCustomEnhComboBox::paintFlat()
{
    QPainter painter(this);
    const QPalette& colors = palette();
    const QColor face = colors.color(QPalette::Button);
    const QColor window = colors.color(QPalette::Base);
    const bool shown = isBorderShown();
    const QRect outer = rect();
    painter.fillRect(outer, window);

    // The frame: a sunken edge when shown, else the face colour, so that the box looks borderless.
    if (shown) {
        // Dark on top and left, light on bottom and right draws a sunken edge.
        painter.setPen(colors.color(QPalette::Dark));
        painter.drawLine(outer.topLeft(), outer.topRight());
        painter.drawLine(outer.topLeft(), outer.bottomLeft());
        painter.setPen(colors.color(QPalette::Light));
        painter.drawLine(outer.bottomLeft(), outer.bottomRight());
        painter.drawLine(outer.topRight(), outer.bottomRight());
    } else {
        painter.setPen(face);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
    }
    painter.setPen(face);
    // A second ring in the face colour just inside the outer one.
    painter.drawRect(outer.adjusted(1, 1, -2, -2));

    // The button: a strip in the control's colour and one in the face colour, then a
    // raised (or, while pushed, sunken) face with the arrow.
    const QRect button = buttonRect();
    painter.fillRect(button.left(), button.top(), 1, button.height(), window);
    painter.fillRect(button.left() + 1, button.top(), 1, button.height(), face);
    const QRect faceRect = button.adjusted(2, 0, 0, 0);
    if (shown)
        qDrawShadePanel(&painter, faceRect, colors, pushed, 1, &colors.brush(QPalette::Button));
    else
        painter.fillRect(faceRect, face);
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow moves 1 px down and right while pushed, matching the sunken face.
    arrow.rect = faceRect.translated(pushed ? 1 : 0, pushed ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);

    // An editable box draws its text in its own line edit.
    if (!isEditable()) {
        // Text runs from x 3 to 2 px before the button and is elided at the right when it does not
        // fit.
        const QRect textRect(frameWidth + 1, frameWidth, button.left() - frameWidth - 2,
                             height() - 2 * frameWidth);
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));
    }
}
