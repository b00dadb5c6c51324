#include "tests/ui/password/PasswordFixture.h"

#include "platform/PostedMessage.h"
#include "ui/main/QtMessageBoxesClass.h"
#include "ui/main/UserLogOffWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {

// The main window's part in the road of the notices: it hands each on to the box.
class TForwardingWindow : public QObject
{
public:
    explicit TForwardingWindow(TWndUserLogOff& target) : box(target) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != TPostedMessage::eventType())
            return QObject::event(event);
        const auto* message = static_cast<TPostedMessage*>(event);
        if (message->msg == WM_USER)
            box.autoLogOffNotice(message->wParam, message->lParam);
        return true;
    }

private:
    TWndUserLogOff& box;
};

class LogOffBoxTest : public TPasswordFixture
{
protected:
    TWndUserLogOff box;
};

// The notices reach the box through the main window while the user works in a modal window.
class LogOffBoxOverAModalWindow : public LogOffBoxTest
{
protected:
    void SetUp() override
    {
        LogOffBoxTest::SetUp();
        UserManager->setNotifyWindow(&mainWindow);
        QCoreApplication::sendPostedEvents(&mainWindow);
        users.setWindowModality(Qt::ApplicationModal);
        users.show();
    }

    void TearDown() override
    {
        UserManager->setNotifyWindow(nullptr);
        LogOffBoxTest::TearDown();
    }

    // The warning comes while the modal window has the keyboard.
    void warnOverUsers()
    {
        users.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&users));
        box.autoLogOffNotice(alnSecondsLeft, 15);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }))
            << "the keyboard stayed with the modal window";
    }

    bool cancelled()
    {
        QCoreApplication::sendPostedEvents(&mainWindow);
        return !box.isVisible();
    }

    TForwardingWindow mainWindow{box};
    QDialog users;
};

} // namespace

TEST_F(LogOffBoxTest, ShowsTheSecondsLeftCentredOnTheScreen)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Systemmeldung"));
    EXPECT_EQ(box.LabHeader->text(), QStringLiteral("Automatische Anwenderabmeldung"));
    EXPECT_TRUE(box.LabHeader->font().bold());
    EXPECT_EQ(box.BtnCancelLogOff->text(), QStringLiteral("Abmeldung abbrechen"));
    EXPECT_FALSE(box.isModal());

    box.autoLogOffNotice(alnSecondsLeft, 15);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.LabMessage->text(), QStringLiteral("Noch 15 Sekunden verbleibend"));
    const QRect screen = box.screen()->geometry();
    EXPECT_EQ(box.pos(), QPoint((screen.width() - box.width()) / 2, (screen.height() - box.height()) / 2));
    box.autoLogOffNotice(alnSecondsLeft, 14);
    EXPECT_EQ(box.LabMessage->text(), QStringLiteral("Noch 14 Sekunden verbleibend"));
}

TEST_F(LogOffBoxTest, ActivityDisarmingAndTheLogOffHideIt)
{
    for (const quint64 notice : {alnUserActivity, alnDisarmed, alnLoggedOff}) {
        SCOPED_TRACE(notice);
        box.autoLogOffNotice(alnSecondsLeft, 5);
        ASSERT_TRUE(box.isVisible());
        box.autoLogOffNotice(alnArmed, 0);
        EXPECT_TRUE(box.isVisible());
        box.autoLogOffNotice(notice, 0);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(LogOffBoxTest, CancellingTheLogOffIsActivityThatHidesTheBox)
{
    TForwardingWindow mainWindow(box);
    UserManager->setNotifyWindow(&mainWindow);
    QCoreApplication::sendPostedEvents(&mainWindow);
    box.autoLogOffNotice(alnSecondsLeft, 3);
    box.BtnCancelLogOff->click();
    EXPECT_TRUE(box.isVisible());
    QCoreApplication::sendPostedEvents(&mainWindow);
    EXPECT_FALSE(box.isVisible());
    UserManager->setNotifyWindow(nullptr);
}

// The user works in a modal window when the warning comes: the box stands over it with the
// keyboard, and both Return and a click cancel the log-off.
TEST_F(LogOffBoxOverAModalWindow, TheBoxHasTheKeyboardAndCancels)
{
    const std::function<void()> cancels[] = {
        [&] { QTest::keyClick(&box, Qt::Key_Return); },
        [&] { QTest::mouseClick(box.BtnCancelLogOff, Qt::LeftButton); },
    };
    for (const auto& cancel : cancels) {
        ASSERT_NO_FATAL_FAILURE(warnOverUsers());
        EXPECT_EQ(box.windowHandle()->transientParent(), users.windowHandle()) << "the modal window blocks the box";
        cancel();
        EXPECT_TRUE(cancelled());
    }
}

// A message box the program opens while the box counts (a lost centrifuge) belongs to the
// window the user works in; within a second the box stands in front of it again, with the
// keyboard, and its button still cancels the log-off.
TEST_F(LogOffBoxOverAModalWindow, AMessageBoxOpenedWhileItCountsDoesNotKeepTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(warnOverUsers());
    QTimer::singleShot(0, &box, [&] {
        QWidget* message = QApplication::activeModalWidget();
        ASSERT_NE(message, nullptr);
        // A failed check still closes the box, whose show would otherwise never return.
        const auto closeMessage = qScopeGuard([message] { message->close(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == message; }));
        EXPECT_EQ(message->parentWidget(), &users);
        box.autoLogOffNotice(alnSecondsLeft, 14);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }))
            << "the keyboard stayed with the message box";
        EXPECT_EQ(box.windowHandle()->transientParent(), message->windowHandle());
        QTest::mouseClick(box.BtnCancelLogOff, Qt::LeftButton);
        EXPECT_TRUE(cancelled());
    });
    TQtMessageBoxes().show(TMessageKind::Warning, QStringLiteral("Zentrifuge nicht erreichbar"),
                           TMessageButtons::Ok, TMessageAnswer::Ok);
}
