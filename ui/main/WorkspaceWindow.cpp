/*
 * The modal workspace window: a folder tree sets the chosen folder, and setWindowItems enables
 * export, import and disconnect from whether the registry enables a workspace and where the chosen
 * folder lies. Each of the three actions runs inside changeDataFolder, which closes the database
 * before the copy and reopens it from the configuration's database file name afterwards, however
 * the action ended. Export and import copy through the configuration handler and then record the
 * chosen folder in the registry through useChosenFolder; failed copies are reported from the
 * program error handler's first error. Disconnecting first takes the workspace's data into the
 * local folder, has the workspace manager verify it, clears the registry entry and moves the
 * workspace files into a backup folder. Import also counts and lists the runs kept by the fieldbus
 * road and takes them up against the file open afterwards.
 */
#include "ui/main/WorkspaceWindow.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramFolder.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/WaitCursorClass.h"
#include "ui/main/WindowPlacements.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>

namespace {

// The name the registry receives together with the chosen folder after a successful export or
// import.
const QString workspaceName = QStringLiteral("Quorlane Workspace");

// The texts of a failed export or import, and the codes that have a reason of their own.
struct TCopyFailure
{
    // Shown alone when the error handler holds no error.
    QStringList withoutCode;
    // Shown first when an error is held, followed by the reason that reasonOf picks for its code.
    QStringList withReason;
    // The three codes that reasonOf maps to a fixed reason; any other code is shown as a bare
    // number.
    int configurationCode;
    int databaseCode;
    int folderCode;
    // The reason for folderCode, which differs between export and import because it names either
    // the chosen or the local folder.
    QStringList folderReason;
};

// Export and import differ only in their wording and their codes, so a single reportCopyFailure
// serves both.
const TCopyFailure exportFailure{{QStringLiteral("Der Arbeitsbereich mit den Systemdaten konnte nicht"),
                                  QStringLiteral("in das gewählte Verzeichnis exportiert werden.")},
                                 {QStringLiteral("Der Arbeitsbereich mit den Systemdaten konnte nicht"),
                                  QStringLiteral("in das gewählte Verzeichnis exportiert werden. Es ist"),
                                  QStringLiteral("der folgende Fehler aufgetreten:")},
                                 90005,
                                 90006,
                                 90102,
                                 {QStringLiteral("Die Pfade konnten im gewählten Arbeitsverzeichnis nicht"),
                                  QStringLiteral("angelegt werden.")}};

const TCopyFailure importFailure{{QStringLiteral("Der Arbeitsbereich mit den Systemdaten konnte nicht"),
                                  QStringLiteral("aus dem gewählte Verzeichnis importiert werden.")},
                                 {QStringLiteral("Der Arbeitsbereich mit den Systemdaten konnte nicht"),
                                  QStringLiteral("aus dem gewählten Verzeichnis importiert werden. Es ist"),
                                  QStringLiteral("der folgende Fehler aufgetreten:")},
                                 90002,
                                 90003,
                                 90101,
                                 {QStringLiteral("Die Pfade konnten im lokalen Arbeitsverzeichnis nicht"),
                                  QStringLiteral("angelegt werden.")}};

// The first two lines of every registry failure; each caller appends a line saying where the
// program now works.
const QStringList registryFailureStart{
    QStringLiteral("Die geänderten Einstellungen für den Arbeitsbereich konnten"),
    QStringLiteral("nicht in die Registry geschrieben werden. Die Software")};

// Compares the code with the failure's three codes in order; an unknown code, e.g. 12, gives the
// general line followed by "Code 12".
QStringList reasonOf(const TCopyFailure& failure, int code)
{
    if (code == failure.configurationCode)
        return {QStringLiteral("Das Kopieren der Konfigurationsdatei ist fehlgeschlagen.")};
    if (code == failure.databaseCode)
        return {QStringLiteral("Das Kopieren der Datenbankdatei ist fehlgeschlagen.")};
    if (code == failure.folderCode)
        return failure.folderReason;
    return {QStringLiteral("Fehler beim Kopieren von Daten."), QStringLiteral("Code %1").arg(code)};
}

// The import's question, with the runs kept beside the file it replaces that the file has not
// stored: the import takes them up against the file it brings.
QStringList importQuestion(int keptRuns)
{
    QStringList lines{QStringLiteral("Der Import überschreibt alle Daten im lokalen Datenverzeichnis!")};
    // A count of zero or below adds no run sentence; one run and several runs need different
    // German wording.
    if (keptRuns == 1)
        lines << QStringLiteral("Dort ist 1 Lauf gesichert, den seine Datenbank noch nicht")
              << QStringLiteral("gespeichert hat. Er wird in der importierten Datenbank")
              << QStringLiteral("gespeichert, wenn diese die Datensätze enthält, mit denen er")
              << QStringLiteral("aufgezeichnet wurde; sonst wird er zur Prüfung beiseitegelegt")
              << QStringLiteral("und gemeldet.");
    else if (keptRuns > 1)
        lines << QStringLiteral("Dort sind %1 Läufe gesichert, die seine Datenbank noch nicht").arg(keptRuns)
              << QStringLiteral("gespeichert hat. Sie werden in der importierten Datenbank")
              << QStringLiteral("gespeichert, soweit diese die Datensätze enthält, mit denen")
              << QStringLiteral("sie aufgezeichnet wurden; die übrigen werden zur Prüfung")
              << QStringLiteral("beiseitegelegt und gemeldet.");
    return lines << QStringLiteral("Soll der Import nun durchgeführt werden?");
}

// The runs the fieldbus road keeps; none before it is there.
TKeptRunStore* keptRunStore()
{
    // Callers treat null as zero kept runs, so the question then has no run sentence and nothing
    // is taken up.
    return ProgramFieldbus ? &ProgramFieldbus->runCycle().keptRuns() : nullptr;
}

void reportCopyFailure(const TCopyFailure& failure)
{
    TProgramErrorObject error;
    // Only the first error held by the program error handler is reported; when none is held, the
    // short text without a reason is shown.
    if (!ProgramErrorHandler->getFirstError(error)) {
        showError(messageLines(failure.withoutCode));
        return;
    }
    showError(messageLines(failure.withReason + reasonOf(failure, error.code)));
}

} // namespace

