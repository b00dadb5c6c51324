#include "platform/ChildProcess.h"

#include "tests/support/MessageTestKit.h"

#include <gtest/gtest.h>

#include <unistd.h>

// Ending a child is told on the event loop, and the ended child leaves no zombie behind;
// a process id that is not a child of ours is never signalled.
TEST(ChildProcess, AnEndedChildIsToldAndReapedAndNoOtherProcessIsEnded)
{
    int ends = 0;
    const qint64 child = startChildProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, [&] { ++ends; });
    ASSERT_NE(child, 0);
    EXPECT_TRUE(processIsKnown(child));

    endChildProcess(qint64(::getpid()));
    endChildProcess(child);
    EXPECT_TRUE(waitUntil([&] { return ends == 1; }));
    EXPECT_TRUE(waitUntil([&] { return !processIsKnown(child); })) << "the ended child was left as a zombie";
    // Asked again once reaped: the id may already belong to another process.
    endChildProcess(child);
    EXPECT_EQ(ends, 1);
}
