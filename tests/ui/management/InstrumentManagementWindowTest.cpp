/*
 * Drives the instrument management window, its entry editor and the search dialog against a
 * scripted fieldbus, stubbed message boxes, file dialogs and modal dialogs, and the stored
 * instrument data. Each test opens the window with open(), presses buttons by calling their click
 * handlers directly, and checks list lines, enabled commands, shown message texts and, after
 * Apply, what InstrumentManager holds. Answers of the scripted interface must be queued (answer,
 * answerInTurn, stayQuiet) before the action that sends the telegrams. Helpers map serial numbers
 * to rows and merge the fieldbus and network instruments read back from the store.
 */
#include "tests/ui/management/ManagementWindowFixture.h"

#include "comm/CommunicationHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/SetupManagerClass.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/LegacyImportFiles.h"
#include "tests/support/ScriptedBus.h"
#include "ui/main/NetworkStatusWindow.h"
#include "ui/main/WindowsColors.h"
#include "ui/management/InstrumentManagementWindow.h"
#include "ui/management/SearchDeviceWindow.h"

#include <QTimer>
#include <utility>

namespace {

// Reply to the interface version query. Every search script starts with it, and the read-only test
// queues it alone before querying the version itself.
const QByteArray versionAnswer = framed(0, 0, "SV0934V01");

// Shared by two entry cases, an octet of 256 and an address of three parts, which must show the
// same text.
const QString ipv4Message = QStringLiteral("Die eingegebene Netzwerkadresse entspricht nicht dem Aufbau einer\r\n"
                                           "gültigen IPV4 Adresse. Bitte prüfen Sie die Eingabe.");

// What the interface answers to the search: its version, then per address 1 to 30 the
// device type digit of the centrifuge standing there, or three times error 60.
QByteArrayList searchAnswers(const std::map<int, QByteArray>& devices)
{
    // The version answer comes first because the search asks for the interface version before it
    // polls any address.
    QByteArrayList answers{versionAnswer};
    // Thirty addresses give one entry each: a device answer, or three E60 frames. With an empty
    // map that is 1 + 30 * 3 = 91 answers, the telegram count the nothing-found case expects. With
    // devices at 2 and 5 it is 1 + 2 + 28 * 3 = 87.
    for (int address = 1; address <= 30; ++address) {
        // Map keys outside 1 to 30 are never looked up, so such entries add nothing.
        const auto device = devices.find(address);
        if (device != devices.end())
            answers << deviceAnswer(address, device->second);
        else
            answers << QByteArrayList(3, framed(address, 0, "E60"));
    }
    return answers;
}

// Specialises the fixture on the instrument window. window, boxes, help, fileDialogs and
// modalDialogs are not declared here, so they come from the fixture.
class InstrumentManagementWindowTest : public TManagementWindowFixture<TWndInstrumentManagement>
{
protected:
    // The base setup runs first, then the scripted interface is connected, so every test starts
    // with it attached. Tests that need a running bus still query the version themselves.
    void SetUp() override
    {
        TManagementWindowFixture::SetUp();
        bus.connectInterface();
    }

    // Builds a fresh window on each call and replaces any earlier one, so a second call shows what
    // was stored. The links hand over the bus layer, partners and devices, plus an optional
    // network status window (null means none).
    void open(TWndNetworkStatus* networkStatus = nullptr)
    {
        window = std::make_unique<TWndInstrumentManagement>(
            TInstrumentWindowLinks{bus.layer, bus.partners, bus.devices, networkStatus});
        window->show();
    }

    // Parses every list line with the editor's own parser. The result keeps the list's order, so
    // comparisons with it also check the sorting.
    QStringList serialNumbers() const
    {
        QStringList serials;
        for (const QString& line : window->listLines())
            serials << TInstrumentEditor::parseEditListLine(line).serialNumber;
        return serials;
    }

    // Finds the row of the serial number and passes it to the window's cell-select handler, as a
    // click on that row would.
    void select(const QString& serialNumber)
    {
        selectRow(serialNumbers(), serialNumber,
                  [this](int row) { return window->HgInstrumentListSelectCell(row); });
    }

    // Sets the index and then calls the change handler directly. That handler switches between the
    // fieldbus and the network panel, which the clash and lock tests depend on.
    void chooseType(const QString& name)
    {
        window->DdDeviceName->setCurrentIndex(window->DdDeviceName->findText(name));
        window->DdDeviceNameChange();
    }

    // A new fieldbus instrument at the proposed address.
    void typeFieldbusInstrument(const QString& serialNumber, const QString& description)
    {
        window->EdSerialNumber->setText(serialNumber);
        window->EdDescription->setText(description);
        chooseType(QStringLiteral("Velocor K4"));
    }

    // Reads only column 0's background and converts it to a TColor, so the expected values compare
    // as plain integers.
    TColor rowColour(int row) const
    {
        return windowsColorValue(window->HgInstrumentList->item(row, 0)->background().color());
    }

    // Which of the state table's commands are enabled.
    std::vector<bool> commandsEnabled() const
    {
        std::vector<bool> enabled;
        // This order fixes what each position means: list, serial number, import, search, status,
        // new, copy, add, delete, history, set time. That is eleven entries, and every expected
        // vector must keep the same order.
        for (QWidget* command : std::initializer_list<QWidget*>{
                 window->HgInstrumentList, window->EdSerialNumber, window->BtnImport, window->BtnSearch,
                 window->BtnStatus, window->BtnNew, window->BtnCopy, window->BtnAdd, window->BtnDelete,
                 window->BtnHistory, window->BtnSetTime})
            enabled.push_back(command->isEnabled());
        return enabled;
    }

