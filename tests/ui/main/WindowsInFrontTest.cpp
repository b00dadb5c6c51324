// Which of the program's windows stand back for the run-storage warning and which come
// first, the window the person works in, and where a window that shows unasked goes.
#include "ui/main/WindowsInFront.h"

#include "ui/main/ProgramEndWaitWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

TEST(WindowsInFront, AWindowShownUnaskedGoesBesideTheOthers)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect frame(0, 0, 400, 200);
    const struct
    {
        const char* name;
        QList<QRect> taken;
        std::optional<QPoint> place;
    } cases[] = {
        {"nothing else shown: centred", {}, QPoint(300, 300)},
        {"another out of the way: centred", {QRect(0, 0, 200, 100)}, QPoint(300, 300)},
        {"another in the middle: below it", {QRect(250, 250, 500, 300)}, QPoint(300, 558)},
        {"no room below: above it", {QRect(250, 350, 500, 300)}, QPoint(300, 142)},
        {"no room above or below: beside it", {QRect(400, 100, 150, 600)}, QPoint(558, 300)},
        {"no room anywhere", {QRect(200, 150, 600, 500)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeClearOf(frame, c.taken, screen), c.place);
    }
    // Without room beside each other, they go one below the other.
    EXPECT_EQ(columnOf({QRect(0, 0, 600, 500), frame}, screen), (QList<QPoint>{{200, 46}, {300, 554}}));
}

TEST(WindowsInFront, QuestionsAndDialogsAskThePerson)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        bool asks;
    } cases[] = {
        {"message box", [] { return std::make_unique<QMessageBox>(); }, true},
        {"file dialog", [] { return std::make_unique<QFileDialog>(); }, true},
        {"print dialog", [] { return std::make_unique<QPrintDialog>(); }, true},
        {"the end's wait", [] { return std::make_unique<TWndProgramEndWait>(0); }, true},
        {"a window of the program", [] { return std::make_unique<QDialog>(); }, false},
        {"the main window", [] { return std::make_unique<QMainWindow>(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asksThePerson(*c.make()), c.asks);
    }
}

// The active window, unless it asks: then the window it was asked over.
TEST(WindowsInFront, TheWorkingWindowIsTheActiveOneButNotAQuestion)
{
    QMainWindow main;
    main.show();
    QDialog runManagement(&main);
    runManagement.show();
    QMessageBox question(&runManagement);
    QFileDialog saveAs(&runManagement);
    const auto activate = [](QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
    };

    ASSERT_TRUE(activate(main));
    EXPECT_EQ(workingWindow(nullptr), &main);
    ASSERT_TRUE(activate(runManagement));
    EXPECT_EQ(workingWindow(&main), &runManagement);
    for (QWidget* asking : std::initializer_list<QWidget*>{&question, &saveAs}) {
        SCOPED_TRACE(asking->metaObject()->className());
        ASSERT_TRUE(activate(*asking));
        EXPECT_EQ(workingWindow(&main), &runManagement);
        asking->hide();
    }
}

} // namespace
