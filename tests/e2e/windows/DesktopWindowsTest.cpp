// The real program's windows as a person meets them on a desktop: a private X server with a
// window manager (when one is installed), the program started again and again on one
// account, Bridgmar coming up beside the log-on dialog, and a second start.
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateDesktop.h"

#include "data/InstallationSettingsClass.h"
#include "platform/ProgramFolder.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int testBudgetMs = 240000;
const QString mainTitle = QStringLiteral("Quorlane Plus V2.10.2 Demo");
const QString logOnTitle = QStringLiteral("Systemanmeldung");
const QString bridgmarTitle = QStringLiteral("Virtual Fieldbus Interface V2.1");

class DesktopWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString missing = TPrivateDesktop::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(desktop.start(testBudgetMs)) << "Xvfb told no display";
        if (TPrivateDesktop::windowManagerInstalled()) {
            ASSERT_TRUE(desktop.startWindowManager()) << "the window manager did not start";
        }
        ASSERT_NO_FATAL_FAILURE(installDataFolder());
    }

    void TearDown() override
    {
        for (auto& program : programs)
            stopProcess(*program);
    }

    // The first start's question for the data folder, answered "Ja", and that program ended.
    void installDataFolder()
    {
        QProcess& first = startProgram();
        const QString question = waitForWindow(QStringLiteral("Warnung"));
        ASSERT_FALSE(question.isEmpty()) << "no data-folder question";
        ASSERT_TRUE(desktop.pressUntilGone(question, QStringLiteral("j")));
        ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty()) << "no log-on dialog";
        ASSERT_NO_FATAL_FAILURE(endProgram(first));
    }

    QProcess& startProgram()
    {
        programs.push_back(std::make_unique<QProcess>());
        EXPECT_TRUE(desktop.startProgram(*programs.back()));
        return *programs.back();
    }

    // Cancels the log-on and ends the program with its menu's key, as a person would.
    void endProgram(QProcess& program)
    {
        const QString logOn = waitForWindow(logOnTitle);
        ASSERT_FALSE(logOn.isEmpty());
        ASSERT_TRUE(desktop.pressUntilGone(logOn, QStringLiteral("Escape")));
        const QString main = waitForWindow(mainTitle);
        ASSERT_TRUE(repeatUntil(
            [&] {
                xServer().xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
                xServer().xdotool({QStringLiteral("key"), QStringLiteral("ctrl+x")});
            },
            [&] { return program.state() == QProcess::NotRunning; }, desktop.deadline(), 4000));
        EXPECT_EQ(program.exitCode(), 0);
    }

    QString waitForWindow(const QString& title) const { return desktop.waitForWindow(title); }

    // "x,y" of the window's client area on the screen.
    QString positionOf(const QString& window) const
    {
        static const QRegularExpression position(QStringLiteral("Position: (-?\\d+,-?\\d+)"));
        return position.match(xServer().xdotool({QStringLiteral("getwindowgeometry"), window})).captured(1);
    }

    const TPrivateXServer& xServer() const { return desktop.xServer(); }

    TPrivateDesktop desktop;
    std::vector<std::unique_ptr<QProcess>> programs;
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
