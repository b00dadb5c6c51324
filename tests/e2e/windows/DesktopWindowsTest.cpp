// The real program's windows as a person meets them on a desktop: a private X server with a
// window manager (when one is installed), the program started again and again on one
// account, Bridgmar coming up beside the log-on dialog, and a second start.
#include "tests/support/DesktopProgramFixture.h"

#include "data/InstallationSettingsClass.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

class DesktopWindows : public TDesktopProgramFixture
{
protected:
    DesktopWindows() : TDesktopProgramFixture(240000) {}
};

TEST_F(DesktopWindows, FiveStartsInARowLeaveTheMainWindowWhereItWas)
{
    QStringList places;
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE(start);
        QProcess& program = startProgram();
        const QString main = waitForWindow(mainTitle);
        ASSERT_FALSE(main.isEmpty());
        ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty());
        places << positionOf(main);
        ASSERT_NO_FATAL_FAILURE(endProgram(program));
    }
    EXPECT_EQ(places.join(u' ').toStdString(), QStringList(5, places.front()).join(u' ').toStdString());
}

TEST_F(DesktopWindows, TheLogOnDialogKeepsTheKeyboardWhileBridgmarComesUp)
{
    startProgram();
    const QString logOn = waitForWindow(logOnTitle);
    ASSERT_FALSE(logOn.isEmpty());
    ASSERT_FALSE(waitForWindow(bridgmarTitle).isEmpty()) << "Bridgmar did not come up";
    // The name goes in at once, into the dialog's focused edit; the log-on then asks for a
    // new password, which shows the name and password were taken.
    TInstallationSettings settings;
    ASSERT_TRUE(
        settings.load(TInstallationSettings::fileName(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR "/")))));
    const QString keyboardWith =
        xServer().xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    EXPECT_EQ(keyboardWith.toStdString(), logOnTitle.toStdString()) << "Bridgmar took the keyboard";
    xServer().xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                       QStringLiteral("Administrator")});
    xServer().xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xServer().xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                       settings.initialAdministratorPassword()});
    xServer().xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_FALSE(waitForWindow(QStringLiteral("Warnung")).isEmpty()) << "the typed log-on went nowhere";
}

TEST_F(DesktopWindows, ASecondStartBringsTheFirstToTheFrontAndSaysSo)
{
    QProcess& first = startProgram();
    const QString main = waitForWindow(mainTitle);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty());
    xServer().xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), main});

    QProcess& second = startProgram();
    const auto secondEnded = [&] { return second.state() == QProcess::NotRunning; };
    const QString box = desktop.waitForWindow(QStringLiteral("Information"), secondEnded);
    EXPECT_FALSE(box.isEmpty()) << "no box for the second start";
    EXPECT_FALSE(desktop.waitForWindow(mainTitle, secondEnded).isEmpty())
        << "the running program stayed hidden";
    EXPECT_EQ(first.state(), QProcess::Running);
    if (!box.isEmpty()) {
        ASSERT_TRUE(desktop.pressUntilGone(box, QStringLiteral("Return")));
    }
    second.waitForFinished(int(desktop.deadline().remainingTime()));
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitCode(), 2);
}

} // namespace
