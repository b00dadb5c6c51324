/*
 * Builds and runs the modal user administration dialog: a user list driven by a TRecordList, two
 * tabs that edit the centrifuge and PC data of the displayed user, and command buttons. Each show
 * reads the configuration, creates a fresh TUserEditor and starts the user manager's editing
 * session. From then on, list selection, new/copy/add, import and delete all work on the manager's
 * working copy. Entered texts reach the editor through enteredInputs, and its edited copy is
 * written back to the widgets by the show methods. Apply commits the session and stores the import
 * settings, while Cancel or Escape cancels it. Nearly every user action first pushes the auto
 * log-off deadline back through userActivity.
 */
#include "ui/management/UserManagementWindow.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/WindowsColors.h"
#include "ui/management/EditorCommit.h"
#include "ui/management/EditorControls.h"
#include "ui/management/ManagerErrorTextsClass.h"
#include "ui/management/RecordGridClass.h"
#include "ui/management/RecordHistoryClass.h"

#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QSignalBlocker>

namespace {

// Pixel geometry of the fixed-size client area; edits span editLeft to editLeft + editWidth, which
// is x 180 to 390, inside the 409-wide tab widget.
constexpr int clientWidth = 521;
constexpr int clientHeight = 692;
constexpr int rightColumn = 425;
constexpr int buttonWidth = 88;
constexpr int labelWidth = 164;
constexpr int editLeft = 180;
constexpr int editWidth = 210;

// Given to the list as the colour of lines that end in '+', which parseEditListLine reads as PC
// access.
constexpr TColor pcUserRowColor = 0xE1D2C6;

// Pairs of description and pattern separated by '|', as the file dialogs' request expects.
const QString csvFilter = QStringLiteral("Tabellendatei (*.csv)|*.csv|Alle Dateien (*.*)|*.*");

// The lines of a lock panel, as one wrapped text with its blank line kept as a paragraph.
QString panelText(const QStringList& lines)
{
    // An empty entry between two lines becomes two adjacent blanks after the join, and those
    // become a paragraph break; for example "a", "", "b" joins to "a  b" and ends as "a\n\nb".
    return lines.join(u' ').replace(QStringLiteral("  "), QStringLiteral("\n\n"));
}

} // namespace

TWndUserManagement::TWndUserManagement(QWidget* parent, const TClock& clock)
    : QDialog(parent, borderWithoutIcons), clock(clock), historyViewer(new TWndTextMessage(this))
{
    setObjectName(QStringLiteral("WndUserManagement"));
    setWindowTitle(QStringLiteral("Anwenderverwaltung"));
    setFont(formFont());
    setFixedSize(clientWidth, clientHeight);
    // The tab widget has to exist before the tab builders run, because they add their pages to
    // PcUserData.
    createListArea();
    PcUserData = placed(new QTabWidget(this), "PcUserData", {8, 246, 409, 405});
    PcUserData->setDocumentMode(true);
    createCentrifugeTab();
    createComputerTab();
    createButtons();
    // The filter routes focus changes of these edits into eventFilter: the four name edits keep
    // the twin edit on the other tab in step, and the PIN and password edits swap their
    // placeholders in and out.
    for (QLineEdit* edit : {EdCentrifugeLastName, EdCentrifugeFirstName, EdPcLastName, EdPcFirstName,
                            EdCentrifugePIN, EdFirstPassword, EdSecondPassword})
        edit->installEventFilter(this);
}

void TWndUserManagement::createListArea()
{
    HGUserList = TRecordGrid::create(this, "HGUserList", {8, 8, 409, 165},
                                     {QStringLiteral("Nachname"), QStringLiteral("Vorname")}, {190});
    // The steps capture this, so the list calls back into this window to parse lines, check and
    // store the displayed user, and redraw the inputs. Row clicks go to HGUserListSelectCell, and
    // the list's answer decides whether the selection moves.
    list.emplace(*HGUserList, listSteps(), TRecordList::TOptions{.plusLineColor = pcUserRowColor});
    list->takeClicks(*this, [this](int row) { return HGUserListSelectCell(row); });

    BtnUserExport =
        placedButton(this, "BtnUserExport", QStringLiteral("Exportieren"), {rightColumn, 8, buttonWidth, 25});
    BtnUserImport = placedButton(this, "BtnUserImport", QStringLiteral("Importieren"),
                                 {rightColumn, 38, buttonWidth, 25});
    BtnUserListBarcode = placedButton(this, "BtnUserListBarcode", QStringLiteral("Barcodes"),
                                      {rightColumn, 68, buttonWidth, 25});
    connect(BtnUserExport, &QPushButton::clicked, this, &TWndUserManagement::BtnUserExportClick);
    connect(BtnUserImport, &QPushButton::clicked, this, &TWndUserManagement::BtnUserImportClick);
    connect(BtnUserListBarcode, &QPushButton::clicked, this, &TWndUserManagement::BtnUserListBarcodeClick);

    CbAutomaticImport =
        placed(new QCheckBox(QStringLiteral("Anwenderdaten automatisch mit Importdatei abgleichen"), this),
               "CbAutomaticImport", {8, 181, 409, 17});
    // Changes only the window's copy of the import settings; that copy reaches the configuration
    // only in BtnApplyChangesClick, and only once an import has been initialized.
    connect(CbAutomaticImport, &QCheckBox::clicked, this, [this](bool checked) {
        userActivity();
        importSettings.activated = checked;
    });
    placedLabel(this, "LabImportFileTitle", QStringLiteral("Importdatei:"), {8, 202, 90, 17});
    LabImportFile = placedLabel(this, "LabImportFile", {}, {100, 202, 317, 17});
    placedLabel(this, "LabLastImportTitle", QStringLiteral("Letzter Import:"), {8, 221, 90, 17});
    LabLastImport = placedLabel(this, "LabLastImport", {}, {100, 221, 317, 17});
}

