/*
 * Drives the boot manager's start stages on a fixture that lays out the program and data folders,
 * answers message boxes with scripted replies and records every box shown. A test prepares files,
 * runs executeBootSequence, checks the error codes that pass collected, then calls walk(), which
 * turns those codes into boxes and decides whether the start goes on, as the main window does.
 * Before each further pass a test calls createObjects() again and clears boxes.shown, so that box
 * indexes count from that pass. The two free helpers open SQLite files directly to inspect or
 * change a schema without going through the program.
 */
#include "tests/support/BootFixture.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/ui/boot/FatalEndText.h"

#include "data/SqliteConnectionClass.h"
#include "ui/evaluation/RegularExpressionsClass.h"

#include <optional>

namespace {

// Nested entries such as "Reports/RunLogs/Imports" pass isDir only if every level above them
// exists too.
const QStringList dataSubfolders{
    "RunData", "Logging", "Queries", "Reports/RunLogs", "Reports/RunLogs/Imports", "Reports/Export"};

// Read-only, so the check cannot change the file it inspects; false when the open fails, when
// tableExists fails, or when the table is absent; exists is read only after tableExists succeeded.
bool hasTable(const QString& file, const QString& table)
{
    TSqliteConnection db;
    bool exists = false;
    return db.open(file, TSqliteConnection::OpenMode::ReadOnly) && db.tableExists(table, exists) && exists;
}

// A failed ASSERT here returns from this helper only, not from the calling test; SQLite's message
// is streamed so a failed statement shows its reason.
void runSql(const QString& file, const QString& sql)
{
    TSqliteConnection db;
    ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadWrite));
    ASSERT_TRUE(db.execute(sql)) << db.errorMessage().toStdString();
}

class BootManagerTest : public TBootFixture
{
protected:
    // Boots the way the main window does: the stages, then the walk over their codes.
    bool boot()
    {
        BootManager->executeBootSequence();
        return walk();
    }

    // at() throws on a bad index instead of reading past the end; callers assert the box count
    // first.
    QString shownText(std::size_t index) const { return boxes.shown.at(index).text; }

    // An installed start whose configuration checks bag-code lengths against this list.
    void startWithLengthList(const QString& sizes)
    {
        // createObjects() comes after configureBarcodes(), so the pass that follows runs on
        // objects made after the list was written.
        restartInstalled();
        TBarcodeConfig codes;
        codes.checkBagCodeSize = true;
        codes.bagCodeSizeEntry = sizes;
        configureBarcodes(codes);
        createObjects();
    }
};

TEST_F(BootManagerTest, FirstStartCreatesTheDataFolderOnYes)
{
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(boot());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Warning);
    EXPECT_TRUE(
        shownText(0).startsWith(QStringLiteral("Auf diesem Rechner existiert das lokale Datenverzeichnis")));
    for (const QString& sub : dataSubfolders)
        EXPECT_TRUE(QFileInfo(dataFolder() + sub).isDir()) << sub.toStdString();
    // Byte equality shows the first start copies the installation's default files unchanged.
    EXPECT_EQ(readFile(configFile()), readFile(programFolder() + "DefaultData/Quorlane.config"));
    EXPECT_EQ(readFile(databaseFile()), readFile(programFolder() + "DefaultData/Quorlane.data"));
    // The registry was filled from the installation's defaults on the way.
    EXPECT_TRUE(BootManager->isRegistryReady());
    EXPECT_TRUE(QFileInfo::exists(registryFile()));
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
}

TEST_F(BootManagerTest, FirstStartEndsOnNo)
{
    boxes.answer(TMessageAnswer::No);
    EXPECT_FALSE(boot());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(shownText(1), fatalEnd);
    // On No nothing is created, not even the top folder.
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
}

