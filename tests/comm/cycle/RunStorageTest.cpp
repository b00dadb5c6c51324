#include "tests/comm/cycle/CycleFixture.h"
#include "tests/support/AnotherInstallation.h"
#include "tests/support/ClosedFileWatch.h"
#include "tests/support/FailingDatabaseReads.h"
#include "tests/support/FileModes.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/KeptRunFiles.h"

#include "comm/ActualValueFileClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/HeldFileClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using TLockWait = TKeptRunStore::TLockWait;

// Files may grow to this size only; the database's file and journal stay far below it, the
// value file of a long run does not.
constexpr rlim_t smallFileSizeLimit = 1024 * 1024;
constexpr int longRunSamples = 20000;

// A disk that has no room for a large file, for as long as it lives: every write beyond the
// size limit fails, as on a full disk, where the signal it would raise is ignored.
class TFullDisk
{
public:
    TFullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = smallFileSizeLimit;
        ignoredSignal = std::signal(SIGXFSZ, SIG_IGN);
        limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~TFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, ignoredSignal);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool limited = false;

private:
    rlimit saved{};
    void (*ignoredSignal)(int) = SIG_DFL;
};

// A lock service that refuses every kept file's lock with this error while it lives: one of
// a network share that has no locks to give (ENOLCK), or one that fails on the way (EIO).
class TFailingLocks
{
public:
    explicit TFailingLocks(int error)
    {
        failure = error;
        THeldFile::installLock(&refuse);
    }
    ~TFailingLocks() { THeldFile::installLock(nullptr); }
    TFailingLocks(const TFailingLocks&) = delete;
    TFailingLocks& operator=(const TFailingLocks&) = delete;

private:
    static int refuse(int, int)
    {
        errno = failure;
        return -1;
    }
    static inline int failure = 0;
};

// The warning when it tells of files set aside alone: each by its place and why.
QString setAsideWarning(const QStringList& places)
{
    return QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n\r\n"
                          "Diese Dateien im Ordner der gesicherten Läufe werden nicht gespeichert; sie bleiben "
                          "zur Prüfung im Datenverzeichnis erhalten:\r\n") +
           places.join(QStringLiteral("\r\n"));
}

