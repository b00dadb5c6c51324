// The warning that runs could not be stored: what the real-time data manager shows in it,
// the list of runs the fieldbus run cycle shows through the program's run windows, and its
// place in front of the program's windows.
#include "ui/main/RunProcessingWarningWindow.h"

#include "tests/support/TextFit.h"
#include "tests/support/WindowPictures.h"

#include "ui/main/BagDataInputWindow.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/ProgramRunWindowsClass.h"
#include "ui/main/TextMessageWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString heading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!");

// The text the run cycle gives the warning: the heading, then a paragraph per run, oldest
// first, the first `stored` of them stored after all.
QString runList(int runs, int stored = 0)
{
    QStringList lines{heading};
    for (int run = 1; run <= runs; ++run) {
        const QString named = QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart "
                                             "05.03.2026 07:%2)")
                                  .arg(run)
                                  .arg(run, 2, 10, QLatin1Char('0'));
        lines << (run <= stored
                      ? named + QStringLiteral(" wurde um 08:1%1:00 Uhr doch gespeichert.").arg(run % 10)
                      : named + QStringLiteral(" konnte nicht gespeichert werden (Fehlercode 11914). Er "
                                               "ist gesichert; die Software versucht es bei jedem "
                                               "Abfragezyklus und Programmstart erneut."));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QLabel& messageLabel(const TWndRunProcessingWarning& window)
{
    return *window.findChild<QLabel*>(QStringLiteral("LabWarningMessage"));
}

QPushButton& okButton(const TWndRunProcessingWarning& window)
{
    return *window.findChild<QPushButton*>(QStringLiteral("BtnCloseWindow"));
}

// Runs `whileOpen` inside the modal loop of a dialog of `owner`, then closes the dialog.
void whileModalOpen(QWidget* owner, const std::function<void(QDialog&)>& whileOpen)
{
    QDialog modal(owner);
    modal.setObjectName(QStringLiteral("modal"));
    QTimer::singleShot(0, &modal, [&] {
        whileOpen(modal);
        modal.reject();
    });
    modal.exec();
}

TEST(RunProcessingWarningWindow, ShowsTheMessageUntilOkHidesIt)
{
    TWndRunProcessingWarning window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Warning"));
    EXPECT_EQ(window.size(), QSize(445, 165));
    EXPECT_FALSE(window.isWarningVisible());

    window.setWarningMessage(QStringLiteral("Fehler bei der Speicherung von Laufdaten!"));
    window.showWarning();
    EXPECT_TRUE(window.isWarningVisible());
    const QLabel& label = messageLabel(window);
    EXPECT_EQ(label.text(), QStringLiteral("Fehler bei der Speicherung von Laufdaten!"));
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.size(), QSize(306, 96));
    EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("ImgWarningMessage"))->pixmap().isNull());

    QPushButton& ok = okButton(window);
    EXPECT_EQ(ok.text(), QStringLiteral("OK"));
    QTest::mouseClick(&ok, Qt::LeftButton);
    EXPECT_FALSE(window.isWarningVisible());
}

// However many runs it names, every line is there to read: the window grows with the list
// and scrolls what three quarters of the screen cannot hold.
TEST(RunProcessingWarningWindow, ShowsAListOfSeveralRunsWhole)
{
    struct Case
    {
        const char* name;
        int runs;
        int stored;
        bool scrolls;
    };
    const Case cases[] = {
        {"one run", 1, 0, false},
        {"three runs, one stored after all", 3, 1, false},
        {"forty runs", 40, 12, true},
    };
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWndRunProcessingWarning window;
        window.setWarningMessage(runList(c.runs, c.stored));
        window.showWarning();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        saveWindowPicture(window, QString::fromLatin1(c.name).replace(u' ', u'-').remove(u','));
        const QLabel& label = messageLabel(window);
        EXPECT_EQ(label.text().split(u'\n'), runList(c.runs, c.stored).split(QStringLiteral("\r\n")));
        EXPECT_EQ(textsThatDoNotFit(window), QStringList());
        const auto& area = *window.findChild<QScrollArea*>(QStringLiteral("ScrWarningMessage"));
        EXPECT_EQ(area.verticalScrollBar()->isVisible(), c.scrolls);
        if (!c.scrolls) {
            EXPECT_GE(area.viewport()->height(), label.height());
        }
        EXPECT_LE(window.frameGeometry().height(), screenHeight);
        EXPECT_TRUE(okButton(window).geometry().top() >= area.geometry().bottom());
        EXPECT_TRUE(window.rect().contains(okButton(window).geometry()));
    }
}

