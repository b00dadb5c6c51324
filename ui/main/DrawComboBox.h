#pragma once

#include "ui/main/WindowsColors.h"

#include <QComboBox>
#include <QString>

enum class TShowStyle
{
    ssOnlyColor,
    ssOnlyText,
    ssColorAndText
};

// A drop-down list of colours with names: each item is a name with its colour value
// attached, drawn as a colour swatch, as its name or as both.  It starts with the 16
// standard colours.
class TColorComboBoxEx : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int defaultItemHeight = 17;

    explicit TColorComboBoxEx(QWidget* parent = nullptr);

    TColor colorValue() const { return selectedColor; }
    // Nothing happens for the current value while an item is selected, nor for a colour
    // that no item has; otherwise the last item with the colour is selected and
    // colorChanged() follows.
    void setColorValue(TColor value);
    TShowStyle showStyle() const { return itemStyle; }
    void setShowStyle(TShowStyle value);
    int itemHeight() const { return rowHeight; }

    // Adds the item unless an item has the colour already.
    void addColor(TColor color, const QString& name);
    // The last item with the colour, or -1.
    int indexOfColor(TColor color) const;
    TColor itemColor(int index) const;
    // Empties the list and fills it with the 16 standard colours.
    void addStandardColors();

signals:
    // After colorValue() changed (OnChange).
    void colorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TColorItemDelegate;
    void drawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;

    TColor selectedColor = 0;
    TShowStyle itemStyle = TShowStyle::ssOnlyColor;
    int rowHeight = defaultItemHeight;
};