// A missing file of the data folder is restored from the installation data on Yes; No
// ends the start and leaves the folder as it was.
TEST_F(BootManagerTest, MissingDataFileRestoredOnYesFatalOnNo)
{
    // The data file removed, the start of its question, and the single code the pass must collect
    // for it.
    struct Case
    {
        const char* file;
        const char* question;
        int code;
    };
    const Case cases[] = {
        {"Quorlane.data", "Im lokalen Datenverzeichnis fehlt die Datenbankdatei für die", 90003},
        {"Quorlane.config", "Im lokalen Datenverzeichnis fehlen die Konfigurationsdaten für", 90002},
    };
    installDataFolder();
    for (const Case& c : cases) {
        // No runs before Yes for each file, and every run removes the file again, so both answers
        // meet the same missing file.
        for (const TMessageAnswer answer : {TMessageAnswer::No, TMessageAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.file) + (answer == TMessageAnswer::Yes ? " Yes" : " No"));
            createObjects();
            QFile::remove(dataFolder() + c.file);
            // Cleared after createObjects() so index 0 is the first box of this run.
            boxes.shown.clear();
            BootManager->executeBootSequence();
            EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
            boxes.answer(answer);
            const bool booted = walk();
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Warning);
            EXPECT_TRUE(shownText(0).startsWith(QString::fromUtf8(c.question)));
            EXPECT_EQ(booted, answer == TMessageAnswer::Yes);
            // Yes restores the file from the installation data; No leaves it missing.
            EXPECT_EQ(QFileInfo::exists(dataFolder() + c.file), booted);
            // On Yes the question is the only box; on No the last box is the fatal end.
            if (booted)
                EXPECT_EQ(boxes.shown.size(), 1u);
            else
                EXPECT_EQ(boxes.shown.back().text, fatalEnd);
        }
    }
}

TEST_F(BootManagerTest, RestoreWithoutInstallationFileIsFatal)
{
    restartInstalled();
    QFile::remove(configFile());
    // With the installation's copy also gone, Yes has nothing to restore from: the question, the
    // notice of the missing basis file, then the fatal end make three boxes.
    QFile::remove(programFolder() + "DefaultData/Quorlane.config");
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_FALSE(boot());
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_TRUE(shownText(1).startsWith(
        QStringLiteral("Die Datei mit der Basiskonfiguration befindet sich nicht im")));
    EXPECT_EQ(shownText(2), fatalEnd);
}

TEST_F(BootManagerTest, DatabaseWithoutAccessHistoryIsUpgradedOnYes)
{
    restartInstalled();
    runSql(databaseFile(), QStringLiteral("DROP TABLE ACCESS_HISTORY"));
    // Snapshot to prove that No leaves the database byte for byte as it was.
    const QByteArray before = readFile(databaseFile());

    boxes.answer(TMessageAnswer::No);
    EXPECT_FALSE(boot());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(
        shownText(0).startsWith(QStringLiteral("Für die Verwendung der neuen Quorlane Plus Software muss")));
    EXPECT_EQ(readFile(databaseFile()), before);

    createObjects();
    boxes.shown.clear();
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(boot());
    // The question, then an Information box after the upgrade.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].kind, TMessageKind::Information);
    EXPECT_TRUE(hasTable(databaseFile(), QStringLiteral("ACCESS_HISTORY")));
    // The copy made before the upgrade holds the file as it was.
    const QStringList backups = QDir(dataFolder()).entryList({QStringLiteral("*_QUORLANE_DATA.BAK")});
    ASSERT_EQ(backups.size(), 1);
    // The single backup lacks the table, so it was written before the upgrade added it.
    EXPECT_FALSE(hasTable(dataFolder() + backups[0], QStringLiteral("ACCESS_HISTORY")));
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
}