// Until a writer waits for the readers of the database to finish: it then holds the lock
// that lets no new reader in, so a read of a connection of its own is refused.  False when
// none came within a bound that only a writer that never comes reaches.
bool awaitWaitingWriter(const QString& databaseFile)
{
    TSqliteConnection probe;
    if (!probe.open(databaseFile, TSqliteConnection::OpenMode::ReadOnly))
        return false;
    probe.setBusyTimeout(0);
    const QDeadlineTimer bound(std::chrono::seconds(20));
    TResultTable rows;
    while (probe.query(QStringLiteral("SELECT count(*) AS N FROM RUNS"), {}, rows)) {
        if (bound.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return probe.getLockRefusals() > 0;
}

class RunStorage : public CycleFixture
{
protected:
    void refuseRuns()
    {
        alterDatabase(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUNS "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    void acceptRuns() { alterDatabase(QStringLiteral("DROP TRIGGER refuse")); }

    QString monthFolder() const { return runDataFolder() + QStringLiteral("2024-03/"); }
    QStringList valueFiles() const { return QDir(monthFolder()).entryList(QDir::Files); }

    // Another program on the same data folder and database: of another installation (on
    // the computer named), or of this one.
    TFieldbusRunLinks& anotherProgram(const std::optional<QString>& computerName)
    {
        otherFolders.emplace(ConfigurationHandler->getProgramFolder(), *RegistryHandler, commonData());
        if (computerName)
            otherFolders->buildInstallationId(*computerName);
        else
            otherFolders->buildInstallationId();
        const TFieldbusRunLinks& own = *links;
        otherLinks.emplace(TFieldbusRunLinks{own.configuration, own.context, own.layer, own.windows,
                                             own.users, own.products, own.resultCodes, own.bagSchedules,
                                             *otherFolders, own.runs, own.exports, own.reviews,
                                             own.bagPattern, own.bagPatternReady});
        return *otherLinks;
    }

    // The one run stored since the test began, with its values in the one value file of the
    // month, and no run kept in a file by any installation.
    void expectStoredOnceWithItsValues()
    {
        const std::vector<qint64> ids = newRunIds();
        ASSERT_EQ(ids.size(), 1u);
        const TRunInformation& run = loadRun(ids.front());
        EXPECT_EQ(valueFiles(), QStringList{run.LOGFILE});
        EXPECT_GT(sampleCount(monthFolder() + run.LOGFILE), 0);
        QDirIterator kept(sharedKeptRunFolder(dataFolder()), {QStringLiteral("*.run")}, QDir::Files,
                          QDirIterator::Subdirectories);
        EXPECT_FALSE(kept.hasNext()) << kept.next().toStdString();
    }

    // A long hold: the record's samples, a second apart with the speed changing every time,
    // as the run cycle would have recorded them.
    void recordLongHold()
    {
        device().samples.assign(std::size_t(longRunSamples), tActualValueSample());
        for (int i = 0; i < longRunSamples; ++i)
            device().samples[std::size_t(i)] = {timeOfDay(8, 1) + i / 86400.0, quint16(3900 + i % 200), 22};
        device().lastSampleIndex = quint16(longRunSamples - 1);
    }

    static qsizetype sampleCount(const QString& valueFile)
    {
        TActualValueSamples samples;
        EXPECT_TRUE(TActualValueFile::read(valueFile, samples)) << valueFile.toStdString();
        return qsizetype(samples.size());
    }

    // A run numbered by the minute given, refused at its end and kept in its file, which a
    // later program takes up; the database takes runs again.  The kept files.
    QStringList keepRefusedRun(int number)
    {
        createCycle(*links);
        refuseRuns();
        startRun(800);
        numberRun(number);
        turnUntilLidOpens();
        const QStringList kept = keptFiles(dataFolder());
        EXPECT_EQ(kept.size(), 1);
        cycle.reset();
        acceptRuns();
        return kept;
    }

    // The program works on that database file from now on, as after a workspace change.
    static void workOn(const QString& file)
    {
        MasterData->closeForAnotherFile();
        ASSERT_TRUE(MasterData->openAnotherFile(file));
    }
    // The database is opened on that file, whose lists another program's lock keeps from
    // being read until the next try.
    static void openUnread(const QString& file)
    {
        MasterData->closeForAnotherFile();
        const THeldDatabaseLock lock(file, THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        const TLockWaitScope noWait(*DatabaseHandler, 0);
        ASSERT_FALSE(MasterData->openAnotherFile(file));
    }
    static qint64 runCountIn(const QString& file)
    {
        return DatabaseFiles::select(file, QStringLiteral("SELECT COUNT(*) AS N FROM RUNS"))
            .fieldAsInteger(QStringLiteral("N"));
    }
    // The warning's line of the kept file set aside; the file goes.
    QString setAsideLine(const QString& keptName, const QString& reason) const
    {
        const QString aside = keptName + QStringLiteral(".damaged");
        EXPECT_TRUE(QFile::remove(keptRunFolder(dataFolder()) + aside)) << aside.toStdString();
        return QStringLiteral("KeptRuns/%1/%2 (%3)").arg(ConfigurationHandler->getInstallationId(), aside, reason);
    }

    // The run of that number is the one stored since `storedBefore` runs were, with its values.
    void expectStoredAfter(std::size_t storedBefore, int number)
    {
        const std::vector<qint64> ids = newRunIds();
        ASSERT_EQ(ids.size(), storedBefore + 1);
        const TRunInformation& stored = loadRun(ids.back());
        EXPECT_EQ(stored.getBag(0)->BARCODE, QStringLiteral("BAG-RUN-%1").arg(number));
        EXPECT_GT(sampleCount(monthFolder() + stored.LOGFILE), 0);
    }

    std::optional<TConfigurationHandler> otherFolders;
    std::optional<TFieldbusRunLinks> otherLinks;
};

// The run's values cannot be written where they belong: the run is not stored without them
// but kept, samples included, in its file beside the database, and the operator is told.
// Once the folder takes files again, the next poll cycle stores the run with all of them.
TEST_F(RunStorage, ValuesThatCannotBeWrittenKeepTheirRunUntilALaterCycleStoresBoth)
{
    QFile blocker(monthFolder().chopped(1));
    std::optional<TFullDisk> fullDisk;
    struct Case
    {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    const Case cases[] = {
        {"the month's folder cannot be made",
         [&] {
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             blocker.close();
         },
         [&] { ASSERT_TRUE(blocker.remove()); }},
        {"the disk is full",
         [&] {
             ASSERT_LT(QFileInfo(databaseFile()).size(), qint64(smallFileSizeLimit / 2));
             fullDisk.emplace();
             ASSERT_TRUE(fullDisk->limited);
         },
         [&] { fullDisk.reset(); }},
    };
    ASSERT_TRUE(QDir().mkpath(runDataFolder()));
    int minute = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.warnings.clear();
        const std::vector<qint64> before = newRunIds();
        startRun(800);
        numberRun(minute);
        at(8, 1, 30);
        turning(4000);
        pass();
        recordLongHold();
        at(8, 12);
        turning(0, false);
        pass();
        const qsizetype recorded = device().lastSampleIndex + 1;
        c.block();
        if (HasFatalFailure())
            return;
        at(8, 13);
        lid(LidState::Open);
        pass();

        EXPECT_EQ(newRunIds(), before) << "stored without its values";
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_TRUE(device().samples.empty()) << "the run took its samples along";
        EXPECT_EQ(keptFiles(dataFolder()).size(), 1);
        EXPECT_TRUE(windows.warnings.isEmpty()) << "told before the next cycle tried again";
        at(8, 13, 2);
        pass();
        ASSERT_EQ(windows.warnings.size(), 1);
        EXPECT_EQ(windows.warnings.front(),
                  QStringLiteral(
                      "Fehler bei der Speicherung von Laufdaten!\r\n\r\n"
                      "Der Lauf der Zentrifuge mit der Busadresse 1 (Prozessstart 05.03.2024 08:01) konnte "
                      "nicht gespeichert werden (Istwerte nicht schreibbar). Er ist gesichert; die Software "
                      "versucht es bei jedem Abfragezyklus und Programmstart erneut."));

        c.unblock();
        if (HasFatalFailure())
            return;
        at(8, 20 + minute++);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
        ASSERT_EQ(windows.warnings.size(), 2);
        EXPECT_EQ(windows.warnings.back(),
                  QStringLiteral("Alle Laufdaten wurden gespeichert.\r\n\r\n"
                                 "Der Lauf der Zentrifuge mit der Busadresse 1 (Prozessstart 05.03.2024 08:01) "
                                 "wurde um 08:%1:00 Uhr doch gespeichert.")
                      .arg(20 + minute - 1));
        // The person closes the warning: the next case starts without the stored run.
        windows.warningShown = false;
        std::vector<qint64> after = newRunIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        const TRunInformation& run = loadRun(after.back());
        ASSERT_FALSE(run.LOGFILE.isEmpty());
        EXPECT_EQ(sampleCount(monthFolder() + run.LOGFILE), recorded);
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty()) << "the stored run is kept no longer";
    }
    EXPECT_EQ(QDir(monthFolder()).entryList(QDir::Files).size(), 2) << "only the two runs' value files";
}

// A kept run's value file is taken away, or other values are written under its name, while
// its store waits for another program's lock: the run is not stored without its values, the
// warning says why, and the next poll cycle stores it with a fresh file.  No value file is
// left that no run names.
TEST_F(RunStorage, AValueFileLostWhileItsStoreWaitsIsWrittenAgainAtTheNextCycle)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> meddle;
    } cases[] = {
        {"removed", [](const QString& path) { QFile::remove(path); }},
        {"written over", [](const QString& path) { writeFile(path, "[]"); }},
    };
    // The value files of the runs stored so far; the others are the kept run's.
    QStringList named;
    const auto keptValueFiles = [&] {
        QStringList files = valueFiles();
        for (const QString& name : named)
            files.removeOne(name);
        return files;
    };
    int minute = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        createCycle(*links);
        refuseRuns();
        startRun(800);
        numberRun(minute);
        turnUntilLidOpens();
        ASSERT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        acceptRuns();
        // The next try writes the value file again, then waits for the lock.
        for (const QString& name : keptValueFiles())
            ASSERT_TRUE(QFile::remove(monthFolder() + name));
        TClosedFileWatch written(monthFolder());
        ASSERT_TRUE(written.isWatching());
        auto lock = std::make_unique<THeldDatabaseLock>(databaseFile());
        ASSERT_TRUE(lock->isHeld());
        // Meddled with once the program has written the file whole: the store's wait follows.
        std::thread meddler([&] {
            const QString name = written.awaitClosed(QDeadlineTimer(std::chrono::seconds(20)));
            if (!name.isEmpty())
                c.meddle(monthFolder() + name);
            lock.reset();
        });
        windows.warnings.clear();
        EXPECT_FALSE(cycle->keptRuns().storeKeptRuns(TLockWait::Wait));
        meddler.join();
        ASSERT_FALSE(windows.warnings.isEmpty());
        EXPECT_TRUE(windows.warnings.back().contains(
            QStringLiteral("(Istwertdatei vor dem Speichern entfernt oder überschrieben)")))
            << windows.warnings.back().toStdString();

        at(8, ++minute);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
        const TRunInformation& stored = loadRun(newRunIds().back());
        EXPECT_EQ(stored.getBag(0)->BARCODE, QStringLiteral("BAG-RUN-%1").arg(minute - 1));
        EXPECT_GT(sampleCount(monthFolder() + stored.LOGFILE), 0);
        named << stored.LOGFILE;
        named.sort();
        EXPECT_EQ(valueFiles(), named);
        ++minute;
    }
}

// A run the database refuses stays with the cycle and is stored again at the next poll
// cycle.  The warning tells of it once the next cycle's try has failed too, then of each run
// refused so, in the order told, and of each when it is stored after all.
TEST_F(RunStorage, ARefusedRunIsKeptAndStoredAtALaterPollCycle)
{
    const TOpenUmask openUmask;
    refuseRuns();
    runUntilLidOpens();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    // Beside the database, for the user alone, as the rest of the data folder.
    ASSERT_EQ(keptFiles(dataFolder()), QStringList{QStringLiteral("F0001D20240305080100-01.run")});
    EXPECT_EQ(permissionBits(keptRunFolder(dataFolder())), 0700);
    EXPECT_EQ(permissionBits(keptRunFolder(dataFolder()) + keptFiles(dataFolder()).front()), 0600);
    EXPECT_TRUE(windows.warnings.isEmpty()) << "told before a retry failed";
    EXPECT_EQ(device().cycleStep, 2) << "the centrifuge goes on with the next run";

    pass();
    EXPECT_TRUE(windows.warnings.isEmpty()) << "the same poll cycle tried again";
    at(8, 15);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    const QString first = QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse 1 (Prozessstart 05.03.2024 "
                                         "08:01) konnte nicht gespeichert werden (Fehlercode 11914). Er ist "
                                         "gesichert; die Software versucht es bei jedem Abfragezyklus und "
                                         "Programmstart erneut.");
    const QString heading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n\r\n");
    const QString apart = QStringLiteral("\r\n\r\n");
    EXPECT_EQ(windows.warnings, QStringList{heading + first});
    EXPECT_TRUE(windows.messages.isEmpty());

    startRun(800);
    numberRun(2);
    turnUntilLidOpens();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 2);
    EXPECT_EQ(windows.warnings.size(), 1) << "told once, whatever the number of tries";
    at(8, 16);
    pass();
    EXPECT_EQ(windows.warnings, (QStringList{heading + first, heading + first + apart + first}))
        << "the second run, refused again, in front";
    EXPECT_TRUE(newRunIds().empty());

    acceptRuns();
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 2) << "the same poll cycle does not try again";
    at(8, 17);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    const QString stored = QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse 1 (Prozessstart 05.03.2024 "
                                          "08:01) wurde um 08:17:00 Uhr doch gespeichert.");
    ASSERT_EQ(windows.warnings.size(), 3);
    EXPECT_EQ(windows.warnings.back(),
              QStringLiteral("Alle Laufdaten wurden gespeichert.") + apart + stored + apart + stored);
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 2u);
    const TRunInformation& firstRun = loadRun(ids.front());
    EXPECT_EQ(firstRun.getBagCount(), 2);
    EXPECT_EQ(firstRun.LOGFILE, QStringLiteral("F0001C01D20240305080100.log"));
    EXPECT_EQ(loadRun(ids.back()).LOGFILE, QStringLiteral("F0001C02D20240305080100.log"));
    for (qint64 key : {qint64(-1), qint64(-2)})
        EXPECT_EQ(RunManager->findRun(key), nullptr) << "released once stored";
    EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());

    // Closed by the person, the warning comes again, without the stored runs, with the next
    // run whose refusal lasts.
    windows.warningShown = false;
    refuseRuns();
    startRun(800);
    numberRun(3);
    turnUntilLidOpens();
    at(8, 18);
    pass();
    ASSERT_EQ(windows.warnings.size(), 4);
    EXPECT_EQ(windows.warnings.back(), heading + first);
}

