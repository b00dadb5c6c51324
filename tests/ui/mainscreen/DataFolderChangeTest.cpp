// A workspace change opens another database file, which may hold other records under the
// same ids: until the program has read that file whole, nothing it holds of the file before
// is logged on with, edited, imported or stored, and a lock on the new file costs one wait.
#include "tests/support/AnotherInstallation.h"
#include "tests/support/DatabaseFiles.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/HeldFieldbusRun.h"
#include "tests/support/KeptRunFiles.h"
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/MasterDataClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/ProgramFolder.h"
#include "ui/main/ProgramObjects.h"
#include "ui/main/RunProcessingWarningWindow.h"
#include "ui/main/WorkspaceWindow.h"

#include <QLabel>

#include <optional>

namespace {

class DataFolderChange : public TLockedAdministratorFixture
{
protected:
    QString workspace() const { return dir.filePath(QStringLiteral("netz/%1/").arg(workspaceName)); }
    QString workspaceDatabase() const { return workspace() + QStringLiteral("Quorlane.data"); }

    // This installation's data as another folder holds them, its Velocor K4 named apart so
    // that a lookup tells which file answered.
    void prepareWorkspace()
    {
        ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
        DatabaseFiles::run(workspaceDatabase(),
                           {QStringLiteral("UPDATE DEVICE_TYPES SET NAME = 'Velocor K4 W' WHERE ID = 3")});
    }

    // Another installation's data, as the program makes a fresh data folder from the same
    // template: its administrator still has the password the template gave it.
    void prepareAnotherInstallation()
    {
        const TProgramFolder installed(programFolder());
        ASSERT_TRUE(QDir().mkpath(workspace()));
        ASSERT_TRUE(QFile::copy(installed.defaultConfigurationFileName(),
                                workspace() + QStringLiteral("Quorlane.config")));
        ASSERT_TRUE(QFile::copy(installed.defaultDatabaseFileName(), workspaceDatabase()));
    }

    // The administrator's own change of their record, which makes a new version of it.
    static void renameAdministrator()
    {
        TUserInformation administrator;
        administrator.ID = UserManager->getCurrentUserId();
        UserManager->startEditing();
        ASSERT_TRUE(UserManager->readEditUser(administrator));
        administrator.LAST_NAME = QStringLiteral("Verwaltung");
        ASSERT_TRUE(UserManager->updateEditUser(administrator));
        ASSERT_TRUE(UserManager->commitEditing());
        ASSERT_TRUE(UserManager->isUserLoggedOn());
        ASSERT_NE(UserManager->getCurrentUserId(), administrator.ID);
    }