// A registry file whose settings cannot be read is initialised anew from the defaults on
// Yes; No ends the start without touching it.
TEST_F(BootManagerTest, BrokenRegistryReinitialisedOnYesFatalOnNo)
{
    // from is replaced by to in an intact registry file; e.g. turning the dword WndTop into a
    // string gives 80203, renaming the Report subkey gives 80601.
    struct Case
    {
        const char* name;
        QByteArray from;
        QByteArray to;
        const char* question;
        int code;
    };
    const Case cases[] = {
        {"value of the wrong type", "\"WndTop\"=dword:00000032", "\"WndTop\"=\"oben\"",
         "Ein Zugriff auf die Registry hat zu einem Ausnahmefehler geführt.", 80203},
        {"subkey missing", "\\Report]", "\\Berichte]",
         "Ein benötigter Eintrag in der Registry wurde nicht gefunden. Der", 80601},
    };
    installDataFolder();
    const QByteArray good = readFile(registryFile());
    for (const Case& c : cases) {
        for (const TMessageAnswer answer : {TMessageAnswer::No, TMessageAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.name) + (answer == TMessageAnswer::Yes ? " Yes" : " No"));
            // Each run starts from the good bytes, so a Yes run's rewrite does not hide the break
            // from the next run.
            QByteArray broken = good;
            // Guards that the replace below really changes the file; otherwise the case would test
            // an intact registry.
            ASSERT_TRUE(broken.contains(c.from));
            writeFile(registryFile(), broken.replace(c.from, c.to));
            createObjects();
            boxes.shown.clear();
            BootManager->executeBootSequence();
            EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
            EXPECT_FALSE(BootManager->isRegistryReady());
            boxes.answer(answer);
            const bool booted = walk();
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
            EXPECT_EQ(boxes.shown[0].buttons, TMessageButtons::YesNo);
            EXPECT_TRUE(shownText(0).startsWith(QString::fromUtf8(c.question)));
            // E.g. the first case's text must end with "(Fehlercode: 80203)".
            EXPECT_TRUE(shownText(0).endsWith(QStringLiteral("(Fehlercode: %1)").arg(c.code)));
            EXPECT_EQ(booted, answer == TMessageAnswer::Yes);
            // Reinitialising from the defaults on Yes yields exactly the installed registry file.
            EXPECT_EQ(readFile(registryFile()) == good, booted);
            EXPECT_EQ(BootManager->isRegistryReady(), booted);
        }
    }
}

TEST_F(BootManagerTest, UnreadableConfigurationFileIsFatalNotRestored)
{
    restartInstalled();
    QFile::remove(configFile());
    // A directory at the file's path makes the file present but unreadable, a case the boot treats
    // as fatal rather than as missing.
    ASSERT_TRUE(QDir().mkpath(configFile()));
    BootManager->executeBootSequence();
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{bootConfigurationUnreadable});
    EXPECT_FALSE(walk());
    EXPECT_TRUE(shownText(0).startsWith(
        QStringLiteral("Bei der Initialisierung mit Daten der Programmkonfiguration")));
    // No restore was attempted: the directory is still in place.
    EXPECT_TRUE(QFileInfo(configFile()).isDir());
}

TEST_F(BootManagerTest, DoneStagesAreSkippedAndAFailedStageEndsThePass)
{
    installDataFolder();
    // The configuration stage is done: a file lost since is not looked for again.
    QFile::remove(configFile());
    // The pass succeeds though the file is gone, since the configuration stage is not run again.
    BootManager->executeBootSequence();
    EXPECT_TRUE(ProgramErrorHandler->succeeded());

    // A failing registry stage keeps the later stages from running.
    QFile::remove(registryFile());
    QFile::remove(programFolder() + "DefaultData/DefaultRegistry.reg");
    createObjects();
    BootManager->executeBootSequence();
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80001});
    // The database stays closed because the pass stopped before its stage.
    EXPECT_FALSE(DatabaseHandler->isDatabaseUsable());
}

// A catalogue the setup stage cannot read ends the start: the walk reports the database
// code it left, then the end.  A later pass on a repaired file picks up at that stage.
TEST_F(BootManagerTest, UnreadableCatalogueEndsTheStartAtTheSetupStage)
{
    restartInstalled();
    // Dropping a column the catalogue reads makes the setup stage fail with 10705 after the
    // database is already open.
    runSql(databaseFile(), QStringLiteral("ALTER TABLE BUCKET_TYPES DROP COLUMN SAMPLE_COUNT"));
    BootManager->executeBootSequence();
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10705});
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());

    runSql(databaseFile(), QStringLiteral("ALTER TABLE BUCKET_TYPES ADD COLUMN SAMPLE_COUNT INTEGER"));
    // Same objects, no createObjects(): the repaired file lets this pass finish from the stage
    // that failed.
    BootManager->executeBootSequence();
    EXPECT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();

    runSql(databaseFile(), QStringLiteral("ALTER TABLE BUCKET_TYPES DROP COLUMN SAMPLE_COUNT"));
    // Fresh objects for the walk's check, so the boxes come from this start alone.
    createObjects();
    EXPECT_FALSE(boot());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(shownText(0).startsWith(
        QStringLiteral("Während des Zugriffs auf eine Tabelle der Datenbank ist ein\r\n"
                       "Ausnahmefehler im SQLite Modul aufgetreten.")));
    EXPECT_TRUE(shownText(0).contains(QStringLiteral("(Fehlercode: 10705)")));
    EXPECT_EQ(shownText(1), fatalEnd);
}

