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
#include "ui/management/EditorControls.h"
#include "ui/management/ManagerErrorTextsClass.h"
#include "ui/management/RecordGridClass.h"

#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

namespace {

constexpr int clientWidth = 521;
constexpr int clientHeight = 332;
constexpr int rightColumn = 425;
constexpr int buttonWidth = 88;

// The refusals of a whole file; a code that the file repeats is only left out.
bool isFileRefused(int code)
{
    return code == rcmUnknownFileVersion || code == rcmOldFileVersion || code == rcmFileUnreadable ||
           code == rcmImportWithoutEditing;
}

} // namespace

TWndResultCodeManagement::TTab TWndResultCodeManagement::lastActiveTab = TWndResultCodeManagement::runTab;

TWndResultCodeManagement::TWndResultCodeManagement(QWidget* parent)
    : QDialog(parent, borderWithoutIcons), historyViewer(new TWndTextMessage(this))
{
    setObjectName(QStringLiteral("WndResultCodeManagement"));
    setWindowTitle(QStringLiteral("Befundcodeverwaltung"));
    setFont(formFont());
    setFixedSize(clientWidth, clientHeight);
    tabs[runTab].editor = makeRunResultEditor(*ResultCodeManager);
    tabs[bagTab].editor = makeBagResultEditor(*ResultCodeManager);
    PCtrlResultCodes = placed(new QTabWidget(this), "PCtrlResultCodes", {8, 8, 409, 203});
    HGRunResultList = createTab(runTab, QStringLiteral("Laufbefunde"), "TsRunResults", "HGRunResultList");
    HGBagResultList = createTab(bagTab, QStringLiteral("Probenbefunde"), "TsBagResults", "HGBagResultList");
    connect(PCtrlResultCodes, &QTabWidget::currentChanged, this, [this](int index) {
        if (switchingTab)
            return;
        if (!PCtrlResultCodesChanging()) {
            const QSignalBlocker quiet(PCtrlResultCodes);
            PCtrlResultCodes->setCurrentIndex(active);
            return;
        }
        active = TTab(index);
        PCtrlResultCodesChange();
    });
    createEntryFields();
    createButtons();
}

TWndResultCodeManagement::~TWndResultCodeManagement() = default;

QTableWidget* TWndResultCodeManagement::createTab(TTab tab, const QString& caption, const char* pageName,
                                                  const char* gridName)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(pageName));
    PCtrlResultCodes->addTab(page, caption);
    QTableWidget* grid = TRecordGrid::create(
        page, gridName, {4, 4, 397, 165}, {QStringLiteral("Barcode"), QStringLiteral("Beschreibung")}, {130});
    tabs[tab].grid = grid;
    connect(grid, &QTableWidget::currentCellChanged, this, [this, tab, grid](int row) {
        if (!selectCell(tab, row)) {
            const QSignalBlocker quiet(grid);
            grid->setCurrentCell(tabs[tab].selected, 0);
        }
    });
    return grid;
}

void TWndResultCodeManagement::createEntryFields()
{
    placedLabel(this, "LabResultBarcode", QStringLiteral("Barcode"), {8, 225, 100, 17});
    EdResultBarcode = placed(new QLineEdit(this), "EdResultBarcode", {110, 223, 160, 21});
    placedLabel(this, "LabResultDescription", QStringLiteral("Beschreibung"), {8, 253, 100, 17});
    EdResultDescription = placed(new QLineEdit(this), "EdResultDescription", {110, 251, 307, 21});
}

void TWndResultCodeManagement::createButtons()
{
    const auto button = [this](const char* name, const QString& caption, int top) {
        return placedButton(this, name, caption, {rightColumn, top, buttonWidth, 25});
    };
    BtnResultImport = button("BtnResultImport", QStringLiteral("Importieren"), 30);
    BtnResultListBarcode = button("BtnResultListBarcode", QStringLiteral("Barcodes"), 60);
    BtnResultNew = button("BtnResultNew", QStringLiteral("Neu anlegen"), 96);
    BtnResultCopy = button("BtnResultCopy", QStringLiteral("Kopieren"), 126);
    BtnResultAdd = button("BtnResultAdd", QStringLiteral("Hinzufügen"), 156);
    BtnResultStop = button("BtnResultStop", QStringLiteral("Verwerfen"), 186);
    BtnResultDelete = button("BtnResultDelete", QStringLiteral("Löschen"), 216);
    BtnResultHistory = button("BtnResultHistory", QStringLiteral("Historie"), 246);
    BtnSingleResultBarcode = button("BtnSingleResultBarcode", QStringLiteral("Barcode"), 276);
    BtnOnlineHelp = placedButton(this, "BtnOnlineHelp", QStringLiteral("Hilfe aufrufen"), {8, 299, 100, 25});
    BtnCancelOperation =
        placedButton(this, "BtnCancelOperation", QStringLiteral("Abbrechen"), {329, 299, buttonWidth, 25});
    BtnApplyChanges = button("BtnApplyChanges", QStringLiteral("Übernehmen"), 299);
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
    for (const auto& [pressed, handler] : handlers)
        connect(pressed, &QPushButton::clicked, this, handler);
}

