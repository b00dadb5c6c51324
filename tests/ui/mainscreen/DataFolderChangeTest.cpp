// A workspace change opens another database file, which may hold other records under the
// same ids: until the program has read that file whole, nothing it holds of the file before
// is logged on with, edited, imported or stored, and a lock on the new file costs one wait.
#include "tests/support/DatabaseFiles.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/MasterDataClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "ui/main/WorkspaceWindow.h"

#include <optional>

namespace {

class DataFolderChange : public TLockedAdministratorFixture
{
protected:
    QString workspace() const { return dir.filePath(QStringLiteral("netz/arbeitsbereich/")); }
    QString workspaceDatabase() const { return workspace() + QStringLiteral("Quorlane.data"); }

    // This installation's data as another folder holds them, its Velocor K4 named apart so
    // that a lookup tells which file answered.
    void prepareWorkspace()
    {
        ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
        DatabaseFiles::run(workspaceDatabase(),
                           {QStringLiteral("UPDATE DEVICE_TYPES SET NAME = 'Velocor K4 W' WHERE ID = 3")});
    }

    // "Importieren" in the workspace window, as a person does it.
    void importWorkspace()
    {
        TWndWorkspace workspaceWindow(window.get(), clock);
        workspaceWindow.show();
        workspaceWindow.chooseFolder(workspace());
        boxes.answer(TMessageAnswer::Yes);
        workspaceWindow.BtnNetzImport->click();
        ASSERT_EQ(ConfigurationHandler->getDatabaseFileName(), workspaceDatabase());
    }

    // Event, user id and log-on name of each access-history entry of the workspace's file.
    std::vector<std::tuple<qint64, qint64, QString>> workspaceEntriesSince(qint64 firstId) const
    {
        TResultTable rows = DatabaseFiles::select(
            workspaceDatabase(), QStringLiteral("SELECT * FROM ACCESS_HISTORY WHERE ID >= ? ORDER BY ID"), {firstId});
        std::vector<std::tuple<qint64, qint64, QString>> entries;
        for (rows.moveFirst(); !rows.eof(); rows.next())
            entries.emplace_back(rows.fieldAsInteger(QStringLiteral("LOGGED_EVENT")),
                                 rows.fieldAsInteger(QStringLiteral("USER_ID")),
                                 rows.fieldAsString(QStringLiteral("LOG_ON_NAME")));
        return entries;
    }
    qint64 nextWorkspaceEntryId() const
    {
        return DatabaseFiles::select(workspaceDatabase(),
                                     QStringLiteral("SELECT IFNULL(MAX(ID), 0) + 1 AS N FROM ACCESS_HISTORY"))
            .fieldAsInteger(QStringLiteral("N"));
    }

    bool toldToWait() const { return shownTexts().size() == 1 && shownTexts().front().startsWith(toldToWaitStart); }

    const QString toldToWaitStart = QStringLiteral("Die Datenbank des gewählten Datenverzeichnisses wird zurzeit von");
};

// Another program holds the new file exclusively through the import and a while after: the
// program is left without the file's lists, and every command that would use what it holds
// of the file before says so and does nothing; the person's log-off is kept for the file.
// Once the lock is gone, the next second's tick opens the file and reads it whole.
TEST_F(DataFolderChange, AnImportWhoseFileAnotherProgramHoldsWaitsThenWorksOnThatFile)
{
    ASSERT_NO_FATAL_FAILURE(prepareWorkspace());
    const qint64 firstEntry = nextWorkspaceEntryId();
    const qint64 administrator = UserManager->getCurrentUserId();
    lock.emplace(workspaceDatabase(), THeldDatabaseLock::TKind::Exclusive);
    ASSERT_TRUE(lock->isHeld());
    ASSERT_NO_FATAL_FAILURE(importWorkspace());
    EXPECT_FALSE(MasterData->isCurrent());
    EXPECT_TRUE(UserManager->isUserLoggedOn());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_TRUE(boxes.shown.back().text.startsWith(toldToWaitStart)) << boxes.shown.back().text.toStdString();

    // Each command that waits for the file, as a person gives it, once it is enabled: log-on
    // once the person has logged off.
    QStringList tried;
    const auto tryEachEnabled = [&] {
        for (QAction* command : window->commandsWaitingForTheFile()) {
            if (!command->isEnabled() || tried.contains(command->objectName()))
                continue;
            SCOPED_TRACE(command->objectName().toStdString());
            tried << command->objectName();
            dialogs.shown.clear();
            boxes.shown.clear();
            const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
            command->trigger();
            EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u' ').toStdString();
            EXPECT_TRUE(toldToWait()) << shownTexts().join(u'\n').toStdString();
            EXPECT_LE(DatabaseHandler->getLockWaitedMs() - waitedBefore, 250);
        }
    };
    tryEachEnabled();
    EXPECT_FALSE(window->isCommunicating());

    window->FmLogOffUserClick();
    EXPECT_EQ(AccessHistoryManager->keptEntryCount(), 1);
    answerLogOn(QStringLiteral("Administrator"), newPassword);
    tryEachEnabled();
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    // Every command that works on the lists the program holds of the file waits for it.
    tried.sort();
    EXPECT_EQ(tried, QStringList({"FmChangeUserPassword", "FmComStart", "FmConfiguration", "FmEvaluateRunData",
                                  "FmInstrumentManagement", "FmLogOnHistory", "FmLogOnUser", "FmProductManagement",
                                  "FmResultCodeManagement", "FmUserManagement"}));
    // A tick every second tries until the file is read.
    const QTimer* catchUp = window->findChild<QTimer*>(QStringLiteral("catchUpTimer"));
    ASSERT_NE(catchUp, nullptr);
    EXPECT_TRUE(catchUp->isActive());
    EXPECT_EQ(catchUp->interval(), 1000);
    window->catchUpTimerEvent();
    EXPECT_FALSE(MasterData->isCurrent());

