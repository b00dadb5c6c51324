/*
 * Checks the enhanced combo box: its drop-down width and scrolling modes, its border and button
 * states, its hint and its disabled look. The helpers send enter, leave and mouse events straight
 * to the widget, so hover and press states can be tested without a real pointer. The width tests
 * compare against the widest item text, measured in the box's own font, plus the margins the box
 * adds.
 */
#include "ui/main/EnhCBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void enter(QWidget& widget)
{
    // All three positions are the same local point inside the widget; the event only has to mark
    // the pointer as over the box.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

void mouse(QWidget& widget, QEvent::Type type)
{
    // 5 pixels from the right edge at half height, where the drop-down button lies.
    const QPointF at(widget.width() - 5, widget.height() / 2);
    // A press reports the left button as held, and a release reports no button held.
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

int widestText(const TEnhComboBox& box)
{
    int widest = 0;
    for (int i = 0; i < box.count(); ++i)
        widest = std::max(widest, box.fontMetrics().horizontalAdvance(box.itemText(i)));
    return widest;
}

} // namespace

TEST(EnhComboBox, AutomaticWidthAndScrollingExcludeEachOther)
{
    TEnhComboBox box;
    EXPECT_TRUE(box.flat());
    box.setAutoDropDownWidth(true);
    box.setAutoHorizontalScroll(true);
    // The two automatic modes exclude each other: turning one on switches the other off.
    EXPECT_FALSE(box.autoDropDownWidth());
    EXPECT_TRUE(box.autoHorizontalScroll());
    box.setAutoDropDownWidth(true);
    EXPECT_FALSE(box.autoHorizontalScroll());
}

TEST(EnhComboBox, ALongListDropsDownAsWideAsItsWidestItemAndTheScrollBar)
{
    TEnhComboBox box;
    // 20 items with a limit of 8 visible rows give the list a vertical scroll bar, and item i ends
    // in i letters W, so the widths differ.
    for (int i = 0; i < 20; ++i)
        box.addItem(QStringLiteral("Zentrifuge %1").arg(QString(i, u'W')));
    box.setMaxVisibleItems(8);
    box.resize(57, 22);
    box.setAutoDropDownWidth(true);
    box.show();
    box.showPopup();
    // The width is the widest text plus 8 pixels plus the scroll bar's width, since the list
    // scrolls.
    EXPECT_EQ(box.dropDownWidth(),
              widestText(box) + 8 + box.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GE(box.view()->width(), box.dropDownWidth());
    box.hidePopup();

    box.setAutoHorizontalScroll(true);
    box.showPopup();
    // The horizontal extent is the widest text plus 8, with no scroll bar term.
    EXPECT_EQ(box.horizontalExtent(), widestText(box) + 8);
    box.hidePopup();
}

TEST(EnhComboBox, TheDropDownWidthIsNeverLessThanTheControl)
{
    TEnhComboBox box;
    box.resize(150, 22);
    // 100 is below the control's 150, so the width is raised to 150; 180 is kept as given.
    box.setDropDownWidth(100);
    EXPECT_EQ(box.dropDownWidth(), 150);
    box.setDropDownWidth(180);
    EXPECT_EQ(box.dropDownWidth(), 180);
}

TEST(EnhComboBox, SettingAWidthClosesAnOpenList)
{
    TEnhComboBox box;
    box.addItems({QStringLiteral("1"), QStringLiteral("2")});
    box.show();
    box.showPopup();
    ASSERT_TRUE(box.view()->isVisible());
    // Changing the extent closes the open list before the new value takes effect.
    box.setHorizontalExtent(300);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_EQ(box.horizontalExtent(), 300);
}

TEST(EnhComboBox, TheBorderShowsWhileHot)
{
    TEnhComboBox box;
    box.setShowBorderWhenInactive(true);
    // With the border shown when inactive, the border still stays hidden until the pointer enters,
    // hides again on leave, and always-show-border keeps it visible regardless.
    EXPECT_FALSE(box.isBorderShown());
    enter(box);
    EXPECT_TRUE(box.isHot());
    EXPECT_TRUE(box.isBorderShown());
    leave(box);
    EXPECT_FALSE(box.isBorderShown());
    box.setAlwaysShowBorder(true);
    EXPECT_TRUE(box.isBorderShown());
}

TEST(EnhComboBox, TheButtonIsPushedWhileTheMouseButtonIsDown)
{
    TEnhComboBox box;
    box.addItems({QStringLiteral("1"), QStringLiteral("2")});
    box.show();
    QSignalSpy closed(&box, &TEnhComboBox::closeUp);
    mouse(box, QEvent::MouseButtonPress);
    EXPECT_TRUE(box.isButtonPushed());
    mouse(box, QEvent::MouseButtonRelease);
    EXPECT_FALSE(box.isButtonPushed());

    // With the button staying pushed, a release no longer clears the pushed state; only closing
    // the list does, which also emits closeUp.
    box.setButtonStaysPushed(true);
    mouse(box, QEvent::MouseButtonPress);
    mouse(box, QEvent::MouseButtonRelease);
    EXPECT_TRUE(box.isButtonPushed());
    box.hidePopup();
    EXPECT_FALSE(box.isButtonPushed());
    EXPECT_GE(closed.count(), 1);
}

TEST(EnhComboBox, ACutOffItemBecomesTheHint)
{
    TEnhComboBox box;
    // The hint is set on enter: the full text when it does not fit the 60-pixel box, and empty
    // when a short text fits.
    box.setTooltip(true);
    box.resize(60, 22);
    box.addItem(QStringLiteral("Zentrifuge mit einem sehr langen Namen"));
    enter(box);
    EXPECT_EQ(box.toolTip(), box.currentText());
    leave(box);
    box.setItemText(0, QStringLiteral("K4"));
    enter(box);
    EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST(EnhComboBox, ItemExtentsInTheControlsFont)
{
    TEnhComboBox box;
    box.addItem(QStringLiteral("Velocor"));
    // -1 is no item and gives no extent; item 0 is measured as one line in the box's font.
    EXPECT_FALSE(box.itemExtent(-1).has_value());
    EXPECT_EQ(box.itemExtent(0), box.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("Velocor")));
    EXPECT_EQ(box.buttonWidth(), box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1);
}

TEST(EnhComboBox, ADisabledFlatBoxWearsItsParentsColour)
{
    QWidget parent;
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    auto* box = new TEnhComboBox(&parent);
    const QColor own = box->palette().color(QPalette::Base);
    ASSERT_NE(own, QColor(Qt::red));
    // Disabled, the box takes its parent's window colour as its base colour; enabled again, it
    // gets its own colour back.
    box->setEnabled(false);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::red));
    box->setEnabled(true);
    EXPECT_EQ(box->palette().color(QPalette::Base), own);
}

TEST(EnhComboBox, TheExtendedInterfaceOpensTheListWithDown)
{
    TEnhComboBox box;
    box.addItems({QStringLiteral("1"), QStringLiteral("2")});
    box.show();
    box.setExtendedInterface(true);
    // With the extended interface Down opens the list instead of moving to the next item, so the
    // current index stays at 0.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_TRUE(box.view()->isVisible());
    EXPECT_EQ(box.currentIndex(), 0);
    box.hidePopup();
}
