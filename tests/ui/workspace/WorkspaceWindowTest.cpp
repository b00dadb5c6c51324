/*
 * Drives the workspace window through its buttons, with message boxes scripted by the fixture:
 * choosing a folder, exporting the local data to it, importing a folder, and disconnecting a
 * workspace back into the local data, also across a restart, with a damaged or removed workspace,
 * and with the window's stored placement. Each test checks the messages shown, which buttons are
 * enabled and what the registry, configuration and database report afterwards.
 */
#include "tests/ui/workspace/WorkspaceFixture.h"

#include "tests/support/ScriptedModalDialogs.h"

namespace {

// Header text while a workspace is in use; the next one is shown when none is.
const QString exported = QStringLiteral("Der Arbeitsbereich wurde erfolgreich exportiert!");
const QString notExported = QStringLiteral("Es wird kein exportierter Arbeitsbereich verwaltet!");

class WorkspaceWindowTest : public TWorkspaceFixture
{
protected:
    // Checks the enabled state of export, import and disconnect, in that order.
    void expectButtons(bool exportEnabled, bool importEnabled, bool disconnectEnabled) const
    {
        EXPECT_EQ(window->BtnNetzExport->isEnabled(), exportEnabled);
        EXPECT_EQ(window->BtnNetzImport->isEnabled(), importEnabled);
        EXPECT_EQ(window->BtnNetzTrennen->isEnabled(), disconnectEnabled);
    }
};

} // namespace

TEST_F(WorkspaceWindowTest, TheLocalDataFolderAndFoldersInsideItCannotBeChosen)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arbeitsbereichverwaltung"));
    EXPECT_EQ(window->size(), QSize(328, 353));
    EXPECT_EQ(window->chosenFolder(), dataFolder());
    EXPECT_EQ(window->LabNetzHeader->text(), notExported);
    EXPECT_TRUE(window->ImgNetzGetrennt->isVisible());
    EXPECT_FALSE(window->ImgNetzVerbunden->isVisible());
    EXPECT_TRUE(window->NetzwerkTree->isEnabled());
    expectButtons(false, false, false);
    // A folder inside the local data folder is taken with a trailing slash but enables nothing.
    window->chooseFolder(dataFolder() + QStringLiteral("RunData"));
    EXPECT_EQ(window->chosenFolder(), dataFolder() + QStringLiteral("RunData/"));
    expectButtons(false, false, false);

    QDir().mkpath(workspace());
    // An existing folder outside the local data allows export; import also needs the system files
    // in it, which the export below provides.
    window->chooseFolder(workspace());
    expectButtons(true, false, false);
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
    window->chooseFolder(workspace());
    // Disconnect stays off while no workspace is in use.
    expectButtons(true, true, false);
}

TEST_F(WorkspaceWindowTest, ExportingIntoAnEmptyFolderMakesItTheWorkspaceInUse)
{
    window->chooseFolder(workspace());
    window->BtnNetzExport->click();
    EXPECT_EQ(shownTexts(), QStringList({"Der Arbeitsbereich mit den Systemdaten wurde korrekt\r\n"
                                         "in das gewählte Verzeichnis exportiert."}));
    EXPECT_EQ(window->LabNetzHeader->text(), exported);
    EXPECT_TRUE(window->ImgNetzVerbunden->isVisible());
    // While a workspace is in use the tree is locked and only disconnect is offered.
    EXPECT_FALSE(window->NetzwerkTree->isEnabled());
    expectButtons(false, false, true);
    EXPECT_EQ(RegistryHandler->getWorkspaceName(), QStringLiteral("Quorlane Workspace"));
    EXPECT_EQ(RegistryHandler->getWorkspacePath(), workspace());
    EXPECT_EQ(ConfigurationHandler->getDatabaseFileName(), workspace() + QStringLiteral("Quorlane.data"));
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
    // A new access row lands in the workspace's database, the one now in use.
    const qint64 before = accessRows(workspace());
    ASSERT_TRUE(AccessHistoryManager->logAccessEvent(100, 0, 1));
    EXPECT_EQ(accessRows(workspace()), before + 1);
}

TEST_F(WorkspaceWindowTest, ExportingOverSystemFilesAsksFirst)
{
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
    window->chooseFolder(workspace());
    window->BtnNetzExport->click();
    // The question is the only message, and afterwards the workspace is not in use.
    EXPECT_EQ(shownTexts(), QStringList({"Es befinden sich bereits Systemdateien im gewählten\r\n"
                                         "Verzeichnis. Diese Dateien werden bei einem Export\r\n"
                                         "überschrieben. Trotzdem fortsetzen?"}));
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Confirmation);
    EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
}

