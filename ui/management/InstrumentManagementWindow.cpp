/*
 * The modal window in which the instrument catalogue is edited: a grid of the manager's editor
 * list, entry fields for the shown instrument, and buttons for creating, copying, adding,
 * deleting, importing, the bus search, the history and the clock request. Each time it is shown it
 * starts an editing phase on the instrument manager; the phase ends with a commit on "Übernehmen"
 * or with cancelEditing in reject, through which the other ways of closing go. A TRecordList
 * drives the grid and calls back through the steps from listSteps to parse lines, check and store
 * the entry and fill the fields, while TInstrumentEditor does the checking. While communication
 * runs, the window is read-only: the entry fields and the buttons that change data stay disabled.
 */
#include "ui/management/InstrumentManagementWindow.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "comm/LegacyDataProcessing.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/NetworkStatusWindow.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/management/EditorCommit.h"
#include "ui/management/EditorControls.h"
#include "ui/management/ManagerErrorTextsClass.h"
#include "ui/management/RecordGridClass.h"
#include "ui/management/RecordHistoryClass.h"
#include "ui/management/SearchDeviceWindow.h"

#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

namespace {

constexpr int clientWidth = 601;
constexpr int clientHeight = 512;
constexpr int rightColumn = 505;
constexpr int buttonWidth = 88;
constexpr int labelWidth = 140;
constexpr int panelInputLeft = 150;
constexpr int maxTextLength = 20;

// Also the colour of grid lines marked '+' and of lit update indicators.
constexpr TColor pendingUpdateColor = 0xC2B4E9;
constexpr TColor noUpdateColor = 0xFFFFFF;

// The indicators' texts, in the order of the first eleven update flags.
const QStringList updateTexts{
    QStringLiteral("Anwenderinformationen"),    QStringLiteral("Programminformationen"),
    QStringLiteral("Probenbefundinformation"),  QStringLiteral("Laufbefundinformation"),
    QStringLiteral("Verarbeitungsplanung"),     QStringLiteral("Barcodeleseroptionen"),
    QStringLiteral("GMP Konfigurationsdaten"),  QStringLiteral("Sperranforderungen"),
    QStringLiteral("Einstellung Anwender PIN"), QStringLiteral("Anwendersperren"),
    QStringLiteral("Gerätesystemzeit"),
};
// The flag without an indicator.
constexpr std::size_t userUnlockFlag = 10;

// The refusals of a whole file; an instrument that clashes with another is only left out.
bool isFileRefused(int code)
{
    return code == imeUnknownFileVersion || code == imeFileUnreadable || code == imeImportWithoutEditing;
}

QLineEdit* interfaceField(QWidget* panel, const char* name, const QString& caption, int top)
{
    // The 17-pixel label sits 2 pixels lower, so it is centred beside the 21-pixel field.
    placedLabel(panel, "", caption, {8, top + 2, labelWidth, 17});
    auto* field = placed(new QLineEdit(panel), name, {panelInputLeft, top, 200, 21});
    // These fields only show what the interface reported; nothing is ever entered in them.
    field->setReadOnly(true);
    return field;
}

} // namespace

TInstrumentWindowLinks programInstrumentWindowLinks(TWndNetworkStatus* networkStatus)
{
    // Binds the window to the program's fieldbus objects; the network status window may be null,
    // and BtnStatusClick allows for that.
    return {ProgramFieldbus->telegramLayer(), ProgramFieldbus->communication(),
            ProgramFieldbus->communication().fieldbusDeviceList(), networkStatus};
}

TWndInstrumentManagement::TWndInstrumentManagement(const TInstrumentWindowLinks& links, QWidget* parent)
    : QDialog(parent, borderWithoutIcons), links(links), instrumentEditor(*InstrumentManager, *SetupManager),
      historyViewer(new TWndTextMessage(this))
{
    setObjectName(QStringLiteral("WndInstrumentManagement"));
    setWindowTitle(QStringLiteral("Geräteverwaltung"));
    setFont(formFont());
    setFixedSize(clientWidth, clientHeight);
    HgInstrumentList = TRecordGrid::create(this, "HgInstrumentList", {8, 8, 489, 165},
                                           {QStringLiteral("Fabriknummer"), QStringLiteral("Bezeichnung"),
                                            QStringLiteral("Zentrifugentyp"), QStringLiteral("Busadresse"),
                                            QStringLiteral("IP Adresse")},
                                           {85, 125, 95, 65});
    // A new instrument is checked even while the list is empty, so that "Übernehmen" does
    // not lose it.
    list.emplace(
        *HgInstrumentList, listSteps(),
        TRecordList::TOptions{.plusLineColor = pendingUpdateColor, .leavesNewRecordOfEmptyList = true});
    // Row clicks reach the list only through HgInstrumentListSelectCell, whose answer goes back to
    // the grid.
    list->takeClicks(*this, [this](int row) { return HgInstrumentListSelectCell(row); });
    createEntryFields();
    createButtons();
}