    lock.reset();
    window->catchUpTimerEvent();
    EXPECT_TRUE(MasterData->isCurrent());
    EXPECT_EQ(SetupManager->getDeviceTypeName(3), QStringLiteral("Velocor K4 W"));
    EXPECT_EQ(AccessHistoryManager->keptEntryCount(), 0);
    EXPECT_EQ(workspaceEntriesSince(firstEntry),
              (std::vector<std::tuple<qint64, qint64, QString>>{{aeLogOff, administrator, QString()}}));
    window->command(QStringLiteral("FmLogOnUser"))->trigger();
    EXPECT_TRUE(UserManager->isUserLoggedOn());
}

// The file opened holds the person's log-on name, but not the record they logged on with
// (here: the version their own change made since): they are logged off, told why, with an
// entry in that file that names them without another record's id.
TEST_F(DataFolderChange, APersonTheNewFileDoesNotHoldAsTheyWereIsLoggedOffToldAndNamed)
{
    ASSERT_NO_FATAL_FAILURE(prepareWorkspace());
    const qint64 firstEntry = nextWorkspaceEntryId();
    TUserInformation administrator;
    administrator.ID = UserManager->getCurrentUserId();
    UserManager->startEditing();
    ASSERT_TRUE(UserManager->readEditUser(administrator));
    administrator.LAST_NAME = QStringLiteral("Verwaltung");
    ASSERT_TRUE(UserManager->updateEditUser(administrator));
    ASSERT_TRUE(UserManager->commitEditing());
    ASSERT_TRUE(UserManager->isUserLoggedOn());
    ASSERT_NE(UserManager->getCurrentUserId(), administrator.ID);

    ASSERT_NO_FATAL_FAILURE(importWorkspace());
    const QString told = QStringLiteral("Das Datenverzeichnis wurde gewechselt.\r\n"
                                        "Ihr Anwenderkonto fehlt dort oder wurde geändert.\r\n"
                                        "Sie wurden daher abgemeldet.\r\nBitte melden Sie sich erneut an.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTexts().contains(told); })) << shownTexts().join(u'\n').toStdString();
    EXPECT_FALSE(UserManager->isUserLoggedOn());
    EXPECT_FALSE(enabled("FmUserManagement"));
    EXPECT_EQ(workspaceEntriesSince(firstEntry), (std::vector<std::tuple<qint64, qint64, QString>>{
                                                     {aeLogOff, 0, QStringLiteral("Administrator")}}));
}

// The minute's imports write what the program holds by its ids: while the database is closed
// for the change, or its lists are not yet read from the file opened, their files wait.
TEST_F(DataFolderChange, TheTickLeavesTheImportFilesUntilTheListsAreTheFiles)
{
    const QString folder = dir.filePath(QStringLiteral("import/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TProgramConfiguration config;
    config.loadFromFile(configFile());
    config.userImportConfig.initialized = config.userImportConfig.activated = true;
    config.userImportConfig.directory = folder;
    config.barcodeConfig.checkBagSchedule = config.barcodeConfig.bagScheduleSetUp = true;
    config.barcodeConfig.bagScheduleDirectory = folder;
    config.barcodeConfig.bagScheduleFileName = QStringLiteral("whitelist.txt");
    ConfigurationHandler->applyConfiguration(config);
    const QString separator = ConfigurationHandler->getListSeparator();
    const QString userFile = folder + config.userImportConfig.fileName;
    const QString bagFile = folder + QStringLiteral("whitelist.txt");

    struct StateCase
    {
        const char* name;
        std::function<void()> leaveLists;
        std::function<void()> letGo;
    };
    const StateCase cases[] = {
        {"the database closed for the change", [] { MasterData->closeForAnotherFile(); },
         [&] { ASSERT_TRUE(MasterData->openAnotherFile(databaseFile())); }},
        {"the new file's lists refused by a lock",
         [&] {
             MasterData->closeForAnotherFile();
             lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
             ASSERT_TRUE(lock->isHeld());
             EXPECT_FALSE(MasterData->openAnotherFile(databaseFile()));
         },
         [&] { lock.reset(); }},
    };
    int round = 0;
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        writeFile(userFile, QStringList{QStringLiteral("Vorname;Nachname;Nutzeridentifikation;Barcode"),
                                        QStringLiteral("Lena;Albrecht;LenaA%1;USR90%1").arg(round)}
                                .join(QStringLiteral("\r\n"))
                                .replace(u';', separator)
                                .toLatin1());
        writeFile(bagFile, QStringLiteral("BAG%1;PRG001;60\r\n").arg(round).replace(u';', separator).toLatin1());
        ASSERT_NO_FATAL_FAILURE(c.leaveLists());
        window->clockPulseTimerEvent();
        EXPECT_TRUE(QFile::exists(userFile));
        EXPECT_TRUE(QFile::exists(bagFile));
        EXPECT_FALSE(QFile::exists(userFile + QStringLiteral(".fehler")));
        EXPECT_FALSE(QFile::exists(bagFile + QStringLiteral(".fehler")));

        ASSERT_NO_FATAL_FAILURE(c.letGo());
        window->catchUpTimerEvent();
        window->clockPulseTimerEvent();
        EXPECT_TRUE(MasterData->isCurrent());
        EXPECT_FALSE(QFile::exists(userFile));
        EXPECT_FALSE(QFile::exists(bagFile));
        EXPECT_TRUE(BagScheduleManager->isBagScheduled(QStringLiteral("BAG%1").arg(round)));
        EXPECT_NE(UserManager->getUserIdByBarcode(QStringLiteral("USR90%1").arg(round)), 0);
    }
}

} // namespace
