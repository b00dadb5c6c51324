// The real program's first start on a clean account, on a private X server, answered as a
// person would: the data-folder question with the key for "Ja".
#include "tests/support/PrivateDesktop.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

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