    // The local data folder in use again, without a workspace, with the database file saved
    // in `saved`, and the administrator logged on with the password of this installation.
    void useLocalDataAgain(const QString& saved)
    {
        ASSERT_TRUE(RegistryHandler->disableWorkspace());
        MasterData->closeForAnotherFile();
        ASSERT_TRUE(QFile::remove(databaseFile()));
        ASSERT_TRUE(QFile::copy(saved + QStringLiteral("Quorlane.data"), databaseFile()));
        ASSERT_TRUE(MasterData->openAnotherFile(databaseFile()));
        answerLogOn(QStringLiteral("Administrator"), newPassword);
        window->FmLogOnUserClick();
        ASSERT_TRUE(UserManager->isUserLoggedOn());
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

    qint64 workspaceRunCount() const
    {
        return DatabaseFiles::select(workspaceDatabase(), QStringLiteral("SELECT COUNT(*) AS N FROM RUNS"))
            .fieldAsInteger(QStringLiteral("N"));
    }

    bool toldToWait() const { return shownTexts().size() == 1 && shownTexts().front().startsWith(toldToWaitStart); }

    const QString toldToWaitStart = QStringLiteral("Die Datenbank des gewählten Datenverzeichnisses wird zurzeit von");
    const QString toldLoggedOff =
        QStringLiteral("Das Datenverzeichnis wurde gewechselt.\r\n"
                       "Ihr Anwenderkonto fehlt dort oder wurde geändert.\r\n"
                       "Sie wurden daher abgemeldet.\r\nBitte melden Sie sich erneut an.");
    QString workspaceName = QStringLiteral("arbeitsbereich");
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
    EXPECT_EQ(tried,
              QStringList({"FmChangeUserPassword", "FmComStart", "FmConfiguration", "FmEvaluateRunData",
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

// The file opened holds the person's log-on name, but not the record they logged on with as
// they logged on: they are logged off, told why, with an entry in that file that names them
// without another record's id.  Under another program's lock through the change, so once the
// tick has read the file.
TEST_F(DataFolderChange, APersonTheNewFileDoesNotHoldAsTheyWereIsLoggedOffToldAndNamed)
{
    struct FileCase
    {
        const char* name;
        // Makes the folder to import, with the administrator logged on here.
        std::function<void()> prepare;
        bool underLock;
    };
    const FileCase cases[] = {
        {"this installation's file before the person's own change of their record",
         [&] {
             prepareWorkspace();
             renameAdministrator();
         },
         false},
        {"another installation's file from the same template, its administrator's password its own",
         [&] { prepareAnotherInstallation(); }, false},
        {"another installation's file, under another program's lock through the change",
         [&] { prepareAnotherInstallation(); }, true},
    };
    // Each case starts from this installation's data as they are now.
    const QString thisInstallation = dir.filePath(QStringLiteral("diese/"));
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(thisInstallation));
    int round = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (round > 0) {
            ASSERT_NO_FATAL_FAILURE(useLocalDataAgain(thisInstallation));
        }
        workspaceName = QStringLiteral("bereich%1").arg(++round);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        const qint64 firstEntry = nextWorkspaceEntryId();
        if (c.underLock) {
            lock.emplace(workspaceDatabase(), THeldDatabaseLock::TKind::Exclusive);
            ASSERT_TRUE(lock->isHeld());
        }
        boxes.shown.clear();
        ASSERT_NO_FATAL_FAILURE(importWorkspace());
        if (c.underLock) {
            EXPECT_TRUE(UserManager->isUserLoggedOn());
            lock.reset();
            window->catchUpTimerEvent();
            EXPECT_TRUE(MasterData->isCurrent());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownTexts().contains(toldLoggedOff); }))
            << shownTexts().join(u'\n').toStdString();
        EXPECT_FALSE(UserManager->isUserLoggedOn());
        EXPECT_FALSE(enabled("FmUserManagement"));
        EXPECT_EQ(workspaceEntriesSince(firstEntry), (std::vector<std::tuple<qint64, qint64, QString>>{
                                                         {aeLogOff, 0, QStringLiteral("Administrator")}}));
    }
}

// "Exportieren" and "Trennen" open an exact copy of the file in use: the person goes on as
// they were, and nothing tells them otherwise.
TEST_F(DataFolderChange, ACopyOfTheFileInUseKeepsThePersonLoggedOn)
{
    const qint64 administrator = UserManager->getCurrentUserId();
    TWndWorkspace workspaceWindow(window.get(), clock);
    workspaceWindow.show();
    workspaceWindow.chooseFolder(workspace());
    const auto expectGoesOn = [&] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(MasterData->isCurrent());
        EXPECT_EQ(UserManager->getCurrentUserId(), administrator);
        EXPECT_TRUE(enabled("FmUserManagement"));
        EXPECT_FALSE(shownTexts().contains(toldLoggedOff)) << shownTexts().join(u'\n').toStdString();
    };
    workspaceWindow.BtnNetzExport->click();
    ASSERT_EQ(ConfigurationHandler->getDatabaseFileName(), workspaceDatabase());
    expectGoesOn();

