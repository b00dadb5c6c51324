/*
 * Builds and runs the modal dialog for both result-code catalogues. Each of its two tabs holds its
 * own TResultCodeEditor and a TRecordList over its grid, and both tabs share one pair of entry
 * fields and one column of buttons. FormShow starts the manager's editing phase, resets both
 * lists, restores the last tab and fills both grids. The lists call back through the steps from
 * listSteps to check the entry, store it, read lines and set the screen state. Commands act on the
 * active tab through current(); "Übernehmen" commits the phase and reject cancels it, and both
 * save the active tab in lastActiveTab.
 */
#include "ui/management/ResultCodeManagementWindow.h"

#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/management/EditorCommit.h"
#include "ui/management/EditorControls.h"
#include "ui/management/ManagerErrorTextsClass.h"
#include "ui/management/RecordGridClass.h"

#include <QScreen>
#include <QSignalBlocker>

namespace {

constexpr int clientWidth = 521;
constexpr int clientHeight = 343;
// The button column starts at x 425; with width 88 it ends at 513, which leaves the same 8-pixel
// margin to the 521-wide client area as the tab widget has on the left.
constexpr int rightColumn = 425;
constexpr int buttonWidth = 88;
// The title row and the nine rows below it whole, inside the grid's frame.
constexpr int gridHeight = 10 * TRecordGrid::rowHeight + 2;
// Below the entry fields and clear of the last button of the right column.
constexpr int bottomRow = 310;

// The refusals of a whole file; a code that the file repeats is only left out.
bool isFileRefused(int code)
{
    return code == rcmUnknownFileVersion || code == rcmOldFileVersion || code == rcmFileUnreadable ||
           code == rcmImportWithoutEditing;
}

} // namespace

// Until the window has been closed once in the program's run, it opens on the run codes.
TWndResultCodeManagement::TTab TWndResultCodeManagement::lastActiveTab = TWndResultCodeManagement::runTab;

// historyViewer gets this dialog as its Qt parent, so it is destroyed with the window.
TWndResultCodeManagement::TWndResultCodeManagement(QWidget* parent)
    : QDialog(parent, borderWithoutIcons), historyViewer(new TWndTextMessage(this))
{
    setObjectName(QStringLiteral("WndResultCodeManagement"));
    setWindowTitle(QStringLiteral("Befundcodeverwaltung"));
    setFont(formFont());
    setFixedSize(clientWidth, clientHeight);
    // Both editors work on the one manager's working copy, so the two tabs edit the same phase,
    // which FormShow starts and the commit or reject ends.
    tabs[runTab].editor = makeRunResultEditor(*ResultCodeManager);
    tabs[bagTab].editor = makeBagResultEditor(*ResultCodeManager);
    // The tab widget spans x 8 to 417, clear of the button column at 425.
    PCtrlResultCodes = placed(new QTabWidget(this), "PCtrlResultCodes", {8, 8, 409, 212});
    HGRunResultList = createTab(runTab, QStringLiteral("Laufbefunde"), "TsRunResults", "HGRunResultList");
    HGBagResultList = createTab(bagTab, QStringLiteral("Probenbefunde"), "TsBagResults", "HGBagResultList");
    // Qt has already switched the page when currentChanged fires, so a refusal switches back under
    // a QSignalBlocker so that this handler does not run again.
    connect(PCtrlResultCodes, &QTabWidget::currentChanged, this, [this](int index) {
        if (switchingTab)
            return;
        // PCtrlResultCodesChanging works on current(), which is still the tab being left; active
        // may change only after that check.
        if (!PCtrlResultCodesChanging()) {
            const QSignalBlocker quiet(PCtrlResultCodes);
            PCtrlResultCodes->setCurrentIndex(active);
            return;
        }
        // active must be set before PCtrlResultCodesChange, which shows the list of active.
        active = TTab(index);
        PCtrlResultCodesChange();
    });
    createEntryFields();
    createButtons();
}

TWndResultCodeManagement::~TWndResultCodeManagement() = default;