    // Reads the store, not the window, so it sees only what Apply wrote. Fieldbus instruments come
    // first and network ones are moved in after them, and index checks rely on that order.
    static TInstrumentsDataArray storedInstruments()
    {
        TInstrumentsDataArray instruments;
        InstrumentManager->getFieldbusInstruments(instruments);
        TInstrumentsDataArray network;
        InstrumentManager->getNetworkInstruments(network);
        for (auto& instrument : network)
            instruments.push_back(std::move(instrument));
        return instruments;
    }

    // A linear search returning a pointer into the given array. The pointer is valid only while
    // that array lives, and it is null when no serial number matches.
    static const TInstrumentInformation* storedBySerialNumber(const TInstrumentsDataArray& instruments,
                                                              const QString& serialNumber)
    {
        for (const auto& instrument : instruments) {
            if (instrument->SERIAL_NUMBER == serialNumber)
                return instrument.get();
        }
        return nullptr;
    }

    // The .net name matches the import dialog's filter. The content is written as given, so
    // malformed files can be offered too.
    QString writeFile(const QByteArray& content)
    {
        return TManagementWindowFixture::writeFile(QStringLiteral("Zentrifugen.net"), content);
    }

    // The window and the search dialogs reach its layer, partners and devices through the links.
    TScriptedBus bus;
};

} // namespace