// A database that another program holds past the wait for its lock (the sqlite3 tool's BEGIN
// EXCLUSIVE) ends the start with that cause and the hint that a start in a moment works; a
// file that is no database keeps the general text.  Both keep the open's code, and once the
// cause is gone the next start comes up.
TEST_F(BootManagerTest, ADatabaseHeldByAnotherProgramEndsTheStartOnlyForAMoment)
{
    const struct
    {
        const char* name;
        bool held;
        QString message;
    } cases[] = {
        {"held by another program", true,
         QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.\r\n"
                        "Das Programm kann daher jetzt nicht gestartet werden.\r\n"
                        "Bitte starten Sie es in einem Moment erneut.\r\n(Fehlercode: 10004)")},
        {"no database", false,
         QStringLiteral("Beim Versuch des Zugriffs auf die Datenbank ist ein Fehler\r\n"
                        "aufgetreten, welcher sich nicht beheben lässt.\r\n(Fehlercode: 10004)")},
    };
    restartInstalled();
    const QByteArray database = readFile(databaseFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        createObjects();
        // Keeps the wait for the held lock short so the held case fails quickly.
        DatabaseHandler->setLockWait(250);
        boxes.shown.clear();
        {
            // Only the held case takes the lock; leaving the block releases it before the boxes
            // are checked and the file is restored.
            std::optional<THeldDatabaseLock> lock;
            if (c.held) {
                lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
                ASSERT_TRUE(lock->isHeld());
            } else {
                // Plain text in place of the database makes its open fail with the same 10004 but
                // the general text.
                writeFile(databaseFile(), "keine Datenbank");
            }
            EXPECT_FALSE(boot());
        }
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
        EXPECT_EQ(shownText(0), c.message);
        EXPECT_EQ(shownText(1), fatalEnd);

        // Restoring the saved bytes removes the cause; the next start then comes up with no box at
        // all.
        writeFile(databaseFile(), database);
        createObjects();
        boxes.shown.clear();
        EXPECT_TRUE(boot());
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// codes lists what the pass must collect; empty means the checks are accepted.
struct BarcodeCase
{
    const char* name;
    bool checkSize;
    const char* sizes;
    bool checkRegEx;
    const char* regEx;
    std::vector<int> codes;
};

TEST_F(BootManagerTest, BarcodeChecks)
{
    const BarcodeCase cases[] = {
        {"valid length list and pattern", true, "13, 15-16", true, "^[0-9]+$", {}},
        {"checks off", false, "", false, "", {}},
        {"empty length list", true, "", false, "", {100101}},
        {"length list with a word", true, "13,zwei", false, "", {100102}},
        {"empty pattern", false, "", true, "", {100001}},
        {"invalid pattern", false, "", true, "([0-9]", {100002}},
        // The failed length check switches the pattern check off before it runs.
        {"invalid length list and empty pattern", true, "x", true, "", {100102}},
    };
    restartInstalled();
    for (const BarcodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBarcodeConfig codes;
        codes.dontCheckBagCode = false;
        codes.checkBagCodeSize = c.checkSize;
        codes.bagCodeSizeEntry = QString::fromUtf8(c.sizes);
        codes.checkBagCodeRegEx = c.checkRegEx;
        codes.bagCodeRegExEntry = QString::fromUtf8(c.regEx);
        codes.checkBagCodeISBT128 = true;
        codes.checkBagSchedule = true;
        configureBarcodes(codes);
        const QByteArray file = readFile(configFile());
        // Preset to the opposite of the successful result, so each case shows the pass itself set
        // or cleared the flag.
        regExPatternReady = !c.checkRegEx;
        createObjects();
        BootManager->executeBootSequence();
        EXPECT_EQ(collectedErrorCodes(), c.codes);
        const TBarcodeConfig& now = ConfigurationHandler->getConfiguration().barcodeConfig;
        // Any failed check switches bag-code checking off as a whole: dontCheckBagCode turns on
        // and every check flag turns off, e.g. "13,zwei" gives 100102 and checkBagCodeSize false
        // although it was asked for.
        const bool failed = !c.codes.empty();
        EXPECT_EQ(now.dontCheckBagCode, failed);
        EXPECT_EQ(now.checkBagCodeISBT128, !failed);
        EXPECT_EQ(now.checkBagSchedule, !failed);
        EXPECT_EQ(now.checkBagCodeSize, c.checkSize && !failed);
        EXPECT_EQ(now.checkBagCodeRegEx, c.checkRegEx && !failed);
        EXPECT_EQ(regExPatternReady, c.checkRegEx && !failed);
        // The switch-off is in memory only: the configuration file is left byte for byte.
        EXPECT_EQ(readFile(configFile()), file);
    }
}

TEST_F(BootManagerTest, LengthListBecomesTheAllowedLengths)
{
    startWithLengthList(QStringLiteral("13, 15-16"));
    BootManager->executeBootSequence();
    ASSERT_TRUE(ProgramErrorHandler->succeeded());
    // "13, 15-16" allows 13 and the range ends 15 and 16; the neighbours 12, 14 and 17 must fail.
    for (int length : {13, 15, 16})
        EXPECT_TRUE(ConfigurationHandler->isBagCodeSizeAllowed(length)) << length;
    for (int length : {12, 14, 17})
        EXPECT_FALSE(ConfigurationHandler->isBagCodeSizeAllowed(length)) << length;
}

// Only the first of the checks' codes is shown; the stages after the configuration run.
TEST_F(BootManagerTest, FailedCheckAndMissingHelpFileReportOnceAndTheBootGoesOn)
{
    // A word instead of numbers gives 100102; the missing help page adds 100201.
    startWithLengthList(QStringLiteral("zwölf"));
    QFile::remove(programFolder() + "Help/Quorlane.DE.html");
    BootManager->executeBootSequence();
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{100102, 100201}));
    // The pass ends after the configuration stage; the walk's rerun opens the database.
    EXPECT_FALSE(DatabaseHandler->isDatabaseUsable());
    EXPECT_TRUE(walk());
    // Only the first code's box is shown, and the boot still reaches its end.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(shownText(0).startsWith(
        QStringLiteral("Bei der Initialisierung der Längenprüfung von Barcodes ist")));
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
}