// Adds one catalogue page and its two-column grid, with the first column 130 wide, and builds the
// tab's TRecordList over that grid with the steps of listSteps.
QTableWidget* TWndResultCodeManagement::createTab(TTab tab, const QString& caption, const char* pageName,
                                                  const char* gridName)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(pageName));
    PCtrlResultCodes->addTab(page, caption);
    QTableWidget* grid = TRecordGrid::create(
        page, gridName, {4, 4, 397, gridHeight}, {QStringLiteral("Barcode"), QStringLiteral("Beschreibung")}, {130});
    tabs[tab].grid = grid;
    // A new code is checked even while its list is empty, so that "Übernehmen" does not lose
    // it.
    tabs[tab].list.emplace(
        *grid, listSteps(tab),
        TRecordList::TOptions{.plusLineColor = std::nullopt, .leavesNewRecordOfEmptyList = true});
    // Row clicks go through selectCell, so the grid of a tab that is not active refuses them.
    tabs[tab].list->takeClicks(*this, [this, tab](int row) { return selectCell(tab, row); });
    return grid;
}

void TWndResultCodeManagement::createEntryFields()
{
    // The entry fields belong to neither tab; they always show the edited code of the active tab.
    placedLabel(this, "LabResultBarcode", QStringLiteral("Barcode"), {8, 234, 100, 17});
    EdResultBarcode = placed(new QLineEdit(this), "EdResultBarcode", {110, 232, 160, 21});
    placedLabel(this, "LabResultDescription", QStringLiteral("Beschreibung"), {8, 262, 100, 17});
    EdResultDescription = placed(new QLineEdit(this), "EdResultDescription", {110, 260, 307, 21});
}

void TWndResultCodeManagement::createButtons()
{
    const auto button = [this](const char* name, const QString& caption, int top) {
        return placedButton(this, name, caption, {rightColumn, top, buttonWidth, 25});
    };
    BtnResultImport = button("BtnResultImport", QStringLiteral("Importieren"), 30);
    BtnResultListBarcode = button("BtnResultListBarcode", QStringLiteral("Barcodes"), 60);
    BtnResultNew = button("BtnResultNew", QStringLiteral("Neu anlegen"), 96);
    // The 36-pixel gap above "Neu anlegen" (96 rather than 90) sets the record commands apart from
    // import and barcode listing.
    BtnResultCopy = button("BtnResultCopy", QStringLiteral("Kopieren"), 126);
    BtnResultAdd = button("BtnResultAdd", QStringLiteral("Hinzufügen"), 156);
    BtnResultStop = button("BtnResultStop", QStringLiteral("Verwerfen"), 186);
    BtnResultDelete = button("BtnResultDelete", QStringLiteral("Löschen"), 216);
    BtnResultHistory = button("BtnResultHistory", QStringLiteral("Historie"), 246);
    BtnSingleResultBarcode = button("BtnSingleResultBarcode", QStringLiteral("Barcode"), 276);
    BtnOnlineHelp = placedButton(this, "BtnOnlineHelp", QStringLiteral("Hilfe aufrufen"), {8, bottomRow, 100, 25});
    // "Abbrechen" ends at 329 + 88 = 417, under the tab widget's right edge, beside "Übernehmen"
    // in the right column.
    BtnCancelOperation =
        placedButton(this, "BtnCancelOperation", QStringLiteral("Abbrechen"), {329, bottomRow, buttonWidth, 25});
    BtnApplyChanges = button("BtnApplyChanges", QStringLiteral("Übernehmen"), bottomRow);
    const std::pair<QPushButton*, void (TWndResultCodeManagement::*)()> handlers[] = {
        {BtnResultImport, &TWndResultCodeManagement::BtnResultImportClick},
        {BtnResultListBarcode, &TWndResultCodeManagement::BtnResultListBarcodeClick},
        {BtnResultNew, &TWndResultCodeManagement::BtnResultNewClick},
        {BtnResultCopy, &TWndResultCodeManagement::BtnResultCopyClick},
        {BtnResultAdd, &TWndResultCodeManagement::BtnResultAddClick},
        {BtnResultStop, &TWndResultCodeManagement::BtnResultStopClick},
        {BtnResultDelete, &TWndResultCodeManagement::BtnResultDeleteClick},
        {BtnResultHistory, &TWndResultCodeManagement::BtnResultHistoryClick},
        {BtnSingleResultBarcode, &TWndResultCodeManagement::BtnSingleResultBarcodeClick},
        {BtnOnlineHelp, &TWndResultCodeManagement::BtnOnlineHelpClick},
        {BtnCancelOperation, &TWndResultCodeManagement::BtnCancelOperationClick},
        {BtnApplyChanges, &TWndResultCodeManagement::BtnApplyChangesClick},
    };
    // One connection per button from the table above; each handler takes no arguments, so the
    // clicked flag is dropped.
    for (const auto& [pressed, handler] : handlers)
        connect(pressed, &QPushButton::clicked, this, handler);
}

int TWndResultCodeManagement::execute()
{
    return showModal(*this);
}