TWndInstrumentManagement::~TWndInstrumentManagement() = default;

void TWndInstrumentManagement::createEntryFields()
{
    placedLabel(this, "LabSerialNumber", QStringLiteral("Fabriknummer"), {8, 188, 120, 17});
    EdSerialNumber = placed(new QLineEdit(this), "EdSerialNumber", {130, 186, 200, 21});
    limitTyping(EdSerialNumber, maxTextLength);
    placedLabel(this, "LabDescription", QStringLiteral("Bezeichnung"), {8, 216, 120, 17});
    EdDescription = placed(new QLineEdit(this), "EdDescription", {130, 214, 200, 21});
    limitTyping(EdDescription, maxTextLength);
    placedLabel(this, "LabDeviceName", QStringLiteral("Zentrifugentyp"), {8, 244, 120, 17});
    DdDeviceName = placed(new QComboBox(this), "DdDeviceName", {130, 242, 200, 21});
    // activated fires only on a choice the user makes, not on the setCurrentIndex in
    // showInstrumentInformation, so loading an instrument does not run the panel switch again.
    connect(DdDeviceName, &QComboBox::activated, this, &TWndInstrumentManagement::DdDeviceNameChange);
    // Both panels take the same rectangle; showInterfacePanel makes exactly one of them visible.
    PanFieldbusDevice = createFieldbusPanel();
    PanNetworkDevice = createNetworkPanel();
}

QFrame* TWndInstrumentManagement::createFieldbusPanel()
{
    auto* panel = placed(new QFrame(this), "PanFieldbusDevice", {8, 272, 489, 196});
    placedLabel(panel, "", QStringLiteral("Busadresse"), {8, 10, labelWidth, 17});
    DdFieldbusAddress = placed(new QComboBox(panel), "DdFieldbusAddress", {panelInputLeft, 8, 80, 21});
    // The addresses 1 to 30 in order, so an item's index is its address minus 1, which
    // showInstrumentInformation and the entry check both rely on.
    for (int address = 1; address <= 30; ++address)
        DdFieldbusAddress->addItem(QString::number(address));
    placedLabel(panel, "", QStringLiteral("Betriebsart"), {8, 38, labelWidth, 17});
    DdOperationMode = placed(new QComboBox(panel), "DdOperationMode", {panelInputLeft, 36, 150, 21});
    // The item order is the order of OPERATION_MODE, so the combo index is stored as the mode.
    DdOperationMode->addItems(TInstrumentEditor::operationModeItems);
    EdConfiguration = interfaceField(panel, "EdConfiguration", QStringLiteral("Konfiguration"), 72);
    EdDeviceSoftware = interfaceField(panel, "EdDeviceSoftware", QStringLiteral("Software Geräteinterface"), 100);
    EdInterfaceSoftware =
        interfaceField(panel, "EdInterfaceSoftware", QStringLiteral("Software Leitinterface"), 128);
    return panel;
}

