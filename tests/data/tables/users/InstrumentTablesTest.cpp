// INSTRUMENTS: versions under the current user, and the pending update flags that are
// written in place.
#include "tests/support/TablesFixture.h"

#include <array>

namespace {

using InstrumentTables = TablesTest;

// UpdateFlag pairs a column name with the getter and setter of the same flag. This lets the tests
// loop over all twelve flags and check each against its own column.
struct UpdateFlag
{
    const char* column;
    bool (TInstrumentInformation::*get)() const;
    void (TInstrumentInformation::*set)(bool);
};

// In the order of the device request bits 0x1 to 0x800.
const UpdateFlag updateFlags[] = {
    {"USER_UPDATE", &TInstrumentInformation::isUserUpdate, &TInstrumentInformation::setUserUpdate},
    {"PROGRAM_UPDATE", &TInstrumentInformation::isProgramUpdate, &TInstrumentInformation::setProgramUpdate},
    {"BAG_RESULT_UPDATE", &TInstrumentInformation::isBagResultUpdate,
     &TInstrumentInformation::setBagResultUpdate},
    {"RUN_RESULT_UPDATE", &TInstrumentInformation::isRunResultUpdate,
     &TInstrumentInformation::setRunResultUpdate},
    {"BAG_SCHEDULE_UPDATE", &TInstrumentInformation::isBagScheduleUpdate,
     &TInstrumentInformation::setBagScheduleUpdate},
    {"BCR_OPTIONS_UPDATE", &TInstrumentInformation::isBcrOptionsUpdate,
     &TInstrumentInformation::setBcrOptionsUpdate},
    {"GMP_CONFIG_UPDATE", &TInstrumentInformation::isGmpConfigUpdate,
     &TInstrumentInformation::setGmpConfigUpdate},
    {"LOCK_EVENT_UPDATE", &TInstrumentInformation::isLockEventUpdate,
     &TInstrumentInformation::setLockEventUpdate},
    {"PIN_SETUP_UPDATE", &TInstrumentInformation::isPinSetupUpdate,
     &TInstrumentInformation::setPinSetupUpdate},
    {"USER_LOCKOUT_UPDATE", &TInstrumentInformation::isUserLockoutUpdate,
     &TInstrumentInformation::setUserLockoutUpdate},
    {"USER_UNLOCK_UPDATE", &TInstrumentInformation::isUserUnlockUpdate,
     &TInstrumentInformation::setUserUnlockUpdate},
    {"DEVICE_CLOCK_UPDATE", &TInstrumentInformation::isDeviceClockUpdate,
     &TInstrumentInformation::setDeviceClockUpdate},
};

// Each call returns a new record filled with the same fixed values, so two calls can be added as
// separate instruments.
TInstrumentInformation networkInstrument()
{
    TInstrumentInformation instrument;
    instrument.DEVICETYPE_ID = 4;
    instrument.EMULATIONTYPE_ID = 2;
    instrument.OPERATION_MODE = 1;
    instrument.DESCRIPTION = QStringLiteral("Zentrifuge Labor 2");
    instrument.SERIAL_NUMBER = QStringLiteral("SN-4711");
    instrument.IP_ADDRESS = QStringLiteral("192.168.10.21");
    return instrument;
}

// The twelve flags are read through their getters in table order, so position i matches
// updateFlags[i]. Two instruments can then be compared in one EXPECT_EQ.
std::vector<bool> flagsOf(const TInstrumentInformation& instrument)
{
    std::vector<bool> flags;
    for (const UpdateFlag& flag : updateFlags)
        flags.push_back((instrument.*flag.get)());
    return flags;
}

TEST_F(InstrumentTables, VersionsAreWrittenUnderTheCurrentUser)
{
    TInstrumentInformation first = networkInstrument();
    // Fieldbus use, its address and one update flag are set so the round trip covers those columns
    // too.
    first.setUseFieldbus(true);
    first.FIELDBUS_ADDRESS = 7;
    first.setGmpConfigUpdate(true);
    ASSERT_TRUE(handler.addInstrument(first));
    // addInstrument stamps CREATED_BY with the fixture's currentUser. The USERS tests, by
    // contrast, expect auditUser.
    EXPECT_EQ(first.CREATED_BY, users.currentUser);

    TInstrumentInformation read;
    read.ID = first.ID;
    ASSERT_TRUE(handler.getInstrument(read));
    EXPECT_TRUE(read.isEqual(first));
    EXPECT_EQ(read.FINGERPRINT, first.FINGERPRINT);

    // second starts as a full copy of first. modifyInstrument writes it as a new version whose
    // PARENT_DATASET is first.ID and whose MODIFIED_BY is the currentUser of 6 set just before.
    TInstrumentInformation second(first);
    second.DESCRIPTION = QStringLiteral("Zentrifuge Labor 3");
    users.currentUser = 6;
    ASSERT_TRUE(handler.modifyInstrument(first, second));
    EXPECT_EQ(second.MODIFIED_BY, 6);
    EXPECT_EQ(second.PARENT_DATASET, first.ID);

    TInstrumentsDataArray history;
    // The history lists the newest version first. The old version follows at index 1 and is no
    // longer active.
    ASSERT_TRUE(handler.getInstrumentHistory(second, history));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->DESCRIPTION, QStringLiteral("Zentrifuge Labor 3"));
    EXPECT_EQ(history[1]->ID, first.ID);
    EXPECT_FALSE(history[1]->isActive());