QLineEdit* TWndUserManagement::addEdit(QWidget* tab, const char* name, const QString& caption, int top)
{
    // The label sits 2 pixels lower than its edit at the same top.
    placedLabel(tab, "", caption, {12, top + 2, labelWidth, 17});
    return placed(new QLineEdit(tab), name, {editLeft, top, editWidth, 21});
}

QWidget* TWndUserManagement::addLockPanel(QWidget* tab, const char* name, const QStringList& text, int top,
                                          QPushButton*& unlock, const char* buttonName)
{
    // The height makes every panel end at y 376 of its tab. At top 226 it is 150 high and covers
    // the centrifuge inputs below the access-level combo; at top 190 it covers the PC tab's
    // privilege list.
    auto* panel = placed(new QFrame(tab), name, {4, top, 396, 376 - top});
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QLabel* label = placedLabel(panel, "", panelText(text), {12, 12, 372, 110});
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Returns the unlock button through the reference so the caller can connect it.
    unlock = placedButton(panel, buttonName, QStringLiteral("Zugang entsperren"), {12, 128, 130, 25});
    return panel;
}

void TWndUserManagement::createCentrifugeTab()
{
    TsCentrifuge = new QWidget;
    TsCentrifuge->setObjectName(QStringLiteral("TsCentrifuge"));
    PcUserData->addTab(TsCentrifuge, QStringLiteral("Zentrifugenbedienung"));
    EdCentrifugeLastName = addEdit(TsCentrifuge, "EdCentrifugeLastName", QStringLiteral("Nachname"), 14);
    EdCentrifugeFirstName = addEdit(TsCentrifuge, "EdCentrifugeFirstName", QStringLiteral("Vorname"), 42);
    CbCentrifugeUser =
        placed(new QCheckBox(QStringLiteral("Zentrifugenbedienung für Anwender aktivieren"), TsCentrifuge),
               "CbCentrifugeUser", {12, 76, 380, 17});
    EdDeviceUserName =
        addEdit(TsCentrifuge, "EdDeviceUserName", QStringLiteral("Anwenderidentifikation"), 106);
    EdCentrifugePIN = addEdit(TsCentrifuge, "EdCentrifugePIN", QStringLiteral("Anwender PIN"), 134);
    EdCentrifugePIN->setEchoMode(QLineEdit::Password);
    EdUserBarcode = addEdit(TsCentrifuge, "EdUserBarcode", QStringLiteral("Barcode des Anwenders"), 162);
    placedLabel(TsCentrifuge, "", QStringLiteral("Zugriffsrechte des Anwenders"), {12, 192, labelWidth, 17});
    CbAccessLevel = placed(new QComboBox(TsCentrifuge), "CbAccessLevel", {editLeft, 190, editWidth, 21});
    PanDeviceLock = addLockPanel(
        TsCentrifuge, "PanDeviceLock",
        {QStringLiteral("Der Anwender ist auf Grund mehrerer falscher PIN Eingaben"),
         QStringLiteral("aktuell"), QStringLiteral("für den Admin Zugang auf den Zentrifugen gesperrt."),
         QString(), QStringLiteral("Betätigen Sie die Schaltfläche \"Zugang entsperren\", um dem"),
         QStringLiteral("Anwender"), QStringLiteral("den Zugang zur Zentrifuge zu ermöglichen.")},
        226, BtnDeviceUnlockUser, "BtnDeviceUnlockUser");
    // clicked fires only on user interaction, so setChecked calls in showUserCentrifugeData do not
    // re-enter CbUserActiveClick.
    connect(CbCentrifugeUser, &QCheckBox::clicked, this, [this] { CbUserActiveClick(CbCentrifugeUser); });
    connect(BtnDeviceUnlockUser, &QPushButton::clicked, this, &TWndUserManagement::BtnDeviceUnlockUserClick);
}