// The database refuses the run at the poll that sees the lid open; the next device's pass
// in the same poll cycle leaves it for the next cycle.
TEST_F(RunStorage, ARefusedRunIsNotTriedAgainInTheSamePollCycle)
{
    tZentrifugendaten& second = addDevice(2);
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(cycle->keptRuns().getKeptRunCount(), 1);

    acceptRuns();
    cycle->executeInstrumentCycle(second);
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    EXPECT_TRUE(newRunIds().empty());
    at(8, 14);
    cycle->executeInstrumentCycle(second);
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(newRunIds().size(), 1u);
}

// At the run end the run's file beside the database cannot be written, and the database
// refuses the run or its values cannot be written either.  The run stays in memory alone,
// the operator is told that the end of the program would lose it, and no value file is left
// that nothing would name after a crash.  Once everything can be written, the next poll
// cycle stores the run with its values.
TEST_F(RunStorage, ARunThatCannotBeKeptInAFileLeavesNoValueFileAndIsStoredLater)
{
    struct Case
    {
        const char* name;
        bool refused;
        const char* reason;
    };
    // Values first: the month's folder is blocked only until a run is stored in it.
    const Case cases[] = {
        {"its values cannot be written", false, "(Istwerte nicht schreibbar)"},
        {"the database refuses the run", true, "(Fehlercode "},
    };
    ASSERT_TRUE(QDir().mkpath(runDataFolder()));
    QFile keptBlocker(sharedKeptRunFolder(dataFolder()).chopped(1));
    ASSERT_TRUE(keptBlocker.open(QIODevice::WriteOnly));
    keptBlocker.close();
    QFile valueBlocker(monthFolder().chopped(1));
    int minute = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.warnings.clear();
        if (c.refused) {
            refuseRuns();
        } else {
            ASSERT_TRUE(valueBlocker.open(QIODevice::WriteOnly));
            valueBlocker.close();
        }
        const QStringList storedRunsFiles = valueFiles();
        startRun(800);
        numberRun(minute);
        turnUntilLidOpens();

        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_FALSE(cycle->keptRuns().areKeptRunsSaved());
        EXPECT_EQ(valueFiles(), storedRunsFiles) << "a value file that no run names";
        at(8, 13, 2);
        pass();
        EXPECT_EQ(valueFiles(), storedRunsFiles) << "a value file that no run names";
        ASSERT_EQ(windows.warnings.size(), 1);
        EXPECT_TRUE(windows.warnings.front().contains(QLatin1String(c.reason)))
            << windows.warnings.front().toStdString();
        EXPECT_TRUE(windows.warnings.front().endsWith(QStringLiteral(
            " Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende geht er verloren.")));

        if (c.refused)
            acceptRuns();
        else
            ASSERT_TRUE(valueBlocker.remove());
        at(8, 20 + minute++);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
        windows.warningShown = false;
    }
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 2u);
    QStringList named;
    for (const qint64 id : ids)
        named << loadRun(id).LOGFILE;
    EXPECT_EQ(valueFiles(), named) << "only the stored runs' value files";
}

// Another installation on the same workspace (a second computer) holds a run that the
// database refused, in memory and in its file, when this installation's program starts.
// The start leaves a run that a running program holds: it neither stores that run nor
// removes its value file, and the other's next try stores it once.
TEST_F(RunStorage, AStartLeavesTheKeptRunsOfAnotherInstallationAlone)
{
    createCycle(anotherProgram(QStringLiteral("LABOR-PC-2")));
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    const QStringList heldValueFiles = valueFiles();
    ASSERT_EQ(heldValueFiles.size(), 1);
    acceptRuns();

    TKeptRunStore starting(*links);
    EXPECT_TRUE(starting.restoreKeptRuns());
    EXPECT_EQ(starting.getKeptRunCount(), 0);
    EXPECT_TRUE(newRunIds().empty()) << "the start took up the other installation's run";
    EXPECT_EQ(valueFiles(), heldValueFiles) << "the start removed the other installation's value file";

    at(8, 14);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    expectStoredOnceWithItsValues();
}

