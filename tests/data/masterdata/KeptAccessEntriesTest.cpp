// Access-history entries that the database has not taken are on the disk before the program
// goes on: a kill loses none, the next start on their file writes each once, with the time it
// happened, in order, and no start writes one into another file, nor under an id that names
// another row there.  A kill is the program's objects dropped without their end, and its
// connection with them.
#include "data/AccessHistoryManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/FileSealClass.h"
#include "data/MasterDataClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/AnotherInstallation.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/InstrumentFixture.h"
#include "tests/support/PcUsers.h"
#include "tests/support/StoredAccessEvents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {

// What one run of the program holds of the database, over the test's handler.
struct TProgramData
{
    TProgramData(TDatabaseHandler& handler, const TRegistryHandler& registry, const TClock& clock,
                 const QString& keptFolder)
        : history(handler, registry, clock), setups(handler), instruments(handler, setups),
          users(handler, clock), products(handler, setups), resultCodes(handler),
          bagSchedules(handler, products, clock),
          masterData(handler, {setups, instruments, users, products, resultCodes, bagSchedules, history})
    {
        history.setKeptEntryFolder(keptFolder);
        users.setAccessHistoryManager(&history);
        history.OnFileTold = [this](const TKeptAccessEntryFiles::TFileNote& note) { told.push_back(note); };
    }

    TAccessHistoryManager history;
    TSetupManager setups;
    TInstrumentManager instruments;
    TUserManager users;
    TProductManager products;
    TResultCodeManager resultCodes;
    TBagScheduleManager bagSchedules;
    TMasterData masterData;
    std::vector<TKeptAccessEntryFiles::TFileNote> told;
};

// Two database files; "anna" may log on at the first.  The program started on the first.
class KeptAccessEntries : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        // What counts is where the entries go, not how long a start waits for the lock.
        handler.setLockWait(0);
        TUserInformation anna = pcUser(QStringLiteral("anna"), QStringLiteral("Kennwort#2"), clock.now());
        ASSERT_TRUE(handler.addUser(anna));
        annaId = anna.ID;
        start(database);
    }
    void TearDown() override
    {
        program.reset();
        VersioningTest::TearDown();
    }

    // The database opened and every list read from it, as the boot does.
    void start(const QString& file)
    {
        program = std::make_unique<TProgramData>(handler, registry, clock, keptFolder);
        ASSERT_TRUE(program->masterData.openAnotherFile(file));
    }
    // The process ends at once: its objects without their end, its connection with it.
    void kill()
    {
        program.reset();
        handler.closeDatabase();
    }

    QStringList keptFiles() const { return QDir(keptFolder).entryList({QStringLiteral("*.entry")}); }

    // Anna logs on, "annna" fails, anna logs off, a minute apart; none is written.
    void logOnFailAndLogOff()
    {
        EXPECT_FALSE(program->history.logAccessEvent(aeLogOn, 0, annaId));
        clock.advanceMinutes(1);
        EXPECT_FALSE(program->history.logAccessEventForName(QStringLiteral("annna"), aeLogOnFailed, 40206));
        clock.advanceMinutes(1);
        EXPECT_FALSE(program->history.logAccessEvent(aeLogOff, 0, annaId));
    }

    QString anna() const { return QString::number(annaId); }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The administrator of a file made from the template, given a password of that
    // installation's own, as the first log-on's change gives it; the row's id.
    static qint64 giveAdministratorAPassword(TDatabaseHandler& database, const QString& file,
                                             const QString& password)
    {
        TUserInformation administrator;
        administrator.ID =
            DatabaseFiles::select(file, QStringLiteral("SELECT ID FROM USERS WHERE DATASET_ACTIVE <> 0 AND "
                                                       "LOG_ON_NAME = 'Administrator'"))
                .fieldAsInteger(QStringLiteral("ID"));
        EXPECT_TRUE(database.getUser(administrator));
        administrator.PASSWORD_HASH = TUserManager::hashPasswordSha256(
            TUserManager::buildPasswordSalt(administrator.LAST_PSW_CHANGE), password);
        administrator.setNewPswRequested(false);
        EXPECT_TRUE(database.updateUserPassword(administrator));
        return administrator.ID;
    }
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(content), content.size());
    }

    const QString second = files.fromTemplate({}, QStringLiteral("Zweite.data"));
    QTemporaryDir registryDir;
    TRegistryHandler registry{TProgramFolder(registryDir.path()),
                              registryDir.filePath(QStringLiteral("r.reg"))};
    QTemporaryDir keptDir;
    const QString keptFolder = keptDir.filePath(QStringLiteral("KeptAccessEntries/"));
    qint64 annaId = 0;
    std::unique_ptr<TProgramData> program;
};

