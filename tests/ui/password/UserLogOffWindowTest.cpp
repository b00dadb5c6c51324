#include "tests/ui/password/PasswordFixture.h"

#include "platform/PostedMessage.h"
#include "ui/main/UserLogOffWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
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
TEST_F(LogOffBoxTest, OverAnOpenModalWindowTheBoxHasTheKeyboardAndCancels)
{
    TForwardingWindow mainWindow(box);
    UserManager->setNotifyWindow(&mainWindow);
    QCoreApplication::sendPostedEvents(&mainWindow);
    QDialog users;
    users.setWindowModality(Qt::ApplicationModal);
    users.show();

    const std::function<void()> cancels[] = {
        [&] { QTest::keyClick(&box, Qt::Key_Return); },
        [&] { QTest::mouseClick(box.BtnCancelLogOff, Qt::LeftButton); },
    };
    for (const auto& cancel : cancels) {
        users.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&users));
        box.autoLogOffNotice(alnSecondsLeft, 15);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }))
            << "the keyboard stayed with the modal window";
        cancel();
        QCoreApplication::sendPostedEvents(&mainWindow);
        EXPECT_FALSE(box.isVisible()) << "the log-off was not cancelled";
    }
    UserManager->setNotifyWindow(nullptr);
}