// Through the program's run windows: a refusal shows the whole list; a run stored after all
// changes it where the window stands; once the person has closed it, a change shows nothing.
TEST(RunProcessingWarningWindow, TheRunWindowsShowAndUpdateTheListUntilItIsClosed)
{
    TFieldbusDeviceAccess noDevices;
    TWndTextMessage textWindow;
    TWndBeutelInput bagInput(noDevices);
    TWndRunProcessingWarning window;
    TProgramRunWindows runWindows(textWindow, bagInput, &window);
    TFieldbusRunWindows& windows = runWindows;

    windows.showRunStoreWarning(runList(1));
    ASSERT_TRUE(windows.isRunStoreWarningShown());
    window.move(window.pos() + QPoint(40, 30));
    const QPoint place = window.pos();
    windows.showRunStoreWarning(runList(2));
    windows.updateRunStoreWarning(runList(2, 1));
    EXPECT_EQ(messageLabel(window).text(),
              runList(2, 1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(window.pos(), place);

    QTest::mouseClick(&okButton(window), Qt::LeftButton);
    EXPECT_FALSE(windows.isRunStoreWarningShown());
    windows.updateRunStoreWarning(runList(2, 2));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(windows.isRunStoreWarningShown());
}

// Shown while run management is open, it belongs to it, so that its OK takes the click
// the modal window holds back from every other; when that window closes it belongs to the
// main window again, and to each modal window opened over it later.
TEST(RunProcessingWarningWindow, BelongsToTheModalWindowOnTopAndStaysUsable)
{
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TWndRunProcessingWarning window;
    window.setWarningMessage(runList(1));
    const auto belongsTo = [&](const QWidget& owner) {
        return window.windowHandle() && window.windowHandle()->transientParent() == owner.windowHandle();
    };

    whileModalOpen(&main, [&](QDialog& runManagement) {
        window.showWarning();
        EXPECT_TRUE(belongsTo(runManagement));
        QTest::mouseClick(&okButton(window), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible()) << "OK was held back by the modal window";
        window.showWarning();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return belongsTo(main); }));

    whileModalOpen(&main, [&](QDialog& question) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return belongsTo(question); }));
        QTest::mouseClick(&okButton(window), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible()) << "OK was held back by the modal window";
    });
}

// A window opened after it that would be covered, a file dialog or one of the program's:
// the warning stands beside it while it is open, belonging to it so that its OK still
// works, and where it stood once it is closed.  Where the screen leaves no room beside it,
// the warning stays where it is and belongs to the window below, which it does not cover.
// A window open before it is covered as any other.
TEST(RunProcessingWarningWindow, GivesWayToAWindowOpenedAfterIt)
{
    QMainWindow main;
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(100, 100, -100, -100));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    struct Case
    {
        const char* name;
        std::function<QDialog*()> make;
        QSize size;
        bool openedBefore;
        bool beside;
        // Else to the window below, which a file dialog blocks as a question does.
        bool belongsToIt;
    };
    const Case cases[] = {
        {"a file dialog", [&] {
             auto* dialog = new QFileDialog(&main);
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             return dialog;
         }, {300, 200}, false, true, false},
        {"a window of the program", [&] { return new QDialog(&main); }, {300, 200}, false, true, true},
        {"a window the screen leaves no room beside", [&] { return new QDialog(&main); }, screen, false, false,
         false},
        {"a window open before it", [&] { return new QDialog(&main); }, {300, 200}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWndRunProcessingWarning window;
        window.setWarningMessage(runList(1));
        if (!c.openedBefore)
            window.showWarning();
        const std::unique_ptr<QDialog> dialog(c.make());
        dialog->resize(c.size);
        const auto belongsTo = [&](const QWidget& owner) {
            return window.windowHandle() && window.windowHandle()->transientParent() == owner.windowHandle();
        };
        const QPoint shownAt = window.pos();
        QTimer::singleShot(0, dialog.get(), [&] {
            if (c.openedBefore)
                window.showWarning();
            const QPoint place = c.openedBefore ? window.pos() : shownAt;
            EXPECT_TRUE(dialog->frameGeometry().intersects(QRect(place, window.frameGeometry().size())))
                << "the dialog leaves the warning's place free";
            QWidget& expectedOwner = c.belongsToIt ? static_cast<QWidget&>(*dialog) : main;
            if (c.beside) {
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return !window.frameGeometry().intersects(dialog->frameGeometry()) && belongsTo(expectedOwner);
                })) << "the warning stayed over the window, or belongs to another";
            } else {
                // As when another run is refused meanwhile.
                window.bringWarningToFront();
                EXPECT_EQ(window.pos(), place);
                EXPECT_TRUE(belongsTo(expectedOwner));
            }
            dialog->reject();
        });
        dialog->exec();
        if (!c.openedBefore) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == shownAt; }))
                << "at " << window.x() << "," << window.y() << ", not " << shownAt.x() << "," << shownAt.y();
        }
        EXPECT_TRUE(window.isVisible());
    }
}

} // namespace