// The program is killed while another program holds the lock that refuses the entries: a
// start on another file leaves them waiting, the start on their own file writes each once.
TEST_F(KeptAccessEntries, AKillLosesNoEntryAndTheStartOnItsFileWritesEachOnce)
{
    struct KillCase
    {
        const char* name;
        bool duringAChange;
        std::vector<TStoredEvent> expected;
    };
    const KillCase cases[] = {
        {"under another program's lock on the file open",
         false,
         {{aeLogOn, "08:00:00", anna()},
          {aeLogOnFailed, "08:01:00", "annna"},
          {aeLogOff, "08:02:00", anna()}}},
        // The ids are of the file before, whose user list is gone with the program: the
        // person goes by the log-on name they had there.
        {"during a change whose new file another program holds",
         true,
         {{aeLogOn, "08:00:00", "anna"},
          {aeLogOnFailed, "08:01:00", "annna"},
          {aeLogOff, "08:02:00", "anna"}}},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString& target = c.duringAChange ? second : database;
        const QString& other = c.duringAChange ? database : second;
        clock.set(encodeDateTime(2024, 3, 5, 8, 0, 0));
        {
            const THeldDatabaseLock lock(target, THeldDatabaseLock::TKind::Exclusive);
            ASSERT_TRUE(lock.isHeld());
            if (c.duringAChange) {
                program->masterData.closeForAnotherFile();
                EXPECT_FALSE(program->masterData.openAnotherFile(second));
            }
            logOnFailAndLogOff();
            EXPECT_EQ(keptFiles().size(), 3) << "not on the disk before the program went on";
            kill();
        }
        start(other);
        EXPECT_TRUE(storedEvents(other).empty()) << "written into another file";
        EXPECT_EQ(keptFiles().size(), 3);
        kill();
        start(target);
        EXPECT_EQ(storedEvents(target), c.expected);
        EXPECT_TRUE(keptFiles().isEmpty());
        kill();
        start(target);
        EXPECT_EQ(storedEvents(target), c.expected) << "written again";
        EXPECT_TRUE(storedEvents(other).empty());
        DatabaseFiles::run(target, {QStringLiteral("DELETE FROM ACCESS_HISTORY")});
        kill();
        start(database);
    }
}