int TWndResultCodeManagement::execute()
{
    return showModal(*this);
}

void TWndResultCodeManagement::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWndResultCodeManagement::userActivity()
{
    UserManager->resetAutoLogOffDeadline();
}

void TWndResultCodeManagement::FormShow()
{
    ResultCodeManager->startEditing();
    for (TCatalogueTab& tab : tabs) {
        tab.highlighted = true;
        tab.newMode = false;
        tab.selected = 0;
    }
    active = lastActiveTab;
    {
        switchingTab = true;
        PCtrlResultCodes->setCurrentIndex(active);
        switchingTab = false;
    }
    showResultCodeEditorsList(bagTab);
    showResultCodeEditorsList(runTab);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// --- Lists ---

void TWndResultCodeManagement::showResultCodeEditorsList(TTab tab, qint64 keepId)
{
    TCatalogueTab& catalogue = tabs[tab];
    catalogue.lines = catalogue.editor->editListLines();
    QList<QStringList> rows;
    for (int row = 0; row < catalogue.lines.size(); ++row) {
        const TResultCodeLine line = TResultCodeEditor::parseEditListLine(catalogue.lines[row]);
        rows << QStringList{line.barcode, line.description};
        if (keepId != 0 && line.id == keepId)
            catalogue.selected = row;
    }
    TRecordGrid::showRows(*catalogue.grid, rows);
    if (tab != active) {
        changeCellAttributes(tab);
        return;
    }
    if (catalogue.lines.isEmpty()) {
        catalogue.editor->clear();
        showResultCodeInformation();
        setScreenForEmptyList();
    } else {
        setScreenForNormalOperation();
        if (catalogue.highlighted) {
            catalogue.selected = std::clamp(catalogue.selected, 0, int(catalogue.lines.size()) - 1);
            setResultDataFromSelection(tab);
            showResultCodeInformation();
        }
    }
    changeCellAttributes(tab);
}

void TWndResultCodeManagement::HGRunResultListChangeCellAttributes()
{
    changeCellAttributes(runTab);
}

void TWndResultCodeManagement::HGBagResultListChangeCellAttributes()
{
    changeCellAttributes(bagTab);
}

void TWndResultCodeManagement::changeCellAttributes(TTab tab)
{
    const TCatalogueTab& catalogue = tabs[tab];
    const bool marked = catalogue.highlighted && catalogue.selected < catalogue.lines.size();
    TRecordGrid::paintRows(
        *catalogue.grid,
        [&](int row) {
            return marked && row == catalogue.selected ? TRecordGrid::selectedRowColor
                                                       : TRecordGrid::plainRowColor;
        },
        marked ? catalogue.selected : -1);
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
    TCatalogueTab& catalogue = tabs[tab];
    if (tab != active || row < 0 || row >= catalogue.lines.size() || !catalogue.grid->isEnabled())
        return false;
    const qint64 clicked = TResultCodeEditor::parseEditListLine(catalogue.lines[row]).id;
    if (!leaveRecord(tab, false))
        return false;
    // Rows move when a change renamed the code: the clicked code is found again by id.
    catalogue.selected = row;
    showResultCodeEditorsList(tab, clicked);
    return true;
}

void TWndResultCodeManagement::setResultDataFromSelection(TTab tab)
{
    TCatalogueTab& catalogue = tabs[tab];
    catalogue.editor->load(TResultCodeEditor::parseEditListLine(catalogue.lines[catalogue.selected]).id);
}

void TWndResultCodeManagement::showResultCodeInformation()
{
    const TResultCodeInformation& code = current().editor->edited();
    EdResultBarcode->setText(code.BARCODE);
    EdResultDescription->setText(code.DESCRIPTION);
}

// --- Tabs ---

bool TWndResultCodeManagement::PCtrlResultCodesChanging()
{
    userActivity();
    return leaveRecord(active, current().newMode);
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
    return tabs[tab].editor->processEnteredData(EdResultBarcode->text(), EdResultDescription->text());
}

// A new code is checked even while its list is empty, so that "Übernehmen" does not lose it.
bool TWndResultCodeManagement::leaveRecord(TTab tab, bool adding)
{
    TCatalogueTab& catalogue = tabs[tab];
    if (catalogue.lines.isEmpty() && !catalogue.newMode)
        return true;
    const TEnteredData entered = processEnteredResultData(tab);
    if (entered != TEnteredData::Changed)
        return entered == TEnteredData::Unchanged;
    TResultCodeEditor& editor = *catalogue.editor;
    if (!(adding ? editor.addEdited() : editor.updateEdited())) {
        processResultCodeManagerError();
        return false;
    }
    // The grid shows the code as it is now.
    if (!adding)
        showResultCodeEditorsList(tab, editor.edited().ID);
    return true;
}

void TWndResultCodeManagement::processResultCodeManagerError()
{
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    showError(resultCodeManagerErrorText(error));
}

// --- Screen states ---

void TWndResultCodeManagement::setScreen(bool tabsEnabled, std::optional<bool> entry, bool import,
                                         bool listCommands, bool newCommand, bool adding)
{
    PCtrlResultCodes->setEnabled(tabsEnabled);
    if (entry) {
        enableInput(EdResultBarcode, *entry);
        enableInput(EdResultDescription, *entry);
    }
    BtnResultImport->setEnabled(import);
    for (QPushButton* button : {BtnResultListBarcode, BtnResultCopy, BtnResultDelete, BtnResultHistory,
                                BtnSingleResultBarcode})
        button->setEnabled(listCommands);
    BtnResultNew->setEnabled(newCommand);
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
    setScreen(true, false, true, false, true, false);
}

// --- Commands ---

void TWndResultCodeManagement::beginNewMode()
{
    TCatalogueTab& catalogue = current();
    catalogue.rememberedRow = catalogue.selected;
    catalogue.highlighted = false;
    catalogue.newMode = true;
    changeCellAttributes(active);
    showResultCodeInformation();
    EdResultBarcode->setFocus();
}

void TWndResultCodeManagement::BtnResultNewClick()
{
    userActivity();
    if (!leaveRecord(active, false))
        return;
    current().editor->clear();
    setScreenForNewDataset();
    beginNewMode();
}

void TWndResultCodeManagement::BtnResultCopyClick()
{
    userActivity();
    if (!leaveRecord(active, false))
        return;
    current().editor->prepareCopied();
    setScreenForCopiedDataset();
    beginNewMode();
}

void TWndResultCodeManagement::BtnResultAddClick()
{
    userActivity();
    TCatalogueTab& catalogue = current();
    if (processEnteredResultData(active) != TEnteredData::Changed)
        return;
    if (!catalogue.editor->addEdited()) {
        processResultCodeManagerError();
        return;
    }
    catalogue.newMode = false;
    catalogue.highlighted = true;
    catalogue.selected = 0;
    showResultCodeEditorsList(active, catalogue.editor->edited().ID);
}

void TWndResultCodeManagement::BtnResultStopClick()
{
    userActivity();
    TCatalogueTab& catalogue = current();
    catalogue.newMode = false;
    catalogue.highlighted = true;
    if (catalogue.lines.isEmpty()) {
        catalogue.editor->clear();
        showResultCodeInformation();
        setScreenForEmptyList();
        return;
    }
    catalogue.selected = catalogue.rememberedRow;
    showResultCodeEditorsList(active);
}

void TWndResultCodeManagement::BtnResultDeleteClick()
{
    userActivity();
    const QString name = TResultCodeEditor::displayName(EdResultBarcode->text(), EdResultDescription->text());
    const QString question = messageLines({QStringLiteral("Soll der angezeigte Datensatz des Befundcodes"),
                                           QString(), name, QString(),
                                           QStringLiteral("wirklich aus der Datenbank gelöscht werden?")});
    if (askConfirmation(question) != TMessageAnswer::Yes)
        return;
    current().editor->deleteEdited();
    showResultCodeEditorsList(active);
}

void TWndResultCodeManagement::BtnResultHistoryClick()
{
    userActivity();
    const TResultCodeEditor& editor = *current().editor;
    std::vector<THistoryVersion> versions;
    if (!editor.readHistory(versions)) {
        processResultCodeManagerError();
        return;
    }
    const TRecordHistory history(*UserManager, RegistryHandler->getFormatDate(),
                                 RegistryHandler->getFormatTime());
    showRecordHistory(*historyViewer, history.buildLines(editor.loaded().BARCODE, versions));
}

void TWndResultCodeManagement::showBarcodes(const QStringList& codes, const QStringList& labels)
{
    TWndBarcode labelWindow(this);
    labelWindow.setCodes(codes, labels);
    labelWindow.execute();
}

void TWndResultCodeManagement::BtnResultListBarcodeClick()
{
    userActivity();
    if (!leaveRecord(active, false))
        return;
    QStringList codes;
    QStringList labels;
    TResultCodeEditor::buildBarcodeLists(current().lines, codes, labels);
    if (!codes.isEmpty())
        showBarcodes(codes, labels);
}

void TWndResultCodeManagement::BtnSingleResultBarcodeClick()
{
    userActivity();
    if (!EdResultBarcode->text().isEmpty())
        showBarcodes({EdResultBarcode->text()}, {EdResultDescription->text()});
}

void TWndResultCodeManagement::BtnResultImportClick()
{
    userActivity();
    openDialog.request.filter = QStringLiteral("Konfigurationsdateien (*.cfg)|*.cfg|Alle Dateien (*.*)|*.*");
    if (!openDialog.execute(this))
        return;
    const bool imported = current().editor->importFile(openDialog.fileName);
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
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
    ResultCodeManager->cancelEditing();
    lastActiveTab = active;
    historyViewer->hide();
    QDialog::reject();
}

void TWndResultCodeManagement::BtnApplyChangesClick()
{
    userActivity();
    if (!leaveRecord(active, current().newMode))
        return;
    if (!ResultCodeManager->commitEditing())
        showError(commitFailedText());
    lastActiveTab = active;
    historyViewer->hide();
    accept();
}
