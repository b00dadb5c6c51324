// Two programs importing on one workspace, as two lab PCs that share it would: this test
// program and a child of it, started on one of its disabled tests with folders of its own
// (temporary, XDG and installation folders) and the workspace set to this test's data
// folder.  The child imports while this program holds the database's write lock, so that it
// waits for the lock between its run's value file and its commit; this program stops it
// there, lets go of the lock, imports or starts, and then lets the child go on.  Or the child
// does not wait for the lock, and this program imports after the child has ended.
#include "tests/comm/runimport/RunImportFixture.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/MessageTestKit.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SqliteConnectionClass.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {

// What the child imports, where, and the file it reports its statuses in.
const char* const childWorkspaceVariable = "QUORLANE_IMPORT_WORKSPACE";
const char* const childProtocolsVariable = "QUORLANE_IMPORT_PROTOCOLS";
const char* const childReportVariable = "QUORLANE_IMPORT_REPORT";
const char* const childLockWaitVariable = "QUORLANE_IMPORT_LOCK_WAIT";
// Generous for a program built with the sanitizers on a loaded machine.
constexpr int childImportBudgetMs = 120000;

// The protocol of another run of the same centrifuge, half an hour later.
QStringList laterProtocol()
{
    QStringList lines = goodProtocol();
    lines[1].replace(QStringLiteral("010520231405"), QStringLiteral("010520231435"));
    return lines;
}

class RunImportPrograms : public RunImportFixture
{
protected:
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished();
        }
        RunImportFixture::TearDown();
    }

    QString valueFolder() const { return runDataFolder() + QStringLiteral("2023-05/"); }

    // The other program imports the protocols while this program holds the database's lock;
    // its stores wait for the lock as long as it is told.
    void startImport(const QStringList& protocols, int lockWaitMs)
    {
        lock = std::make_unique<THeldDatabaseLock>(databaseFile());
        ASSERT_TRUE(lock->isHeld());
        const QString childTemp = dir.filePath(QStringLiteral("child"));
        ASSERT_TRUE(QDir().mkpath(childTemp));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), childTemp);
        environment.insert(QLatin1String(childWorkspaceVariable), dataFolder());
        environment.insert(QLatin1String(childProtocolsVariable), protocols.join(u'\n'));
        environment.insert(QLatin1String(childReportVariable), reportFile());
        environment.insert(QLatin1String(childLockWaitVariable), QString::number(lockWaitMs));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RunImportPrograms.DISABLED_ChildImportsOnTheWorkspace"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted());
    }

    // The other program imports the protocols.  It is stopped once it has begun to write the
    // value file of the first one's run: its store then waits for the lock this program
    // holds until then.
    void startHeldImport(const QStringList& protocols)
    {
        ASSERT_NO_FATAL_FAILURE(startImport(protocols, childImportBudgetMs));
        const bool written =
            waitUntil([&] { return !QDir(valueFolder()).isEmpty() || child.state() != QProcess::Running; },
                      childImportBudgetMs);
        ASSERT_EQ(child.state(), QProcess::Running) << "the other program ended by itself";
        ASSERT_TRUE(written) << "the other program wrote no value file";
        ASSERT_NO_FATAL_FAILURE(stopWithoutDatabaseLock());
    }

    // Stopped while it waits for the lock, the other program may hold the database's read
    // lock for the instant of each try, which would keep this program's stores from their
    // commit: it is let go on and stopped again until this program can take the whole
    // database, and then this program lets go of the lock.
    void stopWithoutDatabaseLock()
    {
        const pid_t pid = pid_t(child.processId());
        const QDeadlineTimer deadline(childImportBudgetMs);
        for (;;) {
            ASSERT_FALSE(deadline.hasExpired()) << "the database's lock stayed held";
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            ASSERT_TRUE(waitUntil([&] { return isStopped(pid); }, childImportBudgetMs));
            lock.reset();
            if (nobodyHoldsTheDatabase())
                return;
            lock = std::make_unique<THeldDatabaseLock>(databaseFile());
            ASSERT_TRUE(lock->isHeld());
            ASSERT_EQ(::kill(pid, SIGCONT), 0);
        }
    }

    static bool isStopped(pid_t pid)
    {
        // The state follows the command name in parentheses, which may hold blanks.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.mid(stat.lastIndexOf(')') + 2, 1) == "T";
    }

    bool nobodyHoldsTheDatabase() const
    {
        TSqliteConnection probe;
        if (!probe.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite))
            return false;
        probe.setBusyTimeout(0);
        return probe.execute(QStringLiteral("BEGIN EXCLUSIVE")) && probe.execute(QStringLiteral("ROLLBACK"));
    }

    // Lets the other program go on; the statuses of its files once it has ended.
    std::vector<qint32> finishHeldImport()
    {
        EXPECT_EQ(::kill(pid_t(child.processId()), SIGCONT), 0);
        return finishImport();
    }

    std::vector<qint32> finishImport()
    {
        EXPECT_TRUE(child.waitForFinished(childImportBudgetMs));
        EXPECT_EQ(child.exitCode(), 0);
        std::vector<qint32> statuses;
        for (const QByteArray& line : readFile(reportFile()).split('\n'))
            if (!line.isEmpty())
                statuses.push_back(line.toInt());
        return statuses;
    }

    QString reportFile() const { return dir.filePath(QStringLiteral("child-statuses")); }

    QProcess child;
    // Another connection's write lock, held until the other program is stopped.
    std::unique_ptr<THeldDatabaseLock> lock;
};