// Every installation made from one template holds its administrator under the same id, with
// the same time and names; only what each set since, its own password above all, tells the
// rows apart.  An entry taken up from its file, or held through a change of file, goes under
// its user id only where the file it is written into holds the very row the id named when it
// was made, and else under that user's log-on name without the id: an import copies another
// installation's file over the local one, under the same path.
TEST_F(KeptAccessEntries, AnEntryGoesUnderItsIdOnlyWhereTheFileHoldsTheVeryRowItNamed)
{
    enum class TKeeping
    {
        // Under another program's lock on the local file, killed; the file is replaced then.
        KilledUnderALockOnTheFile,
        // During a change to the file, which another program holds, killed.
        KilledDuringAChangeToTheFile,
        // Under another program's lock on the local file, which an import then replaces.
        HeldThroughAnImportOverTheFile,
    };
    struct RowCase
    {
        const char* name;
        TKeeping keeping;
        // The file the entries come to: a copy of the local file, else another installation's.
        bool copyOfTheLocalFile;
    };
    const RowCase cases[] = {
        {"killed under a lock, the file replaced by another installation's",
         TKeeping::KilledUnderALockOnTheFile, false},
        {"killed under a lock, the file replaced by a copy of itself", TKeeping::KilledUnderALockOnTheFile,
         true},
        {"killed during a change to another installation's file", TKeeping::KilledDuringAChangeToTheFile,
         false},
        {"killed during a change to a copy of the local file", TKeeping::KilledDuringAChangeToTheFile, true},
        {"kept through an import of another installation's file", TKeeping::HeldThroughAnImportOverTheFile,
         false},
        {"kept through an import of a copy of the local file", TKeeping::HeldThroughAnImportOverTheFile,
         true},
    };
    kill();
    TAnotherInstallation another(files.path(QStringLiteral("Andere.data")));
    giveAdministratorAPassword(another.database, another.file, QStringLiteral("Andere#Kennwort1"));
    const QString local = files.path(QStringLiteral("Lokal.data"));
    const QString copy = files.path(QStringLiteral("Kopie.data"));
    const QString target = files.path(QStringLiteral("Ziel.data"));
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(files.copyOfTemplate(QStringLiteral("Lokal.data")), local);
        ASSERT_TRUE(handler.openDatabase(local));
        const qint64 administrator =
            giveAdministratorAPassword(handler, local, QStringLiteral("Lokal#Kennwort1"));
        handler.closeDatabase();
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(local, copy));
        const QString& cameFrom = c.copyOfTheLocalFile ? copy : another.file;
        const auto replace = [&](const QString& file) {
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QFile::copy(cameFrom, file));
        };
        clock.set(encodeDateTime(2024, 3, 5, 8, 0, 0));
        start(local);
        const bool duringAChange = c.keeping == TKeeping::KilledDuringAChangeToTheFile;
        QFile::remove(target);
        if (duringAChange) {
            ASSERT_TRUE(QFile::copy(cameFrom, target));
        }
        const QString& written = duringAChange ? target : local;
        {
            const THeldDatabaseLock lock(written, THeldDatabaseLock::TKind::Exclusive);
            ASSERT_TRUE(lock.isHeld());
            if (duringAChange) {
                program->masterData.closeForAnotherFile();
                EXPECT_FALSE(program->masterData.openAnotherFile(target));
            }
            EXPECT_FALSE(program->history.logAccessEvent(aeLogOn, 0, administrator));
            clock.advanceMinutes(1);
            EXPECT_FALSE(program->history.logAccessEvent(aeLogOff, 0, administrator));
            if (c.keeping != TKeeping::HeldThroughAnImportOverTheFile)
                kill();
        }
        if (c.keeping == TKeeping::HeldThroughAnImportOverTheFile) {
            program->masterData.closeForAnotherFile();
            ASSERT_NO_FATAL_FAILURE(replace(local));
            EXPECT_TRUE(program->masterData.openAnotherFile(local));
        } else {
            if (!duringAChange) {
                ASSERT_NO_FATAL_FAILURE(replace(local));
            }
            start(written);
        }
        const QString user =
            c.copyOfTheLocalFile ? QString::number(administrator) : QStringLiteral("Administrator");
        EXPECT_EQ(storedEvents(written),
                  (std::vector<TStoredEvent>{{aeLogOn, "08:00:00", user}, {aeLogOff, "08:01:00", user}}));
        EXPECT_TRUE(keptFiles().isEmpty());
        kill();
    }
}

// Killed between the commit of the entries' rows and the removal of their files, the
// program leaves both: the next start finds the rows and writes only the entry that was
// still refused.
TEST_F(KeptAccessEntries, AnEntryWhoseRowIsInIsNotWrittenAgainAfterAKill)
{
    std::map<QString, QByteArray> beforeTheirRows;
    {
        const THeldDatabaseLock lock(database);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_FALSE(program->history.logAccessEvent(aeLogOn, 0, annaId));
        clock.advanceMinutes(1);
        EXPECT_FALSE(program->history.logAccessEventForName(QStringLiteral("annna"), aeLogOnFailed, 40206));
        for (const QString& name : keptFiles())
            beforeTheirRows[name] = readFile(keptFolder + name);
    }
    ASSERT_EQ(beforeTheirRows.size(), 2u);
    EXPECT_TRUE(program->history.writeKeptEntries());
    EXPECT_TRUE(keptFiles().isEmpty());
    clock.advanceMinutes(1);
    {
        const THeldDatabaseLock lock(database);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_FALSE(program->history.logAccessEvent(aeLogOff, 0, annaId));
        kill();
    }
    for (const auto& [name, content] : beforeTheirRows)
        writeFile(keptFolder + name, content);

    start(database);
    EXPECT_EQ(storedEvents(database), (std::vector<TStoredEvent>{{aeLogOn, "08:00:00", anna()},
                                                                 {aeLogOnFailed, "08:01:00", "annna"},
                                                                 {aeLogOff, "08:02:00", anna()}}));
    EXPECT_TRUE(keptFiles().isEmpty());
}

