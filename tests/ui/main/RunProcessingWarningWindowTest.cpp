// The warning that downloaded runs could not be stored, as the real-time data manager
// shows it.
#include "ui/main/RunProcessingWarningWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(RunProcessingWarningWindow, ShowsTheMessageUntilOkHidesIt)
{
    TWndRunProcessingWarning window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Warning"));
    EXPECT_EQ(window.size(), QSize(445, 165));
    EXPECT_FALSE(window.isWarningVisible());

    window.setWarningMessage(QStringLiteral("Fehler bei der Speicherung von Laufdaten!"));
    window.showWarning();
    EXPECT_TRUE(window.isWarningVisible());
    const auto* label = window.findChild<QLabel*>(QStringLiteral("LabWarningMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Fehler bei der Speicherung von Laufdaten!"));
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->size(), QSize(306, 96));
    EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("ImgWarningMessage"))->pixmap().isNull());

    auto* ok = window.findChild<QPushButton*>(QStringLiteral("BtnCloseWindow"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(window.isWarningVisible());
}

} // namespace
