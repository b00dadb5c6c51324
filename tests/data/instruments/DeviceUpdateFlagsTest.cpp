// The twelve pending device-update flags: marked in the rows of the network instruments in
// place, and raised as request bits on the network road.
#include "tests/support/InstrumentFixture.h"

namespace {

// One row per pending flag: its column in INSTRUMENTS, the request bit it raises, and
// member-function pointers to its request and clear methods. This lets one loop check all twelve
// flags the same way. The bits run 0x1 to 0x800, one power of two per flag.
struct FlagOperations
{
    const char* column;
    quint32 bit;
    void (TInstrumentManager::*request)(qint64);
    void (TInstrumentManager::*clear)(qint64);
};

// Written out from the table of flags, columns and bits, not derived from the code.
const FlagOperations flagOperations[] = {
    {"USER_UPDATE", 0x1, &TInstrumentManager::requestUserUpdate, &TInstrumentManager::clearUserUpdate},
    {"PROGRAM_UPDATE", 0x2, &TInstrumentManager::requestProgramUpdate,
     &TInstrumentManager::clearProgramUpdate},
    {"BAG_RESULT_UPDATE", 0x4, &TInstrumentManager::requestBagResultUpdate,
     &TInstrumentManager::clearBagResultUpdate},
    {"RUN_RESULT_UPDATE", 0x8, &TInstrumentManager::requestRunResultUpdate,
     &TInstrumentManager::clearRunResultUpdate},
    {"BAG_SCHEDULE_UPDATE", 0x10, &TInstrumentManager::requestBagScheduleUpdate,
     &TInstrumentManager::clearBagScheduleUpdate},
    {"BCR_OPTIONS_UPDATE", 0x20, &TInstrumentManager::requestBcrOptionsUpdate,
     &TInstrumentManager::clearBcrOptionsUpdate},
    {"GMP_CONFIG_UPDATE", 0x40, &TInstrumentManager::requestGmpConfigUpdate,
     &TInstrumentManager::clearGmpConfigUpdate},
    {"LOCK_EVENT_UPDATE", 0x80, &TInstrumentManager::requestLockEventUpdate,
     &TInstrumentManager::clearLockEventUpdate},
    {"PIN_SETUP_UPDATE", 0x100, &TInstrumentManager::requestPinSetupUpdate,
     &TInstrumentManager::clearPinSetupUpdate},
    {"USER_LOCKOUT_UPDATE", 0x200, &TInstrumentManager::requestUserLockoutUpdate,
     &TInstrumentManager::clearUserLockoutUpdate},
    {"USER_UNLOCK_UPDATE", 0x400, &TInstrumentManager::requestUserUnlockUpdate,
     &TInstrumentManager::clearUserUnlockUpdate},
    {"DEVICE_CLOCK_UPDATE", 0x800, &TInstrumentManager::requestDeviceClockUpdate,
     &TInstrumentManager::clearDeviceClockUpdate},
};

using Raised = TRecordingRequestTarget::TRaised;

// The rows are stored as network, fieldbus, network, so the rows in ID order read {netA, bus,
// netB}. Every expected column vector such as {1, 0, 1} depends on that order.
class DeviceUpdateFlags : public InstrumentTest
{
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        netA = store(networkInstrument("M-1", "Netz A", "10.0.0.1"));
        bus = store(fieldbusInstrument("00000001", "Bus", 1));
        netB = store(networkInstrument("M-2", "Netz B", "10.0.0.2"));
        // Loads the stored rows into the manager before any request, so requests find all three
        // instruments in memory.
        load();
    }

    // The flag column of every instrument row, in ID order, read past the handler.
    std::vector<qint64> column(const char* name)
    {
        std::vector<qint64> values;
        // Reads the database directly instead of asking the manager. The test therefore sees what
        // was written, not what the manager holds in memory. The column name is spliced into the
        // SQL and only ever comes from the fixed flag table or a literal.
        TResultTable rows = DatabaseFiles::select(
            database,
            QStringLiteral("SELECT [%1] AS F FROM INSTRUMENTS ORDER BY ID").arg(QLatin1String(name)));
        for (rows.moveFirst(); !rows.eof(); rows.next())
            values.push_back(rows.fieldAsInteger(QStringLiteral("F")));
        return values;
    }

    // A new start reads the rows as they are now.
    bool userUpdatePendingAfterRestart(qint64 id)
    {
        // A second manager on the same handler loads only from the rows. A true result can
        // therefore come only from what requestUserUpdate wrote, not from the first manager's
        // memory.
        TInstrumentManager restarted(handler, setups);
        EXPECT_TRUE(restarted.loadInstruments());
        return restarted.isUserUpdatePending(id);
    }

    qint64 netA = 0;
    qint64 bus = 0;
    qint64 netB = 0;
};