TEST_F(InstrumentManagementWindowTest, ShowsTheInstrumentsBySerialNumberEachWithItsInterface)
{
    // The window opens without a running bus, so it is editable.
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Geräteverwaltung"));
    EXPECT_FALSE(window->isReadOnly());
    // Fieldbus and network instruments form one list sorted by serial number.
    EXPECT_EQ(serialNumbers(), QStringList({"00000001", "00000002", "M200-0001"}));
    // Columns are serial number, description, type, bus address and IP address. A fieldbus row
    // leaves the IP empty and a network row leaves the address empty.
    const QStringList firstRow{"00000001", "Velocor K4 Bus 1", "Velocor K4", "1", ""};
    const QStringList networkRow{"M200-0001", "Meridane 200 Netzwerk", "Meridane 200", "", "127.0.0.1"};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(window->HgInstrumentList->item(0, column)->text(), firstRow[column]);
        EXPECT_EQ(window->HgInstrumentList->item(2, column)->text(), networkRow[column]);
    }
    // The grid has nine rows for three instruments, so rows past the entries stay blank.
    EXPECT_EQ(window->HgInstrumentList->rowCount(), 9);
    // Row 0 is selected on opening and carries a different colour from the unselected row 1.
    EXPECT_EQ(rowColour(0), 0x97E4F9);
    EXPECT_EQ(rowColour(1), 0xFFFFFF);
    // Import and Add are off with a filled list outside new mode. The emptied-list test shows
    // Import turning on once no line is left.
    EXPECT_EQ(commandsEnabled(),
              std::vector<bool>({true, true, false, true, false, true, true, false, true, true, true}));
    // The fieldbus types come first.
    EXPECT_EQ(window->DdDeviceName->itemText(0), QStringLiteral("Tarvex L"));
    EXPECT_LT(window->DdDeviceName->findText(QStringLiteral("Velocor K7")),
              window->DdDeviceName->findText(QStringLiteral("Meridane 200")));

    EXPECT_TRUE(window->PanFieldbusDevice->isVisibleTo(window.get()));
    EXPECT_FALSE(window->PanNetworkDevice->isVisibleTo(window.get()));
    // The selected fieldbus instrument shows its own address and mode.
    EXPECT_EQ(window->DdFieldbusAddress->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window->DdOperationMode->currentText(), QStringLiteral("Protokollierung"));
    // Without a running bus the interface fields stay empty.
    EXPECT_TRUE(window->EdConfiguration->text().isEmpty());

    // Selecting the network instrument swaps the visible panel and fills the host and emulation
    // fields.
    select(QStringLiteral("M200-0001"));
    EXPECT_TRUE(window->PanNetworkDevice->isVisibleTo(window.get()));
    EXPECT_EQ(window->EdNetworkAddress->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(window->DdDeviceEmulation->currentText(), QStringLiteral("Velocor K4"));
    EXPECT_TRUE(window->DdDeviceEmulation->isEnabled());
    saveWindowPicture(*window, QStringLiteral("network"));
    // A stored description longer than can be typed is shown, and kept, whole.
    EXPECT_EQ(window->EdDescription->text(), QStringLiteral("Meridane 200 Netzwerk"));
    // Moving to another row leaves the network instrument. Its edit copy, read afterwards, still
    // holds the whole description, so leaving did not shorten it.
    select(QStringLiteral("00000001"));
    TInstrumentInformation kept;
    kept.ID = InstrumentManager->getInstrumentIdBySerialNumber(QStringLiteral("M200-0001"));
    ASSERT_TRUE(InstrumentManager->readEditInstrument(kept));
    EXPECT_EQ(kept.DESCRIPTION, QStringLiteral("Meridane 200 Netzwerk"));

    // Help opens a page with the management anchor and shows no message box.
    window->BtnOnlineHelpClick();
    ASSERT_EQ(help.opened.size(), 1);
    EXPECT_TRUE(help.opened[0].endsWith(QStringLiteral(".html#QXDeviceManagement")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(InstrumentManagementWindowTest, TheEntryNeedsItsFieldsAndANetworkInstrumentAValidAddress)
{
    // Two-line messages are joined with CRLF, the separator the shown texts use.
    const auto message = [](const char* first, const char* second = nullptr) {
        return second ? QStringLiteral("%1\r\n%2").arg(QString::fromUtf8(first), QString::fromUtf8(second))
                      : QString::fromUtf8(first);
    };
    // In order: serial number, description, type name, bus address index, mode index (-1 for
    // none), IP address, emulation name.
    const TInstrumentInputs network{QStringLiteral("M200-0001"), QStringLiteral("Meridane 200 Netzwerk"),
                                    QStringLiteral("Meridane 200"), -1, -1, QStringLiteral("127.0.0.1"),
                                    QStringLiteral("Velocor K4")};
    struct Case
    {
        const char* name;
        std::function<void(TInstrumentInputs&)> change;
        TEnteredData entered;
        QString shown;
    };
    // Each case changes one field of the loaded network instrument. Unchanged input gives
    // Unchanged, and a valid new address gives Changed.
    const Case cases[] = {
        {"as loaded", [](TInstrumentInputs&) {}, TEnteredData::Unchanged, {}},
        {"no serial number", [](TInstrumentInputs& in) { in.serialNumber.clear(); }, TEnteredData::Invalid,
         message("Für jede Zentrifuge ist die Eingabe einer Fabriknummer erforderlich.")},
        {"no description", [](TInstrumentInputs& in) { in.description.clear(); }, TEnteredData::Invalid,
         message("Für jede Zentrifuge ist die Eingabe einer Bezeichnung erforderlich.")},
        {"no type", [](TInstrumentInputs& in) { in.deviceTypeName.clear(); }, TEnteredData::Invalid,
         message("Um die Zentrifuge anlegen zu können, ist die Auswahl", "eines Zentrifugentyps notwendig.")},
        {"no address", [](TInstrumentInputs& in) { in.ipAddress.clear(); }, TEnteredData::Invalid,
         message("Für eine Zentrifuge mit Netzwerkschnittstelle ist die",
                 "Angabe einer gültigen IP-Adresse notwendig.")},
        {"256 in the address", [](TInstrumentInputs& in) { in.ipAddress = QStringLiteral("192.168.1.256"); },
         TEnteredData::Invalid, ipv4Message},
        {"three parts", [](TInstrumentInputs& in) { in.ipAddress = QStringLiteral("10.0.1"); },
         TEnteredData::Invalid, ipv4Message},
        {"a valid address", [](TInstrumentInputs& in) { in.ipAddress = QStringLiteral("10.0.0.1"); },
         TEnteredData::Changed, {}},
        {"no emulation", [](TInstrumentInputs& in) { in.emulationName.clear(); }, TEnteredData::Invalid,
         message("Um die Zentrifuge anlegen zu können, ist die Auswahl", "eines Emulationstyps notwendig.")},
    };
    // Editing is started before the editor is built and cancelled at the end, so none of the cases
    // reach the store.
    InstrumentManager->startEditing();
    TInstrumentEditor editor(*InstrumentManager, *SetupManager);
    const qint64 id = InstrumentManager->getInstrumentIdBySerialNumber(QStringLiteral("M200-0001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        editor.load(id);
        TInstrumentInputs inputs = network;
        c.change(inputs);
        EXPECT_EQ(editor.processEnteredInstrumentData(inputs), c.entered);
        EXPECT_EQ(shownTexts(), c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        // A refused entry leaves the edited instrument alone.
        EXPECT_EQ(editor.edited().IP_ADDRESS,
                  c.entered == TEnteredData::Invalid ? QStringLiteral("127.0.0.1") : inputs.ipAddress);
    }

    // A network instrument made a fieldbus one takes the chosen address and mode, and no host.
    editor.load(id);
    TInstrumentInputs fieldbus = network;
    fieldbus.deviceTypeName = QStringLiteral("Velocor K7");
    // Index 6 is stored as address 7, since the address is the index plus one.
    fieldbus.busAddressIndex = 6;
    // The mode index is stored unchanged as OPERATION_MODE 2.
    fieldbus.operationModeIndex = 2;
    EXPECT_EQ(editor.processEnteredInstrumentData(fieldbus), TEnteredData::Changed);
    EXPECT_TRUE(editor.edited().usesFieldbus());
    EXPECT_EQ(editor.edited().FIELDBUS_ADDRESS, 7);
    EXPECT_EQ(editor.edited().OPERATION_MODE, 2);
    EXPECT_TRUE(editor.edited().IP_ADDRESS.isEmpty());
    // Throws away the edits, including the switch to fieldbus.
    InstrumentManager->cancelEditing();
}

TEST_F(InstrumentManagementWindowTest, ANewFieldbusInstrumentTakesTheFirstFreeAddressAndLogsItsRuns)
{
    open();
    // In new mode only the serial number field and Add stay enabled.
    window->BtnNewClick();
    EXPECT_TRUE(window->isNewMode());
    EXPECT_EQ(commandsEnabled(),
              std::vector<bool>({false, true, false, false, false, false, false, true, false, false, false}));
    EXPECT_TRUE(window->PanFieldbusDevice->isVisibleTo(window.get()));
    // Addresses 1 and 2 are taken, so 3 is proposed.
    EXPECT_EQ(window->DdFieldbusAddress->currentText(), QStringLiteral("3"));
    EXPECT_EQ(window->DdOperationMode->currentText(), QStringLiteral("Protokollierung"));
    // While in new mode the former selection loses its highlight.
    EXPECT_EQ(rowColour(0), 0xFFFFFF);
    typeFieldbusInstrument(QStringLiteral("00000003"), QStringLiteral("Velocor K4 Bus 3"));
    window->BtnAddClick();
    // On failure, the first message shown is printed to explain it.
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_FALSE(window->isNewMode());
    EXPECT_EQ(serialNumbers(), QStringList({"00000001", "00000002", "00000003", "M200-0001"}));
    // The new serial number sorts into row 2 and becomes the selected row.
    EXPECT_EQ(window->selectedRow(), 2);
    EXPECT_EQ(rowColour(2), 0x97E4F9);

    // With addresses 1 to 3 in use, the next new one is proposed address 4.
    window->BtnNewClick();
    EXPECT_EQ(window->DdFieldbusAddress->currentText(), QStringLiteral("4"));
    // Index 1 is the mode shown as Protokollierung, and it is stored as OPERATION_MODE 1 below.
    EXPECT_EQ(window->DdOperationMode->currentIndex(), 1);
    // Stop leaves new mode and shows row 2 again.
    window->BtnStopClick();
    EXPECT_EQ(window->selectedRow(), 2);
    EXPECT_EQ(window->EdSerialNumber->text(), QStringLiteral("00000003"));

    // A copy moves to the free address and keeps what else was shown.
    window->BtnCopyClick();
    EXPECT_EQ(window->DdFieldbusAddress->currentText(), QStringLiteral("4"));
    EXPECT_EQ(window->EdDescription->text(), QStringLiteral("Velocor K4 Bus 3"));
    // The copy keeps serial number 00000003, so Add refuses it as a duplicate and the window stays
    // in new mode.
    window->BtnAddClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die angegebene Fabriknummer der Zentrifuge wird bereits\r\n"
                                         "verwendet! Bitte überprüfen Sie die Eingabe."}));
    // Stop drops the copy, so only the first addition is stored.
    window->BtnStopClick();

    window->BtnApplyChangesClick();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    const TInstrumentsDataArray stored = storedInstruments();
    const TInstrumentInformation* added = storedBySerialNumber(stored, QStringLiteral("00000003"));
    ASSERT_NE(added, nullptr);
    // The added instrument was stored with the proposed address 3, not the 4 shown for the copy.
    EXPECT_EQ(added->FIELDBUS_ADDRESS, 3);
    EXPECT_EQ(added->OPERATION_MODE, 1);
    EXPECT_TRUE(added->usesFieldbus());
    EXPECT_EQ(added->DEVICETYPE_ID, SetupManager->getDeviceTypeId(QStringLiteral("Velocor K4")));
    // Three instruments from setup plus the one added.
    EXPECT_EQ(stored.size(), 4u);
}

TEST_F(InstrumentManagementWindowTest, EachClashWithAnotherInstrumentHasItsMessage)
{
    struct Case
    {
        const char* name;
        QString serialNumber;
        QString description;
        int addressIndex;
        QString message;
    };
    // Address index 1 is address 2, already used by 00000002. Index 8 is free address 9, so only
    // the description clashes there.
    const Case cases[] = {
        {"bus address", QStringLiteral("SN-9"), QStringLiteral("Neu"), 1,
         QStringLiteral("Die Busadresse der Zentrifuge wird bereits verwendet!\r\nBitte überprüfen Sie die Eingabe.")},
        {"description", QStringLiteral("SN-9"), QStringLiteral("Velocor K4 Bus 1"), 8,
         QStringLiteral("Die Bezeichnung der Zentrifuge wird bereits verwendet!\r\nBitte überprüfen Sie die Eingabe.")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // Each case starts from new mode and ends with Stop, because a refused Add leaves the
        // window in new mode.
        window->BtnNewClick();
        typeFieldbusInstrument(c.serialNumber, c.description);
        window->DdFieldbusAddress->setCurrentIndex(c.addressIndex);
        window->BtnAddClick();
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        EXPECT_TRUE(window->isNewMode());
        window->BtnStopClick();
    }

    // A network instrument at the host of another.
    boxes.shown.clear();
    window->BtnNewClick();
    window->EdSerialNumber->setText(QStringLiteral("M200-0002"));
    window->EdDescription->setText(QStringLiteral("Zweite"));
    chooseType(QStringLiteral("Meridane 200"));
    EXPECT_TRUE(window->PanNetworkDevice->isVisibleTo(window.get()));
    // The same host as M200-0001, so Add is refused for the IP address.
    window->EdNetworkAddress->setText(QStringLiteral("127.0.0.1"));
    window->BtnAddClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die IP-Adresse der Zentrifuge wird bereits verwendet!\r\n"
                                         "Bitte überprüfen Sie die Eingabe."}));
    // A free host is accepted and ends new mode, giving four list lines.
    window->EdNetworkAddress->setText(QStringLiteral("10.0.0.1"));
    window->BtnAddClick();
    EXPECT_FALSE(window->isNewMode());
    EXPECT_EQ(window->listLines().size(), 4);
}

