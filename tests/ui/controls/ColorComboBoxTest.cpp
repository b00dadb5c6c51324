/*
 * Checks the colour combo box's preset list, how it picks and keeps a colour value and its item
 * height. Colours are set with setColorValue, picked through the activated signal, or added with
 * addColor. colorChanged is counted to show which of these calls really change the value.
 */
#include "ui/main/DrawComboBox.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(ColorComboBox, StartsWithTheSixteenStandardColours)
{
    TColorComboBoxEx box;
    ASSERT_EQ(box.count(), 16);
    const QStringList names{"Black",  "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Gray",
                            "Silver", "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(box.itemText(i), names[i]);
    // Colour values are compared in the form the box stores and returns them.
    EXPECT_EQ(box.itemColor(1), 0x000080);
    EXPECT_EQ(box.itemColor(12), 0xFF0000);
    EXPECT_EQ(box.colorValue(), 0);
    EXPECT_EQ(box.currentIndex(), 0);
    // A new box has these fixed sizes before any font change.
    EXPECT_EQ(box.height(), 23);
    EXPECT_EQ(box.itemHeight(), 17);
}

TEST(ColorComboBox, AColourNotInTheListKeepsTheValue)
{
    TColorComboBoxEx box;
    QSignalSpy changed(&box, &TColorComboBoxEx::colorChanged);
    box.setColorValue(0x0000FF);
    EXPECT_EQ(box.currentText(), QStringLiteral("Red"));
    EXPECT_EQ(changed.count(), 1);
    // 0x123456 matches no item and is ignored, so the value stays 0x0000FF; setting 0x0000FF again
    // changes nothing, and the signal count stays at 1.
    box.setColorValue(0x123456);
    box.setColorValue(0x0000FF);
    EXPECT_EQ(box.colorValue(), 0x0000FF);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColorComboBox, TheLaterOfTwoItemsWithOneColourIsSelected)
{
    TColorComboBoxEx box;
    box.clear();
    box.addItem(QStringLiteral("Rot"), 0x0000FF);
    box.addItem(QStringLiteral("Signalrot"), 0x0000FF);
    // addColor adds nothing for a colour already in the list but does add a new one, so only green
    // raises the count from 2 to 3.
    box.addColor(0x0000FF, QStringLiteral("Noch ein Rot"));
    box.addColor(0x00FF00, QStringLiteral("Grün"));
    EXPECT_EQ(box.count(), 3);
    // Of the two items with one colour, the later one at index 1 is found; an absent colour gives
    // -1.
    EXPECT_EQ(box.indexOfColor(0x0000FF), 1);
    EXPECT_EQ(box.indexOfColor(0x654321), -1);
    box.setColorValue(0x0000FF);
    EXPECT_EQ(box.currentIndex(), 1);
}

TEST(ColorComboBox, ClickingAnItemTakesItsColour)
{
    TColorComboBoxEx box;
    QSignalSpy changed(&box, &TColorComboBoxEx::colorChanged);
    box.setCurrentIndex(5);
    // The signal is emitted by hand to stand for a click on an item; the box then takes that
    // item's colour and reports the change once.
    emit box.activated(5);
    EXPECT_EQ(box.colorValue(), 0x800080);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColorComboBox, ColourAndTextItemsFollowTheFont)
{
    TColorComboBoxEx box;
    box.setShowStyle(TShowStyle::ssColorAndText);
    QFont large = box.font();
    large.setPointSize(20);
    box.setFont(large);
    // In colour-and-text style the item height follows the font: the font's line height plus 2.
    EXPECT_EQ(box.itemHeight(), QFontMetrics(large).height() + 2);
}