// The manager keeps references to the global configuration and database handlers, so both must
// exist before this window is built.
TWndWorkspace::TWndWorkspace(QWidget* parent, const TClock& clock)
    : QDialog(parent, borderWithoutIcons), folders(new QFileSystemModel(this)),
      manager(*ConfigurationHandler, *DatabaseHandler, clock)
{
    setObjectName(QStringLiteral("WndWorkspace"));
    setWindowTitle(QStringLiteral("Arbeitsbereichverwaltung"));
    setFont(formFont());
    setFixedSize(328, 353);

    // Both images sit at the same place, and setWindowItems shows exactly one of them.
    ImgNetzVerbunden = placedLabel(this, "ImgNetzVerbunden", {}, {8, 8, 32, 32});
    ImgNetzVerbunden->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    ImgNetzGetrennt = placedLabel(this, "ImgNetzGetrennt", {}, {8, 8, 32, 32});
    ImgNetzGetrennt->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));
    LabNetzHeader = placedLabel(this, "LabNetzHeader", {}, {48, 16, 272, 17});

    // Only folders and drives are listed, without "." and "..", so every path the tree yields is a
    // folder.
    folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QDir::rootPath());
    NetzwerkTree = placed(new QTreeView(this), "NetzwerkTree", {8, 48, 312, 222});
    NetzwerkTree->setModel(folders);
    // Only the name column stays visible; every other column of the model is hidden.
    for (int column = 1; column < folders->columnCount(); ++column)
        NetzwerkTree->hideColumn(column);
    NetzwerkTree->setHeaderHidden(true);
    // The choice follows currentChanged rather than clicks, so keyboard moves choose folders too;
    // showFolder blocks this signal while it sets the index itself.
    connect(NetzwerkTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TWndWorkspace::NetzwerkTreeChange);
    LabNetzwerk = placedLabel(this, "LabNetzwerk", {}, {8, 276, 312, 17});

    BtnNetzExport = placedButton(this, "BtnNetzExport", QStringLiteral("Exportieren"), {8, 300, 98, 25});
    BtnNetzImport = placedButton(this, "BtnNetzImport", QStringLiteral("Importieren"), {115, 300, 98, 25});
    BtnNetzTrennen = placedButton(this, "BtnNetzTrennen", QStringLiteral("Trennen"), {222, 300, 98, 25});
    BtnCloseWindow =
        placedButton(this, "BtnCloseWindow", QStringLiteral("Fenster schließen"), {222, 328, 98, 22});
    connect(BtnNetzExport, &QPushButton::clicked, this, &TWndWorkspace::BtnNetzExportClick);
    connect(BtnNetzImport, &QPushButton::clicked, this, &TWndWorkspace::BtnNetzImportClick);
    connect(BtnNetzTrennen, &QPushButton::clicked, this, &TWndWorkspace::BtnNetzTrennenClick);
    connect(BtnCloseWindow, &QPushButton::clicked, this, &TWndWorkspace::BtnCloseWindowClick);
}

