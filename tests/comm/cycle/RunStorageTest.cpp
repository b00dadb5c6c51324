#include "tests/comm/cycle/CycleFixture.h"
#include "tests/support/FileModes.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/KeptRunFiles.h"

#include "comm/ActualValueFileClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"

#include <QDir>
#include <QDirIterator>
#include <csignal>
#include <sys/resource.h>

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

    // Runs of one centrifuge at the same times are told apart by their bags here, so that no
    // run is taken for another's twin.
    void numberRun(int number) { device().prozessdaten.bags[0] = "BAG-RUN-" + QByteArray::number(number); }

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
        ASSERT_EQ(windows.warnings.size(), 1);
        EXPECT_EQ(windows.warnings.front(),
                  QStringLiteral(
                      "Fehler bei der Speicherung von Laufdaten!\r\n"
                      "Der Lauf der Zentrifuge mit der Busadresse 1 (Prozessstart 05.03.2024 08:01) konnte "
                      "nicht gespeichert werden (Istwerte nicht schreibbar). Er ist gesichert; die Software "
                      "versucht es bei jedem Abfragezyklus und Programmstart erneut."));

        c.unblock();
        if (HasFatalFailure())
            return;
        at(8, 20 + minute++);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
        std::vector<qint64> after = newRunIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        const TRunInformation& run = loadRun(after.back());
        ASSERT_FALSE(run.LOGFILE.isEmpty());
        EXPECT_EQ(sampleCount(monthFolder() + run.LOGFILE), recorded);
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty()) << "the stored run is kept no longer";
    }
    EXPECT_EQ(QDir(monthFolder()).entryList(QDir::Files).size(), 2) << "only the two runs' value files";
}

// A run the database refuses stays with the cycle and is stored again at the next poll
// cycle; the operator is told once in the warning window, not at every try.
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
    ASSERT_EQ(windows.warnings.size(), 1);
    EXPECT_TRUE(windows.warnings.front().startsWith(QStringLiteral(
        "Fehler bei der Speicherung von Laufdaten!\r\nDer Lauf der Zentrifuge mit der Busadresse 1 "
        "(Prozessstart 05.03.2024 08:01) konnte nicht gespeichert werden (Fehlercode ")))
        << windows.warnings.front().toStdString();
    EXPECT_TRUE(windows.warnings.front().endsWith(QStringLiteral(
        "). Er ist gesichert; die Software versucht es bei jedem Abfragezyklus und Programmstart erneut.")));
    EXPECT_TRUE(windows.messages.isEmpty());
    EXPECT_EQ(device().cycleStep, 2) << "the centrifuge goes on with the next run";

    pass();
    at(8, 15);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    startRun(800);
    numberRun(2);
    turnUntilLidOpens();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 2);
    EXPECT_EQ(windows.warnings.size(), 1) << "told once";
    EXPECT_TRUE(newRunIds().empty());

    acceptRuns();
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 2) << "the same poll cycle does not try again";
    at(8, 16);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 2u);
    const TRunInformation& first = loadRun(ids.front());
    EXPECT_EQ(first.getBagCount(), 2);
    EXPECT_EQ(first.LOGFILE, QStringLiteral("F0001C01D20240305080100.log"));
    EXPECT_EQ(loadRun(ids.back()).LOGFILE, QStringLiteral("F0001C02D20240305080100.log"));
    for (qint64 key : {qint64(-1), qint64(-2)})
        EXPECT_EQ(RunManager->findRun(key), nullptr) << "released once stored";
    EXPECT_TRUE(keptFiles(dataFolder()).isEmpty());

    // A new failure after everything was stored is told again.
    refuseRuns();
    runUntilLidOpens();
    EXPECT_EQ(windows.warnings.size(), 2);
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
// The start takes up only its own installation's runs: it neither stores that run nor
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

// Two programs of this installation on one workspace (two users of the computer): the
// one holds a refused run when the other starts, takes it up and stores it.  The holder's
// next try finds its run stored and does not store it again.
TEST_F(RunStorage, ATryAfterTheFirstFindsItsRunStoredMeanwhile)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
    acceptRuns();

    TKeptRunStore starting(anotherProgram(std::nullopt));
    EXPECT_TRUE(starting.restoreKeptRuns());
    ASSERT_EQ(newRunIds().size(), 1u);

    at(8, 14);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    expectStoredOnceWithItsValues();
}

// Runs kept straight in "KeptRuns", before each installation had a folder of its own, are
// no run of any installation that runs now: the first start takes each over and stores it.
TEST_F(RunStorage, AStartTakesOverARunKeptOutsideAnyInstallationsFolder)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString name = keptFiles(dataFolder()).front();
    ASSERT_TRUE(QFile::rename(keptRunFolder(dataFolder()) + name, sharedKeptRunFolder(dataFolder()) + name));
    cycle.reset();
    acceptRuns();

    TKeptRunStore starting(*links);
    EXPECT_TRUE(starting.restoreKeptRuns());
    EXPECT_FALSE(QFileInfo::exists(sharedKeptRunFolder(dataFolder()) + name));
    expectStoredOnceWithItsValues();
}

// A kept file that cannot be read back holds no run to store: it is renamed aside, kept for
// a person to look at, and told of, by its place in the data folder; the next start reads it
// no more.
TEST_F(RunStorage, AKeptFileThatCannotBeReadIsSetAsideAndTold)
{
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(keptFiles(dataFolder()).size(), 1);
    const QString name = keptFiles(dataFolder()).front();
    const QByteArray sound = readFile(keptRunFolder(dataFolder()) + name);
    cycle.reset();
    const QString setAside = name + QStringLiteral(".damaged");
    const QString told =
        QStringLiteral(
            "Fehler bei der Speicherung von Laufdaten!\r\nDie Datei eines gesicherten Laufs ist "
            "nicht lesbar; der Lauf kann nicht gespeichert werden. Die Datei bleibt zur Prüfung im "
            "Datenverzeichnis erhalten:\r\nKeptRuns/%1/")
            .arg(ConfigurationHandler->getInstallationId()) +
        setAside;
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut short", sound.left(sound.size() / 2)},
        {"empty", QByteArray()},
        {"no run in it", R"({"busAddress":1,"samples":[]})"},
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

// Another connection holds the database's write lock.  The poll's store does not wait for
// it: the run is kept at once and stored at the first cycle after the lock, which keeps the
// poll on its grid.  Windows still wait for such a lock.
TEST_F(RunStorage, ARunEndUnderAHeldLockKeepsTheRunRatherThanWaitForTheLock)
{
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        runUntilLidOpens();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_EQ(DatabaseHandler->getLastLockWait(), 0) << "the run end waited for the lock";
        EXPECT_TRUE(DatabaseHandler->isLockWaiting()) << "windows no longer wait for a lock";

        at(8, 14);
        pass();
        EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 1);
        EXPECT_EQ(DatabaseHandler->getLastLockWait(), 0) << "the next cycle waited for the lock";
    }
    EXPECT_TRUE(newRunIds().empty());

    at(8, 15);
    pass();
    EXPECT_EQ(cycle->keptRuns().getKeptRunCount(), 0);
    EXPECT_EQ(newRunIds().size(), 1u);
}
