// The real program's first start on a clean account, on a private X server, answered as a
// person would: the data-folder question with the key for "Ja".
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateAccount.h"
#include "tests/support/PrivateXServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Generous for a loaded two-core machine; a passing start takes a few seconds.
constexpr int testBudgetMs = 90000;

class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString missing = TPrivateXServer::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        deadline = QDeadlineTimer(testBudgetMs);
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(xServer.start(deadline)) << "Xvfb told no display";
    }

    void TearDown() override { stopProcess(program); }

    QString folder(const char* variable) const { return xdgFolder(home.path(), variable); }
    QString dataFolder() const { return folder("XDG_DATA_HOME") + QStringLiteral("/Quorlane Plus/"); }

    void startProgram()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        makeXdgFolders(home.path(), [&](const char* variable, const QString& folder) {
            env.insert(QString::fromLatin1(variable), folder);
        });
        env.insert(QStringLiteral("DISPLAY"), xServer.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUORLANE_BIN_DIR "/quorlane-plus"), {});
        ASSERT_TRUE(program.waitForStarted(int(deadline.remainingTime())));
    }

    // The first window whose title is exactly this, once it is there.
    QString waitForWindow(const QString& title) const
    {
        return waitFor([&] { return xServer.windowsNamed(title).value(0); });
    }

    // Looks at an outside process's state until it gives a non-empty answer, the program
    // ends or the test's time is up.
    template <typename Probe>
    QString waitFor(Probe probe) const
    {
        QString answer;
        waitUntil(atMostEvery(100, [&] { return !(answer = probe()).isEmpty() || !runs(); }),
                  int(deadline.remainingTime()), 100);
        return answer;
    }

    bool runs() const { return program.state() == QProcess::Running; }

    QTemporaryDir home;
    QDeadlineTimer deadline;
    TPrivateXServer xServer;
    QProcess program;
};

TEST_F(FirstStartTest, CreatesTheDataFolderOnJaAndShowsTheMainWindow)
{
    startProgram();
    const QString question = waitForWindow(QStringLiteral("Warnung"));
    ASSERT_FALSE(question.isEmpty()) << "no data-folder question";
    const auto questionShown = [&] {
        return xServer.windowsNamed(QStringLiteral("Warnung")).contains(question);
    };
    // The key goes to the question only: once it has closed, nothing is pressed again.
    ASSERT_TRUE(repeatUntil(
        [&] {
            if (!questionShown())
                return;
            xServer.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
            xServer.xdotool({QStringLiteral("key"), QStringLiteral("j")});
        },
        [&] { return !questionShown() || !runs(); }, deadline))
        << "the question was not answered";

    const QString ready = waitFor([this] {
        return QFileInfo::exists(dataFolder() + QStringLiteral("Quorlane.data")) ? QStringLiteral("ja")
                                                                                 : QString();
    });
    ASSERT_FALSE(ready.isEmpty()) << "the data folder was not created";
    for (const char* sub :
         {"RunData", "Logging", "Queries", "Reports/RunLogs", "Reports/RunLogs/Imports", "Reports/Export"})
        EXPECT_TRUE(QFileInfo(dataFolder() + QLatin1String(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("Quorlane.config")).isFile());
    EXPECT_TRUE(
        QFileInfo(folder("XDG_CONFIG_HOME") + QStringLiteral("/Kestrova/Quorlane Plus.reg")).isFile());
    EXPECT_FALSE(waitForWindow(QStringLiteral("Quorlane Plus V2.10.2 Demo")).isEmpty());
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