// A network centrifuge entered while another connection holds the lock that keeps readers
// out: the catalogue the boot read answers every question of its check without a read, so
// it is added and, once the lock is gone, stored with its real type and emulation; leaving
// the bus centrifuges nobody touched says nothing.
TEST_F(InstrumentManagementWindowTest, AnInstrumentEnteredUnderTheLockIsStoredWithItsRealType)
{
    open();
    // Kept in an optional so the lock can be released mid-test with reset().
    std::optional<THeldDatabaseLock> lock(std::in_place, databaseFile(), THeldDatabaseLock::TKind::Exclusive);
    ASSERT_TRUE(lock->isHeld());
    // A baseline for the refusal counter. An unchanged count later means nothing tried to read the
    // locked file.
    const qint64 refusalsBefore = DatabaseHandler->getLockRefusals();
    select(QStringLiteral("00000002"));
    window->BtnNewClick();
    window->EdSerialNumber->setText(QStringLiteral("M200-0002"));
    window->EdDescription->setText(QStringLiteral("Unter Sperre"));
    chooseType(QStringLiteral("Meridane 200"));
    window->EdNetworkAddress->setText(QStringLiteral("10.0.0.2"));
    // A non-default emulation, so the stored EMULATIONTYPE_ID proves the chosen one was resolved.
    window->DdDeviceEmulation->setCurrentIndex(
        window->DdDeviceEmulation->findText(QStringLiteral("Tarvex S")));
    window->BtnAddClick();
    EXPECT_TRUE(boxes.shown.empty()) << shownTexts().join(u'\n').toStdString();
    EXPECT_FALSE(window->isNewMode());
    EXPECT_EQ(DatabaseHandler->getLockRefusals(), refusalsBefore) << "the check read the file";
    // The lock is released before Apply, so storing can reach the file.
    lock.reset();
    window->BtnApplyChangesClick();
    // Apply closes the window.
    EXPECT_FALSE(window->isVisible());

    TInstrumentInformation stored;
    stored.ID = InstrumentManager->getInstrumentIdBySerialNumber(QStringLiteral("M200-0002"));
    ASSERT_TRUE(InstrumentManager->getInstrument(stored));
    EXPECT_EQ(stored.DEVICETYPE_ID, SetupManager->getDeviceTypeId(QStringLiteral("Meridane 200")));
    EXPECT_EQ(stored.EMULATIONTYPE_ID, SetupManager->getEmulationTypeId(QStringLiteral("Tarvex S")));
    // Zero would mean no emulation had been resolved.
    EXPECT_NE(stored.EMULATIONTYPE_ID, 0);
}