// A's import waits between its run's value file and its commit while B, on another
// computer, imports a protocol of another run of the same centrifuge.
TEST_F(RunImportPrograms, AnImportOfAnotherProgramLeavesARunBeingStoredItsValueFile)
{
    ASSERT_NO_FATAL_FAILURE(startHeldImport({writePlain(QStringLiteral("a.QXP"), goodProtocol())}));
    EXPECT_EQ(importOne(writePlain(QStringLiteral("b.QXP"), laterProtocol())), 0);
    EXPECT_EQ(finishHeldImport(), std::vector<qint32>{0});
    expectEveryRunWithItsValues(2);
}

// The same, with a start of the program on the other computer in place of B's import.
TEST_F(RunImportPrograms, AStartOfAnotherProgramLeavesARunBeingStoredItsValueFile)
{
    ASSERT_NO_FATAL_FAILURE(startHeldImport({writePlain(QStringLiteral("a.QXP"), goodProtocol())}));
    reconfigure([](TProgramConfiguration&) {});
    // As the main window's boot does.
    EXPECT_TRUE(AsciiImportHandler->removeValueFilesOfEndedImports());
    EXPECT_EQ(finishHeldImport(), std::vector<qint32>{0});
    expectEveryRunWithItsValues(1);
}

// Two people import the same protocol at once: one program stores its run, the other finds
// it stored, counts the file as imported and removes the value file it wrote.
TEST_F(RunImportPrograms, OneProtocolImportedByTwoProgramsAtOnceIsStoredOnce)
{
    const QString protocol = writePlain(QStringLiteral("a.QXP"), goodProtocol());
    ASSERT_NO_FATAL_FAILURE(startHeldImport({protocol}));
    EXPECT_EQ(importOne(protocol), 0);
    EXPECT_EQ(finishHeldImport(), std::vector<qint32>{0});
    expectEveryRunWithItsValues(1);
    EXPECT_TRUE(QFileInfo::exists(importFolder() + QStringLiteral("a.QXP")));
}

// A's import of six protocols, refused by another program's lock, ends; B imports them again
// under the same lock and takes up the note and value file that A left of each: one of each
// per protocol, whichever program tried.  Once the lock is gone, each run is stored once.
TEST_F(RunImportPrograms, ImportsOfTwoProgramsUnderALockLeaveOneNoteAndValueFilePerProtocol)
{
    const QStringList protocols = writeSixProtocols();
    const std::vector<qint32> busy(6, risDatabaseBusy);
    ASSERT_NO_FATAL_FAILURE(startImport(protocols, 0));
    EXPECT_EQ(finishImport(), busy);
    const QStringList left = QDir(valueFolder()).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 6);
    EXPECT_EQ(importNotes().size(), 6);

    const TLockWaitScope noWait(*RunManager, 0);
    EXPECT_EQ(import(protocols), busy);
    EXPECT_EQ(QDir(valueFolder()).entryList(QDir::Files), left);
    EXPECT_EQ(importNotes().size(), 6);
    lock.reset();
    EXPECT_EQ(import(protocols), std::vector<qint32>(6, 0));
    expectEveryRunWithItsValues(6);
}

// Runs only as the child of the tests above: the other program, which imports the protocols
// on their workspace and waits for the database's lock as long as it is told.
TEST_F(RunImportPrograms, DISABLED_ChildImportsOnTheWorkspace)
{
    const QString workspace = qEnvironmentVariable(childWorkspaceVariable);
    const QString report = qEnvironmentVariable(childReportVariable);
    ASSERT_FALSE(workspace.isEmpty() || report.isEmpty());
    // A parent that ends before it lets the child go on (a time-out of the test run) takes
    // it along.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ASSERT_TRUE(RegistryHandler->enableWorkspace(QStringLiteral("Quorlane Workspace"), workspace));
    reconfigure([](TProgramConfiguration&) {});
    ASSERT_EQ(ConfigurationHandler->getDataDirectory(), workspace);
    const TLockWaitScope wait(*RunManager, qEnvironmentVariableIntValue(childLockWaitVariable));
    QByteArray statuses;
    for (const qint32 status : import(qEnvironmentVariable(childProtocolsVariable).split(u'\n')))
        statuses += QByteArray::number(status) + '\n';
    writeFile(report, statuses);
}

} // namespace