    boxes.answer(TMessageAnswer::Yes);
    workspaceWindow.BtnNetzTrennen->click();
    ASSERT_EQ(ConfigurationHandler->getDatabaseFileName(), databaseFile());
    expectGoesOn();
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

// Runs kept beside the local data folder's file when an import replaces it: the question says
// how many, "Nein" changes nothing, and on "Ja" they go beside the imported file and are
// taken up against it: stored there where it holds the rows they ran with, otherwise set aside
// and told.
TEST_F(DataFolderChange, AnImportTakesUpTheRunsKeptBesideTheFileItReplaces)
{
    // Its runs run with a version of the product that this installation wrote.
    const qint64 ranWith =
        changeProduct(QStringLiteral("PRG002"), [](TProductInformation& row) { row.DESCRIPTION += u'2'; });
    const QString warned = QStringLiteral("Der Import überschreibt alle Daten im lokalen Datenverzeichnis!\r\n");
    const QString asked = QStringLiteral("\r\nSoll der Import nun durchgeführt werden?");
    struct Case
    {
        const char* name;
        std::function<void()> makeWorkspace;
        QString question;
        QStringList kept;
        bool stored;
    };
    const Case cases[] = {
        {"the local data exported", [&] { ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace())); },
         warned +
             QStringLiteral("Dort ist 1 Lauf gesichert, den seine Datenbank noch nicht\r\n"
                            "gespeichert hat. Er wird in der importierten Datenbank\r\n"
                            "gespeichert, wenn diese die Datensätze enthält, mit denen er\r\n"
                            "aufgezeichnet wurde; sonst wird er zur Prüfung beiseitegelegt\r\n"
                            "und gemeldet.") +
             asked,
         {QStringLiteral("F0001D20260305075000-01.run")}, true},
        {"another installation's, whose product of that id is another",
         [&] {
             ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
             TAnotherInstallation other(workspaceDatabase());
             ASSERT_EQ(other.changeProduct(QStringLiteral("PRG005")), ranWith);
         },
         warned +
             QStringLiteral("Dort sind 2 Läufe gesichert, die seine Datenbank noch nicht\r\n"
                            "gespeichert hat. Sie werden in der importierten Datenbank\r\n"
                            "gespeichert, soweit diese die Datensätze enthält, mit denen\r\n"
                            "sie aufgezeichnet wurden; die übrigen werden zur Prüfung\r\n"
                            "beiseitegelegt und gemeldet.") +
             asked,
         {QStringLiteral("F0001D20260305075000-01.run"), QStringLiteral("F0001D20260305075000-02.run")}, false},
    };
    TKeptRunStore& kept = ProgramFieldbus->runCycle().keptRuns();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.makeWorkspace());
        const qint64 runsThere = workspaceRunCount();
        setDatabaseReadOnly(true);
        for (int bag = 1; bag <= c.kept.size(); ++bag) {
            tZentrifugendaten device;
            device.busAddress = 1;
            device.instrumentId = InstrumentManager->getInstrumentIdByBusAddress(1);
            holdFieldbusRun(device, 3);
            device.prozessdaten.bags[0] = "4122000" + QByteArray::number(bag);
            ProgramFieldbus->runCycle().finishFieldbusRun(device);
        }
        setDatabaseReadOnly(false);
        ASSERT_EQ(keptFiles(dataFolder()), c.kept);

        TWndWorkspace workspaceWindow(window.get(), clock);
        workspaceWindow.show();
        workspaceWindow.chooseFolder(workspace());
        boxes.shown.clear();
        boxes.answer(TMessageAnswer::No);
        workspaceWindow.BtnNetzImport->click();
        EXPECT_EQ(shownTexts(), QStringList{c.question});
        EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
        EXPECT_EQ(kept.getKeptRunCount(), c.kept.size());
        EXPECT_EQ(keptFiles(dataFolder()), c.kept);

        boxes.shown.clear();
        boxes.answer(TMessageAnswer::Yes);
        workspaceWindow.BtnNetzImport->click();
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.front().text, c.question);
        ASSERT_EQ(ConfigurationHandler->getDatabaseFileName(), workspaceDatabase());
        EXPECT_EQ(kept.getKeptRunCount(), 0);
        EXPECT_TRUE(keptFiles(dataFolder()).isEmpty()) << "left beside the file the import replaced";
        const QString warning = static_cast<TWndRunProcessingWarning&>(*runProcessingWarningDisplay())
                                    .findChild<QLabel*>(QStringLiteral("LabWarningMessage"))
                                    ->text();
        if (c.stored) {
            EXPECT_EQ(workspaceRunCount(), runsThere + 1);
            EXPECT_EQ(DatabaseFiles::select(workspaceDatabase(),
                                            QStringLiteral("SELECT PRODUCT_ID FROM RUNS ORDER BY ID DESC LIMIT 1"))
                          .fieldAsInteger(QStringLiteral("PRODUCT_ID")),
                      ranWith);
            EXPECT_TRUE(keptFiles(workspace()).isEmpty());
            EXPECT_TRUE(warning.contains(QStringLiteral("(Prozessstart 05.03.2026 07:50) wurde um ")))
                << warning.toStdString();
        } else {
            EXPECT_EQ(workspaceRunCount(), runsThere);
            QStringList setAside;
            for (const QString& name : c.kept) {
                setAside << name + QStringLiteral(".damaged");
                EXPECT_TRUE(warning.contains(
                    QStringLiteral("KeptRuns/%1/%2.damaged (Datenbank enthält nicht die Datensätze, mit denen der "
                                   "Lauf aufgezeichnet wurde)")
                        .arg(ConfigurationHandler->getInstallationId(), name)))
                    << warning.toStdString();
            }
            EXPECT_EQ(keptFiles(workspace()), setAside);
        }

        // Back on the local data folder, without the workspace.
        ASSERT_TRUE(RegistryHandler->disableWorkspace());
        MasterData->closeForAnotherFile();
        ASSERT_TRUE(MasterData->openAnotherFile(databaseFile()));
        ASSERT_TRUE(QDir(workspace()).removeRecursively());
    }
}

} // namespace