// A catalogue that cannot answer the check (one that has read nothing yet, while another
// connection's lock keeps it from reading) refuses the entry with the database's message,
// never checking it on an empty type; once it can read, the entry carries its real types.
TEST_F(InstrumentManagementWindowTest, AnEntryTheCatalogueCannotCheckIsRefusedWithTheDatabasesMessage)
{
    // Network inputs with a host and an emulation name.
    const TInstrumentInputs network{
        QStringLiteral("M200-0002"), QStringLiteral("Unter Sperre"), QStringLiteral("Meridane 200"), -1, -1,
        QStringLiteral("10.0.0.2"),  QStringLiteral("Tarvex S")};
    // Fieldbus inputs: index 8 is address 9 and index 1 the logging mode, with no host and no
    // emulation.
    const TInstrumentInputs fieldbus{QStringLiteral("00000009"),
                                     QStringLiteral("Unter Sperre"),
                                     QStringLiteral("Velocor K4"),
                                     8,
                                     1,
                                     QString(),
                                     QString()};
    for (const TInstrumentInputs& inputs : {network, fieldbus}) {
        SCOPED_TRACE(inputs.deviceTypeName.toStdString());
        // A fresh setup manager that has read nothing yet, unlike the global SetupManager the
        // expectations below use.
        TSetupManager unread(*DatabaseHandler);
        TInstrumentEditor editor(*InstrumentManager, unread);
        editor.prepareNewInstrument();
        boxes.shown.clear();
        {
            const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
            ASSERT_TRUE(lock.isHeld());
            EXPECT_EQ(editor.processEnteredInstrumentData(inputs), TEnteredData::Invalid);
        }
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral(
                                    "Die Datenbank wird zurzeit von einem anderen Programm benutzt.\r\n"
                                    "Die Eingabe kann daher im Moment nicht geprüft werden.\r\n"
                                    "Bitte versuchen Sie es später erneut.")});
        // The same inputs pass once the database can be read, and they carry the real type ids.
        EXPECT_EQ(editor.processEnteredInstrumentData(inputs), TEnteredData::Changed);
        EXPECT_EQ(editor.edited().DEVICETYPE_ID, SetupManager->getDeviceTypeId(inputs.deviceTypeName));
        // The fieldbus inputs name no emulation, so 0 is expected for them.
        EXPECT_EQ(editor.edited().EMULATIONTYPE_ID,
                  inputs.emulationName.isEmpty() ? 0
                                                 : SetupManager->getEmulationTypeId(inputs.emulationName));
    }
}