int TWndWorkspace::execute()
{
    return showModal(*this);
}

void TWndWorkspace::showEvent(QShowEvent* event)
{
    // Placement and chosen folder are set again each time the window is shown, after Qt's own show
    // handling.
    QDialog::showEvent(event);
    FormShow();
}

void TWndWorkspace::FormShow()
{
    applyPlacement(*this, RegistryHandler->getWorkspaceWindowPlacement(), false);
    const QString workspace = RegistryHandler->getWorkspacePath();
    // The workspace counts only when the registry enables it and its folder still exists;
    // otherwise the local data folder is shown and chosen.
    const bool inUse = RegistryHandler->isWorkspaceEnabled() && QFileInfo(workspace).isDir();
    showFolder(inUse ? workspace : ConfigurationHandler->getLocalDataDirectory());
}

void TWndWorkspace::showFolder(const QString& folder)
{
    // cleanPath drops a trailing slash and doubled separators so the model can find the folder; a
    // path the model does not know leaves the tree as it is but is still chosen.
    const QModelIndex index = folders->index(QDir::cleanPath(folder));
    if (index.isValid()) {
        // Showing a folder is no choice of the user's.
        const QSignalBlocker quiet(NetzwerkTree->selectionModel());
        NetzwerkTree->setCurrentIndex(index);
        NetzwerkTree->scrollTo(index);
    }
    // Called after the blocker has gone out of scope, so the folder is chosen exactly once, here,
    // and not again through the signal.
    chooseFolder(folder);
}

void TWndWorkspace::NetzwerkTreeChange(const QModelIndex& current)
{
    // Every user action in this window postpones the automatic log-off.
    UserManager->resetAutoLogOffDeadline();
    chooseFolder(folders->filePath(current));
}

void TWndWorkspace::chooseFolder(const QString& folder)
{
    // Stored with a trailing slash; the registry, the copies and the checks in setWindowItems all
    // receive this form.
    chosen = withTrailingSlash(folder);
    LabNetzwerk->setToolTip(chosen);
    // Middle elision keeps both the start and the last folder of a long path visible; the tooltip
    // holds the full path.
    LabNetzwerk->setText(
        LabNetzwerk->fontMetrics().elidedText(chosen, Qt::ElideMiddle, LabNetzwerk->width()));
    // Runs on every choice, because whether export and import are enabled depends on the chosen
    // folder.
    setWindowItems();
}

void TWndWorkspace::setWindowItems()
{
    const bool inUse = RegistryHandler->isWorkspaceEnabled();
    ImgNetzVerbunden->setVisible(inUse);
    ImgNetzGetrennt->setVisible(!inUse);
    LabNetzHeader->setText(inUse ? QStringLiteral("Der Arbeitsbereich wurde erfolgreich exportiert!")
                                 : QStringLiteral("Es wird kein exportierter Arbeitsbereich verwaltet!"));
    // While a workspace is in use the tree is locked, because the chosen folder is then the
    // workspace and only disconnecting is offered.
    NetzwerkTree->setEnabled(!inUse);
    const bool inside =
        TWorkspaceManager::isInsideLocalData(ConfigurationHandler->getLocalDataDirectory(), chosen);
    BtnNetzTrennen->setEnabled(inUse);
    // Both export and import are refused for the local data folder itself and for any folder
    // inside it.
    BtnNetzExport->setEnabled(!inUse && !inside);
    // Import also needs the chosen folder to hold a complete set of system files.
    BtnNetzImport->setEnabled(!inUse && !inside && ConfigurationHandler->isValidDataDirectory(chosen));
}

