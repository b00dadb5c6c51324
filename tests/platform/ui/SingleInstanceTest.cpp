#include "platform/SingleInstance.h"

#include <QFile>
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
    EXPECT_TRUE(first->tryAcquire());

    TSingleInstance second("quorlane-test");
    EXPECT_FALSE(second.tryAcquire());
    TSingleInstance otherProgram("quorlane-other");
    EXPECT_TRUE(otherProgram.tryAcquire());

    first.reset();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstance, TheLockOfADeadInstanceIsTakenOver)
{
    QProcess process;
    process.start("true", {});
    ASSERT_TRUE(process.waitForStarted());
    const qint64 deadPid = process.processId();
    ASSERT_TRUE(process.waitForFinished());

    // A lock file as a running instance writes it, left behind by the dead process.
    QByteArray content;
    {
        TSingleInstance crashed("quorlane-stale");
        ASSERT_TRUE(crashed.tryAcquire());
        QFile file(crashed.lockFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    const qsizetype lineEnd = content.indexOf('\n');
    ASSERT_GT(lineEnd, 0);
    content.replace(0, lineEnd, QByteArray::number(deadPid));

    TSingleInstance next("quorlane-stale");
    QFile file(next.lockFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    EXPECT_TRUE(next.tryAcquire());
}
