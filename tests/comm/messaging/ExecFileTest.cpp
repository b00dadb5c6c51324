#include "comm/Execfile.h"

#include "tests/support/MessageTestKit.h"

#include <gtest/gtest.h>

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