// The database is closed while `change` copies, and opened again from the data folder then
// in use however `change` ends, so that the program never stays without it.  The file may
// be another one than before: what the managers hold is read from it anew.  A file another
// program holds, or one that cannot be opened, is tried again by the main window's tick, and
// until then nothing uses what is held of the file before; the person learns it now.
void TWndWorkspace::changeDataFolder(const std::function<void()>& change)
{
    // Closed before the guard exists; the guard reopens the database even when change throws, so a
    // close is never left without a reopen.
    MasterData->closeForAnotherFile();
    bool opened = false;
    {
        // The guard runs when the inner block ends, normally or by exception, and reads the
        // database file name only then, so it uses the folder that change left in use.
        const auto reopen = qScopeGuard([&opened] {
            const TWaitCursor waiting;
            opened = MasterData->openAnotherFile(ConfigurationHandler->getDatabaseFileName());
        });
        change();
    }
    // Shown after the block, once the guard has run and its wait cursor is gone.
    if (!opened)
        showError(dataFolderNotReadText(MasterData->wasLastRefusedByLock()));
}

void TWndWorkspace::useChosenFolder(const QStringList& success, const QStringList& registryFailure)
{
    // The registry is told about the workspace only after the copy has succeeded, and success is
    // announced only once the registry has accepted it.
    if (RegistryHandler->enableWorkspace(workspaceName, chosen)) {
        showInformation(messageLines(success));
        return;
    }
    // The store has just refused a write, which the message below tells; a second refusal
    // adds nothing to tell.
    static_cast<void>(RegistryHandler->disableWorkspace());
    // The message ends with the caller's line saying where the program now works.
    showError(messageLines(registryFailureStart + registryFailure));
}

void TWndWorkspace::BtnNetzExportClick()
{
    UserManager->resetAutoLogOffDeadline();
    // Asks only when the chosen folder already holds a complete set of system files; answering No
    // ends the export before the database is closed.
    if (ConfigurationHandler->isValidDataDirectory(chosen) &&
        askConfirmation(messageLines({QStringLiteral("Es befinden sich bereits Systemdateien im gewählten"),
                                      QStringLiteral("Verzeichnis. Diese Dateien werden bei einem Export"),
                                      QStringLiteral("überschrieben. Trotzdem fortsetzen?")})) !=
            TMessageAnswer::Yes)
        return;
    changeDataFolder([this] {
        // Runs with the database closed; setWindowItems afterwards shows the registry's state,
        // whatever the outcome.
        if (ConfigurationHandler->exportDataToWorkspace(chosen))
            useChosenFolder({QStringLiteral("Der Arbeitsbereich mit den Systemdaten wurde korrekt"),
                             QStringLiteral("in das gewählte Verzeichnis exportiert.")},
                            {QStringLiteral("arbeitet weiterhin im lokalen Datenverzeichnis.")});
        else
            reportCopyFailure(exportFailure);
        setWindowItems();
    });
}

void TWndWorkspace::BtnNetzImportClick()
{
    UserManager->resetAutoLogOffDeadline();
    // Checked here as well as in setWindowItems, so an import never starts on an incomplete
    // folder.
    if (!ConfigurationHandler->isValidDataDirectory(chosen)) {
        showError(messageLines({QStringLiteral("Es befinden sich nicht alle benötigten Dateien im"),
                                QStringLiteral("gewählten Verzeichnis. Der Arbeitsbereichimport"),
                                QStringLiteral("kann daher nicht ausgeführt werden!")}));
        return;
    }
    // Counted before the question, so the person learns how many runs the import will try to take
    // up.
    TKeptRunStore* kept = keptRunStore();
    if (askConfirmation(messageLines(importQuestion(kept ? kept->countUnstoredRuns() : 0))) !=
        TMessageAnswer::Yes)
        return;
    // Listed before the copy brings the workspace's own kept files along.
    QStringList keptBeside;
    // Captures by reference, so keptBeside is filled inside the lambda and read after
    // changeDataFolder returns.
    changeDataFolder([&] {
        if (kept)
            keptBeside = kept->listUnstoredFiles();
        if (ConfigurationHandler->importWorkspaceToLocalData(chosen))
            useChosenFolder({QStringLiteral("Die Systemdateien wurden in das lokale Arbeitsverzeichnis"),
                             QStringLiteral("importiert. Das zum Import ausgewählte Verzeichnis wird"),
                             QStringLiteral("nun als Arbeitsbereich verwendet.")},
                            {QStringLiteral("arbeitet jetzt mit den importierten Daten im lokalen"),
                             QStringLiteral("Datenverzeichnis.")});
        else
            reportCopyFailure(importFailure);
        setWindowItems();
    });
    // Whatever file is open now, even the one before after a failed copy.
    if (kept && !keptBeside.isEmpty())
        kept->takeUpAgainstTheFileNow(keptBeside);
}