TEST_F(InstrumentManagementWindowTest, ADiscardedNewInstrumentLeavesTheChangeOfTheShownOneToBeApplied)
{
    open();
    select(QStringLiteral("00000002"));
    window->BtnNewClick();
    // A new instrument is typed and then discarded with Stop.
    typeFieldbusInstrument(QStringLiteral("00000009"), QStringLiteral("Neu"));
    window->BtnStopClick();
    EXPECT_EQ(window->EdSerialNumber->text(), QStringLiteral("00000002"));
    // This change goes to the instrument shown again, 00000002.
    window->EdDescription->setText(QStringLiteral("Zentrifuge Labor 2"));
    window->BtnApplyChangesClick();
    ASSERT_EQ(window->result(), QDialog::Accepted);
    const TInstrumentsDataArray stored = storedInstruments();
    // Still three instruments, so the discarded one was never stored.
    EXPECT_EQ(stored.size(), 3u);
    const TInstrumentInformation* changed = storedBySerialNumber(stored, QStringLiteral("00000002"));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->DESCRIPTION, QStringLiteral("Zentrifuge Labor 2"));

    // Its history shows the change.
    open();
    select(QStringLiteral("00000002"));
    window->BtnHistoryClick();
    const QStringList history = window->textViewer().lines();
    // At least four lines: a title line, then lines that should include the description change.
    ASSERT_GE(history.size(), 4);
    EXPECT_EQ(history[0], QStringLiteral("Datensatzhistorie für: 00000002"));
    EXPECT_TRUE(history.contains(QStringLiteral("description: \"Velocor K4 Bus 2\" zu \"Zentrifuge Labor 2\"")))
        << history.join(u'\n').toStdString();
    // Cancel ends the editing the second window started.
    window->BtnCancelOperationClick();
    EXPECT_FALSE(InstrumentManager->isEditing());
}

TEST_F(InstrumentManagementWindowTest, ARowWithPendingUpdatesIsMarkedUntilSelected)
{
    const qint64 network = InstrumentManager->getInstrumentIdBySerialNumber(QStringLiteral("M200-0001"));
    // Requested before open, so the row is marked the moment the list is built.
    InstrumentManager->requestUserUpdate(network);
    open();
    // Row 2 is M200-0001 in the serial number order.
    EXPECT_EQ(rowColour(2), 0xC2B4E9);
    select(QStringLiteral("M200-0001"));
    EXPECT_EQ(rowColour(2), 0x97E4F9);
    // Reads the window colour of an update indicator's palette and converts it like a row colour.
    const auto filled = [this](int indicator) {
        return windowsColorValue(window->updateIndicators[std::size_t(indicator)]->palette().color(QPalette::Window));
    };
    // Indicator 0 is filled with the pending-update colour and indicator 1 is white.
    EXPECT_EQ(filled(0), 0xC2B4E9);
    EXPECT_EQ(filled(1), 0xFFFFFF);
    select(QStringLiteral("00000001"));
    // Once another row is selected, the pending mark shows on M200-0001 again.
    EXPECT_EQ(rowColour(2), 0xC2B4E9);
}

TEST_F(InstrumentManagementWindowTest, WhileTheBusRunsTheListIsOnlyViewedButTheClocksCanBeSet)
{
    // Polling is switched off before the version query, so the query is answered by the queued
    // reply.
    bus.layer.setPollingMode(false);
    bus.interface.answer(versionAnswer);
    ASSERT_TRUE(bus.layer.queryInterfaceVersion(1));
    // Device data at address 1. Its configuration and software texts should appear in the window's
    // interface fields.
    tZentrifugendaten& device = bus.addDevice(1);
    device.configurationText = "k6";
    device.softwareIdText = "0815V99";
    // A status window whose callback does nothing, passed to open() so the Status command has a
    // window to show.
    TWndNetworkStatus networkStatus(*CommunicationHandler, [](int) {});
    open(&networkStatus);
    EXPECT_TRUE(window->isReadOnly());
    // With the bus running, only the list, History and Set time stay enabled.
    EXPECT_EQ(commandsEnabled(),
              std::vector<bool>({true, false, false, false, false, false, false, false, false, true, true}));
    EXPECT_EQ(window->EdConfiguration->text(), QStringLiteral("k6"));
    EXPECT_EQ(window->EdDeviceSoftware->text(), QStringLiteral("0815V99"));
    EXPECT_EQ(window->EdInterfaceSoftware->text(), QStringLiteral("0934V01"));
    select(QStringLiteral("M200-0001"));
    // The emulation cannot be changed while the list is only viewed.
    EXPECT_FALSE(window->DdDeviceEmulation->isEnabled());

    // Search is refused because communication is already active.
    window->BtnSearchClick();
    EXPECT_EQ(shownTexts(), QStringList({"Eine Suche nach installierten Zentrifugen ist nur dann\r\n"
                                         "möglich, wenn noch keine Kommunikation aktiviert wurde!"}));
    boxes.shown.clear();
    // Without network devices "Status" stays disabled; its command shows the status window.
    window->BtnStatusClick();
    EXPECT_TRUE(networkStatus.isVisible());
    // Set time disables itself and explains that the request takes effect when Apply closes the
    // window.
    window->BtnSetTimeClick();
    EXPECT_FALSE(window->BtnSetTime->isEnabled());
    EXPECT_EQ(shownTexts(), QStringList({"Diese Aktion setzt die Anforderung für die Synchronisation\r\n"
                                         "der Systemzeit der Zentrifugen wenn das Fester über die\r\n"
                                         "Schaltfläche \"Übernehmen\" geschlossen wird."}));
    window->BtnApplyChangesClick();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    const TInstrumentsDataArray stored = storedInstruments();
    // After Apply, the network instruments have a clock update requested and the fieldbus ones do
    // not.
    for (const auto& instrument : stored) {
        SCOPED_TRACE(instrument->SERIAL_NUMBER.toStdString());
        EXPECT_EQ(instrument->isDeviceClockUpdate(), !instrument->usesFieldbus());
    }
}

