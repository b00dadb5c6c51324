// The real program's first start on a clean account, on a private X server, answered as a
// person would: the data-folder question with the key for "Ja".
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateAccount.h"
#include "tests/support/PrivateXServer.h"

#include "data/ProgramConfigurationClass.h"
#include "platform/LocalMessenger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>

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

    // The processes of the account's messengers, by the program they run.
    std::multimap<QString, qint64> messengerPrograms() const
    {
        std::multimap<QString, qint64> found;
        const QDir sockets(folder("XDG_RUNTIME_DIR") + QStringLiteral("/quorlane-msg"));
        for (const QString& name : sockets.entryList(QDir::System)) {
            const qint64 process = processOfHandle(name.toUInt());
            for (const char* programName : {"bridgmar", "velocor", "meridane"}) {
                if (runsProgram(process, QLatin1String(programName)))
                    found.emplace(QLatin1String(programName), process);
            }
        }
        return found;
    }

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

// Killed with SIGKILL, the program leaves nothing running: its interface program ends with
// it, and with that its centrifuges, and so does its network centrifuge's touch screen.
TEST_F(FirstStartTest, NothingItStartedOutlivesTheProgramKilled)
{
    // An installed data folder that starts communication at once.
    QDir().mkpath(dataFolder());
    const QString defaults = QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/");
    ASSERT_TRUE(QFile::copy(defaults + QStringLiteral("Quorlane.data"), dataFolder() + QStringLiteral("Quorlane.data")));
    TProgramConfiguration configuration;
    configuration.loadFromFile(defaults + QStringLiteral("Quorlane.config"));
    configuration.systemConfig.comAutostart = true;
    configuration.saveToFile(dataFolder() + QStringLiteral("Quorlane.config"));
    startProgram();

    std::multimap<QString, qint64> started;
    ASSERT_FALSE(waitFor([&] {
                     started = messengerPrograms();
                     return started.count(QStringLiteral("bridgmar")) == 1 &&
                                    started.count(QStringLiteral("velocor")) == 2 &&
                                    started.count(QStringLiteral("meridane")) == 1
                                ? QStringLiteral("all")
                                : QString();
                 }).isEmpty())
        << "not everything started";

    ASSERT_EQ(::kill(pid_t(program.processId()), SIGKILL), 0);
    const auto anyRunning = [&] {
        for (const auto& [name, process] : started) {
            if (runsProgram(process, name))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(atMostEvery(100, [&] { return !anyRunning(); }), 20000, 100))
        << "a program outlived the killed program";
}