// Two programs of this installation on one workspace (two users of the computer, or two
// starts close together): the one keeps a refused run, its kept file and its value file
// written and its commit still to come, when the other starts.  The start leaves the run
// and its value file to the program that holds it, which stores it once.
TEST_F(RunStorage, AStartLeavesARunThatAnotherProgramOfTheInstallationHolds)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    const QStringList heldValueFiles = valueFiles();
    ASSERT_EQ(heldValueFiles.size(), 1);
    acceptRuns();

    TKeptRunStore starting(anotherProgram(std::nullopt));
    EXPECT_TRUE(starting.restoreKeptRuns());
    EXPECT_TRUE(newRunIds().empty()) << "the start took up the run of a running program";
    EXPECT_EQ(valueFiles(), heldValueFiles) << "the start removed the value file of a running program";

    at(8, 14);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    expectStoredOnceWithItsValues();
}

// Kept runs whose programs have ended, of this installation and of one whose computer is
// named otherwise now, when two programs of this installation start at once: the first
// takes up both, the database still refusing them, and holds them; the second leaves them;
// each is stored once, with one value file.
TEST_F(RunStorage, AStartTakesUpTheRunsOfEveryInstallationThatNoProgramHolds)
{
    createCycle(anotherProgram(QStringLiteral("ALTER-NAME")));
    refuseRuns();
    runUntilLidOpens();
    createCycle(*links);
    startRun(800);
    numberRun(2);
    turnUntilLidOpens();
    cycle.reset();
    QDirIterator left(sharedKeptRunFolder(dataFolder()), {QStringLiteral("*.run")}, QDir::Files,
                      QDirIterator::Subdirectories);
    QStringList leftFiles;
    while (left.hasNext())
        leftFiles << left.next();
    ASSERT_EQ(leftFiles.size(), 2);

    TKeptRunStore first(*links);
    EXPECT_FALSE(first.restoreKeptRuns());
    EXPECT_EQ(first.getKeptRunCount(), 2);
    TKeptRunStore second(anotherProgram(std::nullopt));
    EXPECT_TRUE(second.restoreKeptRuns());
    EXPECT_EQ(second.getKeptRunCount(), 0);
    EXPECT_TRUE(newRunIds().empty());

    acceptRuns();
    EXPECT_TRUE(first.storeKeptRuns(TLockWait::Wait));
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 2u);
    QStringList named{loadRun(ids.front()).LOGFILE, loadRun(ids.back()).LOGFILE};
    named.sort();
    EXPECT_EQ(valueFiles(), named);
    for (const QString& file : leftFiles)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

// A kept file that holds no run this program kept is never stored: cut short, empty, made
// up, or a genuine one changed.  It is renamed aside, kept for a person to look at, and told
// of by its place in the data folder alone, whatever run its name pretends; the next start
// reads it no more.
TEST_F(RunStorage, AKeptFileThatThisProgramDidNotWriteIsSetAsideAndTold)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString name = keptFiles(dataFolder()).front();
    const QByteArray sound = readFile(keptRunFolder(dataFolder()) + name);
    cycle.reset();
    acceptRuns();
    QJsonObject changed = keptRunOf(sound);
    QJsonObject run = changed.value("run").toObject();
    run.insert("runResultId", ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC002")));
    run.insert("unloadingUserId", UserManager->getUserIdByBarcode(QStringLiteral("USR002")));
    changed.insert("run", run);
    const QByteArray changedBody = QJsonDocument(changed).toJson(QJsonDocument::Compact);
    const QString setAside = name + QStringLiteral(".damaged");
    const QString told = setAsideWarning({QStringLiteral("KeptRuns/%1/%2 (nicht von diesem Programm versiegelt)")
                                              .arg(ConfigurationHandler->getInstallationId(), setAside)});
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut short", sound.left(sound.size() / 2)},
        {"empty", QByteArray()},
        {"no run in it", R"({"busAddress":1,"samples":[]})"},
        {"a genuine one changed", sound.left(sound.indexOf('\n') + 1) + changedBody},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        writeFile(keptRunFolder(dataFolder()) + name, content);
        windows.warnings.clear();
        EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
        EXPECT_EQ(windows.warnings, QStringList{told});
        EXPECT_EQ(keptFiles(dataFolder()), QStringList{setAside});
        EXPECT_EQ(readFile(keptRunFolder(dataFolder()) + setAside), content) << "kept as it was";

        windows.warnings.clear();
        EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
        EXPECT_TRUE(windows.warnings.isEmpty());
        ASSERT_TRUE(QFile::remove(keptRunFolder(dataFolder()) + setAside));
    }
    EXPECT_TRUE(newRunIds().empty());
}

// A file sealed with the installation's key, as only this program seals, whose values the
// program never records: an instrument, user, product or result code that does not exist,
// the instrument at another bus address, counts and numbers beyond their ranges, times
// outside the calendar.  Set aside and told, nothing of it stored, and no time of it
// computed with.  A record it names that the database lacks is no row its run ran with; in a
// file of a version before, which names no rows, it is an invalid value.  Such a file whose
// records are there is stored.
TEST_F(RunStorage, ASealedFileWithValuesTheProgramNeverRecordsIsSetAside)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString path = keptRunFolder(dataFolder()) + keptFiles(dataFolder()).front();
    const QJsonObject genuine = keptRunOf(readFile(path));
    cycle.reset();
    acceptRuns();

    using TChange = std::function<void(QJsonObject& kept, QJsonObject& run)>;
    const auto sample = [](double time, double speed) { return QJsonArray{time, speed, 20}; };
    const QString invalid = QStringLiteral("ungültige Werte");
    const QString otherRecords =
        QStringLiteral("Datenbank enthält nicht die Datensätze, mit denen der Lauf aufgezeichnet wurde");
    struct Case
    {
        const char* name;
        TChange change;
        QString reason;
    };
    std::vector<Case> cases = {
        {"no such instrument", [](QJsonObject&, QJsonObject& run) { run.insert("instrumentId", 99999); },
         otherRecords},
        {"no such user", [](QJsonObject&, QJsonObject& run) { run.insert("loadingUserId", 424242); }, otherRecords},
        {"no such instrument, in a file of a version before",
         [](QJsonObject& kept, QJsonObject& run) {
             kept.remove("rows");
             run.insert("instrumentId", 99999);
         },
         invalid},
    };
    const std::pair<const char*, TChange> invalidValues[] = {
        {"the instrument at another address", [](QJsonObject& kept, QJsonObject&) { kept.insert("busAddress", 2); }},
        {"bus address 1e10", [](QJsonObject& kept, QJsonObject&) { kept.insert("busAddress", 1e10); }},
        {"run result -5", [](QJsonObject&, QJsonObject& run) { run.insert("runResultId", -5); }},
        {"no product", [](QJsonObject&, QJsonObject& run) { run.insert("productId", 0); }},
        {"final state 7", [](QJsonObject&, QJsonObject& run) { run.insert("finalState", 7); }},
        {"an id that is no whole number", [](QJsonObject&, QJsonObject& run) { run.insert("productId", 1.5); }},
        {"5,000 bags",
         [](QJsonObject&, QJsonObject& run) {
             QJsonArray bags;
             for (int i = 0; i < 5000; ++i)
                 bags.append(QJsonObject{{"barcode", QString::number(i)}, {"resultId", 0}});
             run.insert("bags", bags);
         }},
        {"an error code beyond 32 bits",
         [](QJsonObject&, QJsonObject& run) { run.insert("errors", QJsonArray{QJsonArray{45356.3, 1e10, 0}}); }},
        {"process start 1e300", [](QJsonObject&, QJsonObject& run) { run.insert("processStart", 1e300); }},
        {"process start -1e6", [](QJsonObject&, QJsonObject& run) { run.insert("processStart", -1e6); }},
        {"a review at 1e300",
         [](QJsonObject&, QJsonObject& run) { run.insert("reviews", QJsonArray{QJsonArray{1e300, 10, 0}}); }},
        {"a sample at -1e6", [&](QJsonObject& kept, QJsonObject&) { kept.insert("samples", QJsonArray{sample(-1e6, 0)}); }},
        {"a speed of 70,000 rpm",
         [&](QJsonObject& kept, QJsonObject&) { kept.insert("samples", QJsonArray{sample(45356.3, 70000)}); }},
    };
    for (const auto& [what, change] : invalidValues)
        cases.push_back({what, change, invalid});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject kept = genuine;
        QJsonObject run = kept.value("run").toObject();
        c.change(kept, run);
        kept.insert("run", run);
        writeFile(path, sealedKeptRun(kept));
        windows.warnings.clear();
        EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
        ASSERT_EQ(windows.warnings.size(), 1);
        EXPECT_TRUE(windows.warnings.front().endsWith(QStringLiteral(".run.damaged (%1)").arg(c.reason)))
            << windows.warnings.front().toStdString();
        EXPECT_TRUE(keptFiles(dataFolder()).first().endsWith(QStringLiteral(".damaged")));
        ASSERT_TRUE(QFile::remove(keptRunFolder(dataFolder()) + keptFiles(dataFolder()).first()));
    }
    EXPECT_TRUE(newRunIds().empty());

    QJsonObject before = genuine;
    ASSERT_TRUE(before.contains("rows"));
    before.remove("rows");
    writeFile(path, sealedKeptRun(before));
    EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns()) << "a file of a version before, sealed as it sealed";
    expectStoredOnceWithItsValues();
}