TEST_F(InstrumentManagementWindowTest, AnEmptiedListTakesTheInstrumentsOfAnOldFile)
{
    open();
    // A Yes answer is queued before each delete, so every confirmation is accepted until the list
    // is empty.
    while (!window->listLines().isEmpty()) {
        boxes.answer(TMessageAnswer::Yes);
        window->BtnDeleteClick();
    }
    // The first confirmation names the first instrument by serial number and description.
    EXPECT_EQ(boxes.shown.front().text,
              QStringLiteral("Soll der angezeigte Datensatz der Zentrifuge\r\n\r\n00000001 / Velocor K4 Bus 1"
                             "\r\n\r\nwirklich aus der Datenbank gelöscht werden?"));
    // An empty list enables Import, Search and New.
    EXPECT_EQ(commandsEnabled(),
              std::vector<bool>({false, false, true, true, false, true, false, false, false, false, false}));
    boxes.shown.clear();

    // A file of 55 identical bytes is not a readable device file, so the import reports error code
    // 30001.
    fileDialogs.answer(writeFile(QByteArray(55, '\x09')));
    window->BtnImportClick();
    EXPECT_EQ(shownTexts(), QStringList({"Bei der Bearbeitung der Gerätedaten ist ein Fehler\r\n"
                                         "aufgetreten! Der Fehlercode lautet: 30001"}));
    // The filter in the request uses pipe-separated pairs of label and pattern.
    EXPECT_EQ(fileDialogs.shown.back().request.filter,
              QStringLiteral("Gerätedateien (*.net)|*.net|Alle Dateien (*.*)|*.*"));
    boxes.shown.clear();

    // A version 2 file with three entries, the second of them empty. Only 00000001 and 00000003
    // come back, so the empty entry is skipped and the others keep their positions.
    fileDialogs.answer(writeFile(netFileOfVersion2({QStringLiteral("Alt 1"), QString(), QStringLiteral("Alt 3")})));
    window->BtnImportClick();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(serialNumbers(), QStringList({"00000001", "00000003"}));
    EXPECT_EQ(window->EdDescription->text(), QStringLiteral("Alt 1"));
    window->BtnApplyChangesClick();
    const TInstrumentsDataArray stored = storedInstruments();
    ASSERT_EQ(stored.size(), 2u);
    // The second stored instrument is the third entry, at address 3.
    EXPECT_EQ(stored[1]->FIELDBUS_ADDRESS, 3);
}

TEST_F(InstrumentManagementWindowTest, TheSearchOffersTheCentrifugesFoundOnTheBusAsNewInstruments)
{
    // Centrifuges answer at addresses 2 and 5. Every other address answers E60 three times.
    bus.interface.answerInTurn(searchAnswers({{2, "k6"}, {5, "k4"}}));
    // The search had the centrifuge at address 2 started for it.
    bus.partners.started.centrifuges = "2";
    open();
    // Two Ok answers are queued for the two notices shown before the search dialog opens.
    boxes.answer(TMessageAnswer::Ok);
    boxes.answer(TMessageAnswer::Ok);
    // Runs when the search dialog opens modally. It starts the search, checks the grid and accepts
    // the result.
    modalDialogs.answer([&](QDialog& dialog) {
        auto& search = static_cast<TWndSearchDevice&>(dialog);
        EXPECT_EQ(search.LabSearchStatus->text(), QStringLiteral("Suchvorgang nicht gestartet"));
        EXPECT_FALSE(search.BtnSearchAccept->isEnabled());
        search.BtnStartSearch->click();
        EXPECT_EQ(search.LabSearchStatus->text(), QStringLiteral("Suchvorgang abgeschlossen"));
        // The grid lists the found addresses in order, with the type name for address 2 and an
        // unknown type for address 5.
        EXPECT_EQ(search.HgSearchGrid->item(0, 0)->text(), QStringLiteral("2"));
        EXPECT_EQ(search.HgSearchGrid->item(0, 1)->text(), QStringLiteral("Velocor K4"));
        EXPECT_EQ(search.HgSearchGrid->item(1, 0)->text(), QStringLiteral("5"));
        EXPECT_EQ(search.HgSearchGrid->item(1, 1)->text(), QStringLiteral("<unbekannt>"));
        EXPECT_TRUE(search.HgSearchGrid->item(2, 0)->text().isEmpty());
        EXPECT_TRUE(search.BtnSearchAccept->isEnabled());
        saveWindowPicture(dialog, QStringLiteral("search"));
        search.BtnSearchAccept->click();
    });
    window->BtnSearchClick();
    EXPECT_EQ(modalDialogs.shown, QStringList{"WndSearchDevice"});
    // The version query, one request at each of the two devices, three at every other address.
    EXPECT_EQ(bus.interface.telegrams().size(), 1 + 2 + 28 * 3);
    // One start request with centrifuges, and its end names only the centrifuge that was started.
    EXPECT_EQ(bus.partners.starts, std::vector<bool>{true}) << "with the centrifuges";
    EXPECT_EQ(bus.partners.ends, QByteArrayList{"2"}) << "what it started ends after it";
    // After the search the layer is back in polling mode and the interface is not marked as found.
    EXPECT_TRUE(bus.layer.isPollingMode());
    EXPECT_FALSE(bus.layer.isBusInterfaceFound());
    ASSERT_EQ(shownTexts().size(), 3);
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("Die Zentrifugensuche erlaubt lediglich")));
    // The third text says the centrifuges with the general device id were entered as Velocor K4.
    EXPECT_TRUE(shownTexts()[1].startsWith(QStringLiteral("Die Software wird jetzt die gefundenen Zentrifugen")));
    EXPECT_EQ(shownTexts()[2], QStringLiteral("Bei der Suche wurden Zentrifugen mit der allgemeinen\r\n"
                                              "Gerätekennung gefunden. Diese Zentrifugen sind jetzt\r\n"
                                              "als Velocor K4 angemeldet. Bitte prüfen Sie die\r\n"
                                              "Einstellungen und passen Sie diese bei Bedarf an!"));

    // Address 2 is in use already: only the centrifuge at address 5 is added.
    EXPECT_EQ(serialNumbers(), QStringList({"00000001", "00000002", "00000005", "M200-0001"}));
    select(QStringLiteral("00000005"));
    // The new instrument gets a generated description, the Velocor K4 type, address 5 and the
    // logging mode.
    EXPECT_EQ(window->EdDescription->text(), QStringLiteral("Kestrova 05"));
    EXPECT_EQ(window->DdDeviceName->currentText(), QStringLiteral("Velocor K4"));
    EXPECT_EQ(window->DdFieldbusAddress->currentText(), QStringLiteral("5"));
    EXPECT_EQ(window->DdOperationMode->currentText(), QStringLiteral("Protokollierung"));
}