// Only an entry this program sealed is ever written: a file that is not one, whatever is
// wrong with it, is set aside under a name no start reads and told with why, and the
// entries beside it are written.
TEST_F(KeptAccessEntries, AFileThatIsNoSealedEntryIsSetAsideToldAndNeverWritten)
{
    const QString notSealed =
        QStringLiteral("nicht von diesem Programm versiegelt, verändert oder unvollständig");
    const TFileSeal seal(QByteArrayLiteral("Quorlane kept access entry\n"),
                         [this](const QByteArray& stream) { return handler.createFingerprint(stream); });
    struct FaultCase
    {
        const char* name;
        std::function<void(const QString& path)> spoil;
        QString reason;
    };
    const FaultCase cases[] = {
        {"cut off", [](const QString& path) { writeFile(path, readFile(path).chopped(12)); }, notSealed},
        {"changed",
         [](const QString& path) {
             writeFile(path, readFile(path).replace("\"event\":110", "\"event\":100"));
         },
         notSealed},
        {"without its seal",
         [](const QString& path) {
             const QByteArray content = readFile(path);
             writeFile(path, content.mid(content.indexOf('\n') + 1));
         },
         notSealed},
        {"sealed, but no entry",
         [&](const QString& path) { writeFile(path, seal.sealed(R"({"event":110,"database":""})")); },
         QStringLiteral("kein Eintrag der Anmeldehistorie")},
        {"a folder",
         [](const QString& path) {
             QFile::remove(path);
             QDir().mkpath(path);
         },
         QStringLiteral("keine gewöhnliche Datei")},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(encodeDateTime(2024, 3, 5, 8, 0, 0));
        {
            const THeldDatabaseLock lock(database);
            ASSERT_TRUE(lock.isHeld());
            EXPECT_FALSE(
                program->history.logAccessEventForName(QStringLiteral("mallory"), aeLogOnFailed, 40206));
            clock.advanceMinutes(1);
            EXPECT_FALSE(program->history.logAccessEvent(aeLogOff, 0, annaId));
            kill();
        }
        ASSERT_EQ(keptFiles().size(), 2);
        const QString spoilt = keptFolder + keptFiles().front();
        c.spoil(spoilt);

        start(database);
        EXPECT_EQ(storedEvents(database), (std::vector<TStoredEvent>{{aeLogOff, "08:01:00", anna()}}));
        ASSERT_EQ(program->told.size(), 1u);
        EXPECT_EQ(program->told.front().place, spoilt + QStringLiteral(".damaged"));
        EXPECT_EQ(program->told.front().reason, c.reason);
        EXPECT_TRUE(program->told.front().setAside);
        EXPECT_TRUE(QFileInfo::exists(spoilt + QStringLiteral(".damaged")));
        EXPECT_TRUE(keptFiles().isEmpty());

        kill();
        start(database);
        EXPECT_TRUE(program->told.empty()) << "read again";
        EXPECT_EQ(storedEvents(database).size(), 1u);
        DatabaseFiles::run(database, {QStringLiteral("DELETE FROM ACCESS_HISTORY")});
        ASSERT_TRUE(QDir(keptFolder).removeRecursively());
    }
}

// What the end of the program settles: its own log-off, taken back with its file when the
// end is called off; and the rest, left in their files when it ends, for the next start.
TEST_F(KeptAccessEntries, TheEndTakesItsOwnEntryBackAndLeavesTheRestToTheNextStart)
{
    {
        const THeldDatabaseLock lock(database);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_FALSE(program->history.logAccessEvent(aeLogOff, 0, annaId));
        clock.advanceMinutes(1);
        EXPECT_FALSE(program->history.logAccessEvent(aeLogOffAtProgramEnd, 0, 8));
        EXPECT_TRUE(program->history.isEntryKept(aeLogOffAtProgramEnd, 8));
        EXPECT_FALSE(program->history.isEntryKept(aeLogOffAtProgramEnd, annaId));
        EXPECT_EQ(keptFiles().size(), 2);

        program->history.withdrawKeptEntry(aeLogOffAtProgramEnd, 8);
        EXPECT_FALSE(program->history.isEntryKept(aeLogOffAtProgramEnd, 8));
        EXPECT_EQ(program->history.keptEntryCount(), 1);
        EXPECT_EQ(keptFiles().size(), 1);

        program->history.letGoOfKeptEntries();
        EXPECT_EQ(program->history.keptEntryCount(), 0);
    }
    EXPECT_TRUE(program->history.writeKeptEntries());
    EXPECT_TRUE(storedEvents(database).empty());
    kill();
    start(database);
    EXPECT_EQ(storedEvents(database), (std::vector<TStoredEvent>{{aeLogOff, "08:00:00", anna()}}));
}

} // namespace
