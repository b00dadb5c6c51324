/*
 * Checks TAlignEdit's key handling, the look it takes on focus and the rules that tie its modes
 * together. A fixture places two edits and a default OK button on an active dialog, so a wrongly
 * passed Enter would accept the dialog and a moved focus can be seen. The mode tests need no
 * window and check that exit-on-return, multi-line and word wrap exclude or imply each other.
 */
#include "ui/main/AlignEdit.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Two aligned edits on a dialog whose default button would take a stray Enter.
class AlignEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout reparents both edits and the button to the dialog, which then owns and
        // deletes them.
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(ok);
        dialog.show();
        dialog.activateWindow();
        // Focus and key clicks only work in an active window, so the tests stop here if activation
        // fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        first->setFocus();
    }

    QDialog dialog;
    // Created without a parent; they get one when SetUp adds them to the dialog's layout.
    TAlignEdit* first = new TAlignEdit;
    TAlignEdit* second = new TAlignEdit;
};

} // namespace

TEST_F(AlignEditTest, EnterOnASingleLineFieldIsSwallowed)
{
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    first->setText(QStringLiteral("12"));
    // Enter must change nothing: the text stays, the focus stays, and the default button is not
    // triggered.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->text(), QStringLiteral("12"));
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(accepted.count(), 0);
}

TEST_F(AlignEditTest, EnterMovesOnWithExitOnReturn)
{
    first->setExitOnReturn(true);
    // With exit-on-return, Enter moves the focus to the next widget in tab order, which is the
    // second edit.
    QTest::keyClick(first, Qt::Key_Enter);
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(AlignEditTest, UpAndDownActAsLeftAndRight)
{
    first->setText(QStringLiteral("abc"));
    first->setCursorPosition(3);
    // Up moves the cursor one step left (3 to 2) and Down moves it one step right (2 to 3).
    QTest::keyClick(first, Qt::Key_Up);
    EXPECT_EQ(first->cursorPosition(), 2);
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(first->cursorPosition(), 3);
}

TEST_F(AlignEditTest, ColoursAndFontsFollowTheFocus)
{
    QFont bold = first->font();
    bold.setBold(true);
    second->setColorOnFocus(Qt::yellow);
    second->setFontOnFocus(bold);
    // Not focused: the focus look waits for the focus.
    EXPECT_NE(second->palette().color(QPalette::Base), QColor(Qt::yellow));
    second->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(second->hasEditFocus());
    EXPECT_EQ(second->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_TRUE(second->font().bold());
    // Losing focus restores the no-focus colour and the unbolded font.
    first->setFocus();
    EXPECT_FALSE(second->hasEditFocus());
    EXPECT_EQ(second->palette().color(QPalette::Base), second->colorOnNoFocus());
    EXPECT_FALSE(second->font().bold());
    // The no-focus look applies at once.
    second->setColorOnNoFocus(Qt::cyan);
    EXPECT_EQ(second->palette().color(QPalette::Base), QColor(Qt::cyan));
}

TEST_F(AlignEditTest, TheWholeTextIsSelectedUnlessTheFocusCameByMouse)
{
    second->setText(QStringLiteral("4711"));
    second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(second->selectedText(), QStringLiteral("4711"));
    first->setFocus();
    // A mouse focus leaves the text unselected, as does any focus once auto-select is off.
    second->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(second->selectedText().isEmpty());
    first->setFocus();
    second->setAutoSelect(false);
    second->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(second->selectedText().isEmpty());
}

TEST(AlignEdit, ModesExcludeAndImplyEachOther)
{
    TAlignEdit edit;
    // Turning multi-line on clears exit-on-return, and the reverse also holds; the last mode set
    // wins.
    edit.setExitOnReturn(true);
    edit.setMultiLine(true);
    EXPECT_FALSE(edit.exitOnReturn());
    edit.setExitOnReturn(true);
    EXPECT_FALSE(edit.multiLine());
    // Word wrap turns multi-line on, which in turn clears exit-on-return.
    edit.setWordWrap(true);
    EXPECT_TRUE(edit.multiLine());
    EXPECT_FALSE(edit.exitOnReturn());
    edit.setAlignment(Qt::AlignRight);
    // Only the horizontal bits are compared, since the alignment may also carry vertical bits.
    EXPECT_EQ(edit.textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(AlignEdit, LeavingMultiLineJoinsTheLines)
{
    TAlignEdit edit;
    edit.setWordWrap(true);
    edit.setText(QStringLiteral("12\r\n34"));
    // Leaving multi-line removes the line break, so "12\r\n34" becomes "1234", and word wrap is
    // switched off with it.
    edit.setMultiLine(false);
    EXPECT_EQ(edit.text(), QStringLiteral("1234"));
    EXPECT_FALSE(edit.wordWrap());
}
