// The real program's windows as a person meets them on a desktop: a private X server with a
// window manager (when one is installed), the program started again and again on one
// account, Bridgmar coming up beside the log-on dialog, and a second start.
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateAccount.h"
#include "tests/support/PrivateXServer.h"

#include "data/InstallationSettingsClass.h"
#include "platform/ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
        if (const QString missing = TPrivateXServer::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        deadline = QDeadlineTimer(testBudgetMs);
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(xServer.start(deadline)) << "Xvfb told no display";
        makeXdgFolders(home.path(), [&](const char* variable, const QString& folder) {
            environment.insert(QString::fromLatin1(variable), folder);
        });
        environment.insert(QStringLiteral("DISPLAY"), xServer.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        startWindowManager();
        ASSERT_NO_FATAL_FAILURE(installDataFolder());
    }

    void TearDown() override
    {
        for (auto& program : programs)
            stopProcess(*program);
        stopProcess(windowManager);
    }

    // Frames, title bars and focus rules as on a desktop; without one the X server's own.
    void startWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        windowManager.setProcessEnvironment(environment);
        windowManager.start(openbox, {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(windowManager.waitForStarted(int(deadline.remainingTime())));
        ASSERT_TRUE(waitFor([&] {
            return xServer.xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .contains(QStringLiteral("window id"))
                       ? QStringLiteral("ja")
                       : QString();
        }).size())
            << "the window manager did not start";
    }

    // The first start's question for the data folder, answered "Ja", and that program ended.
    void installDataFolder()
    {
        QProcess& first = startProgram();
        const QString question = waitForWindow(QStringLiteral("Warnung"));
        ASSERT_FALSE(question.isEmpty()) << "no data-folder question";
        ASSERT_TRUE(pressUntilGone(question, QStringLiteral("j")));
        ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty()) << "no log-on dialog";
        ASSERT_NO_FATAL_FAILURE(endProgram(first));
    }

    QProcess& startProgram()
    {
        programs.push_back(std::make_unique<QProcess>());
        QProcess& program = *programs.back();
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUORLANE_BIN_DIR "/quorlane-plus"), {});
        EXPECT_TRUE(program.waitForStarted(int(deadline.remainingTime())));
        return program;
    }

    // Cancels the log-on and ends the program with its menu's key, as a person would.
    void endProgram(QProcess& program)
    {
        const QString logOn = waitForWindow(logOnTitle);
        ASSERT_FALSE(logOn.isEmpty());
        ASSERT_TRUE(pressUntilGone(logOn, QStringLiteral("Escape")));
        const QString main = waitForWindow(mainTitle);
        ASSERT_TRUE(repeatUntil(
            [&] {
                xServer.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
                xServer.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+x")});
            },
            [&] { return program.state() == QProcess::NotRunning; }, deadline, 4000));
        EXPECT_EQ(program.exitCode(), 0);
    }

    // Gives a window the keyboard and presses a key until the window has closed.
    bool pressUntilGone(const QString& window, const QString& key)
    {
        const auto shown = [&] { return xServer.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--name"), QStringLiteral(".")})
                                     .split(u'\n')
                                     .contains(window); };
        return repeatUntil(
            [&] {
                if (!shown())
                    return;
                xServer.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
                xServer.xdotool({QStringLiteral("key"), key});
            },
            [&] { return !shown(); }, deadline);
    }

    QString waitForWindow(const QString& title) const
    {
        return waitFor([&] { return xServer.windowsNamed(title).value(0); });
    }

    template <typename Probe>
    QString waitFor(Probe probe) const
    {
        QString answer;
        waitUntil(atMostEvery(100, [&] { return !(answer = probe()).isEmpty(); }), int(deadline.remainingTime()),
                  100);
        return answer;
    }

    // "x,y" of the window's client area on the screen.
    QString positionOf(const QString& window) const
    {
        static const QRegularExpression position(QStringLiteral("Position: (-?\\d+,-?\\d+)"));
        return position.match(xServer.xdotool({QStringLiteral("getwindowgeometry"), window})).captured(1);
    }

    // The window that has the keyboard.
    QString focusedWindow() const { return xServer.xdotool({QStringLiteral("getwindowfocus")}); }

    QTemporaryDir home;
    QDeadlineTimer deadline;
    TPrivateXServer xServer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess windowManager;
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
    EXPECT_EQ(places, QStringList(5, places.front()));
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
    ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR "/")))));
    xServer.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                     QStringLiteral("Administrator")});
    xServer.xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xServer.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                     settings.initialAdministratorPassword()});
    xServer.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_FALSE(waitForWindow(QStringLiteral("Warnung")).isEmpty()) << "the typed log-on went nowhere";
}

TEST_F(DesktopWindows, ASecondStartBringsTheFirstToTheFrontAndSaysSo)
{
    QProcess& first = startProgram();
    const QString main = waitForWindow(mainTitle);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty());
    xServer.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), main});

    QProcess& second = startProgram();
    const QString box = waitForWindow(QStringLiteral("Information"));
    ASSERT_FALSE(box.isEmpty()) << "no box for the second start";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(xServer.windowsNamed(mainTitle).isEmpty()) << "the running program stayed hidden";
    ASSERT_TRUE(pressUntilGone(box, QStringLiteral("Return")));
    ASSERT_TRUE(second.waitForFinished(int(deadline.remainingTime())));
    EXPECT_EQ(second.exitCode(), 2);
}

} // namespace