// The lock of a kept file fails for another cause than another program's hold on it.  That
// says nothing against the file: it stays where it is, told by its place as not read yet,
// and the first poll cycle whose lock works stores its run and says so.
TEST_F(RunStorage, AKeptFileWhoseLockFailsStaysAndIsStoredOnceTheLockWorks)
{
    const std::pair<const char*, int> cases[] = {{"no locks on the share (ENOLCK)", ENOLCK}, {"an I/O error", EIO}};
    int minute = 20;
    for (const auto& [what, error] : cases) {
        SCOPED_TRACE(what);
        const QStringList kept = keepRefusedRun(minute);
        ASSERT_EQ(kept.size(), 1);
        const std::size_t storedBefore = newRunIds().size();
        windows.warnings.clear();
        windows.warningShown = false;

        createCycle(*links);
        std::optional<TFailingLocks> failingLocks(std::in_place, error);
        EXPECT_FALSE(cycle->keptRuns().restoreKeptRuns());
        at(8, minute);
        pass();
        EXPECT_EQ(keptFiles(dataFolder()), kept) << "set aside";
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_EQ(newRunIds().size(), storedBefore);
        const QString place =
            QStringLiteral("KeptRuns/%1/%2").arg(ConfigurationHandler->getInstallationId(), kept.front());
        ASSERT_EQ(windows.warnings.size(), 1);
        EXPECT_EQ(windows.warnings.front(),
                  QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n\r\n"
                                 "Die Datei %1 konnte nicht gelesen werden (Datei nicht sperrbar). Sie bleibt "
                                 "erhalten; die Software versucht es bei jedem Abfragezyklus und Programmstart "
                                 "erneut.")
                      .arg(place));

        failingLocks.reset();
        at(8, minute + 1);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
        expectStoredAfter(storedBefore, minute);
        ASSERT_EQ(windows.warnings.size(), 2);
        EXPECT_EQ(windows.warnings.back(),
                  QStringLiteral("Alle Laufdaten wurden gespeichert.\r\n\r\n"
                                 "Der Lauf der Zentrifuge mit der Busadresse 1 (Prozessstart 05.03.2024 08:01) "
                                 "wurde um 08:%1:00 Uhr doch gespeichert.")
                      .arg(minute + 1));
        minute += 2;
    }
}

// What versions before the seal, or before each installation had a folder of its own, left:
// a sealed file straight in KeptRuns/ is taken up and stored as one in the installation's
// folder is.  A run without a seal, as the version before the seal kept its runs but as
// anyone may plant one too (here a run that never happened), is set aside in either folder
// with a reason that says what the program sees, never who wrote it; other content without a
// seal with a reason of its own.  Each is told by its place.
TEST_F(RunStorage, FilesOfEarlierVersionsAreStoredWhenSealedAndOtherwiseToldWhy)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString name = keptFiles(dataFolder()).front();
    const QString own = keptRunFolder(dataFolder());
    const QString shared = sharedKeptRunFolder(dataFolder());
    const QByteArray sealed = readFile(own + name);
    cycle.reset();
    acceptRuns();
    QJsonObject other = keptRunOf(sealed);
    QJsonObject run = other.value("run").toObject();
    run.insert("processStart", run.value("processStart").toDouble() + 1);
    other.insert("run", run);
    const QByteArray unsealed = QJsonDocument(other).toJson(QJsonDocument::Compact);
    ASSERT_TRUE(QFile::rename(own + name, shared + name));
    writeFile(own + QStringLiteral("F0001D20240306080100-01.run"), unsealed);
    writeFile(shared + QStringLiteral("F0001D20240306080100-01.run"), unsealed);
    writeFile(shared + QStringLiteral("notes.run"), "{\"busAddress\":1}");

    EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
    expectStoredOnceWithItsValues();
    const QString earlier = QStringLiteral(".damaged (ohne Siegel, im Format eines gesicherten Laufs)");
    const QString ownPlace = QStringLiteral("KeptRuns/%1/").arg(ConfigurationHandler->getInstallationId());
    EXPECT_EQ(windows.warnings,
              QStringList{setAsideWarning(
                  {ownPlace + QStringLiteral("F0001D20240306080100-01.run") + earlier,
                   QStringLiteral("KeptRuns/F0001D20240306080100-01.run") + earlier,
                   QStringLiteral("KeptRuns/notes.run.damaged (nicht von diesem Programm versiegelt)")})});
}

// Thirty files named as kept runs of centrifuges at bus addresses 10 to 39, none of them a
// sealed run: each is told by its place and why, never as a run of a centrifuge that its
// name pretends.
TEST_F(RunStorage, PlantedFilesAreToldByTheirPlaceAlone)
{
    const QStringList planted = plantKeptRunLookalikes(keptRunFolder(dataFolder()));
    ASSERT_EQ(planted.size(), 30);
    QStringList places;
    for (const QString& name : planted)
        places << QStringLiteral("KeptRuns/%1/%2.damaged (nicht von diesem Programm versiegelt)")
                      .arg(ConfigurationHandler->getInstallationId(), name);
    EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
    EXPECT_EQ(windows.warnings, QStringList{setAsideWarning(places)});
}