QFrame* TWndInstrumentManagement::createNetworkPanel()
{
    auto* panel = placed(new QFrame(this), "PanNetworkDevice", {8, 272, 489, 196});
    placedLabel(panel, "", QStringLiteral("IP Adresse"), {8, 10, labelWidth, 17});
    EdNetworkAddress = placed(new QLineEdit(panel), "EdNetworkAddress", {panelInputLeft, 8, 150, 21});
    limitTyping(EdNetworkAddress, maxTextLength);
    placedLabel(panel, "", QStringLiteral("Emulationstyp"), {8, 38, labelWidth, 17});
    DdDeviceEmulation = placed(new QComboBox(panel), "DdDeviceEmulation", {panelInputLeft, 36, 200, 21});
    placedLabel(panel, "", QStringLiteral("Ausstehende Updates"), {8, 66, 300, 17});
    // Six indicators per column: indicators 0 to 5 on the left, the rest at 248, with rows 18
    // pixels apart. Example: indicator 7 sits at left 248, top 86 + 18 = 104.
    for (std::size_t i = 0; i < updateIndicators.size(); ++i) {
        const int left = i < 6 ? 8 : 248;
        const int top = 86 + int(i % 6) * 18;
        QFrame* square = placed(new QFrame(panel), "", {left, top + 2, 12, 12});
        square->setObjectName(QStringLiteral("IndUpdate%1").arg(i));
        square->setFrameShape(QFrame::Box);
        // With autoFillBackground the frame paints its palette's Window colour, which
        // showUpdateIndicators sets.
        square->setAutoFillBackground(true);
        updateIndicators[i] = square;
        placedLabel(panel, "", updateTexts[qsizetype(i)], {left + 18, top, 220, 17});
    }
    return panel;
}

void TWndInstrumentManagement::createButtons()
{
    const auto button = [this](const char* name, const QString& caption, int top) {
        return placedButton(this, name, caption, {rightColumn, top, buttonWidth, 25});
    };
    BtnImport = button("BtnImport", QStringLiteral("Importieren"), 8);
    BtnSearch = button("BtnSearch", QStringLiteral("Suchen"), 38);
    BtnStatus = button("BtnStatus", QStringLiteral("Status"), 68);
    BtnNew = button("BtnNew", QStringLiteral("Neu anlegen"), 186);
    BtnCopy = button("BtnCopy", QStringLiteral("Kopieren"), 216);
    BtnAdd = button("BtnAdd", QStringLiteral("Hinzufügen"), 246);
    BtnStop = button("BtnStop", QStringLiteral("Verwerfen"), 276);
    BtnDelete = button("BtnDelete", QStringLiteral("Löschen"), 306);
    BtnHistory = button("BtnHistory", QStringLiteral("Historie"), 336);
    BtnSetTime = button("BtnSetTime", QStringLiteral("Zeit setzen"), 366);
    BtnOnlineHelp = placedButton(this, "BtnOnlineHelp", QStringLiteral("Hilfe aufrufen"), {8, 478, 100, 25});
    BtnCancelOperation =
        placedButton(this, "BtnCancelOperation", QStringLiteral("Abbrechen"), {409, 478, buttonWidth, 25});
    BtnApplyChanges = button("BtnApplyChanges", QStringLiteral("Übernehmen"), 478);
    // A table of member-function pointers ties each button's clicked signal to its handler.
    const std::pair<QPushButton*, void (TWndInstrumentManagement::*)()> handlers[] = {
        {BtnImport, &TWndInstrumentManagement::BtnImportClick},
        {BtnSearch, &TWndInstrumentManagement::BtnSearchClick},
        {BtnStatus, &TWndInstrumentManagement::BtnStatusClick},
        {BtnNew, &TWndInstrumentManagement::BtnNewClick},
        {BtnCopy, &TWndInstrumentManagement::BtnCopyClick},
        {BtnAdd, &TWndInstrumentManagement::BtnAddClick},
        {BtnStop, &TWndInstrumentManagement::BtnStopClick},
        {BtnDelete, &TWndInstrumentManagement::BtnDeleteClick},
        {BtnHistory, &TWndInstrumentManagement::BtnHistoryClick},
        {BtnSetTime, &TWndInstrumentManagement::BtnSetTimeClick},
        {BtnOnlineHelp, &TWndInstrumentManagement::BtnOnlineHelpClick},
        {BtnCancelOperation, &TWndInstrumentManagement::BtnCancelOperationClick},
        {BtnApplyChanges, &TWndInstrumentManagement::BtnApplyChangesClick},
    };
    for (const auto& [pressed, handler] : handlers)
        connect(pressed, &QPushButton::clicked, this, handler);
}

int TWndInstrumentManagement::execute()
{
    return showModal(*this);
}

void TWndInstrumentManagement::showEvent(QShowEvent* event)
{
    // The base class shows the window first; FormShow then starts a new editing phase on every
    // show.
    QDialog::showEvent(event);
    FormShow();
}

