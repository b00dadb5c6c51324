// The automatic log-off: its deadline, its tick intervals and the WM_USER notices it posts.
#include "tests/data/users/UsersFixture.h"

namespace {

using TNotices = std::vector<TNoticeWindow::TNotice>;

class AutoLogOff : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        annaId = store(pcUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"), clock.now()));
        load();
        settings.access.autoLogOffEnabled = true;
        settings.access.autoLogOffWarning = true;
        settings.access.autoLogOffDelay = 41.0 / 86400;
    }

    void logOn() { ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"))); }

    // The time of the armed interval passes and the timer fires; the interval it ran.
    int tick()
    {
        const int interval = timer->interval;
        clock.advanceMs(interval);
        timer->fire();
        return interval;
    }

    qint64 annaId = 0;
};

TEST_F(AutoLogOff, CountsDownInTheLastThirtySecondsAndLogsTheUserOff)
{
    logOn();
    EXPECT_EQ(window.take(), (TNotices{{100, 0}}));
    EXPECT_TRUE(manager.isAutoLogOffArmed());

    // 31 s left: still the long interval; 21 s left: one-second ticks from now on.
    EXPECT_EQ(tick(), 10000);
    EXPECT_EQ(timer->interval, 10000);
    EXPECT_EQ(tick(), 10000);
    EXPECT_EQ(timer->interval, 1000);
    for (int left = 20; left >= 16; --left)
        EXPECT_EQ(tick(), 1000);
    EXPECT_TRUE(window.take().empty());

    TNotices expected;
    for (int left = 15; left >= 1; --left) {
        tick();
        expected.push_back({102, left});
    }
    EXPECT_EQ(window.take(), expected);
    EXPECT_TRUE(manager.isUserLoggedOn());

    tick();
    EXPECT_EQ(window.take(), (TNotices{{103, 0}, {104, 0}}));
    EXPECT_FALSE(manager.isUserLoggedOn());
    EXPECT_FALSE(manager.isAutoLogOffArmed());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(accessEvents(QStringLiteral("USER_ID")),
              (std::vector<std::pair<qint64, qint64>>{{210, annaId}}));
}

TEST_F(AutoLogOff, ActivityPushesTheDeadlineOutAndBackToTheLongInterval)
{
    logOn();
    tick();
    tick();
    ASSERT_EQ(timer->interval, 1000);
    window.take();

    manager.resetAutoLogOffDeadline();
    EXPECT_EQ(window.take(), (TNotices{{101, 0}}));
    tick();
    EXPECT_EQ(timer->interval, 10000);
    EXPECT_TRUE(manager.isUserLoggedOn());
}

TEST_F(AutoLogOff, WithoutTheWarningOptionOnlyTheEndIsPosted)
{
    settings.access.autoLogOffWarning = false;
    logOn();
    while (manager.isUserLoggedOn())
        tick();
    EXPECT_EQ(window.take(), (TNotices{{100, 0}, {103, 0}, {104, 0}}));
}

TEST_F(AutoLogOff, ArmingAndStoppingPostOnlyWhenTheStateChanges)
{
    settings.access.autoLogOffEnabled = false;
    logOn();
    manager.stopAutoLogOffTimer();
    EXPECT_TRUE(window.take().empty());
    EXPECT_FALSE(timer->isActive());

    settings.access.autoLogOffEnabled = true;
    manager.startAutoLogOffTimer();
    manager.startAutoLogOffTimer();
    EXPECT_EQ(window.take(), (TNotices{{100, 0}}));
    // A second log-on while armed keeps the timer as it is.
    logOn();
    manager.logOffUser();
    manager.logOffUser();
    EXPECT_EQ(window.take(), (TNotices{{103, 0}}));
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(accessEvents(QStringLiteral("USER_ID")).empty());
}

// A list read anew that lacks the person logged on (the database was opened on another file,
// or their record went): they are logged off, with an entry by their name, and the window
// hears of it and why; a list that has them keeps them logged on.
TEST_F(AutoLogOff, APersonTheListReadAnewLacksIsLoggedOffWithAnEntry)
{
    logOn();
    window.take();
    load();
    EXPECT_TRUE(manager.isUserLoggedOn());
    EXPECT_TRUE(window.take().empty());

    DatabaseFiles::run(database, {QStringLiteral("DELETE FROM USERS WHERE ID = %1").arg(annaId)});
    load();
    EXPECT_FALSE(manager.isUserLoggedOn());
    EXPECT_FALSE(manager.isAutoLogOffArmed());
    EXPECT_EQ(window.take(), (TNotices{{103, 0}, {104, locDataFolderChanged}}));
    EXPECT_EQ(accessEvents(QStringLiteral("USER_ID")), (std::vector<std::pair<qint64, qint64>>{{aeLogOff, 0}}));
    TResultTable rows = DatabaseFiles::select(database, QStringLiteral("SELECT LOG_ON_NAME FROM ACCESS_HISTORY"));
    rows.moveFirst();
    EXPECT_EQ(rows.fieldAsString(QStringLiteral("LOG_ON_NAME")), QStringLiteral("anna"));
}

} // namespace