TEST_F(WorkspaceWindowTest, AFailedExportGivesItsReasonAndKeepsTheLocalData)
{
    // A plain file where the folder's parent should be makes creating the paths fail.
    writeFile(dir.filePath(QStringLiteral("datei")), "kein Verzeichnis");
    window->chooseFolder(dir.filePath(QStringLiteral("datei/arbeitsbereich")));
    window->BtnNetzExport->click();
    EXPECT_EQ(shownTexts(), QStringList({"Der Arbeitsbereich mit den Systemdaten konnte nicht\r\n"
                                         "in das gewählte Verzeichnis exportiert werden. Es ist\r\n"
                                         "der folgende Fehler aufgetreten:\r\n"
                                         "Die Pfade konnten im gewählten Arbeitsverzeichnis nicht\r\n"
                                         "angelegt werden."}));
    EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
    // The configuration still points at the local database file.
    EXPECT_EQ(ConfigurationHandler->getDatabaseFileName(), databaseFile());
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
}

TEST_F(WorkspaceWindowTest, ImportingNeedsBothSystemFiles)
{
    QDir().mkpath(workspace());
    // Only the configuration file is copied, so the database file is missing.
    writeFile(workspace() + QStringLiteral("Quorlane.config"), readFile(configFile()));
    window->chooseFolder(workspace());
    window->BtnNetzImportClick();
    EXPECT_EQ(shownTexts(), QStringList({"Es befinden sich nicht alle benötigten Dateien im\r\n"
                                         "gewählten Verzeichnis. Der Arbeitsbereichimport\r\n"
                                         "kann daher nicht ausgeführt werden!"}));
    EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
}

TEST_F(WorkspaceWindowTest, ImportingTakesTheFolderIntoTheLocalDataAndUsesIt)
{
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
    // A run log in the workspace shows that the import copies the run data folder along with the
    // system files.
    writeFile(workspace() + QStringLiteral("RunData/lauf.log"), "Lauf 1");
    window->chooseFolder(workspace());
    // Yes to the question about overwriting the local data.
    boxes.answer(TMessageAnswer::Yes);
    window->BtnNetzImport->click();
    EXPECT_EQ(shownTexts(), QStringList({"Der Import überschreibt alle Daten im lokalen Datenverzeichnis!\r\n"
                                         "Soll der Import nun durchgeführt werden?",
                                         "Die Systemdateien wurden in das lokale Arbeitsverzeichnis\r\n"
                                         "importiert. Das zum Import ausgewählte Verzeichnis wird\r\n"
                                         "nun als Arbeitsbereich verwendet."}));
    // The run log now lies in the local data folder.
    EXPECT_EQ(readFile(dataFolder() + QStringLiteral("RunData/lauf.log")), QByteArray("Lauf 1"));
    EXPECT_EQ(RegistryHandler->getWorkspacePath(), workspace());
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
}

TEST_F(WorkspaceWindowTest, AnExportedWorkspaceServesAfterARestartAndIsDisconnectedWithNothingLost)
{
    exportTo(workspace());
    // After the restart the program runs on the workspace rather than the local folder.
    restart();
    EXPECT_EQ(ConfigurationHandler->getDataDirectory(), workspace());
    EXPECT_EQ(window->chosenFolder(), workspace());
    EXPECT_EQ(window->LabNetzHeader->text(), exported);
    ASSERT_TRUE(AccessHistoryManager->logAccessEvent(100, 0, 1));
    const qint64 rows = accessRows(workspace());
    // The new row went to the workspace only, so it holds more rows than the local copy.
    ASSERT_GT(rows, accessRows(dataFolder()));
    // A file that is no system file, to show that disconnecting leaves it where it is.
    writeFile(workspace() + QStringLiteral("notizen.txt"), "bleibt");

    boxes.answer(TMessageAnswer::Yes);
    window->BtnNetzTrennen->click();
    const QString backup = dir.filePath(QStringLiteral("netz/arbeitsbereich_Sicherung_20240305"));
    EXPECT_EQ(shownTexts(), QStringList({"Mit dem Auftrennen der Verbindung zum ausgelagerten\r\n"
                                         "Arbeitsbereich werden dort alle Systemdateien in einen\r\n"
                                         "Sicherungsordner neben dem Arbeitsbereich verschoben!\r\n"
                                         "Soll dieses ausgeführt werden?",
                                         "Die Systemdateien wurden erfolgreich in den Sicherungsordner\r\n"
                                         "verschoben. Es wird nun kein exportierter Arbeitsbereich mehr\r\n"
                                         "verwaltet.\r\n\r\n"
                                         "Sicherungsordner: " +
                                             backup}));
    EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
    // Disconnecting brought the workspace's rows back into the local database.
    EXPECT_EQ(accessRows(dataFolder()), rows);
    EXPECT_EQ(ConfigurationHandler->getDatabaseFileName(), databaseFile());
    EXPECT_TRUE(DatabaseHandler->isDatabaseUsable());
    EXPECT_EQ(window->chosenFolder(), dataFolder());
    expectButtons(false, false, false);
    // The foreign file stays; the system files went into the backup beside the workspace.
    EXPECT_EQ(readFile(workspace() + QStringLiteral("notizen.txt")), QByteArray("bleibt"));
    // Each system entry has left the workspace and lies in the backup.
    for (const char* entry : {"Quorlane.config", "Quorlane.data", "RunData", "Logging", "Queries",
                              "Reports/RunLogs", "Reports/Export"}) {
        EXPECT_FALSE(QFileInfo::exists(workspace() + QLatin1String(entry))) << entry;
        EXPECT_TRUE(QFileInfo::exists(backup + u'/' + QLatin1String(entry))) << entry;
    }
    // The backup's database still holds all the rows.
    EXPECT_EQ(accessRows(backup), rows);
}

