// The instrument window's editing phase: the uniqueness rules, the editor's list, the free
// bus address, and the commit with the update flags that the network road changes meanwhile.
#include "tests/support/InstrumentFixture.h"

namespace {

// The fieldbus instrument at address 4 is stored before the network instrument, so net holds the
// highest stored ID. The ID test relies on this. The editing phase opens after the load, so each
// test starts with both rows in the working copy.
class InstrumentEditing : public InstrumentTest
{
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        bus = store(fieldbusInstrument("00000004", "Kühlzentrifuge", 4));
        net = store(networkInstrument("M-7", "Netz", "10.0.0.7"));
        load();
        manager.startEditing();
    }

    qint64 bus = 0;
    qint64 net = 0;
};

TEST_F(InstrumentEditing, UniquenessAgainstTheOtherActiveEntries)
{
    // One entry holds an IP address, bus address 9, serial number DEL-1 and its description. It is
    // then deleted, so the cases below can show that a deleted entry keeps none of these from
    // being reused.
    TInstrumentInformation deleted = networkInstrument("DEL-1", "Gelöscht", "10.0.0.9");
    deleted.setUseFieldbus(true);
    deleted.FIELDBUS_ADDRESS = 9;
    ASSERT_TRUE(manager.addEditInstrument(deleted));
    ASSERT_TRUE(manager.deleteEditInstrument(deleted));

    struct Case
    {
        const char* name;
        TInstrumentInformation candidate;
        std::vector<int> codes;
    };
    // Returns a copy with the given ID. With bus's ID, the candidate counts as that entry being
    // changed. ID 77 belongs to no entry, so no entry is skipped.
    auto withId = [](TInstrumentInformation instrument, qint64 id) {
        instrument.ID = id;
        return instrument;
    };
    // Codes come entry by entry in working-copy order, bus before net. Within one entry the order
    // is serial number, description, bus address. So the last case yields description and address
    // from bus (30005, 30002), then serial from net (30004).
    const Case cases[] = {
        {"new fieldbus, free address", fieldbusInstrument("S1", "D1", 5), {}},
        {"new fieldbus, address in use", fieldbusInstrument("S1", "D1", 4), {30002}},
        {"serial number in use", fieldbusInstrument("M-7", "D1", 5), {30004}},
        {"description in use", fieldbusInstrument("S1", "Netz", 5), {30005}},
        {"description compared exactly", fieldbusInstrument("S1", "netz", 5), {}},
        {"IP address in use", networkInstrument("S1", "D1", "10.0.0.7"), {30003}},
        {"IP address of a deleted entry", networkInstrument("S1", "D1", "10.0.0.9"), {}},
        {"address of a deleted entry", fieldbusInstrument("DEL-1", "Gelöscht", 9), {}},
        {"empty serial number and description", fieldbusInstrument("", "", 6), {}},
        {"a changed entry is not compared with itself",
         withId(fieldbusInstrument("00000004", "X", 4), bus),
         {}},
        {"one entry, two clashes", fieldbusInstrument("00000004", "Kühlzentrifuge", 7), {30004, 30005}},
        {"two entries, three clashes",
         withId(fieldbusInstrument("M-7", "Kühlzentrifuge", 4), 77),
         {30005, 30002, 30004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramErrorHandler->addError(4711); // the check starts afresh
        // The check returns true exactly when it collects no code.
        EXPECT_EQ(manager.checkInstrumentUnique(c.candidate), c.codes.empty());
        EXPECT_EQ(collectedErrorCodes(), c.codes);
    }
    // Empty texts do not clash with an entry whose texts are empty too.
    TInstrumentInformation blank = fieldbusInstrument("", "", 6);
    ASSERT_TRUE(manager.addEditInstrument(blank));
    EXPECT_TRUE(manager.checkInstrumentUnique(fieldbusInstrument("", "", 8)));
}

TEST_F(InstrumentEditing, ARefusedChangeLeavesTheWorkingCopyAlone)
{
    TInstrumentInformation added = fieldbusInstrument("S1", "D1", 4);
    // The add is refused because bus holds address 4. The candidate gets no temporary ID and the
    // list keeps its two entries.
    EXPECT_FALSE(manager.addEditInstrument(added));
    EXPECT_EQ(added.ID, 0);
    EXPECT_EQ(editLines().size(), 2u);

    TInstrumentInformation moved = editEntry(net);
    moved.IP_ADDRESS = QStringLiteral("10.0.0.8");
    moved.SERIAL_NUMBER = QStringLiteral("00000004");
    // The free IP address is not applied on its own. The serial-number clash refuses the whole
    // update, so the entry keeps 10.0.0.7.
    EXPECT_FALSE(manager.updateEditInstrument(moved));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30004});
    EXPECT_EQ(editEntry(net).IP_ADDRESS, QStringLiteral("10.0.0.7"));

    TInstrumentInformation unknown = fieldbusInstrument("S9", "D9", 9);
    unknown.ID = 999;
    // ID 999 is not in the working copy. Update and delete each collect 30201, read returns false,
    // and the list stays at two.
    EXPECT_FALSE(manager.updateEditInstrument(unknown));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30201});
    EXPECT_FALSE(manager.deleteEditInstrument(unknown));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30201});
    EXPECT_FALSE(manager.readEditInstrument(unknown));
    EXPECT_EQ(editLines().size(), 2u);
}