// Returns whether disconnecting may go on: true after a complete and verified copy, otherwise
// whatever the person answers.
bool TWndWorkspace::takeOverWorkspaceData(const QString& workspace)
{
    // An incomplete workspace is not copied at all; the person decides whether to disconnect
    // without taking its data over.
    if (!ConfigurationHandler->isValidDataDirectory(workspace))
        return askConfirmation(messageLines(
                   {QStringLiteral("Im Arbeitsbereich befinden sich nicht alle Systemdateien für"),
                    QStringLiteral("eine vollständige Datenübernahme in das lokale Verzeichnis."),
                    QStringLiteral("Soll der Vorgang trotzdem fortgesetzt werden?")})) == TMessageAnswer::Yes;
    // A local copy that is not whole or not complete counts as a failed take-over.
    if (ConfigurationHandler->importWorkspaceToLocalData(workspace) && manager.verifyLocalCopy(workspace))
        return true;
    return askConfirmation(
               messageLines({QStringLiteral("Die Datenübernahme in das lokale Verzeichnis konnte nicht"),
                             QStringLiteral("vollständig ausgeführt werden. Soll der Vorgang trotzdem "),
                             QStringLiteral("fortgesetzt werden?")})) == TMessageAnswer::Yes;
}

void TWndWorkspace::disconnectFrom(const QString& workspace)
{
    // The registry is cleared first; if it refuses, nothing is moved and the workspace stays in
    // use.
    if (!RegistryHandler->disableWorkspace()) {
        showInformation(
            messageLines(registryFailureStart +
                         QStringList{QStringLiteral("arbeitet weiterhin im gewählten Arbeitsbereich.")}));
        return;
    }
    // Through chooseFolder this also refreshes the buttons for the now disconnected state.
    showFolder(ConfigurationHandler->getLocalDataDirectory());
    QString backupFolder;
    const bool moved = manager.moveToBackup(workspace, backupFolder);
    QStringList report;
    // There are three outcomes: a partial move, nothing to move (empty backupFolder), or a full
    // move; the backup folder line is added whenever a folder was used, even after a partial move.
    if (!moved)
        report = {QStringLiteral("Es konnten nicht alle Systemdateien verschoben werden."),
                  QStringLiteral("Bitte entfernen Sie die übrigen Dateien manuell!")};
    else if (backupFolder.isEmpty())
        report = {QStringLiteral("Es wird nun kein exportierter Arbeitsbereich mehr verwaltet.")};
    else
        report = {QStringLiteral("Die Systemdateien wurden erfolgreich in den Sicherungsordner"),
                  QStringLiteral("verschoben. Es wird nun kein exportierter Arbeitsbereich mehr"),
                  QStringLiteral("verwaltet.")};
    if (!backupFolder.isEmpty())
        report << QString()
               << QStringLiteral("Sicherungsordner: %1").arg(QDir::toNativeSeparators(backupFolder));
    showInformation(messageLines(report));
    // Brings the window back to the front once the message box has closed.
    raise();
    activateWindow();
}

void TWndWorkspace::BtnNetzTrennenClick()
{
    UserManager->resetAutoLogOffDeadline();
    const QString workspace = RegistryHandler->getWorkspacePath();
    // Nothing happens when no workspace is enabled or its folder is gone; the button follows the
    // registry alone, so the folder is checked here.
    if (!RegistryHandler->isWorkspaceEnabled() || !QFileInfo(workspace).isDir())
        return;
    if (askConfirmation(
            messageLines({QStringLiteral("Mit dem Auftrennen der Verbindung zum ausgelagerten"),
                          QStringLiteral("Arbeitsbereich werden dort alle Systemdateien in einen"),
                          QStringLiteral("Sicherungsordner neben dem Arbeitsbereich verschoben!"),
                          QStringLiteral("Soll dieses ausgeführt werden?")})) != TMessageAnswer::Yes)
        return;
    // Take-over and disconnect both run with the database closed; the guard then reopens it from
    // the data folder in use after them.
    changeDataFolder([&] {
        if (takeOverWorkspaceData(workspace))
            disconnectFrom(workspace);
    });
}

void TWndWorkspace::BtnCloseWindowClick()
{
    UserManager->resetAutoLogOffDeadline();
    // Only the window's place is lost when it cannot be saved.
    static_cast<void>(RegistryHandler->saveWorkspaceWindowPlacement(placementOf(*this)));
    // Accept yields the OK result that execute returns; closeByAutoLogOff rejects instead and does
    // not save the placement.
    accept();
}
