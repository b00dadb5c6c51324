// The real program's first start on a clean account, on a private X server, answered as a
// person would: the data-folder question with the key for "Ja".
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateDesktop.h"

#include "data/ProgramConfigurationClass.h"
#include "platform/LocalMessenger.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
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
        if (const QString missing = TPrivateDesktop::missingTool(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(desktop.start(testBudgetMs)) << "Xvfb told no display";
    }

    void TearDown() override { stopProcess(program); }

    QString dataFolder() const { return desktop.folder("XDG_DATA_HOME") + QStringLiteral("/Quorlane Plus/"); }

    // Waits give up once the program has ended.
    QString waitFor(const std::function<QString()>& probe) const { return desktop.waitFor(probe, ended); }
    QString waitForWindow(const QString& title) const { return desktop.waitForWindow(title, ended); }

    // The processes of the account's messengers, by the program they run.
    std::multimap<QString, qint64> messengerPrograms() const
    {
        std::multimap<QString, qint64> found;
        const QDir sockets(desktop.folder("XDG_RUNTIME_DIR") + QStringLiteral("/quorlane-msg"));
        for (const QString& name : sockets.entryList(QDir::System)) {
            const qint64 process = processOfHandle(name.toUInt());
            for (const char* programName : {"bridgmar", "velocor", "meridane"}) {
                if (runsProgram(process, QLatin1String(programName)))
                    found.emplace(QLatin1String(programName), process);
            }
        }
        return found;
    }

    TPrivateDesktop desktop;
    QProcess program;
    const std::function<bool()> ended = [this] { return program.state() != QProcess::Running; };
};

TEST_F(FirstStartTest, CreatesTheDataFolderOnJaAndShowsTheMainWindow)
{
    ASSERT_TRUE(desktop.startProgram(program));
    const QString question = waitForWindow(QStringLiteral("Warnung"));
    ASSERT_FALSE(question.isEmpty()) << "no data-folder question";
    ASSERT_TRUE(desktop.pressUntilGone(question, QStringLiteral("j"), ended))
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
    EXPECT_TRUE(QFileInfo(desktop.folder("XDG_CONFIG_HOME") + QStringLiteral("/Kestrova/Quorlane Plus.reg"))
                    .isFile());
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
    ASSERT_TRUE(desktop.startProgram(program));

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