void TWndUserManagement::createComputerTab()
{
    TsComputer = new QWidget;
    TsComputer->setObjectName(QStringLiteral("TsComputer"));
    PcUserData->addTab(TsComputer, QStringLiteral("PC Bedienung"));
    EdPcLastName = addEdit(TsComputer, "EdPcLastName", QStringLiteral("Nachname"), 14);
    EdPcFirstName = addEdit(TsComputer, "EdPcFirstName", QStringLiteral("Vorname"), 42);
    CbPcUser = placed(new QCheckBox(QStringLiteral("PC Bedienung für Anwender aktivieren"), TsComputer),
                      "CbPcUser", {12, 76, 380, 17});
    EdLogOnName = addEdit(TsComputer, "EdLogOnName", QStringLiteral("Identifikation"), 106);
    placedLabel(TsComputer, "", QStringLiteral("Kennwort / Wiederholung"), {12, 136, labelWidth, 17});
    EdFirstPassword = placed(new QLineEdit(TsComputer), "EdFirstPassword", {editLeft, 134, 101, 21});
    EdSecondPassword = placed(new QLineEdit(TsComputer), "EdSecondPassword", {editLeft + 109, 134, 101, 21});
    EdFirstPassword->setEchoMode(QLineEdit::Password);
    EdSecondPassword->setEchoMode(QLineEdit::Password);
    CbNewPassword = placed(
        new QCheckBox(QStringLiteral("Anwender muss Kennwort bei der nächsten Anmeldung ändern"), TsComputer),
        "CbNewPassword", {12, 164, 380, 17});
    placedLabel(TsComputer, "", QStringLiteral("Zugewiesene Anwenderrechte"), {12, 190, 380, 17});
    LbPrivileges = placed(new QListWidget(TsComputer), "LbPrivileges", {12, 210, 378, 160});
    // Rows are added in privilegeItems order, so row i always stands for privilegeItems[i];
    // enteredInputs and showUserComputerData rely on that pairing.
    for (const TPrivilegeItem& privilege : privilegeItems) {
        auto* item = new QListWidgetItem(QString::fromUtf8(privilege.text), LbPrivileges);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    PanPcLock =
        addLockPanel(TsComputer, "PanPcLock",
                     {QStringLiteral("Der Anwender ist auf Grund mehrerer gescheiterter"),
                      QStringLiteral("Anmeldeversuche zur"), QStringLiteral("Zeit gesperrt."), QString(),
                      QStringLiteral("Betätigen Sie die Schaltfläche \"Zugang entsperren\", um dem"),
                      QStringLiteral("Anwender"), QStringLiteral("den Zugang zur Software zu ermöglichen.")},
                     190, BtnPcUnlockUser, "BtnPcUnlockUser");
    connect(CbPcUser, &QCheckBox::clicked, this, [this] { CbUserActiveClick(CbPcUser); });
    connect(BtnPcUnlockUser, &QPushButton::clicked, this, &TWndUserManagement::BtnPcUnlockUserClick);
}

void TWndUserManagement::createButtons()
{
    const auto button = [this](const char* name, const QString& caption, int top) {
        return placedButton(this, name, caption, {rightColumn, top, buttonWidth, 25});
    };
    // Command buttons are stacked in the right column, 30 pixels apart.
    BtnUserNew = button("BtnUserNew", QStringLiteral("Neu anlegen"), 272);
    BtnUserCopy = button("BtnUserCopy", QStringLiteral("Kopieren"), 302);
    BtnUserAdd = button("BtnUserAdd", QStringLiteral("Hinzufügen"), 332);
    BtnUserStop = button("BtnUserStop", QStringLiteral("Verwerfen"), 362);
    BtnUserDelete = button("BtnUserDelete", QStringLiteral("Löschen"), 392);
    BtnUserHistory = button("BtnUserHistory", QStringLiteral("Historie"), 422);
    BtnSingleUserBarcode = button("BtnSingleUserBarcode", QStringLiteral("Barcode"), 452);
    BtnOnlineHelp = placedButton(this, "BtnOnlineHelp", QStringLiteral("Hilfe aufrufen"), {8, 659, 100, 25});
    BtnCancelOperation =
        placedButton(this, "BtnCancelOperation", QStringLiteral("Abbrechen"), {329, 659, buttonWidth, 25});
    // Shares the bottom row with Cancel, which ends at x 417, just left of the right column.
    BtnApplyChanges = button("BtnApplyChanges", QStringLiteral("Übernehmen"), 659);
    connect(BtnUserNew, &QPushButton::clicked, this, &TWndUserManagement::BtnUserNewClick);
    connect(BtnUserCopy, &QPushButton::clicked, this, &TWndUserManagement::BtnUserCopyClick);
    connect(BtnUserAdd, &QPushButton::clicked, this, &TWndUserManagement::BtnUserAddClick);
    connect(BtnUserStop, &QPushButton::clicked, this, &TWndUserManagement::BtnUserStopClick);
    connect(BtnUserDelete, &QPushButton::clicked, this, &TWndUserManagement::BtnUserDeleteClick);
    connect(BtnUserHistory, &QPushButton::clicked, this, &TWndUserManagement::BtnUserHistoryClick);
    connect(BtnSingleUserBarcode, &QPushButton::clicked, this,
            &TWndUserManagement::BtnSingleUserBarcodeClick);
    connect(BtnOnlineHelp, &QPushButton::clicked, this, &TWndUserManagement::BtnOnlineHelpClick);
    connect(BtnCancelOperation, &QPushButton::clicked, this, &TWndUserManagement::BtnCancelOperationClick);
    connect(BtnApplyChanges, &QPushButton::clicked, this, &TWndUserManagement::BtnApplyChangesClick);
}

int TWndUserManagement::execute()
{
    return showModal(*this);
}

void TWndUserManagement::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base handler, so every show reloads the configuration and starts a new
    // editing session.
    FormShow();
}

bool TWndUserManagement::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus-in and focus-out events are handled, and every event is still passed to the base
    // class afterwards.
    const bool entered = event->type() == QEvent::FocusIn;
    if (!entered && event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    // The remaining filtered edits are the four name edits; for them only leaving matters, and
    // that copies the text to the twin edit.
    if (watched == EdCentrifugePIN)
        entered ? EdCentrifugePINEnter() : EdCentrifugePINExit();
    else if (watched == EdFirstPassword)
        entered ? EdFirstPasswordEnter() : EdFirstPasswordExit();
    else if (watched == EdSecondPassword)
        entered ? EdSecondPasswordEnter() : EdSecondPasswordExit();
    else if (!entered)
        EdUserNameExit(static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, event);
}