void TWndResultCodeManagement::showEvent(QShowEvent* event)
{
    // FormShow runs on every showing, so each showing of the window begins a new editing phase.
    QDialog::showEvent(event);
    FormShow();
}

void TWndResultCodeManagement::userActivity()
{
    // Every command and tab change calls this, so working in the window keeps the automatic
    // log-off away.
    UserManager->resetAutoLogOffDeadline();
}

void TWndResultCodeManagement::FormShow()
{
    // The phase must start before the lists read lines from the working copy.
    ResultCodeManager->startEditing();
    for (TCatalogueTab& tab : tabs)
        tab.list->reset();
    active = lastActiveTab;
    {
        // The flag makes the currentChanged handler return at once, so restoring the saved tab
        // asks no list whether its code may be left.
        switchingTab = true;
        PCtrlResultCodes->setCurrentIndex(active);
        switchingTab = false;
    }
    // The bag tab is filled before the run tab; the active one of the two gets the full show.
    showResultCodeEditorsList(bagTab);
    showResultCodeEditorsList(runTab);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// --- Lists ---

TRecordList::TSteps TWndResultCodeManagement::listSteps(TTab tab)
{
    // The callbacks through which the tab's TRecordList reads, checks and stores its catalogue;
    // each captures its tab, so it reaches that catalogue's editor even when the other tab is
    // active.
    return {
        .idOf = [](const QString& line) { return TResultCodeEditor::parseEditListLine(line).id; },
        .cellsOf =
            [](const QString& line) {
                const TResultCodeLine code = TResultCodeEditor::parseEditListLine(line);
                return QStringList{code.barcode, code.description};
            },
        .checkEntry = [this, tab] { return processEnteredResultData(tab); },
        .store =
            [this, tab](bool adding) {
                TResultCodeEditor& editor = *tabs[tab].editor;
                // adding chooses between storing the edited code as a new code and storing it over
                // its entry; on a refusal the manager's first error is shown and false goes back
                // to the list.
                if (adding ? editor.addEdited() : editor.updateEdited())
                    return true;
                processResultCodeManagerError();
                return false;
            },
        .editedId = [this, tab] { return tabs[tab].editor->edited().ID; },
        .readLines = [this, tab] { return tabs[tab].editor->editListLines(); },
        .showEmpty =
            [this, tab] {
                // The editor is cleared first so that the entry fields show blanks before they are
                // disabled for the empty list.
                tabs[tab].editor->clear();
                showResultCodeInformation();
                setScreenForEmptyList();
            },
        .showFilled = [this] { setScreenForNormalOperation(); },
        .loadSelected =
            [this, tab] {
                // The editor loads the list's selected id into both copies, and then the fields
                // show that code.
                setResultDataFromSelection(tab);
                showResultCodeInformation();
            },
    };
}

void TWndResultCodeManagement::showResultCodeEditorsList(TTab tab, qint64 keepId)
{
    TRecordList& list = *tabs[tab].list;
    // Only the active tab gets list.show; the other tab's grid is only filled and painted, which
    // leaves the shared entry fields and buttons to the active tab.
    if (tab == active) {
        list.show(keepId);
        return;
    }
    list.showRows(keepId);
    list.paint();
}

void TWndResultCodeManagement::HGRunResultListChangeCellAttributes()
{
    tabs[runTab].list->paint();
}

void TWndResultCodeManagement::HGBagResultListChangeCellAttributes()
{
    tabs[bagTab].list->paint();
}

bool TWndResultCodeManagement::HGRunResultListSelectCell(int row)
{
    return selectCell(runTab, row);
}

bool TWndResultCodeManagement::HGBagResultListSelectCell(int row)
{
    return selectCell(bagTab, row);
}

bool TWndResultCodeManagement::selectCell(TTab tab, int row)
{
    // A row on the inactive tab is refused without asking the list.
    return tab == active && tabs[tab].list->selectRow(row);
}

void TWndResultCodeManagement::setResultDataFromSelection(TTab tab)
{
    // An id that the working copy does not hold clears both copies, so the fields then show
    // blanks.
    tabs[tab].editor->load(tabs[tab].list->selectedId());
}

void TWndResultCodeManagement::showResultCodeInformation()
{
    // This always shows the active tab's code, whatever tab the caller handled.
    const TResultCodeInformation& code = current().editor->edited();
    EdResultBarcode->setText(code.BARCODE);
    EdResultDescription->setText(code.DESCRIPTION);
}

// --- Tabs ---

bool TWndResultCodeManagement::PCtrlResultCodesChanging()
{
    userActivity();
    // The list's own newMode is passed, whereas the commands pass false; while a new code is being
    // entered, the new and copy screen states disable the tabs anyway.
    return current().list->leaveRecord(current().list->newMode);
}

void TWndResultCodeManagement::PCtrlResultCodesChange()
{
    userActivity();
    showResultCodeEditorsList(active);
    showResultCodeInformation();
}

// --- The displayed code ---

TEnteredData TWndResultCodeManagement::processEnteredResultData(TTab tab)
{
    // The entry's checked state decides whether the list goes on; a valid entry also replaces the
    // edited code.
    return tabs[tab].editor->processEnteredData(EdResultBarcode->text(), EdResultDescription->text());
}

void TWndResultCodeManagement::processResultCodeManagerError()
{
    TProgramErrorObject error;
    // Only the first error recorded is shown.
    ProgramErrorHandler->getFirstError(error);
    showError(resultCodeManagerErrorText(error));
}

// --- Screen states ---

void TWndResultCodeManagement::setScreen(bool tabsEnabled, std::optional<bool> entry, bool import,
                                         bool listCommands, bool newCommand, bool adding)
{
    PCtrlResultCodes->setEnabled(tabsEnabled);
    // entry is empty when the fields are to keep their present enabled state, as after a copy.
    if (entry) {
        enableInput(EdResultBarcode, *entry);
        enableInput(EdResultDescription, *entry);
    }
    BtnResultImport->setEnabled(import);
    // The five commands that need a listed code are switched together.
    for (QPushButton* button : {BtnResultListBarcode, BtnResultCopy, BtnResultDelete, BtnResultHistory,
                                BtnSingleResultBarcode})
        button->setEnabled(listCommands);
    BtnResultNew->setEnabled(newCommand);
    // "Hinzufügen" and "Verwerfen" are only offered together, while a new code is being entered.
    BtnResultAdd->setEnabled(adding);
    BtnResultStop->setEnabled(adding);
}

void TWndResultCodeManagement::setScreenForNormalOperation()
{
    setScreen(true, true, false, true, true, false);
}

void TWndResultCodeManagement::setScreenForNewDataset()
{
    setScreen(false, true, false, false, false, true);
}

// The entry fields stay as they were.
void TWndResultCodeManagement::setScreenForCopiedDataset()
{
    setScreen(false, std::nullopt, false, false, false, true);
}

void TWndResultCodeManagement::setScreenForEmptyList()
{
    // Import is offered only here, so a file can be imported only into an empty catalogue.
    setScreen(true, false, true, false, true, false);
}

// --- Commands ---

void TWndResultCodeManagement::beginNewMode()
{
    current().list->beginNewMode();
    showResultCodeInformation();
    // The barcode field gets the focus so that typing can start at once.
    EdResultBarcode->setFocus();
}

void TWndResultCodeManagement::BtnResultNewClick()
{
    userActivity();
    // A code that cannot be left stops the command, and the displayed code stays as it is.
    if (!current().list->leaveRecord(false))
        return;
    current().editor->clear();
    setScreenForNewDataset();
    beginNewMode();
}

void TWndResultCodeManagement::BtnResultCopyClick()
{
    userActivity();
    if (!current().list->leaveRecord(false))
        return;
    // prepareCopied keeps the shown barcode and description as a new code, and the copied screen
    // state leaves the fields editable as they were.
    current().editor->prepareCopied();
    setScreenForCopiedDataset();
    beginNewMode();
}

void TWndResultCodeManagement::BtnResultAddClick()
{
    userActivity();
    TCatalogueTab& catalogue = current();
    // Any result other than Changed, whether an invalid entry or one that changed nothing, stores
    // nothing.
    if (processEnteredResultData(active) != TEnteredData::Changed)
        return;
    if (!catalogue.editor->addEdited()) {
        processResultCodeManagerError();
        return;
    }
    // After a successful add, the list leaves new mode, and the new code's id is passed as keepId
    // so that it becomes the selected row.
    catalogue.list->newMode = false;
    catalogue.list->highlighted = true;
    catalogue.list->selected = 0;
    showResultCodeEditorsList(active, catalogue.editor->edited().ID);
}

void TWndResultCodeManagement::BtnResultStopClick()
{
    userActivity();
    // Showing the list again brings the grid and fields back to the working copy.
    current().list->endNewMode();
    showResultCodeEditorsList(active);
}

void TWndResultCodeManagement::BtnResultDeleteClick()
{
    userActivity();
    // The name comes from the fields, so the question names the code as shown.
    const QString name = TResultCodeEditor::displayName(EdResultBarcode->text(), EdResultDescription->text());
    const QString question = messageLines({QStringLiteral("Soll der angezeigte Datensatz des Befundcodes"),
                                           QString(), name, QString(),
                                           QStringLiteral("wirklich aus der Datenbank gelöscht werden?")});
    if (askConfirmation(question) != TMessageAnswer::Yes)
        return;
    current().editor->deleteEdited();
    // The list is read again without keepId after the deletion.
    showResultCodeEditorsList(active);
}

void TWndResultCodeManagement::BtnResultHistoryClick()
{
    userActivity();
    const TResultCodeEditor& editor = *current().editor;
    std::vector<THistoryVersion> versions;
    // readRecordHistory runs the read and reports a failure through the manager's error; a false
    // result shows nothing.
    if (!readRecordHistory([&] { return editor.readHistory(versions); }, [this] { processResultCodeManagerError(); }))
        return;
    const TRecordHistory history(*UserManager, RegistryHandler->getFormatDate(),
                                 RegistryHandler->getFormatTime());
    // The history's title uses the loaded barcode, not the field's text, which may have been
    // edited.
    showRecordHistory(*historyViewer, history.buildLines(editor.loaded().BARCODE, versions));
}

void TWndResultCodeManagement::showBarcodes(const QStringList& codes, const QStringList& labels)
{
    // A local barcode window runs modally and is destroyed when it returns.
    TWndBarcode labelWindow(this);
    labelWindow.setCodes(codes, labels);
    labelWindow.execute();
}

void TWndResultCodeManagement::BtnResultListBarcodeClick()
{
    userActivity();
    if (!current().list->leaveRecord(false))
        return;
    QStringList codes;
    QStringList labels;
    // Lines without a barcode are skipped, so a list that holds none shows no window.
    TResultCodeEditor::buildBarcodeLists(current().list->lines, codes, labels);
    if (!codes.isEmpty())
        showBarcodes(codes, labels);
}

void TWndResultCodeManagement::BtnSingleResultBarcodeClick()
{
    userActivity();
    // The field's text is printed even if it has not been stored.
    if (!EdResultBarcode->text().isEmpty())
        showBarcodes({EdResultBarcode->text()}, {EdResultDescription->text()});
}

void TWndResultCodeManagement::BtnResultImportClick()
{
    userActivity();
    // The filter lists pairs of description and pattern separated by "|", as TOpenDialog takes
    // them.
    openDialog.request.filter = QStringLiteral("Konfigurationsdateien (*.cfg)|*.cfg|Alle Dateien (*.*)|*.*");
    if (!openDialog.execute(this))
        return;
    const bool imported = current().editor->importFile(openDialog.fileName);
    TProgramErrorObject error;
    // The error is read whatever the result, but only a refusal of the whole file shows a message;
    // codes the file repeats are left out silently.
    ProgramErrorHandler->getFirstError(error);
    // The list is redrawn before any message, so the codes that were imported are already visible.
    showResultCodeEditorsList(active);
    if (!imported && isFileRefused(error.code))
        showError(resultCodeManagerErrorText(error));
}

void TWndResultCodeManagement::BtnOnlineHelpClick()
{
    userActivity();
    showHelpTopic(QStringLiteral("QXResultCodeManagement.htm"));
}

void TWndResultCodeManagement::BtnCancelOperationClick()
{
    userActivity();
    reject();
}

void TWndResultCodeManagement::reject()
{
    // The phase is discarded, the tab is remembered for the next showing, and the separate history
    // window is hidden.
    ResultCodeManager->cancelEditing();
    lastActiveTab = active;
    historyViewer->hide();
    QDialog::reject();
}

void TWndResultCodeManagement::BtnApplyChangesClick()
{
    userActivity();
    // Passing newMode lets a pending new code be checked and stored before the commit.
    if (!current().list->leaveRecord(current().list->newMode))
        return;
    if (!commitAndSayWhetherToClose([] { return ResultCodeManager->commitEditing(); },
                                    [] { return ResultCodeManager->isEditing(); })) {
        // When commitAndSayWhetherToClose says not to close, the window stays open and the list is
        // shown again after the refused commit.
        current().list->showAfterRefusedCommit();
        return;
    }
    // These are the same closing steps as in reject, except that the phase has been committed and
    // the dialog is accepted.
    lastActiveTab = active;
    historyViewer->hide();
    accept();
}
