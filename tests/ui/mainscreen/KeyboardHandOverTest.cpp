#include "ui/main/KeyboardHandOverClass.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QWidget>

// Where the keyboard goes when a window closes is the window manager's doing, which the
// desktop test of the log-on follows; here only the choice of the window that gets it back.
TEST(KeyboardHandOver, TheNextWindowIsTheModalOnTopElseTheFirstShownOwner)
{
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog users(&main);
    QDialog details(&users);
    users.show();
    EXPECT_EQ(TKeyboardHandOver::nextWindowAfter(&users), &users);
    users.hide();
    EXPECT_EQ(TKeyboardHandOver::nextWindowAfter(&details), &main) << "a hidden owner is passed over";
    EXPECT_EQ(TKeyboardHandOver::nextWindowAfter(nullptr), nullptr);

    QDialog question(&main);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    EXPECT_EQ(TKeyboardHandOver::nextWindowAfter(&users), &question);
}