// Entries in the kept-run folder that no program writes there: a link to a pipe that no
// program writes and to the endless /dev/zero, a pipe, a folder, a file larger than any
// run.  The start opens none of them such that it waits or reads without end: each is set
// aside and told, and the start goes on.
TEST_F(RunStorage, EntriesThatAreNoKeptFilesDoNotHoldUpTheStart)
{
    const QString folder = keptRunFolder(dataFolder());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, folder + QStringLiteral("F0001D20240305080100-01.run")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("F0001D20240305080100-02.run")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("pipe.run")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("folder.run")));
    QFile large(folder + QStringLiteral("large.run"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(THeldFile::maxSize + 1));
    large.close();

    // Should the start wait on a pipe after all, a writer that comes and goes at the deadline
    // ends the wait, so that the test fails rather than hangs.
    std::mutex mutex;
    std::condition_variable started;
    bool restored = false;
    bool waited = false;
    std::thread deadline([&] {
        std::unique_lock lock(mutex);
        if (started.wait_for(lock, std::chrono::seconds(30), [&] { return restored; }))
            return;
        waited = true;
        for (const QString& end : {pipe, folder + QStringLiteral("pipe.run")})
            ::close(::open(QFile::encodeName(end).constData(), O_RDWR | O_NONBLOCK));
    });
    const bool allStored = TKeptRunStore(*links).restoreKeptRuns();
    {
        const std::lock_guard lock(mutex);
        restored = true;
    }
    started.notify_all();
    deadline.join();
    EXPECT_FALSE(waited) << "the start waited on a pipe";
    EXPECT_TRUE(allStored);

    ASSERT_EQ(windows.warnings.size(), 1);
    const QString prefix = QStringLiteral("KeptRuns/%1/").arg(ConfigurationHandler->getInstallationId());
    EXPECT_EQ(windows.warnings.front(),
              setAsideWarning({prefix + QStringLiteral("F0001D20240305080100-01.run.damaged (keine gewöhnliche "
                                                       "Datei)"),
                               prefix + QStringLiteral("F0001D20240305080100-02.run.damaged (keine gewöhnliche "
                                                       "Datei)"),
                               prefix + QStringLiteral("folder.run.damaged (keine gewöhnliche Datei)"),
                               prefix + QStringLiteral("large.run.damaged (Datei zu groß)"),
                               prefix + QStringLiteral("pipe.run.damaged (keine gewöhnliche Datei)")}));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.run")}, QDir::AllEntries | QDir::System).isEmpty());
    EXPECT_TRUE(newRunIds().empty());
}

// A kill came after a run's commit and before its exports: its kept file is left, and its
// flags still ask for the exports.  The next start finds the run stored, writes its exports
// and clears the flags; a start after that, finding the file again, exports nothing more.
TEST_F(RunStorage, ARunKilledBetweenItsCommitAndItsExportsIsExportedAtTheNextStartOnce)
{
    const QString exports = commonData() + QStringLiteral("exports/");
    configureWith([&](TProgramConfiguration& configuration) {
        configuration.runLogFileConfig.createFile = true;
        configuration.runLogFileConfig.directory = exports;
        TExportFileConfig& table = configuration.exportFileConfig;
        table.createFile = true;
        table.directory = exports;
        table.fieldIndex = {1};
        table.fieldHeader = QStringList{QStringLiteral("Beutel")};
        table.fieldAddon1 = table.fieldAddon2 = QStringList{QString()};
        table.fieldActive = {true};
    });
    // The exports' folder cannot be made while the run is stored: as if the program ended
    // right after the commit.
    QFile blocker(exports.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString keptFile = keptRunFolder(dataFolder()) + keptFiles(dataFolder()).front();
    const QByteArray kept = readFile(keptFile);
    acceptRuns();
    at(8, 14);
    pass();
    ASSERT_EQ(newRunIds().size(), 1u);
    const qint64 id = newRunIds().front();
    EXPECT_TRUE(loadRun(id).isLogFilePending());
    RunManager->releaseRun(id);
    cycle.reset();
    writeFile(keptFile, kept);
    ASSERT_TRUE(blocker.remove());

    std::map<QString, QByteArray> exported;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
        EXPECT_EQ(newRunIds().size(), 1u);
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(exports).entryList(QDir::Files))
            files[name] = readFile(exports + name);
        EXPECT_EQ(files.size(), 2u) << "the protocol and the table file";
        if (start == 2) {
            EXPECT_EQ(files, exported) << "exported again";
        }
        exported = files;
        const TRunInformation& run = loadRun(id);
        EXPECT_FALSE(run.isLogFilePending());
        EXPECT_FALSE(run.isExportPending());
        RunManager->releaseRun(id);
        writeFile(keptFile, kept);
    }
}

} // namespace

// A run interrupted while the database is read-only is kept and shown, and stored at the
// next try once the database takes writes again; at the program's end a last try tells
// whether anything would be lost.
TEST_F(RunStorage, ARunRefusedByAReadOnlyDatabaseIsStoredAtTheNextTry)
{
    tZentrifugendaten& second = addDevice(2);
    startRun(800);
    setDatabaseReadOnly(true);
    at(8, 4);
    cycle->interruptInstrumentCycle(device(), TBusStopCause::Requested);
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    ASSERT_EQ(windows.warnings.size(), 1);
    EXPECT_TRUE(windows.warnings.front().contains(QStringLiteral("Busadresse 1 (Prozessstart 05.03.2024 08:01)")));
    EXPECT_FALSE(cycle->keptRuns().storeKeptRuns(TLockWait::Wait)) << "still read-only";
    EXPECT_TRUE(newRunIds().empty());

    // The next poll cycle, at whichever device it hands on first.
    setDatabaseReadOnly(false);
    at(8, 5);
    cycle->executeInstrumentCycle(second);
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 1u);
    const TRunInformation& run = loadRun(ids.front());
    EXPECT_EQ(run.getBagCount(), 2);
    EXPECT_FALSE(run.LOGFILE.isEmpty());
    EXPECT_TRUE(cycle->keptRuns().storeKeptRuns(TLockWait::Wait));
}

// Another connection holds the database's write lock.  The poll's store waits for it only
// briefly: the run is kept, told as held up by another program, and stored at the first
// cycle after the lock, which keeps the poll on its grid.  Windows wait for such a lock the
// full busy time-out.
TEST_F(RunStorage, ARunEndUnderAHeldLockKeepsTheRunRatherThanWaitForTheLock)
{
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        runUntilLidOpens();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, TKeptRunStore::briefLockWaitMs)
            << "the run end waited for the lock as long as windows do";
        EXPECT_EQ(DatabaseHandler->getLockWait(), TSqliteConnection::defaultBusyTimeoutMs)
            << "windows do not wait for a lock";

        at(8, 14);
        waitedBefore = DatabaseHandler->getLockWaitedMs();
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, TKeptRunStore::briefLockWaitMs);
        ASSERT_EQ(windows.warnings.size(), 1);
        EXPECT_TRUE(windows.warnings.front().contains(QStringLiteral(
            "konnte nicht gespeichert werden (Datenbank von einem anderen Programm gesperrt, Fehlercode")))
            << windows.warnings.front().toStdString();
    }
    EXPECT_TRUE(newRunIds().empty());

    at(8, 15);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(newRunIds().size(), 1u);
}

