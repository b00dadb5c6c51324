#include "comm/Sleeper.h"
#include "platform/EventWait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Sleeper, DelayKeepsTheEventLoopRunning)
{
    TSleeper sleeper;
    EXPECT_EQ(sleeper.Interval(), 1000);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    sleeper.Delay(20);
    EXPECT_TRUE(ran);
    EXPECT_EQ(sleeper.Interval(), 20);
}

TEST(Sleeper, DelayWithoutPositiveIntervalReturnsAtOnce)
{
    TSleeper sleeper;
    QElapsedTimer clock;
    clock.start();
    sleeper.Delay(0);
    sleeper.Delay(-5);
    EXPECT_LT(clock.elapsed(), 500);
}

// A delay started from inside another delay of the same sleeper shares its timer, so the
// first tick ends both: the outer one does not wait a second interval.
TEST(Sleeper, NestedDelaysEndAtTheSameTick)
{
    constexpr int interval = 300;
    TSleeper sleeper;
    bool innerEnded = false;
    QTimer::singleShot(0, [&] {
        sleeper.Delay(interval);
        innerEnded = true;
    });
    QElapsedTimer clock;
    clock.start();
    sleeper.Delay(interval);
    EXPECT_TRUE(innerEnded);
    EXPECT_LT(clock.elapsed(), 2 * interval - 50);
}

TEST(EventWait, EndsWhenDoneOrAtTheDeadline)
{
    EXPECT_FALSE(pumpEventsUntil([] { return false; }, QDeadlineTimer(20)));
    bool done = false;
    QTimer::singleShot(10, [&] { done = true; });
    EXPECT_TRUE(pumpEventsUntil([&] { return done; }, QDeadlineTimer(3000)));
}