TEST_F(InstrumentEditing, AddedEntriesTakeTemporaryIdsAfterTheHighestStoredOne)
{
    TInstrumentInformation first = fieldbusInstrument("S1", "D1", 5);
    first.setActive(false);
    ASSERT_TRUE(manager.addEditInstrument(first));
    // Temporary IDs count up from the highest stored ID, here net. An entry added as inactive
    // comes back marked active.
    EXPECT_EQ(first.ID, net + 1);
    EXPECT_TRUE(first.isActive());
    TInstrumentInformation second = fieldbusInstrument("S2", "D2", 6);
    manager.appendEditInstrument(second);
    EXPECT_EQ(second.ID, net + 2);
    EXPECT_EQ(editEntry(second.ID).SERIAL_NUMBER, QStringLiteral("S2"));
}

TEST_F(InstrumentEditing, TheEditorListShowsActiveEntriesWithTheirPendingMark)
{
    manager.requestLockEventUpdate(net); // the eighth flag still marks
    // Opened again so the working copy takes in net's new flag.
    manager.startEditing();
    TInstrumentInformation quiet = networkInstrument("M-8", "Netz 2", "10.0.0.8");
    quiet.setDeviceClockUpdate(true); // flags beyond the eighth do not
    quiet.setUserUnlockUpdate(true);
    ASSERT_TRUE(manager.addEditInstrument(quiet));
    TInstrumentInformation gone = fieldbusInstrument("S9", "D9", 9);
    ASSERT_TRUE(manager.addEditInstrument(gone));
    ASSERT_TRUE(manager.deleteEditInstrument(gone));

    QStringList lines;
    manager.getEditListLines(lines);
    // Each line lists serial number, description, model text, bus address or empty, IP address or
    // empty, ID and the pending mark. The deleted entry has no line.
    EXPECT_EQ(
        lines,
        (QStringList{
            QStringLiteral("\"00000004\",\"Kühlzentrifuge\",\"Velocor K4\",\"4\",\"\",\"%1\",-").arg(bus),
            QStringLiteral("\"M-7\",\"Netz\",\"Meridane 200\",\"\",\"10.0.0.7\",\"%1\",+").arg(net),
            QStringLiteral("\"M-8\",\"Netz 2\",\"Meridane 200\",\"\",\"10.0.0.8\",\"%1\",-").arg(quiet.ID),
        }));
}

TEST_F(InstrumentEditing, TheFreeBusAddressIsTheLowestUnusedOne)
{
    // Only bus holds an address, at 4, so the lowest free one is 1. The loop then fills 1 to 30
    // without 4, leaving no free address and a result of 0.
    EXPECT_EQ(manager.getFreeBusAddress(), 1);
    for (qint32 address = 1; address <= 30; ++address) {
        if (address == 4)
            continue;
        TInstrumentInformation instrument =
            fieldbusInstrument(QString::number(address), QStringLiteral("Z%1").arg(address), address);
        ASSERT_TRUE(manager.addEditInstrument(instrument)) << address;
    }
    EXPECT_EQ(manager.getFreeBusAddress(), 0);

    TInstrumentInformation removed = editEntry(bus);
    ASSERT_TRUE(manager.deleteEditInstrument(removed));
    EXPECT_EQ(manager.getFreeBusAddress(), 4);
    // A network entry with an address does not hold it.
    TInstrumentInformation network = editEntry(net);
    network.FIELDBUS_ADDRESS = 4;
    ASSERT_TRUE(manager.updateEditInstrument(network));
    EXPECT_EQ(manager.getFreeBusAddress(), 4);
}