// The database was opened on another file whose lists the program has not read yet (another
// program held it, and let go before the next tick): a run that ends meanwhile names records
// by the ids of the file before, so it is kept, told why, and read again from its file once
// the lists are read from the file open, checked against it, and stored.
TEST_F(RunStorage, ARunEndingBeforeTheFileOpenedIsReadIsKeptUntilItIs)
{
    ASSERT_NO_FATAL_FAILURE(openUnread(databaseFile()));
    runUntilLidOpens();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    at(8, 14);
    pass();
    ASSERT_EQ(windows.warnings.size(), 1);
    EXPECT_TRUE(windows.warnings.front().contains(QStringLiteral(
        "konnte nicht gespeichert werden (Datenverzeichnis gewechselt, seine Stammdaten noch nicht gelesen)")))
        << windows.warnings.front().toStdString();
    EXPECT_TRUE(newRunIds().empty());

    ASSERT_TRUE(MasterData->reloadDue());
    at(8, 15);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    expectStoredOnceWithItsValues();
}

// A run kept when the database is closed for another file names records of the file before,
// which the new file may hold as other records under the same ids: it stays kept in its file
// in the data folder before, told so, and the next start there stores it, once, with its
// values.
TEST_F(RunStorage, ARunKeptAtAChangeOfFilesStaysForTheNextStartOnItsDataFolder)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    acceptRuns();
    cycle->keptRuns().leaveToTheFileBefore();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(RunManager->findRun(-1), nullptr);
    EXPECT_EQ(keptFiles(dataFolder()).size(), 1);
    EXPECT_TRUE(valueFiles().isEmpty());
    ASSERT_FALSE(windows.warnings.isEmpty());
    EXPECT_TRUE(windows.warnings.back().contains(QStringLiteral(
        "bleibt wegen des Wechsels des Datenverzeichnisses im bisherigen Datenverzeichnis gesichert")))
        << windows.warnings.back().toStdString();
    at(8, 14);
    pass();
    EXPECT_TRUE(newRunIds().empty());

    cycle.reset();
    createCycle(*links);
    EXPECT_TRUE(cycle->keptRuns().restoreKeptRuns());
    expectStoredOnceWithItsValues();
}

// Two installations' files, the other's made from this one's as it stood, each with a version
// of a record written since under the same id: the product, the instrument or the user a run
// ran with here is another record there.  Taken up against that file, at a start or at the
// catch-up once the file the database was opened on while the run ended is read, the kept run
// is never stored there, but set aside and told why.
TEST_F(RunStorage, AKeptRunIsNeverStoredIntoAFileThatHoldsOtherRecordsUnderItsIds)
{
    const QString otherFile = dir.filePath(QStringLiteral("andere/Quorlane.data"));
    const QString otherRecords =
        QStringLiteral("Datenbank enthält nicht die Datensätze, mit denen der Lauf aufgezeichnet wurde");
    const qint64 busOne = InstrumentManager->getInstrumentIdByBusAddress(1);
    struct Case
    {
        const char* name;
        // A new version of the record here, and one of another record there: their ids.
        std::function<qint64()> changeHere;
        std::function<qint64(TAnotherInstallation& other)> changeThere;
        // The prepared run takes the record here.
        std::function<void(qint64 id)> use;
    };
    const Case cases[] = {
        {"the product",
         [] {
             return changeProduct(QStringLiteral("PRG002"), [](TProductInformation& row) { row.DESCRIPTION += u'2'; });
         },
         [](TAnotherInstallation& other) { return other.changeProduct(QStringLiteral("PRG005")); }, [](qint64) {}},
        {"the instrument",
         [&] { return changeInstrument(busOne, [](TInstrumentInformation& row) { row.DESCRIPTION += u'2'; }); },
         [](TAnotherInstallation& other) { return other.changeInstrument(1); },
         [this](qint64 id) { device().instrumentId = id; }},
        {"the loading user",
         [] { return changeUser(QStringLiteral("USR001"), [](TUserInformation& row) { row.LAST_NAME += u'2'; }); },
         [](TAnotherInstallation& other) { return other.changeUser(QStringLiteral("USR005")); },
         [this](qint64) { enterLoadingUser(QStringLiteral("USR001")); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 ranWith = 0;
        {
            TAnotherInstallation other(otherFile, databaseFile());
            ranWith = c.changeHere();
            ASSERT_EQ(c.changeThere(other), ranWith) << "the same id names another record there";
        }
        const qint64 runsThere = runCountIn(otherFile);
        const auto runToTheLidOpening = [&] {
            prepareRun();
            c.use(ranWith);
            startPreparedRun(800);
            numberRun(++number);
            turnUntilLidOpens();
        };

        // A start on the other file.
        refuseRuns();
        runToTheLidOpening();
        ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
        const QString kept = keptFiles(dataFolder()).front();
        cycle.reset();
        acceptRuns();
        ASSERT_NO_FATAL_FAILURE(workOn(otherFile));
        windows.warnings.clear();
        windows.warningShown = false;
        EXPECT_TRUE(TKeptRunStore(*links).restoreKeptRuns());
        EXPECT_EQ(windows.warnings, QStringList{setAsideWarning({setAsideLine(kept, otherRecords)})});
        EXPECT_EQ(runCountIn(otherFile), runsThere);

        // The catch-up after a change to the other file, whose lists were not read yet when the
        // run ended.
        ASSERT_NO_FATAL_FAILURE(workOn(databaseFile()));
        createCycle(*links);
        ASSERT_NO_FATAL_FAILURE(openUnread(otherFile));
        runToTheLidOpening();
        ASSERT_EQ(keptFiles(dataFolder()), QStringList{kept});
        ASSERT_TRUE(MasterData->reloadDue());
        windows.warnings.clear();
        at(8, 15);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
        EXPECT_EQ(windows.warnings, QStringList{setAsideWarning({setAsideLine(kept, otherRecords)})});
        EXPECT_EQ(runCountIn(otherFile), runsThere);
        windows.warningShown = false;
        ASSERT_NO_FATAL_FAILURE(workOn(databaseFile()));
    }
    EXPECT_TRUE(newRunIds().empty());
}

// Taken up against a file that holds the very rows it ran with, a kept run is stored there
// once: in its own file at a start, though the product, the instrument or the user it ran
// with was changed since (its version of it now an older, inactive row, which the user list
// answers with the version that replaced it), and in an exact copy of that file at the
// catch-up after a change to it.
TEST_F(RunStorage, AKeptRunIsStoredOnceIntoAFileThatHoldsTheRowsItRanWith)
{
    struct Case
    {
        const char* name;
        // A new version of the record: its id.
        std::function<qint64()> change;
        // The prepared run takes the record.
        std::function<void(qint64 id)> use;
        qint64 TRunInformation::*storedAs;
    };
    const Case cases[] = {
        {"the product",
         [] {
             return changeProduct(QStringLiteral("PRG002"),
                                  [](TProductInformation& row) { row.DESCRIPTION += u'2'; });
         },
         [](qint64) {}, &TRunInformation::PRODUCT_ID},
        {"the instrument",
         [] {
             return changeInstrument(InstrumentManager->getInstrumentIdByBusAddress(1),
                                     [](TInstrumentInformation& row) { row.DESCRIPTION += u'2'; });
         },
         [this](qint64 id) { device().instrumentId = id; }, &TRunInformation::INSTRUMENT_ID},
        {"the loading user",
         [] {
             return changeUser(QStringLiteral("USR001"),
                               [](TUserInformation& row) { row.LAST_NAME += u'2'; });
         },
         [this](qint64) { enterLoadingUser(QStringLiteral("USR001")); }, &TRunInformation::LOAD_USER_ID},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 ranWith = c.change();
        createCycle(*links);
        refuseRuns();
        prepareRun();
        c.use(ranWith);
        startPreparedRun(800);
        numberRun(++number);
        turnUntilLidOpens();
        ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
        cycle.reset();
        acceptRuns();
        EXPECT_NE(c.change(), ranWith);
        const std::size_t storedBefore = newRunIds().size();
        createCycle(*links);
        EXPECT_TRUE(cycle->keptRuns().restoreKeptRuns());
        ASSERT_EQ(newRunIds().size(), storedBefore + 1);
        EXPECT_EQ(loadRun(newRunIds().back()).*c.storedAs, ranWith);
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty()) << "set aside";
    }

    const QString copy = dir.filePath(QStringLiteral("kopie/Quorlane.data"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(QFile::copy(databaseFile(), copy));
    const qint64 runsThere = runCountIn(copy);
    ASSERT_NO_FATAL_FAILURE(openUnread(copy));
    startRun(800);
    numberRun(++number);
    turnUntilLidOpens();
    ASSERT_TRUE(MasterData->reloadDue());
    at(8, 15);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(runCountIn(copy), runsThere + 1);
    EXPECT_EQ(newRunIds().size(), std::size(cases)) << "stored into another file than the one open";
    EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
}

// Three centrifuges end their runs in one poll cycle while another connection holds the
// database's write lock.  Only the first store waits for it: whatever holds the lock holds
// it for the others too, and a wait for each would push the poll off its grid.  The first
// cycle after the lock stores all three.
TEST_F(RunStorage, RunEndsOfOneCycleUnderAHeldLockWaitOnceTogether)
{
    TInstrumentInformation third;
    third.DEVICETYPE_ID = device().setup.DEVICETYPE_ID;
    third.OPERATION_MODE = int(OperationMode::Logging);
    third.SERIAL_NUMBER = QStringLiteral("00000003");
    third.DESCRIPTION = QStringLiteral("Velocor K4 Bus 3");
    third.setUseFieldbus(true);
    third.FIELDBUS_ADDRESS = 3;
    ASSERT_TRUE(DatabaseHandler->addInstrument(third));
    ASSERT_TRUE(InstrumentManager->loadInstruments());
    const std::vector<tZentrifugendaten*> records{&device(), &addDevice(2), &addDevice(3)};
    for (tZentrifugendaten* record : records) {
        selectDevice(*record);
        startRun(800);
        turnUntilStopped();
    }
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        at(8, 13);
        for (tZentrifugendaten* record : records) {
            selectDevice(*record);
            lid(LidState::Open);
            pass();
        }
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 3);
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, TKeptRunStore::briefLockWaitMs);
    }
    at(8, 14);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(newRunIds().size(), 3u);
}