TEST_F(DeviceUpdateFlags, EachRequestMarksItsColumnOfTheNetworkRowsAndRaisesItsBit)
{
    for (const FlagOperations& flag : flagOperations) {
        SCOPED_TRACE(flag.column);
        // Emptied for each flag, so the next check sees exactly the one bit this request raised.
        devices.raised.clear();
        (manager.*flag.request)(0);
        // Id 0 marks both network rows and leaves the fieldbus row at 0. The bit is raised once,
        // with id 0 rather than once per instrument.
        EXPECT_EQ(column(flag.column), (std::vector<qint64>{1, 0, 1}));
        EXPECT_EQ(devices.raised, (std::vector<Raised>{{flag.bit, 0}}));

        (manager.*flag.clear)(netB);
        EXPECT_EQ(column(flag.column), (std::vector<qint64>{1, 0, 0}));
        (manager.*flag.request)(netB);
        EXPECT_EQ(column(flag.column), (std::vector<qint64>{1, 0, 1}));
        EXPECT_EQ(devices.raised.back(), (Raised{flag.bit, netB}));
        (manager.*flag.clear)(netA);
        (manager.*flag.clear)(netB);
        EXPECT_EQ(column(flag.column), (std::vector<qint64>{0, 0, 0}));
    }
    // In place: no row was added, and every row still carries a valid fingerprint.
    EXPECT_EQ(countRows("INSTRUMENTS"), 3);
    // The flag writes above made 48 in-place updates, and this loop checks every row, including
    // the unmarked fieldbus row. No row gained a parent version, and no fingerprint became INVALID
    // or differs from the value storedFingerprint reads for it.
    for (const qint64 id : {netA, bus, netB}) {
        const TInstrumentInformation stored = row(id);
        EXPECT_EQ(stored.PARENT_DATASET, 0);
        EXPECT_NE(stored.FINGERPRINT, QStringLiteral("INVALID"));
        EXPECT_EQ(stored.FINGERPRINT, storedFingerprint("INSTRUMENTS", id));
    }
}

TEST_F(DeviceUpdateFlags, APendingRequestSurvivesARestartUntilItIsCleared)
{
    manager.requestUserUpdate(netA);
    EXPECT_TRUE(manager.isUserUpdatePending(netA));
    EXPECT_FALSE(manager.isUserUpdatePending(netB));
    // The restarted manager still sees the request. Clearing it is also written through, so a
    // second restart reports it gone.
    EXPECT_TRUE(userUpdatePendingAfterRestart(netA));
    manager.clearUserUpdate(netA);
    EXPECT_FALSE(userUpdatePendingAfterRestart(netA));
}

TEST_F(DeviceUpdateFlags, FieldbusInstrumentsAreNeverMarkedButTheBitIsStillRaised)
{
    manager.requestUserUpdate(bus);
    // Requesting for a fieldbus id writes no row, but the bit is still raised with that id.
    EXPECT_EQ(column("USER_UPDATE"), (std::vector<qint64>{0, 0, 0}));
    EXPECT_EQ(devices.raised, (std::vector<Raised>{{0x1, bus}}));

    // Only the fieldbus row remains. A request for all instruments then marks nothing, yet it
    // still raises the bit with id 0.
    tamper("DELETE FROM INSTRUMENTS WHERE USE_FIELDBUS = 0");
    load();
    devices.raised.clear();
    manager.requestUserUpdate(0);
    EXPECT_EQ(column("USER_UPDATE"), std::vector<qint64>{0});
    EXPECT_EQ(devices.raised, (std::vector<Raised>{{0x1, 0}}));
}

TEST_F(DeviceUpdateFlags, WithoutANetworkRoadTheRowsAreStillMarked)
{
    // With no request target, the marking of the rows goes ahead alone and no bit is recorded
    // anywhere.
    manager.setDeviceRequestTarget(nullptr);
    manager.requestPinSetupUpdate(0);
    EXPECT_EQ(column("PIN_SETUP_UPDATE"), (std::vector<qint64>{1, 0, 1}));
}

TEST_F(DeviceUpdateFlags, TheCallersCodesSurviveTheFlagWrites)
{
    // A code placed before the writes must be the only one collected afterwards. The flag writes
    // therefore neither clear the caller's codes nor add their own.
    ProgramErrorHandler->addError(4711);
    manager.requestBagResultUpdate(0);
    manager.clearBagResultUpdate(netA);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{4711});

    // A failed write is not reported; the instrument in memory keeps its new flag.
    tamper("DROP TABLE INSTRUMENTS");
    manager.requestUserUnlockUpdate(netB);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{4711});
    EXPECT_TRUE(manager.isUserUnlockUpdatePending(netB));
    EXPECT_EQ(devices.raised.back(), (Raised{0x400, netB}));
}

TEST_F(DeviceUpdateFlags, ClearingAnUnknownInstrumentCollectsItsCodeAndChangesNothing)
{
    // Marks both network rows so the check after the unknown clear can show that neither was
    // touched.
    manager.requestUserUpdate(0);
    ProgramErrorHandler->clearErrors();
    manager.clearUserUpdate(999);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30201});
    EXPECT_EQ(column("USER_UPDATE"), (std::vector<qint64>{1, 0, 1}));

    // With no instruments loaded, the same clear collects 30101 instead of the 30201 for an id
    // missing among loaded instruments.
    tamper("DELETE FROM INSTRUMENTS");
    load();
    manager.clearUserUpdate(netA);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30101});
}

TEST_F(DeviceUpdateFlags, UnlockUpdatesPendingAnywhere)
{
    EXPECT_FALSE(manager.anyUserUnlockUpdatePending());
    manager.requestUserUnlockUpdate(0);
    // The result stays true while any loaded instrument still has the flag. It turns false only
    // after both network rows are cleared, and an unknown id simply reports false.
    EXPECT_TRUE(manager.anyUserUnlockUpdatePending());
    EXPECT_TRUE(manager.isUserUnlockUpdatePending(netA));
    manager.clearUserUnlockUpdate(netA);
    EXPECT_TRUE(manager.anyUserUnlockUpdatePending());
    manager.clearUserUnlockUpdate(netB);
    EXPECT_FALSE(manager.anyUserUnlockUpdatePending());
    EXPECT_FALSE(manager.isUserUnlockUpdatePending(999));
    EXPECT_FALSE(manager.isUserUpdatePending(999));
}

} // namespace