TEST_F(InstrumentManagementWindowTest, AStoppedSearchEndsAfterTheAddressInHand)
{
    // Address 2 answers only once the stop was pressed; address 3 would answer at once.
    bus.interface.answerInTurn(searchAnswers({}).mid(0, 4));
    TWndSearchDevice search(bus.layer, bus.partners);
    search.show();
    // A zero-interval timer fires while the search waits. Once five telegrams have gone out
    // (version, three for address 1 and one for address 2), it presses Stop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (bus.interface.telegrams().size() == 5) {
            watch.stop();
            search.BtnStopSearch->click();
            EXPECT_FALSE(search.BtnStartSearch->isEnabled());
            // Answers from index 7 on begin at address 3, because index 0 is the version and
            // indexes 1 to 6 cover addresses 1 and 2. Address 3 would therefore answer at once if
            // it were asked.
            bus.interface.answerInTurn(searchAnswers({{3, "k6"}}).mid(7));
            // The late answer for address 2 arrives after Stop, and that address is still
            // completed.
            bus.interface.deliver(BroadcastKey::BusAnswer, deviceAnswer(2, "k6"));
        }
    });
    watch.start(0);
    search.BtnStartSearchClick();
    // Five telegrams: after the stop no request went to address 3.
    EXPECT_EQ(bus.interface.telegrams().size(), 5);
    EXPECT_EQ(search.HgSearchGrid->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_TRUE(search.HgSearchGrid->item(1, 0)->text().isEmpty());
    EXPECT_TRUE(search.BtnSearchAccept->isEnabled());

    // Cancel in the question discards what was found.
    boxes.answer(TMessageAnswer::Cancel);
    search.BtnSearchAcceptClick();
    EXPECT_EQ(search.result(), QDialog::Rejected);
    EXPECT_TRUE(search.foundInstruments().empty());
}

// A search that finds nothing says why: the interface did not answer, or no centrifuge did.
TEST_F(InstrumentManagementWindowTest, ASearchThatFindsNothingSaysWhy)
{
    struct Case
    {
        const char* name;
        bool interfaceAnswers;
        int telegrams;
        QString text;
    };
    // A quiet interface costs three version telegrams. A silent bus costs 1 + 30 * 3 = 91.
    const Case cases[] = {
        {"the interface does not answer", false, 3,
         QStringLiteral("Die Suche hat keine Zentrifuge gefunden, da das Feldbus-Interface\r\n"
                        "nicht geantwortet hat. Bitte prüfen Sie die Anschlüsse und die\r\n"
                        "Spannungsversorgung des Interfaces.")},
        {"no centrifuge answers", true, 1 + 30 * 3,
         QStringLiteral("Die Suche hat keine Zentrifuge gefunden: An keiner Busadresse\r\n"
                        "hat eine Zentrifuge geantwortet. Bitte prüfen Sie, ob die\r\n"
                        "Zentrifugen eingeschaltet und am Bus angeschlossen sind.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Telegrams add up across cases, so each case counts from its own starting point.
        const qsizetype before = bus.interface.telegrams().size();
        if (c.interfaceAnswers)
            bus.interface.answerInTurn(searchAnswers({}));
        else
            bus.interface.stayQuiet(3);
        boxes.shown.clear();
        // The dialog is built directly, without the window, and gets the same layer and partners.
        TWndSearchDevice search(bus.layer, bus.partners);
        search.show();
        search.BtnStartSearchClick();
        EXPECT_EQ(bus.interface.telegrams().size() - before, c.telegrams);
        EXPECT_TRUE(search.HgSearchGrid->item(0, 0)->text().isEmpty());
        EXPECT_FALSE(search.BtnSearchAccept->isEnabled());
        // After a fruitless search, Start is available again and Accept stays off.
        EXPECT_TRUE(search.BtnStartSearch->isEnabled());
        EXPECT_EQ(shownTexts(), QStringList{c.text});
    }
}