void TWndInstrumentManagement::userActivity()
{
    // Each handler that calls this pushes the automatic log-off deadline back.
    UserManager->resetAutoLogOffDeadline();
}

bool TWndInstrumentManagement::isCommunicationRunning() const
{
    // Read-only while a communication handler has all its devices settled or a bus interface has
    // been found; the handler may not exist yet.
    return (CommunicationHandler && CommunicationHandler->allDevicesSettled()) || links.layer.isBusInterfaceFound();
}

void TWndInstrumentManagement::FormShow()
{
    // The type list is filled on the first show only; later shows reuse it.
    if (DdDeviceName->count() == 0)
        fillDeviceTypes();
    // Decided once per show: readOnly does not follow changes in communication while the window is
    // open.
    readOnly = isCommunicationRunning();
    // The editing phase is started before the list is reset and read from the manager's editor
    // list.
    InstrumentManager->startEditing();
    list->reset();
    // A clock request from an earlier opening does not carry over.
    clockRequested = false;
    showInstrumentManagersEditorList();
    // Centres the window on the available area of its screen; without a screen it stays where it
    // is.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TWndInstrumentManagement::fillDeviceTypes()
{
    QStringList fieldbus;
    QStringList network;
    SetupManager->getFieldbusDeviceTypeNames(fieldbus);
    SetupManager->getNetworkDeviceTypeNames(network);
    fieldbus.sort();
    network.sort();
    // The fieldbus types come first, and each group is sorted on its own, so the combo is not one
    // alphabetical list.
    DdDeviceName->addItems(fieldbus + network);
}

// --- List ---

TRecordList::TSteps TWndInstrumentManagement::listSteps()
{
    // The list calls these steps back; this window supplies parsing, checking, storing and the
    // screen states.
    return {
        .idOf = [](const QString& line) { return TInstrumentEditor::parseEditListLine(line).id; },
        .cellsOf =
            [](const QString& line) {
                const TInstrumentLine instrument = TInstrumentEditor::parseEditListLine(line);
                return QStringList{instrument.serialNumber, instrument.description, instrument.deviceTypeName,
                                   instrument.busAddress, instrument.ipAddress};
            },
        .checkEntry = [this] { return processEnteredInstrumentData(); },
        .store =
            [this](bool adding) {
                // A copy is passed because add and update take it by non-const reference;
                // BtnAddClick reads the id back from such a copy after adding.
                TInstrumentInformation instrument = instrumentEditor.edited();
                if (adding ? InstrumentManager->addEditInstrument(instrument)
                           : InstrumentManager->updateEditInstrument(instrument))
                    return true;
                // A failed store shows the manager's first error and reports false to the list.
                processInstrumentManagerError();
                return false;
            },
        .editedId = [this] { return instrumentEditor.edited().ID; },
        .readLines =
            [] {
                QStringList lines;
                InstrumentManager->getEditListLines(lines);
                return lines;
            },
        .showEmpty =
            [this] {
                // An empty list shows an empty instrument, which showInstrumentInformation
                // presents as a new fieldbus one.
                instrumentEditor.clear();
                setScreenForEmptyList();
                showInstrumentInformation();
            },
        .showFilled =
            [this] { readOnly ? setScreenForActiveCommunication() : setScreenForNormalOperation(); },
        .loadSelected =
            [this] {
                // The selected id is loaded into both copies before the fields are filled from the
                // edited one.
                setInstrumentDataFromSelection();
                showInstrumentInformation();
            },
    };
}

void TWndInstrumentManagement::showInstrumentManagersEditorList(qint64 keepId)
{
    list->show(keepId);
}

void TWndInstrumentManagement::HgInstrumentListChangeCellAttributes()
{
    list->paint();
}

bool TWndInstrumentManagement::HgInstrumentListSelectCell(int row)
{
    return list->selectRow(row);
}

void TWndInstrumentManagement::setInstrumentDataFromSelection()
{
    // An id missing from the working copy loads an empty instrument.
    instrumentEditor.load(list->selectedId());
}

// --- The displayed instrument ---

void TWndInstrumentManagement::showInstrumentInformation()
{
    const TInstrumentInformation& instrument = instrumentEditor.edited();
    // A new instrument starts as a fieldbus one, with its proposed address.
    showInterfacePanel(instrument.usesFieldbus() || instrument.DEVICETYPE_ID == 0);
    EdSerialNumber->setText(instrument.SERIAL_NUMBER);
    EdDescription->setText(instrument.DESCRIPTION);
    // An unknown type name gives -1, which leaves the combo without a selection, and the entry
    // check then reads no type.
    DdDeviceName->setCurrentIndex(DdDeviceName->findText(SetupManager->getDeviceTypeName(instrument.DEVICETYPE_ID)));
    // The emulation list is rebuilt for this instrument's type before its address and mode are
    // shown.
    showUpdatedEmulationList(instrument.DEVICETYPE_ID);
    // Addresses outside 1 to 30, such as 0 for a network instrument, leave the address combo
    // empty. Example: address 5 selects index 4.
    const bool onBus = instrument.FIELDBUS_ADDRESS >= 1 && instrument.FIELDBUS_ADDRESS <= 30;
    DdFieldbusAddress->setCurrentIndex(onBus ? instrument.FIELDBUS_ADDRESS - 1 : -1);
    // Mode 1 selects "Protokollierung"; a mode at or past the item count clears the selection.
    DdOperationMode->setCurrentIndex(
        instrument.OPERATION_MODE < DdOperationMode->count() ? instrument.OPERATION_MODE : -1);
    EdNetworkAddress->setText(instrument.IP_ADDRESS);
    showInterfaceData();
    showUpdateIndicators();
}

void TWndInstrumentManagement::showInterfacePanel(bool fieldbus)
{
    PanFieldbusDevice->setVisible(fieldbus);
    PanNetworkDevice->setVisible(!fieldbus);
}

// What the fieldbus interface and the centrifuge reported at the start of communication.
void TWndInstrumentManagement::showInterfaceData()
{
    const TInstrumentInformation& instrument = instrumentEditor.edited();
    const qint32 address = instrument.FIELDBUS_ADDRESS;
    // Only a fieldbus instrument with an address from 1 to 30 and a found bus interface has
    // reported data; otherwise the three fields are emptied and painted as inactive.
    const bool reported = instrument.usesFieldbus() && address >= 1 && address <= 30 &&
                          links.layer.isBusInterfaceFound();
    EdConfiguration->setText(reported ? QString::fromLatin1(getDeviceConfigurationText(links.devices, address))
                                      : QString());
    EdDeviceSoftware->setText(reported ? QString::fromLatin1(getDeviceSoftwareIdText(links.devices, address))
                                       : QString());
    EdInterfaceSoftware->setText(reported ? QString::fromLatin1(links.layer.getBusInterfaceVersion())
                                          : QString());
    for (QLineEdit* field : {EdConfiguration, EdDeviceSoftware, EdInterfaceSoftware})
        paintInput(field, reported);
}

void TWndInstrumentManagement::showUpdatedEmulationList(qint64 deviceTypeId)
{
    QStringList names;
    SetupManager->getEmulationTypeNames(names, deviceTypeId);
    // Signals are blocked while the combo is emptied and refilled, so the rebuild does not report
    // a change of choice.
    const QSignalBlocker quiet(DdDeviceEmulation);
    DdDeviceEmulation->clear();
    if (names.isEmpty()) {
        // A type without emulations leaves the combo empty and disabled, which the entry check
        // reads as no emulation.
        enableInput(DdDeviceEmulation, false);
        return;
    }
    DdDeviceEmulation->addItems(names);
    // Enabled only outside read-only mode.
    enableInput(DdDeviceEmulation, !readOnly);
    const int chosen =
        DdDeviceEmulation->findText(SetupManager->getEmulationTypeName(instrumentEditor.edited().EMULATIONTYPE_ID));
    // An emulation not in the list, or none stored, falls back to the first item: findText gives
    // -1 and max makes it 0.
    DdDeviceEmulation->setCurrentIndex(std::max(chosen, 0));
}

void TWndInstrumentManagement::showUpdateIndicators()
{
    const TInstrumentInformation& instrument = instrumentEditor.edited();
    std::size_t indicator = 0;
    // The flag index and the indicator index part at userUnlockFlag: every flag after it lights
    // the indicator one place before its own index.
    for (std::size_t flag = 0; flag < TInstrumentInformation::updateFlags.size(); ++flag) {
        if (flag == userUnlockFlag)
            continue;
        // Each entry of updateFlags names a member getter of TInstrumentInformation, called on the
        // edited instrument.
        const bool pending = (instrument.*TInstrumentInformation::updateFlags[flag].get)();
        QPalette colours = updateIndicators[indicator]->palette();
        colours.setColor(QPalette::Window, windowsColor(pending ? pendingUpdateColor : noUpdateColor));
        updateIndicators[indicator++]->setPalette(colours);
    }
}

void TWndInstrumentManagement::DdDeviceNameChange()
{
    const QString name = DdDeviceName->currentText();
    // A type change only switches the panel and the emulation list; the edited instrument changes
    // when the entry is checked.
    showInterfacePanel(SetupManager->isFieldbusDeviceType(name));
    showUpdatedEmulationList(SetupManager->getDeviceTypeId(name));
}

TInstrumentInputs TWndInstrumentManagement::enteredInputs() const
{
    TInstrumentInputs inputs;
    inputs.serialNumber = EdSerialNumber->text();
    inputs.description = EdDescription->text();
    // An unselected combo is read as empty text, which the entry check takes as nothing chosen.
    inputs.deviceTypeName = DdDeviceName->currentIndex() < 0 ? QString() : DdDeviceName->currentText();
    inputs.busAddressIndex = DdFieldbusAddress->currentIndex();
    inputs.operationModeIndex = DdOperationMode->currentIndex();
    inputs.ipAddress = EdNetworkAddress->text();
    inputs.emulationName = DdDeviceEmulation->currentIndex() < 0 ? QString() : DdDeviceEmulation->currentText();
    return inputs;
}

TEnteredData TWndInstrumentManagement::processEnteredInstrumentData()
{
    return instrumentEditor.processEnteredInstrumentData(enteredInputs());
}

void TWndInstrumentManagement::processInstrumentManagerError()
{
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    // The manager's first error picks the text shown.
    showError(instrumentManagerErrorText(error));
}

// --- Screen states ---

void TWndInstrumentManagement::enableEntryFields(bool active)
{
    for (QWidget* input : std::initializer_list<QWidget*>{EdSerialNumber, EdDescription, DdDeviceName,
                                                          DdFieldbusAddress, DdOperationMode, EdNetworkAddress})
        enableInput(input, active);
    // The emulation combo is enabled only when it holds items, so a type without emulations keeps
    // it disabled even on the normal screen.
    enableInput(DdDeviceEmulation, active && DdDeviceEmulation->count() > 0);
}

void TWndInstrumentManagement::setScreen(const TScreen& screen)
{
    HgInstrumentList->setEnabled(screen.grid);
    // entry is optional: nullopt leaves the fields' enabled state as it is, which the copy screen
    // uses.
    if (screen.entry)
        enableEntryFields(*screen.entry);
    BtnImport->setEnabled(screen.import);
    BtnSearch->setEnabled(screen.search);
    BtnStatus->setEnabled(screen.status);
    BtnNew->setEnabled(screen.create);
    BtnCopy->setEnabled(screen.copy);
    // Add and Discard are enabled together, only while a new record is being entered.
    BtnAdd->setEnabled(screen.adding);
    BtnStop->setEnabled(screen.adding);
    BtnDelete->setEnabled(screen.remove);
    BtnHistory->setEnabled(screen.history);
    BtnSetTime->setEnabled(screen.setTime);
}

void TWndInstrumentManagement::setScreenForNormalOperation()
{
    // "Zeit setzen" stays disabled once the time was requested in this opening.
    setScreen({.grid = true,
               .entry = true,
               .search = true,
               .create = true,
               .copy = true,
               .remove = true,
               .history = true,
               .setTime = !clockRequested});
}

void TWndInstrumentManagement::setScreenForNewDataset()
{
    // Everything except the entry fields and Add/Discard is disabled, the grid included, until the
    // new record is added or discarded.
    setScreen({.entry = true, .adding = true});
}

// The entry fields stay as they were.
void TWndInstrumentManagement::setScreenForCopiedDataset()
{
    setScreen({.entry = std::nullopt, .adding = true});
}

void TWndInstrumentManagement::setScreenForEmptyList()
{
    // Import is offered only on this screen, that is only while the list is empty.
    setScreen({.entry = false, .import = true, .search = true, .create = true});
}

void TWndInstrumentManagement::setScreenForActiveCommunication()
{
    // Status needs a communication handler with all its devices settled.
    setScreen({.grid = true,
               .entry = false,
               .status = CommunicationHandler && CommunicationHandler->allDevicesSettled(),
               .history = true,
               .setTime = !clockRequested});
}

// --- Commands ---

void TWndInstrumentManagement::beginNewMode()
{
    list->beginNewMode();
    // The fields are filled from the edited instrument just prepared, after the list has entered
    // new mode.
    showInstrumentInformation();
    EdSerialNumber->setFocus();
}

void TWndInstrumentManagement::BtnNewClick()
{
    userActivity();
    // A false answer ends the command, and the shown record stays as it is.
    if (!list->leaveRecord(false))
        return;
    instrumentEditor.prepareNewInstrument();
    setScreenForNewDataset();
    beginNewMode();
}

void TWndInstrumentManagement::BtnCopyClick()
{
    userActivity();
    if (!list->leaveRecord(false))
        return;
    // The copy is built from the edited instrument, not from the current text of the fields.
    instrumentEditor.prepareCopiedInstrument();
    setScreenForCopiedDataset();
    beginNewMode();
}

void TWndInstrumentManagement::BtnAddClick()
{
    userActivity();
    // Invalid and Unchanged both stop here; Invalid has shown its message already.
    if (processEnteredInstrumentData() != TEnteredData::Changed)
        return;
    TInstrumentInformation instrument = instrumentEditor.edited();
    if (!InstrumentManager->addEditInstrument(instrument)) {
        processInstrumentManagerError();
        return;
    }
    // The list's state is set before the reload, which is given the id that add wrote back so that
    // the new instrument can stay selected.
    list->newMode = false;
    list->highlighted = true;
    list->selected = 0;
    showInstrumentManagersEditorList(instrument.ID);
}

void TWndInstrumentManagement::BtnStopClick()
{
    userActivity();
    // The list leaves new mode and is reloaded, which shows the selected record again.
    list->endNewMode();
    showInstrumentManagersEditorList();
}

void TWndInstrumentManagement::BtnDeleteClick()
{
    userActivity();
    // The name comes from the fields' current text, which may differ from the stored record.
    const QString name = TInstrumentEditor::displayName(EdSerialNumber->text(), EdDescription->text());
    const QString question =
        messageLines({QStringLiteral("Soll der angezeigte Datensatz der Zentrifuge"), QString(), name, QString(),
                      QStringLiteral("wirklich aus der Datenbank gelöscht werden?")});
    if (askConfirmation(question) != TMessageAnswer::Yes)
        return;
    // The edited instrument is deleted from the working copy, and the list is then reloaded.
    InstrumentManager->deleteEditInstrument(instrumentEditor.edited());
    showInstrumentManagersEditorList();
}

void TWndInstrumentManagement::BtnHistoryClick()
{
    userActivity();
    // The loaded copy is used, so the history belongs to the record as stored, not as edited.
    const TInstrumentInformation& instrument = instrumentEditor.loaded();
    TInstrumentsDataArray versions;
    // An instrument added in this phase has a temporary id, which may be that of another
    // instrument's old row: it has no history yet.
    if (instrument.TIME_CREATED != 0 &&
        !readRecordHistory([&] { return InstrumentManager->getInstrumentHistory(instrument, versions); },
                           [this] { processInstrumentManagerError(); }))
        return;
    // Dates and times in the history use the formats kept in the registry.
    const TRecordHistory history(*UserManager, RegistryHandler->getFormatDate(),
                                 RegistryHandler->getFormatTime());
    showRecordHistory(*historyViewer,
                      history.buildLines(instrument.SERIAL_NUMBER, TRecordHistory::versionsOf(versions)));
}

void TWndInstrumentManagement::BtnImportClick()
{
    userActivity();
    openDialog.request.filter = QStringLiteral("Gerätedateien (*.net)|*.net|Alle Dateien (*.*)|*.*");
    if (!openDialog.execute(this))
        return;
    // The first error is read after any import; only a failed one with a code that refuses the
    // whole file gets a message.
    const bool imported = InstrumentManager->importInstrumentFile(openDialog.fileName);
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    // The list is reloaded before the message, so instruments already taken from the file are
    // shown.
    showInstrumentManagersEditorList();
    if (!imported && isFileRefused(error.code))
        showError(instrumentManagerErrorText(error));
}

void TWndInstrumentManagement::BtnSearchClick()
{
    userActivity();
    if (!list->leaveRecord(false))
        return;
    // The search runs only while no bus interface has been found, that is before communication
    // starts.
    if (links.layer.isBusInterfaceFound()) {
        showError(messageLines({QStringLiteral("Eine Suche nach installierten Zentrifugen ist nur dann"),
                                QStringLiteral("möglich, wenn noch keine Kommunikation aktiviert wurde!")}));
        return;
    }
    const QString notice =
        messageLines({QStringLiteral("Die Zentrifugensuche erlaubt lediglich die automatische"),
                      QStringLiteral("Erkennung von Geräten mit Busanschluss. Zentrifugen mit"),
                      QStringLiteral("Netzwerkanbindungen können nicht identifiziert werden.")});
    if (showInformation(notice, TMessageButtons::OkCancel) != TMessageAnswer::Ok)
        return;
    TWndSearchDevice search(links.layer, links.searchPartners, this);
    // openSearch lets closeByAutoLogOff close the search while it is open; it is reset as soon as
    // execute returns.
    openSearch = &search;
    const int result = search.execute();
    openSearch = nullptr;
    // A window closed meanwhile has ended its phase.
    if (result == QDialog::Accepted && isVisible())
        addFoundInstruments(search.foundInstruments());
}

// An instrument whose bus address, serial number or description is in use already is left
// out without a message, as the search told before.
void TWndInstrumentManagement::addFoundInstruments(TInstrumentsDataArray& found)
{
    bool added = false;
    // The add call sits before || so it runs for every found instrument even after one has
    // succeeded.
    for (const auto& instrument : found)
        added = InstrumentManager->addEditInstrument(*instrument) || added;
    // The found instruments are cleared after the loop; the list is reloaded only when at least
    // one was added.
    found.clear();
    if (added)
        showInstrumentManagersEditorList();
}

void TWndInstrumentManagement::BtnStatusClick()
{
    // The network status window may be absent; the button then does nothing.
    if (links.networkStatus)
        links.networkStatus->showFromManagerwindow();
}

void TWndInstrumentManagement::BtnSetTimeClick()
{
    userActivity();
    // The request is only noted here: BtnApplyChangesClick sends it after a successful commit, and
    // closing any other way drops it.
    clockRequested = true;
    BtnSetTime->setEnabled(false);
    showInformation(messageLines({QStringLiteral("Diese Aktion setzt die Anforderung für die Synchronisation"),
                                  QStringLiteral("der Systemzeit der Zentrifugen wenn das Fester über die"),
                                  QStringLiteral("Schaltfläche \"Übernehmen\" geschlossen wird.")}));
}

void TWndInstrumentManagement::BtnOnlineHelpClick()
{
    userActivity();
    showHelpTopic(QStringLiteral("QXDeviceManagement.htm"));
}

void TWndInstrumentManagement::BtnCancelOperationClick()
{
    userActivity();
    reject();
}

void TWndInstrumentManagement::closeByAutoLogOff()
{
    // An open search window is closed first, before this dialog is rejected.
    if (openSearch)
        openSearch->closeByAutoLogOff();
    reject();
}

void TWndInstrumentManagement::reject()
{
    // The editing phase is cancelled and the history window hidden before the dialog closes.
    InstrumentManager->cancelEditing();
    historyViewer->hide();
    QDialog::reject();
}

void TWndInstrumentManagement::BtnApplyChangesClick()
{
    userActivity();
    // The shown record must be left, with newMode telling the list whether a new one is open,
    // before the commit; a refusal keeps the window as it is.
    if (!list->leaveRecord(list->newMode))
        return;
    if (!commitAndSayWhetherToClose([] { return InstrumentManager->commitEditing(); },
                                    [] { return InstrumentManager->isEditing(); })) {
        // When the phase is still open after a refused commit, the list is redrawn and the window
        // stays open for another try or for "Abbrechen".
        list->showAfterRefusedCommit();
        return;
    }
    if (clockRequested)
        InstrumentManager->requestDeviceClockUpdate(0);
    // The history window is separate from this dialog, so it is hidden here before the dialog is
    // accepted.
    historyViewer->hide();
    accept();
}
