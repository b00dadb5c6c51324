// The real program's first start on a clean account, on a private X server, answered as a
// person would: the data-folder question with the key for "Ja".
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int testBudgetMs = 30000;

class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        deadline = QDeadlineTimer(testBudgetMs);
        ASSERT_TRUE(home.isValid());
        startXServer();
    }

    void TearDown() override
    {
        stop(program);
        stop(xServer);
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    // Xvfb picks a free display and writes its number to the given descriptor (stdout).
    void startXServer()
    {
        xServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        ASSERT_TRUE(xServer.waitForStarted(5000));
        QByteArray number;
        while (!number.endsWith('\n') && xServer.waitForReadyRead(int(deadline.remainingTime())))
            number += xServer.readAllStandardOutput();
        ASSERT_FALSE(number.trimmed().isEmpty()) << "Xvfb told no display";
        display = u':' + QString::fromLatin1(number.trimmed());
    }

    QString folder(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    QString dataFolder() const { return folder("data") + QStringLiteral("/Quorlane Plus/"); }

    void startProgram()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"data", "config", "runtime", "cache"}) {
            QDir().mkpath(folder(name));
            QFile::setPermissions(folder(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder("cache"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUORLANE_BIN_DIR "/quorlane-plus"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(5000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // The first window whose title is exactly this, once it is there.
    QString waitForWindow(const QString& title) const
    {
        const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), u'^' + QRegularExpression::escape(title) + u'$'};
        return waitFor([&] { return xdotool(search).section(u'\n', 0, 0); });
    }

    // Polls an outside process's state until it gives a non-empty answer, the program ends
    // or the test's time is up.
    template <typename Probe>
    QString waitFor(Probe probe) const
    {
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            const QString answer = probe();
            if (!answer.isEmpty())
                return answer;
            QThread::msleep(100);
        }
        return QString();
    }

    QTemporaryDir home;
    QDeadlineTimer deadline;
    QProcess xServer;
    QProcess program;
    QString display;
};

TEST_F(FirstStartTest, CreatesTheDataFolderOnJaAndShowsTheMainWindow)
{
    startProgram();
    const QString question = waitForWindow(QStringLiteral("Warnung"));
    ASSERT_FALSE(question.isEmpty()) << "no data-folder question";
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
    xdotool({QStringLiteral("key"), QStringLiteral("j")});

    const QString ready = waitFor([this] {
        return QFileInfo::exists(dataFolder() + QStringLiteral("Quorlane.data")) ? QStringLiteral("ja")
                                                                                 : QString();
    });
    ASSERT_FALSE(ready.isEmpty()) << "the data folder was not created";
    for (const char* sub :
         {"RunData", "Logging", "Queries", "Reports/RunLogs", "Reports/RunLogs/Imports", "Reports/Export"})
        EXPECT_TRUE(QFileInfo(dataFolder() + QLatin1String(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("Quorlane.config")).isFile());
    EXPECT_TRUE(QFileInfo(folder("config") + QStringLiteral("/Kestrova/Quorlane Plus.reg")).isFile());
    EXPECT_FALSE(waitForWindow(QStringLiteral("Quorlane Plus V2.10.2 Demo")).isEmpty());
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