TEST_F(InstrumentEditing, CommitWritesInsertsVersionsAndDeletionsThenRereads)
{
    TInstrumentInformation changed = editEntry(bus);
    changed.OPERATION_MODE = 2;
    ASSERT_TRUE(manager.updateEditInstrument(changed));
    ASSERT_TRUE(manager.deleteEditInstrument(editEntry(net)));
    TInstrumentInformation added = networkInstrument("M-9", "Neu", "10.0.0.9");
    ASSERT_TRUE(manager.addEditInstrument(added));
    TInstrumentInformation dropped = fieldbusInstrument("S5", "Weg", 5);
    ASSERT_TRUE(manager.addEditInstrument(dropped));
    ASSERT_TRUE(manager.deleteEditInstrument(dropped));

    // Four rows result: the changed bus row becomes an inactive old version with a new version
    // whose parent is bus, and net is marked inactive with a deletion time. The entry added and
    // then deleted before the commit writes no row.
    EXPECT_TRUE(manager.commitEditing());
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_FALSE(manager.isEditing());
    // Old version of the changed one, its new version, the deleted one, the added one.
    EXPECT_EQ(countRows("INSTRUMENTS"), 4);
    EXPECT_FALSE(row(bus).isActive());
    EXPECT_FALSE(row(net).isActive());
    EXPECT_GT(row(net).TIME_DELETED, 0);

    TInstrumentsDataArray list;
    manager.getFieldbusInstruments(list);
    ASSERT_EQ(list.size(), 1u);
    // The single fieldbus instrument is the new version, not the original bus row.
    EXPECT_EQ(list[0]->PARENT_DATASET, bus);
    EXPECT_EQ(list[0]->OPERATION_MODE, 2);
    manager.getNetworkInstruments(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->SERIAL_NUMBER, QStringLiteral("M-9"));
    EXPECT_NE(list[0]->ID, added.ID); // the database's ID, not the temporary one
    // An instrument commit asks no device for anything.
    EXPECT_TRUE(devices.raised.empty());
}

TEST_F(InstrumentEditing, ACommitWithoutChangesWritesNothing)
{
    EXPECT_TRUE(manager.commitEditing());
    // A commit with nothing changed still succeeds and adds no row.
    EXPECT_EQ(countRows("INSTRUMENTS"), 2);
}

// A write the database refuses takes the whole commit back; the phase stays open.
TEST_F(InstrumentEditing, AFailedWriteTakesBackTheWholeCommit)
{
    TInstrumentInformation changed = editEntry(bus);
    changed.DESCRIPTION = QStringLiteral("Umbenannt");
    ASSERT_TRUE(manager.updateEditInstrument(changed));
    TInstrumentInformation added = networkInstrument("M-9", "Neu", "10.0.0.9");
    ASSERT_TRUE(manager.addEditInstrument(added));
    // Someone else replaced the row meanwhile: its version is no longer the active one.
    tamper("UPDATE INSTRUMENTS SET DATASET_ACTIVE = 0, FINGERPRINT = 'INVALID' WHERE ID = ?", {bus});

    // The refused write leaves no trace. The rename and the added entry are visible through
    // neither lookup, and the table keeps its two rows.
    EXPECT_FALSE(manager.commitEditing());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10808});
    EXPECT_EQ(manager.getInstrumentIdByDescription("Umbenannt"), 0);
    EXPECT_EQ(manager.getInstrumentIdBySerialNumber("M-9"), 0);
    EXPECT_EQ(countRows("INSTRUMENTS"), 2);
    EXPECT_TRUE(manager.isEditing());
}

TEST_F(InstrumentEditing, CancelDropsTheWorkingCopy)
{
    TInstrumentInformation added = fieldbusInstrument("S1", "D1", 5);
    ASSERT_TRUE(manager.addEditInstrument(added));
    // Cancelling ends the phase and writes nothing. The added entry is found by no lookup.
    manager.cancelEditing();
    EXPECT_FALSE(manager.isEditing());
    EXPECT_EQ(countRows("INSTRUMENTS"), 2);
    EXPECT_EQ(manager.getInstrumentIdBySerialNumber("S1"), 0);
}

// The network road clears and raises flags on the stored rows while the window edits its
// clones: what the road did must survive the commit.
TEST_F(InstrumentEditing, TheCommitKeepsTheFlagsTheNetworkRoadChangedMeanwhile)
{
    manager.requestUserUpdate(net);
    manager.startEditing();
    manager.clearUserUpdate(net);      // served while the window is open
    manager.requestProgramUpdate(net); // a product commit meanwhile
    // The window's clone still carries the user flag, yet the commit leaves the row as the clear
    // and the program request left it.
    EXPECT_TRUE(manager.commitEditing());
    // Flags alone are no change: no new version, the row as the road left it.
    EXPECT_EQ(countRows("INSTRUMENTS"), 2);
    EXPECT_FALSE(row(net).isUserUpdate());
    EXPECT_TRUE(row(net).isProgramUpdate());

    manager.startEditing();
    manager.requestRunResultUpdate(net);
    TInstrumentInformation renamed = editEntry(net);
    renamed.DESCRIPTION = QStringLiteral("Netz neu");
    ASSERT_TRUE(manager.updateEditInstrument(renamed));
    ASSERT_TRUE(manager.commitEditing());
    const TInstrumentInformation current = row(manager.getInstrumentIdByDescription("Netz neu"));
    EXPECT_EQ(current.PARENT_DATASET, net);
    EXPECT_TRUE(current.isProgramUpdate());
    // The new version carries the flags the stored row held at commit. That includes the
    // run-result flag, which was raised after the clone was made, and excludes the user flag,
    // which was cleared earlier.
    EXPECT_TRUE(current.isRunResultUpdate());
    EXPECT_FALSE(current.isUserUpdate());
}

} // namespace
