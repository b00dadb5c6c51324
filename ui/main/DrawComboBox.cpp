/*
 * A drop-down of named colours in which each item keeps its TColor as item data. The list's rows
 * and the closed box's field are both painted by drawItem: the delegate calls it for list rows,
 * and paintEvent calls it for the edit field, in every style except text-only, which falls back to
 * the default painting. Picking a row goes through setColorValue, so selectedColor, the current
 * index and colorChanged stay in step. A font change in colour-and-text style resets the row
 * height that the delegate reports.
 */
#include "ui/main/DrawComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

struct TNamedColor
{
    TColor color;
    const char* name;
};

// Table order is item order; the colours are distinct, so indexOfColor's search from the end finds
// each one exactly.
constexpr TNamedColor standardColors[] = {
    {0x000000, "Black"},  {0x000080, "Maroon"},  {0x008000, "Green"}, {0x008080, "Olive"},
    {0x800000, "Navy"},   {0x800080, "Purple"},  {0x808000, "Teal"},  {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},     {0x00FF00, "Lime"},  {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
};

// Where the swatch sits in an item: 4 pixels in from the left, 2 from the top and bottom.
constexpr int swatchLeft = 4;
constexpr int swatchMargin = 2;
// Width of the swatch in both styles that show text; only the colour-only style stretches it.
constexpr int swatchWidth = 22;
constexpr int nameGap = 8;
// Floor for rowHeight when a font change recomputes it.
constexpr int minimumItemHeight = 9;

} // namespace

// Draws the list's items as the box draws its own.
class TColorItemDelegate : public QStyledItemDelegate
{
public:
    explicit TColorItemDelegate(TColorComboBoxEx& box) : QStyledItemDelegate(&box), owner(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (owner.itemStyle == TShowStyle::ssOnlyText) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        owner.drawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Keeps the default width but takes the owner's rowHeight, which stays 17 until a font
        // change in colour-and-text style.
        return {QStyledItemDelegate::sizeHint(option, index).width(), owner.rowHeight};
    }

private:
    TColorComboBoxEx& owner;
};

TColorComboBoxEx::TColorComboBoxEx(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new TColorItemDelegate(*this));
    resize(width(), 23);
    addStandardColors();
    // A pick from the list emits colorChanged only when the picked colour differs from
    // selectedColor.
    connect(this, &QComboBox::activated, this, [this](int index) { setColorValue(itemColor(index)); });
}

void TColorComboBoxEx::addStandardColors()
{
    clear();
    for (const TNamedColor& standard : standardColors)
        addItem(QString::fromLatin1(standard.name), standard.color);
    // The value stays; its item is selected again.
    const TColor kept = selectedColor;
    // Adding the first item makes index 0 current, so without this reset setColorValue would
    // return early whenever the kept colour equals the old one; with it, the kept colour's item is
    // selected again. A kept colour that no item has leaves no item selected.
    setCurrentIndex(-1);
    setColorValue(kept);
}

void TColorComboBoxEx::setColorValue(TColor value)
{
    if (currentIndex() >= 0 && value == selectedColor)
        return;
    const int index = indexOfColor(value);
    if (index < 0)
        return;
    selectedColor = value;
    setCurrentIndex(index);
    emit colorChanged();
}

void TColorComboBoxEx::setShowStyle(TShowStyle value)
{
    itemStyle = value;
    update();
}

void TColorComboBoxEx::addColor(TColor color, const QString& name)
{
    // A second item with an existing colour is refused even under a different name.
    if (indexOfColor(color) < 0)
        addItem(name, color);
}

int TColorComboBoxEx::indexOfColor(TColor color) const
{
    for (int i = count() - 1; i >= 0; --i) {
        if (itemColor(i) == color)
            return i;
    }
    return -1;
}

TColor TColorComboBoxEx::itemColor(int index) const
{
    return itemData(index).value<TColor>();
}

void TColorComboBoxEx::drawItem(QPainter& painter, const QRect& rect, int index, bool selected) const
{
    // The background is filled even for index -1, so an empty box shows a plain field.
    painter.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
    if (index < 0)
        return;
    // Colour-only: the swatch spans the rect less 4 px at each side; otherwise, for a rect
    // starting at x 0, it runs from x 4 to 26.
    const int right = itemStyle == TShowStyle::ssOnlyColor ? rect.right() - swatchLeft
                                                           : rect.left() + swatchLeft + swatchWidth;
    const QRect swatch(QPoint(rect.left() + swatchLeft, rect.top() + swatchMargin),
                       QPoint(right, rect.bottom() - swatchMargin));
    painter.setPen(palette().color(QPalette::Text));
    painter.setBrush(windowsColor(itemColor(index)));
    painter.drawRect(swatch);
    if (itemStyle == TShowStyle::ssColorAndText) {
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The name starts 8 px after the swatch (x 34 in that example), with its baseline one
        // ascent below the swatch's top.
        painter.drawText(swatch.right() + nameGap, rect.top() + swatchMargin + fontMetrics().ascent(),
                         itemText(index));
    }
}

void TColorComboBoxEx::paintEvent(QPaintEvent* event)
{
    if (itemStyle == TShowStyle::ssOnlyText) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Without clearing it the style would draw the current text under the swatch.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawItem(painter, field, currentIndex(), false);
}

void TColorComboBoxEx::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange && itemStyle == TShowStyle::ssColorAndText) {
        // For a font 13 px high, rows become 15; doItemsLayout makes the view ask the delegate's
        // sizeHint again.
        rowHeight = std::max(fontMetrics().height() + 2, minimumItemHeight);
        view()->doItemsLayout();
    }
}