void TWndUserManagement::userActivity()
{
    // Every handled user action pushes the manager's automatic log-off deadline back.
    UserManager->resetAutoLogOffDeadline();
}

void TWndUserManagement::FormShow()
{
    const TProgramConfiguration& configuration = ConfigurationHandler->getConfiguration();
    importSettings = configuration.userImportConfig;
    // A fresh editor per show drops the copies and flags of any earlier session; the settings it
    // gets are those of the configuration at this moment.
    editor.emplace(*UserManager, clock);
    editor->setSettings(configuration.userAccessConfig, configuration.deviceAccessConfig, importSettings);
    // Editing is started before the list is filled, because the list's readLines step asks the
    // manager for its editor list lines.
    UserManager->startEditing();
    list->reset();
    showImportFileInformation();
    showUserManagersEditorList();
    PcUserData->setCurrentIndex(0);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TWndUserManagement::showImportFileInformation()
{
    // Signals of the check box stay blocked while its state is set from the settings, and the
    // blocker releases them when it leaves scope.
    const QSignalBlocker quiet(CbAutomaticImport);
    CbAutomaticImport->setEnabled(importSettings.initialized);
    CbAutomaticImport->setChecked(importSettings.initialized && importSettings.activated);
    if (!importSettings.initialized) {
        LabImportFile->clear();
        LabLastImport->clear();
        return;
    }
    // The directory is expected to end with '/', as importCsvFile stores it. A leading blank is
    // shown, the tooltip drops it, and the text is shortened in the middle to the label's width.
    const QString file = u' ' + importSettings.directory + importSettings.fileName;
    LabImportFile->setToolTip(file.trimmed());
    LabImportFile->setText(
        LabImportFile->fontMetrics().elidedText(file, Qt::ElideMiddle, LabImportFile->width()));
    // Date and time of the last import in the formats the registry handler provides, each with a
    // leading blank.
    LabLastImport->setText(
        u' ' + formatDateTime(RegistryHandler->getFormatDate(), importSettings.lastImport) + u' ' +
        formatDateTime(RegistryHandler->getFormatTime(), importSettings.lastImport));
}

TRecordList::TSteps TWndUserManagement::listSteps()
{
    // Callbacks the list uses. Ids and cells come from parsing each line; the entry check and
    // storing go through this window; an empty list clears the editor and disables the inputs; a
    // selection loads that user from the manager and shows it.
    return {
        .idOf = [](const QString& line) { return TUserEditor::parseEditListLine(line).id; },
        .cellsOf =
            [](const QString& line) {
                const TEditListLine user = TUserEditor::parseEditListLine(line);
                return QStringList{user.lastName, user.firstName};
            },
        .checkEntry = [this] { return processEnteredUserData(); },
        .store = [this](bool adding) { return storeEditedUser(adding); },
        .editedId = [this] { return editor->editedCopy().ID; },
        .readLines =
            [] {
                QStringList lines;
                UserManager->getEditListLines(lines);
                return lines;
            },
        .showEmpty =
            [this] {
                editor->clear();
                showUserInformation();
                setScreenForEmptyList();
            },
        .showFilled = [this] { setScreenForNormalOperation(); },
        .loadSelected =
            [this] {
                setUserDataFromSelection();
                showUserInformation();
            },
    };
}

void TWndUserManagement::showUserManagersEditorList(qint64 keepId)
{
    list->show(keepId);
}

void TWndUserManagement::HGUserListChangeCellAttributes()
{
    list->paint();
}

bool TWndUserManagement::HGUserListSelectCell(int row)
{
    return list->selectRow(row);
}

void TWndUserManagement::setUserDataFromSelection()
{
    // The id comes from the list's selection; when the manager has no user with it, the editor
    // keeps what it showed before.
    editor->loadUser(list->selectedId());
}

void TWndUserManagement::setSelectionForNewUser(const TUserInformation& added)
{
    // The row is searched by barcode, log-on name or names in the freshly read lines, and the
    // flags are set before the user is loaded and the row is painted.
    list->selected = TUserEditor::rowOfAddedUser(list->lines, added);
    list->highlighted = true;
    list->newMode = false;
    setUserDataFromSelection();
    showUserInformation();
    HGUserListChangeCellAttributes();
}

void TWndUserManagement::processUserManagerError(const QString& fileName)
{
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    // The minimum password length is passed so the message can state it.
    showError(userManagerErrorText(error, fileName, editor->accessSettings().minPasswordLength));
}

bool TWndUserManagement::storeEditedUser(bool adding)
{
    TUserInformation& user = editor->editedCopy();
    // Adding and updating share one path; on refusal the manager's message is shown and the
    // refused input gets the focus.
    if (!(adding ? UserManager->addEditUser(user) : UserManager->updateEditUser(user))) {
        processRefusedUser();
        return false;
    }
    // The notice is non-empty only when this entry took the initial password, and it appears once
    // the manager has accepted the user.
    if (const QString notice = editor->initialPasswordNotice(); !notice.isEmpty())
        showInformation(notice);
    return true;
}

// The manager refused the displayed user: the input it refused is shown.
void TWndUserManagement::processRefusedUser()
{
    TProgramErrorObject error;
    // The error code picks the edit to focus, and processUserManagerError shows the message
    // itself.
    ProgramErrorHandler->getFirstError(error);
    processUserManagerError();
    showRefusedInput(TUserEditor::inputOfCode(error.code));
}

// A refused input may lie on the tab that is not shown: that tab comes forward.  The names
// are on both tabs.
void TWndUserManagement::showRefusedInput(TUserInput input)
{
    // The name twins exist on both tabs; the one on the current tab gets the focus.
    const bool onComputerTab = PcUserData->currentWidget() == TsComputer;
    QLineEdit* edit = nullptr;
    switch (input) {
    case TUserInput::None:
        return;
    case TUserInput::LastName:
        edit = onComputerTab ? EdPcLastName : EdCentrifugeLastName;
        break;
    case TUserInput::FirstName:
        edit = onComputerTab ? EdPcFirstName : EdCentrifugeFirstName;
        break;
    case TUserInput::UserName:
        edit = EdDeviceUserName;
        break;
    case TUserInput::Barcode:
        edit = EdUserBarcode;
        break;
    case TUserInput::Pin:
        edit = EdCentrifugePIN;
        break;
    case TUserInput::LogOnName:
        edit = EdLogOnName;
        break;
    case TUserInput::Password:
        edit = EdFirstPassword;
        break;
    }
    // The tab holding the edit comes forward before the edit takes the focus.
    PcUserData->setCurrentWidget(TsComputer->isAncestorOf(edit) ? TsComputer : TsCentrifuge);
    edit->setFocus();
}

// --- The displayed user ---

TUserInputs TWndUserManagement::enteredInputs() const
{
    // The names are read from the tab being shown; the twins agree only after a focus-out, so the
    // visible edits decide.
    const bool onComputerTab = PcUserData->currentWidget() == TsComputer;
    TUserInputs inputs;
    inputs.lastName = (onComputerTab ? EdPcLastName : EdCentrifugeLastName)->text();
    inputs.firstName = (onComputerTab ? EdPcFirstName : EdCentrifugeFirstName)->text();
    inputs.operatesCentrifuge = CbCentrifugeUser->isChecked();
    inputs.userName = EdDeviceUserName->text();
    inputs.pin = EdCentrifugePIN->text();
    inputs.barcode = EdUserBarcode->text();
    inputs.levelIndex = CbAccessLevel->currentIndex();
    inputs.hasPcAccess = CbPcUser->isChecked();
    inputs.logOnName = EdLogOnName->text();
    inputs.password = EdFirstPassword->text();
    inputs.repetition = EdSecondPassword->text();
    inputs.newPswRequested = CbNewPassword->isChecked();
    // Checked rows map to bits by index, through the row order built in createComputerTab.
    for (int i = 0; i < LbPrivileges->count(); ++i) {
        if (LbPrivileges->item(i)->checkState() == Qt::Checked)
            inputs.privileges |= privilegeItems[std::size_t(i)].bit;
    }
    return inputs;
}

TEnteredData TWndUserManagement::processEnteredUserData()
{
    const TEnteredData entered = editor->processEnteredUserData(enteredInputs());
    // The password edits are refilled before the focus moves to the refused input.
    if (entered == TEnteredData::Invalid && editor->passwordRejected())
        resetPasswordEdits();
    if (entered == TEnteredData::Invalid)
        showRefusedInput(editor->refusedInput());
    return entered;
}

void TWndUserManagement::showUserInformation()
{
    const TUserInformation& user = editor->editedCopy();
    // Names are written to both tabs so that the twins start equal.
    EdCentrifugeLastName->setText(user.LAST_NAME);
    EdPcLastName->setText(user.LAST_NAME);
    EdCentrifugeFirstName->setText(user.FIRST_NAME);
    EdPcFirstName->setText(user.FIRST_NAME);
    showUserCentrifugeData();
    showUserComputerData();
}

void TWndUserManagement::showUserCentrifugeData()
{
    const TUserInformation& user = editor->editedCopy();
    const bool active = user.operatesCentrifuge();
    CbCentrifugeUser->setChecked(active);
    PanDeviceLock->setVisible(editor->isDeviceLocked());
    // Inputs of an inactive user show empty and are disabled; the combo is refilled only for an
    // active user, and a level that is not in the list leaves it without a selection.
    EdDeviceUserName->setText(active ? user.USER_NAME : QString());
    EdUserBarcode->setText(active ? user.BARCODE : QString());
    EdCentrifugePIN->setText(active ? editor->pinText : QString());
    CbAccessLevel->clear();
    if (active) {
        CbAccessLevel->addItems(TUserEditor::accessLevelItems);
        CbAccessLevel->setCurrentIndex(TUserEditor::levelIndexOf(user.ACCESS_LEVEL));
    }
    for (QWidget* input :
         std::initializer_list<QWidget*>{EdDeviceUserName, EdUserBarcode, EdCentrifugePIN, CbAccessLevel})
        enableInput(input, active);
}

void TWndUserManagement::showUserComputerData()
{
    const TUserInformation& user = editor->editedCopy();
    const bool active = user.hasPcAccess();
    CbPcUser->setChecked(active);
    PanPcLock->setVisible(editor->isPcLocked());
    EdLogOnName->setText(active ? user.LOG_ON_NAME : QString());
    // Both edits show passwordText, which is the placeholder or empty.
    EdFirstPassword->setText(active ? editor->passwordText : QString());
    EdSecondPassword->setText(active ? editor->passwordText : QString());
    CbNewPassword->setChecked(active && user.isNewPswRequested());
    for (int i = 0; i < LbPrivileges->count(); ++i) {
        const bool granted = active && (user.PRIVILEGES & privilegeItems[std::size_t(i)].bit) != 0;
        LbPrivileges->item(i)->setCheckState(granted ? Qt::Checked : Qt::Unchecked);
    }
    for (QWidget* input : std::initializer_list<QWidget*>{EdLogOnName, EdFirstPassword, EdSecondPassword,
                                                          CbNewPassword, LbPrivileges})
        enableInput(input, active);
}

void TWndUserManagement::saveUserCentrifugeData()
{
    // Called just before centrifuge use is switched off, so the typed values survive in the edited
    // copy and in pinText and reappear when the box is checked again. processEnteredUserData still
    // replaces them with the stored values while the box stays unchecked.
    TUserInformation& user = editor->editedCopy();
    user.USER_NAME = EdDeviceUserName->text();
    editor->pinText = EdCentrifugePIN->text();
    user.BARCODE = EdUserBarcode->text();
    if (CbAccessLevel->currentIndex() >= 0)
        user.ACCESS_LEVEL = TUserEditor::accessLevelOf(CbAccessLevel->currentIndex());
}

void TWndUserManagement::saveUserComputerData()
{
    TUserInformation& user = editor->editedCopy();
    user.LOG_ON_NAME = EdLogOnName->text();
    editor->passwordText = EdFirstPassword->text();
    user.setNewPswRequested(CbNewPassword->isChecked());
    // Privileges are read the same way as for the check, through enteredInputs.
    user.PRIVILEGES = enteredInputs().privileges;
}

QString TWndUserManagement::buildNameOfDisplayedUser() const
{
    // Uses the centrifuge tab's edits, which the twin handling keeps equal to the PC tab's after
    // each focus-out.
    return TUserEditor::displayName(EdCentrifugeFirstName->text(), EdCentrifugeLastName->text());
}

// --- Screen states ---

void TWndUserManagement::setScreen(bool grid, std::optional<bool> names, bool listCommands, bool importAndNew,
                                   bool adding)
{
    HGUserList->setEnabled(grid);
    // nullopt leaves the name inputs and both activation boxes as they are.
    if (names) {
        for (QLineEdit* edit : {EdCentrifugeLastName, EdCentrifugeFirstName, EdPcLastName, EdPcFirstName})
            enableInput(edit, *names);
        CbCentrifugeUser->setEnabled(*names);
        CbPcUser->setEnabled(*names);
    }
    for (QPushButton* button : {BtnUserExport, BtnUserListBarcode, BtnUserCopy, BtnUserDelete, BtnUserHistory,
                                BtnSingleUserBarcode})
        button->setEnabled(listCommands);
    BtnUserImport->setEnabled(importAndNew);
    BtnUserNew->setEnabled(importAndNew);
    BtnUserAdd->setEnabled(adding);
    BtnUserStop->setEnabled(adding);
}

void TWndUserManagement::setScreenForNewDataset()
{
    // New user: only the inputs and Add/Stop are enabled; the list and every list command are
    // locked.
    setScreen(false, true, false, false, true);
}

void TWndUserManagement::setScreenForCopiedDataset()
{
    // Copy: the same as new, except that the name inputs keep their current state.
    setScreen(false, std::nullopt, false, false, true);
}

void TWndUserManagement::setScreenForEmptyList()
{
    // Empty list: nothing can be edited, and only import and new remain.
    setScreen(false, false, false, true, false);
}

void TWndUserManagement::setScreenForNormalOperation()
{
    // Normal: everything is enabled except Add and Stop.
    setScreen(true, true, true, true, false);
}

// --- Inputs ---

void TWndUserManagement::EdUserNameExit(QLineEdit* edit)
{
    userActivity();
    const std::pair<QLineEdit*, QLineEdit*> twins[] = {{EdCentrifugeLastName, EdPcLastName},
                                                       {EdCentrifugeFirstName, EdPcFirstName}};
    for (const auto& [centrifuge, computer] : twins) {
        // A name typed on one tab is copied to its twin on the other, for example EdPcLastName to
        // EdCentrifugeLastName; edits outside the pairs get no twin.
        QLineEdit* twin = edit == centrifuge ? computer : edit == computer ? centrifuge : nullptr;
        if (twin && twin->text() != edit->text())
            twin->setText(edit->text());
    }
}

void TWndUserManagement::CbUserActiveClick(QCheckBox* box)
{
    userActivity();
    const bool checked = box->isChecked();
    if (box == CbCentrifugeUser) {
        // The shown values are saved before the inputs are blanked, then the flag changes and the
        // tab is redrawn from the edited copy.
        if (!checked)
            saveUserCentrifugeData();
        editor->editedCopy().setOperatesCentrifuge(checked);
        showUserCentrifugeData();
    } else {
        if (!checked)
            saveUserComputerData();
        editor->editedCopy().setPcAccess(checked);
        showUserComputerData();
    }
}

void TWndUserManagement::EdCentrifugePINEnter()
{
    // Entering a PIN edit that shows the placeholder empties it, so typing starts from nothing.
    if (EdCentrifugePIN->text() == TUserEditor::pinPlaceholder)
        EdCentrifugePIN->clear();
}

// The placeholder always stands for something: the stored PIN or the default one.
void TWndUserManagement::EdCentrifugePINExit()
{
    // Only an enabled edit gets the placeholder back; a disabled edit of an inactive user stays
    // empty.
    if (EdCentrifugePIN->text().isEmpty() && EdCentrifugePIN->isEnabled())
        EdCentrifugePIN->setText(TUserEditor::pinPlaceholder);
}

void TWndUserManagement::EdFirstPasswordEnter()
{
    // Entering either password edit clears both edits when the first shows the placeholder, so the
    // new text and its repetition start together.
    if (EdFirstPassword->text() == TUserEditor::passwordPlaceholder) {
        EdFirstPassword->clear();
        EdSecondPassword->clear();
    }
}

void TWndUserManagement::EdFirstPasswordExit()
{
    // Both edits get the placeholder back only when both are empty and something stands behind it;
    // otherwise they stay empty and the check judges the empty text.
    if (EdFirstPassword->text().isEmpty() && EdSecondPassword->text().isEmpty() &&
        editor->hasPasswordBehindPlaceholder())
        resetPasswordEdits();
}

void TWndUserManagement::EdSecondPasswordEnter()
{
    // The second edit shares the first one's handling, so both always change together.
    EdFirstPasswordEnter();
}

void TWndUserManagement::EdSecondPasswordExit()
{
    EdFirstPasswordExit();
}

void TWndUserManagement::resetPasswordEdits()
{
    // Puts back what the edits showed at load time, the placeholder or empty.
    EdFirstPassword->setText(editor->passwordText);
    EdSecondPassword->setText(editor->passwordText);
}

void TWndUserManagement::BtnDeviceUnlockUserClick()
{
    // The unlock only changes the edited copy; it reaches the manager when the user is stored.
    editor->unlockDevice();
    PanDeviceLock->hide();
}

void TWndUserManagement::BtnPcUnlockUserClick()
{
    editor->unlockPc();
    PanPcLock->hide();
}

// --- Commands ---

void TWndUserManagement::beginNewMode()
{
    list->beginNewMode();
    showUserInformation();
    EdCentrifugeLastName->setFocus();
}

void TWndUserManagement::BtnUserNewClick()
{
    userActivity();
    // When leaving the displayed record fails, the command stops and that user stays on screen.
    if (!list->leaveRecord(false))
        return;
    editor->prepareNewUser();
    setScreenForNewDataset();
    // A new user always starts on the centrifuge tab; a copy keeps the current tab.
    PcUserData->setCurrentIndex(0);
    beginNewMode();
}

void TWndUserManagement::BtnUserCopyClick()
{
    userActivity();
    if (!list->leaveRecord(false))
        return;
    editor->prepareCopiedUser();
    setScreenForCopiedDataset();
    beginNewMode();
}

void TWndUserManagement::BtnUserAddClick()
{
    userActivity();
    // Only a Changed entry that the manager accepts is added; an Unchanged entry does nothing.
    if (processEnteredUserData() != TEnteredData::Changed || !storeEditedUser(true))
        return;
    // The added user is copied before the list is refreshed, because refreshing can load the
    // selected user into the editor and overwrite the edited copy.
    const TUserInformation added = editor->editedCopy();
    list->newMode = false;
    list->highlighted = false;
    showUserManagersEditorList();
    setSelectionForNewUser(added);
}

void TWndUserManagement::BtnUserStopClick()
{
    userActivity();
    // Leaves new mode and reloads the list, so the entered user is discarded.
    list->endNewMode();
    showUserManagersEditorList();
}

void TWndUserManagement::BtnUserDeleteClick()
{
    userActivity();
    const QString question = messageLines({QStringLiteral("Soll der angezeigte Datensatz des Anwenders"),
                                           QString(), buildNameOfDisplayedUser(), QString(),
                                           QStringLiteral("wirklich aus der Datenbank gelöscht werden?")});
    // Anything but Yes keeps the user.
    if (askConfirmation(question) != TMessageAnswer::Yes)
        return;
    // The list is reread after the delete from the manager's working copy.
    UserManager->deleteEditUser(editor->editedCopy());
    showUserManagersEditorList();
}

void TWndUserManagement::BtnUserExportClick()
{
    userActivity();
    // The displayed user is left first, so the export sees what was entered.
    if (!list->leaveRecord(false))
        return;
    saveDialog.request.defaultExt = QStringLiteral("CSV");
    saveDialog.request.filter = csvFilter;
    // A cancelled dialog exports nothing.
    if (!saveDialog.execute(this))
        return;
    if (UserManager->exportUserCsvFile(saveDialog.fileName)) {
        showInformation(QStringLiteral("Die Anwenderdaten wurden in die gewählte Datei exportiert!"));
        return;
    }
    showError(messageLines({QStringLiteral("Die Anwenderdaten konnten nicht in die gewählte Datei"),
                            QStringLiteral("geschrieben werden. Möglicherweise ist die Datei in"),
                            QStringLiteral("einer anderen Anwendung geöffnet oder es bestehen keine"),
                            QStringLiteral("Schreibrechte im entsprechenden Verzeichnis.")}));
}

void TWndUserManagement::BtnUserImportClick()
{
    userActivity();
    // With an empty list the old user file format is offered instead of CSV.
    if (list->lines.isEmpty()) {
        importOldUserFile();
        return;
    }
    // The import rebuilds the list: what was entered for the displayed user goes first.
    if (list->leaveRecord(false))
        importCsvFile();
}

void TWndUserManagement::importCsvFile()
{
    openDialog.request.defaultExt = QStringLiteral("CSV");
    openDialog.request.filter = csvFilter;
    openDialog.request.initialDir = importSettings.directory;
    if (!openDialog.execute(this))
        return;
    const QString fileName = openDialog.fileName;
    // The first error is fetched straight after the import, before the list refresh makes further
    // manager calls.
    const bool imported = UserManager->importUserCsvFile(fileName);
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    // A refused line leaves the others merged: the list shows the working copy as it is.
    showUserManagersEditorList();
    if (!imported) {
        showError(userManagerErrorText(error, fileName));
        return;
    }
    const QFileInfo file(fileName);
    // The settings change only after a successful import; the directory gets a trailing '/' so
    // that showImportFileInformation can join it with the file name.
    importSettings.initialized = true;
    importSettings.lastImport = clock.now();
    importSettings.directory = file.absolutePath() + u'/';
    importSettings.fileName = file.fileName();
    showImportFileInformation();
    showInformation(
        messageLines({QStringLiteral("Die Anwenderdaten wurden aus der angegebenen Datei"),
                      QStringLiteral("importiert und mit dem internen Datenbestand abgeglichen.")}));
}

void TWndUserManagement::importOldUserFile()
{
    openDialog.request.defaultExt = QStringLiteral("USR");
    openDialog.request.filter = QStringLiteral("Anwenderdaten (*.usr)|*.usr|Alle Dateien (*.*)|*.*");
    if (!openDialog.execute(this))
        return;
    const bool imported = UserManager->importUserFile(openDialog.fileName);
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    showUserManagersEditorList();
    if (!imported)
        showError(userManagerErrorText(error, openDialog.fileName));
}

void TWndUserManagement::showBarcodes(const QStringList& codes, const QStringList& labels)
{
    // The barcode window runs modally and is destroyed on return.
    TWndBarcode labelWindow(this);
    labelWindow.setCodes(codes, labels);
    labelWindow.execute();
}

void TWndUserManagement::BtnUserListBarcodeClick()
{
    userActivity();
    if (!list->leaveRecord(false))
        return;
    QStringList codes;
    QStringList labels;
    // Codes come from the list lines, so only stored values appear; with no barcode in the list
    // nothing is shown.
    TUserEditor::buildBarcodeLists(list->lines, codes, labels);
    if (!codes.isEmpty())
        showBarcodes(codes, labels);
}

void TWndUserManagement::BtnSingleUserBarcodeClick()
{
    userActivity();
    // Uses the edit's current text, which may not be stored yet.
    if (!EdUserBarcode->text().isEmpty())
        showBarcodes({EdUserBarcode->text()}, {buildNameOfDisplayedUser()});
}

void TWndUserManagement::BtnUserHistoryClick()
{
    userActivity();
    // The history is read for the stored copy, not for the edited one.
    const TUserInformation& user = editor->storedCopy();
    TUsersDataArray versions;
    // A user added in this phase has a temporary id, which may be that of another user's
    // old row: it has no history yet.
    if (user.TIME_CREATED != 0 && !readRecordHistory([&] { return UserManager->getUserHistory(user, versions); },
                                                     [this] { processUserManagerError(); }))
        return;
    const TRecordHistory history(*UserManager, RegistryHandler->getFormatDate(),
                                 RegistryHandler->getFormatTime());
    const QString name =
        versions.empty() ? QString() : versions.front()->FIRST_NAME + u' ' + versions.front()->LAST_NAME;
    showRecordHistory(*historyViewer, history.buildLines(name, TRecordHistory::versionsOf(versions)));
}

void TWndUserManagement::BtnOnlineHelpClick()
{
    userActivity();
    showHelpTopic(QStringLiteral("QXUserManagement.htm"));
}

void TWndUserManagement::BtnCancelOperationClick()
{
    userActivity();
    // Goes through reject, so the editing session is cancelled exactly as with Escape.
    reject();
}

void TWndUserManagement::reject()
{
    // The working copy is discarded before the dialog closes, and the history viewer is hidden
    // with it.
    UserManager->cancelEditing();
    historyViewer->hide();
    QDialog::reject();
}

void TWndUserManagement::BtnApplyChangesClick()
{
    userActivity();
    // The list is told whether a new user is being entered when the displayed record is left.
    if (!list->leaveRecord(list->newMode))
        return;
    // When the commit is refused the dialog stays open and the list shows the state after the
    // refusal.
    if (!commitAndSayWhetherToClose([] { return UserManager->commitEditing(); },
                                    [] { return UserManager->isEditing(); })) {
        list->showAfterRefusedCommit();
        return;
    }
    // The import settings are written only once an import has been initialized; a failed write
    // shows a message, but the dialog still closes.
    if (importSettings.initialized) {
        try {
            ConfigurationHandler->setUserImportConfig(importSettings);
        } catch (const EConfigurationFileError&) {
            showError(
                messageLines({QStringLiteral("Die Einstellungen des Anwenderimports konnten nicht in der"),
                              QStringLiteral("Konfigurationsdatei gespeichert werden.")}));
        }
    }
    // The history viewer is a child window and is hidden before the dialog is accepted.
    historyViewer->hide();
    accept();
}
