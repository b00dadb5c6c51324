/*
 * Tests the single-instance lock, which is held per program name through a lock file under the
 * runtime folder. The first instance that acquires it holds it until the object is destroyed or
 * its process dies. Only the holder may publish a messenger value, and later starts read it back.
 */
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

TEST(SingleInstance, OnlyOneInstanceHoldsTheLockUntilItEnds)
{
    auto first = std::make_unique<TSingleInstance>("quorlane-test");
    EXPECT_TRUE(
        first->lockFileName().startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
    ASSERT_TRUE(first->tryAcquire());
    // Acquiring again while already holding the lock succeeds.
    EXPECT_TRUE(first->tryAcquire());

    TSingleInstance second("quorlane-test");
    EXPECT_FALSE(second.tryAcquire());
    TSingleInstance otherProgram("quorlane-other");
    // A different program name is a separate lock.
    EXPECT_TRUE(otherProgram.tryAcquire());

    first.reset();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstance, AnotherProcessHoldsTheLockUntilItIsKilled)
{
    TSingleInstance next("quorlane-killed");
    QProcess holder;
    // The shell becomes the sleeping holder itself, so killing it is the holder's death.
    holder.start("sh", {"-c", "exec 9>\"$0\"; flock --exclusive 9; echo held; exec sleep 60", next.lockFileName()});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_FALSE(next.tryAcquire());

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(next.tryAcquire());
}

TEST(SingleInstance, ASecondStartReadsWhereTheHolderIsReached)
{
    TSingleInstance first("quorlane-published");
    TSingleInstance second("quorlane-published");
    // With no holder yet, publishing is refused.
    EXPECT_FALSE(second.publishMessenger(77)) << "only the holder writes";
    ASSERT_TRUE(first.tryAcquire());
    // Nothing published yet reads as 0.
    EXPECT_EQ(second.publishedMessenger(), 0u);
    ASSERT_TRUE(first.publishMessenger(123456789));
    ASSERT_TRUE(first.publishMessenger(4242));
    EXPECT_FALSE(second.tryAcquire());
    // A later publish replaces the earlier value.
    EXPECT_EQ(second.publishedMessenger(), 4242u);
}