TEST_F(WorkspaceWindowTest, ADamagedWorkspaceDatabaseIsNotTakenOverUnasked)
{
    exportTo(workspace());
    // Closed so that the file can be cut in half.
    DatabaseHandler->closeDatabase();
    const QByteArray database = readFile(workspace() + QStringLiteral("Quorlane.data"));
    writeFile(workspace() + QStringLiteral("Quorlane.data"), database.left(database.size() / 2));

    // Yes to the first question, No to the one about the incomplete take-over.
    boxes.answer(TMessageAnswer::Yes);
    boxes.answer(TMessageAnswer::No);
    window->BtnNetzTrennen->click();
    // The workspace stays in use, and its damaged file cannot be opened: that is told at once.
    ASSERT_EQ(boxes.shown.size(), 3u);
    // The second box is the question answered No.
    EXPECT_EQ(boxes.shown[1].text,
              QStringLiteral("Die Datenübernahme in das lokale Verzeichnis konnte nicht\r\n"
                             "vollständig ausgeführt werden. Soll der Vorgang trotzdem \r\n"
                             "fortgesetzt werden?"));
    EXPECT_TRUE(boxes.shown[2].text.startsWith(
        QStringLiteral("Die Datenbank des gewählten Datenverzeichnisses kann zurzeit nicht geöffnet oder "
                       "gelesen werden.\r\n")));
    EXPECT_TRUE(RegistryHandler->isWorkspaceEnabled());
    // The damaged file is left as it was.
    EXPECT_EQ(readFile(workspace() + QStringLiteral("Quorlane.data")).size(), database.size() / 2);

    // Yes to both questions carries the disconnect through despite the damage.
    boxes.answer(TMessageAnswer::Yes);
    boxes.answer(TMessageAnswer::Yes);
    window->BtnNetzTrennen->click();
    EXPECT_FALSE(RegistryHandler->isWorkspaceEnabled());
    // The half file moves into the backup unchanged.
    EXPECT_EQ(
        readFile(dir.filePath(QStringLiteral("netz/arbeitsbereich_Sicherung_20240305/Quorlane.data"))).size(),
        database.size() / 2);
}

TEST_F(WorkspaceWindowTest, AWorkspaceThatIsGoneCannotBeDisconnected)
{
    exportTo(workspace());
    DatabaseHandler->closeDatabase();
    // The whole workspace folder is gone.
    ASSERT_TRUE(QDir(workspace()).removeRecursively());
    window->BtnNetzTrennen->click();
    // Nothing is asked and the workspace stays in use.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(RegistryHandler->isWorkspaceEnabled());
}

TEST_F(WorkspaceWindowTest, ClosingKeepsThePlacementUnlessTheLogOffClosesIt)
{
    TScriptedModalDialogs dialogs;
    // Runs inside execute while the window is modal: it moves the window, then closes it with its
    // button.
    dialogs.answer([](QDialog& shown) {
        shown.move(120, 80);
        static_cast<TWndWorkspace&>(shown).BtnCloseWindow->click();
    });
    EXPECT_EQ(window->execute(), QDialog::Accepted);
    // Closing with the button stores the window's position together with its size.
    const TWindowPlacement& placement = RegistryHandler->getWorkspaceWindowPlacement();
    EXPECT_EQ(QRect(placement.left, placement.top, placement.width, placement.height),
              QRect(120, 80, 328, 353));

    dialogs.answer([](QDialog& shown) {
        // The next execute opens the window at the stored position.
        EXPECT_EQ(shown.pos(), QPoint(120, 80));
        shown.move(300, 300);
        // Closed by the auto log-off, the window's new position is not stored.
        static_cast<TWndWorkspace&>(shown).closeByAutoLogOff();
    });
    EXPECT_EQ(window->execute(), QDialog::Rejected);
    EXPECT_EQ(RegistryHandler->getWorkspaceWindowPlacement().left, 120);
}