    // After deleteInstrument the version shows only among the deleted instruments, with DELETED_BY
    // taken from currentUser.
    ASSERT_TRUE(handler.deleteInstrument(second));
    EXPECT_EQ(second.DELETED_BY, 6);
    TInstrumentsDataArray active;
    TInstrumentsDataArray deleted;
    ASSERT_TRUE(handler.getActiveInstruments(active));
    ASSERT_TRUE(handler.getDeletedInstruments(deleted));
    EXPECT_TRUE(active.empty());
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]->ID, second.ID);
}

TEST_F(InstrumentTables, EachUpdateFlagReachesItsOwnColumnInPlace)
{
    TInstrumentInformation first = networkInstrument();
    ASSERT_TRUE(handler.addInstrument(first));
    // The modify gives the instrument a parent. The in-place flag updates below must leave both ID
    // and PARENT_DATASET as they are.
    TInstrumentInformation instrument(first);
    instrument.SERIAL_NUMBER = QStringLiteral("SN-4712");
    ASSERT_TRUE(handler.modifyInstrument(first, instrument));
    const qint64 id = instrument.ID;

    for (const UpdateFlag& raised : updateFlags) {
        SCOPED_TRACE(raised.column);
        // One flag raised, the one raised before cleared again: all twelve are rewritten.
        for (const UpdateFlag& flag : updateFlags)
            (instrument.*flag.set)(&flag == &raised);
        const QString before = instrument.FINGERPRINT;
        // updateInstrumentUpdateFlags recomputes the fingerprint into the record. Since a flag
        // changed, the new fingerprint must differ from the old one.
        ASSERT_TRUE(handler.updateInstrumentUpdateFlags(instrument));
        EXPECT_NE(instrument.FINGERPRINT, before);

        // The raw row is read with DatabaseFiles::select, bypassing the handler. Each column must
        // hold 1 for the raised flag and 0 for the rest, which catches a setter or getter wired to
        // the wrong column.
        TResultTable row =
            DatabaseFiles::select(database, QStringLiteral("SELECT * FROM INSTRUMENTS WHERE ID = ?"), {id});
        for (const UpdateFlag& flag : updateFlags)
            EXPECT_EQ(row.fieldAsInteger(QLatin1String(flag.column)), &flag == &raised ? 1 : 0)
                << flag.column;

        TInstrumentsDataArray active;
        ASSERT_TRUE(handler.getActiveInstruments(active));
        // Still one active instrument with the same ID, and the record read through the handler
        // carries the same flags and fingerprint.
        ASSERT_EQ(active.size(), 1u) << "no new version";
        EXPECT_EQ(active[0]->ID, id);
        EXPECT_EQ(active[0]->PARENT_DATASET, first.ID);
        EXPECT_EQ(flagsOf(*active[0]), flagsOf(instrument));
        EXPECT_EQ(active[0]->FINGERPRINT, instrument.FINGERPRINT);
    }
    // Two rows remain, the first version and its modification; the twelve flag updates inserted
    // none.
    EXPECT_EQ(countRows(QStringLiteral("INSTRUMENTS")), 2);
}

TEST_F(InstrumentTables, EachOperationReportsWithTheInstrumentsCodes)
{
    TInstrumentInformation instrument = networkInstrument();
    ASSERT_TRUE(handler.addInstrument(instrument));
    TInstrumentsDataArray list;

    // Only one instrument exists, so the next ID matches no row and getInstrument reports 10806. A
    // statement SQLite rejects reports 10805.
    TInstrumentInformation missing;
    missing.ID = instrument.ID + 1;
    EXPECT_FALSE(handler.getInstrument(missing));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10806});
    EXPECT_FALSE(handler.queryInstruments(QStringLiteral("SELECT * FROM INSTRUMENTS WHERE"), {}, list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10805});

    // The trigger aborts every UPDATE. The flag update fails with 10816, modifyInstrument with
    // 10808 and deleteInstrument with 10810, so all three issue an UPDATE on INSTRUMENTS.
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON INSTRUMENTS "
                          "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    instrument.setUserUpdate(true);
    EXPECT_FALSE(handler.updateInstrumentUpdateFlags(instrument));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10816});
    TInstrumentInformation next(instrument);
    EXPECT_FALSE(handler.modifyInstrument(instrument, next));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10808});
    EXPECT_FALSE(handler.deleteInstrument(instrument));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10810});

    // With inserts aborted, addInstrument fails with 10814 and other keeps ID 0.
    tamper(QStringLiteral("CREATE TRIGGER refuseNew BEFORE INSERT ON INSTRUMENTS "
                          "BEGIN SELECT RAISE(ABORT, 'full'); END"));
    TInstrumentInformation other = networkInstrument();
    EXPECT_FALSE(handler.addInstrument(other));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10814});
    EXPECT_EQ(other.ID, 0);

    // After openWithout for INSTRUMENTS, reading the active instruments fails with 10801.
    openWithout({QStringLiteral("INSTRUMENTS")});
    EXPECT_FALSE(handler.getActiveInstruments(list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10801});
}

} // namespace
