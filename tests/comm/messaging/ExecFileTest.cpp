#include "comm/Execfile.h"

#include "tests/support/MessageTestKit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::size_t pageSize = 4096;

// Writes one byte of every page; the minor page faults the calling thread took meanwhile.
long writeEveryPage(std::vector<char>& memory)
{
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    for (std::size_t i = 0; i < memory.size(); i += pageSize)
        memory[i] = char(memory[i] + 1);
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    return after.ru_minflt - before.ru_minflt;
}

} // namespace

TEST(ExecFile, StartsTheProgramWithItsArgumentsAsGiven)
{
    TMessageInbox inbox;
    TExecFile launcher;
    launcher.CommandLine = programPath(QStringLiteral("quorlane-msg"));
    // Characters a shell would act on reach the program untouched.
    const QString text = QStringLiteral("a b;$(echo x) 'q' \"z\" *");
    launcher.Parameters = {QStringLiteral("send"), QString::number(inbox.handle()), QStringLiteral("150"),
                           text};
    int failures = 0;
    launcher.OnFail = [&](TExecFile&) { ++failures; };

    ASSERT_TRUE(launcher.Execute());
    EXPECT_EQ(failures, 0);
    const auto message = inbox.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, text.toLatin1());
    // The started program's handle names the process the launcher reports.
    EXPECT_EQ(processOfHandle(message->sender), launcher.ProcessId());
}

TEST(ExecFile, ProgramThatCannotStartRaisesOnFail)
{
    const QString cases[] = {
        QStringLiteral("/nonexistent/velocor"),
        QStringLiteral("quorlane-msg"), // relative: never looked up along PATH
        QString(),
        QStringLiteral(QUORLANE_BIN_DIR), // a folder
    };
    for (const QString& commandLine : cases) {
        SCOPED_TRACE(commandLine.toStdString());
        TExecFile launcher;
        launcher.CommandLine = commandLine;
        TExecFile* failed = nullptr;
        launcher.OnFail = [&](TExecFile& sender) { failed = &sender; };
        EXPECT_FALSE(launcher.Execute());
        EXPECT_EQ(failed, &launcher);
        EXPECT_EQ(launcher.ProcessId(), 0);
    }
    TExecFile withoutHandler;
    withoutHandler.CommandLine = QStringLiteral("/nonexistent/velocor");
    EXPECT_FALSE(withoutHandler.Execute());
}

// A start must not copy the caller: a copy stalls a large program, and every page it writes
// afterwards faults once more.  The started program, once ended, is not left behind.
TEST(ExecFile, AStartLeavesTheCallersMemoryAsItWasAndItsEndedProgramGone)
{
    std::vector<char> memory(64 * 1024 * 1024);
    writeEveryPage(memory);
    TExecFile launcher;
    launcher.CommandLine = programPath(QStringLiteral("quorlane-msg"));
    launcher.Parameters = {QStringLiteral("handles")};
    ASSERT_TRUE(launcher.Execute());

    const long pages = long(memory.size() / pageSize);
    EXPECT_LT(writeEveryPage(memory), pages / 16);
    EXPECT_TRUE(waitUntil([&] { return !processIsKnown(launcher.ProcessId()); }))
        << "the ended program was left as a zombie";
}
