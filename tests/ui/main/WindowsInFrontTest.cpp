// The window the person works in, passing over the windows that ask, and where a window that
// shows unasked goes.
#include "ui/main/WindowsInFront.h"

#include "tests/support/BootFixture.h"
#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/UserPasswordWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTest>
#include <gtest/gtest.h>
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

// The program's objects, which the end's waiting window reads its text from.
class WorkingWindow : public TBootFixture
{
};

// The active window, unless it asks: then the window it was asked over.
TEST_F(WorkingWindow, IsTheActiveOneButNotAQuestion)
{
    QMainWindow main;
    main.show();
    QDialog runManagement(&main);
    runManagement.show();
    QMessageBox question(&runManagement);
    QFileDialog saveAs(&runManagement);
    QPrintDialog print(&runManagement);
    TWndPassword findingsRelease(&runManagement);
    TWndProgramEndWait endWait(0, &runManagement);
    const auto activate = [](QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
    };

    ASSERT_TRUE(activate(main));
    EXPECT_EQ(workingWindow(nullptr), &main);
    ASSERT_TRUE(activate(runManagement));
    EXPECT_EQ(workingWindow(&main), &runManagement);
    for (QWidget* asking :
         std::initializer_list<QWidget*>{&question, &saveAs, &print, &findingsRelease, &endWait}) {
        SCOPED_TRACE(asking->metaObject()->className());
        ASSERT_TRUE(activate(*asking));
        EXPECT_EQ(workingWindow(&main), &runManagement);
        asking->hide();
    }
}

} // namespace