// A start cannot look up the earlier version of the instrument that a kept run names: another
// connection holds the database exclusively, or its reads fail with an I/O error (a shared
// workspace whose server stops answering).  Only the database's answer that a record is not
// there speaks against the file: a lookup that failed leaves it where it is, told as a run
// not stored yet, and the first try whose reads work stores the run and tells so.
TEST_F(RunStorage, AKeptRunWhoseChecksCannotReadTheDatabaseIsTriedAgain)
{
    ASSERT_TRUE(TFailingDatabaseReads::installLayer());
    ASSERT_TRUE(DatabaseHandler->openDatabase(databaseFile()));
    const struct
    {
        const char* name;
        std::function<void(const std::function<void()>& restore)> failing;
    } cases[] = {
        {"another program's exclusive lock",
         [this](const std::function<void()>& restore) {
             THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
             ASSERT_TRUE(lock.isHeld());
             restore();
         }},
        {"an I/O error",
         [](const std::function<void()>& restore) {
             const TFailingDatabaseReads failingReads;
             restore();
         }},
    };
    const qint64 ranOn = InstrumentManager->getInstrumentIdByBusAddress(1);
    changeInstrument(ranOn, [](TInstrumentInformation& instrument) { instrument.DESCRIPTION += u'2'; });
    device().instrumentId = ranOn;
    int minute = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList kept = keepRefusedRun(minute);
        ASSERT_EQ(kept.size(), 1);
        const std::size_t storedBefore = newRunIds().size();
        windows.warnings.clear();
        TKeptRunStore store(*links);
        c.failing([&] { EXPECT_FALSE(store.restoreKeptRuns()); });
        EXPECT_EQ(keptFiles(dataFolder()), kept) << "set aside";
        EXPECT_EQ(store.getKeptRunCount(), 1);
        ASSERT_FALSE(windows.warnings.isEmpty());
        EXPECT_TRUE(windows.warnings.back().contains(
            QStringLiteral("Busadresse 1 (Prozessstart 05.03.2024 08:01) konnte nicht gespeichert werden")))
            << windows.warnings.back().toStdString();

        EXPECT_TRUE(store.storeKeptRuns(TLockWait::Brief));
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());
        expectStoredAfter(storedBefore, minute);
        EXPECT_TRUE(windows.warnings.back().contains(QStringLiteral("doch gespeichert")))
            << windows.warnings.back().toStdString();
        minute += 2;
    }
}

// Another program reads the database just as the run is stored, as a second installation
// on a shared workspace does, and ends its read while the store waits for it: a refusal that
// short is no failure, and nobody is told of it.
TEST_F(RunStorage, AStoreThatAReaderHoldsUpForAMomentIsNotTold)
{
    startRun(800);
    turnUntilStopped();
    std::promise<void> reading;
    bool storeWaited = false;
    std::thread reader([&] {
        TSqliteConnection connection;
        TResultTable rows;
        const bool held = connection.open(databaseFile(), TSqliteConnection::OpenMode::ReadOnly) &&
                          connection.execute(QStringLiteral("BEGIN")) &&
                          connection.query(QStringLiteral("SELECT count(*) AS N FROM RUNS"), {}, rows);
        reading.set_value();
        if (!held)
            return;
        storeWaited = awaitWaitingWriter(databaseFile());
        EXPECT_TRUE(connection.execute(QStringLiteral("COMMIT")));
    });
    reading.get_future().wait();
    at(8, 13);
    lid(LidState::Open);
    pass();
    reader.join();
    EXPECT_TRUE(storeWaited) << "the store never met the reader";
    EXPECT_EQ(newRunIds().size(), 1u) << "the store did not wait out the reader";
    at(8, 14);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(newRunIds().size(), 1u);
    EXPECT_TRUE(windows.warnings.isEmpty()) << windows.warnings.join(u'\n').toStdString();
}