TEST_F(BootManagerTest, HelpFileOfTheSelectedLanguage)
{
    restartInstalled();
    BootManager->executeBootSequence();
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    // The help page follows the selected language key, here DE.
    EXPECT_EQ(ConfigurationHandler->getHelpFileName(), programFolder() + "Help/Quorlane.DE.html");

    // A clean install has the help page of every language the registry offers.
    for (const QString& key : RegistryHandler->getLanguageKeys())
        EXPECT_TRUE(QFileInfo::exists(programFolder() + "Help/Quorlane." + key + ".html"))
            << key.toStdString();
}

// A configuration change runs the bag-code checks again through the program's follow-ups,
// after the boot manager is gone.
TEST_F(BootManagerTest, ChangedConfigurationRunsTheChecksWithoutABootManager)
{
    restartInstalled();
    BootManager->executeBootSequence();
    ASSERT_TRUE(ProgramErrorHandler->succeeded());
    // Reset to null as well, since other code tests the global pointer for a live boot manager.
    delete BootManager;
    BootManager = nullptr;

    TProgramConfiguration edited;
    edited.assign(ConfigurationHandler->getConfiguration());
    edited.barcodeConfig.dontCheckBagCode = false;
    edited.barcodeConfig.checkBagCodeRegEx = true;
    edited.barcodeConfig.bagCodeRegExEntry = QStringLiteral("^=[A-Z][0-9]{12}$");
    // Cleared so succeeded() reflects only this apply.
    ProgramErrorHandler->clearErrors();
    ConfigurationHandler->applyConfiguration(edited);
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_TRUE(regExPatternReady);
    // "=A" followed by twelve digits fits ^=[A-Z][0-9]{12}$.
    EXPECT_TRUE(SharedRegExpr->exec(QStringLiteral("=A123456789012")));

    // An empty pattern gives 100001, drops the prepared pattern and switches bag-code checking
    // off.
    edited.barcodeConfig.bagCodeRegExEntry.clear();
    ConfigurationHandler->applyConfiguration(edited);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{100001});
    EXPECT_FALSE(regExPatternReady);
    EXPECT_TRUE(ConfigurationHandler->getConfiguration().barcodeConfig.dontCheckBagCode);
}

} // namespace
