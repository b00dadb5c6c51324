// The lookups on the stored instruments that the rest of the program asks.
#include "tests/support/InstrumentFixture.h"

#include <functional>

namespace {

// Stores two fieldbus instruments with a network instrument between them, so each lookup below
// must tell the two roads apart in a mixed stored order; load() comes after the three stores.
class InstrumentLookup : public InstrumentTest
{
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        busOne = store(fieldbusInstrument("00000001", "Bus eins", 1));
        network = store(networkInstrument("M-7", "Netz", "10.0.0.7"));
        busTwo = store(fieldbusInstrument("00000002", "Bus zwei", 2));
        load();
    }

    // IDs the store gave the three rows, compared against what the lookups return.
    qint64 busOne = 0;
    qint64 network = 0;
    qint64 busTwo = 0;
};

TEST_F(InstrumentLookup, TheFieldbusStartGetsClonesOfTheFieldbusInstrumentsInStoredOrder)
{
    EXPECT_TRUE(manager.hasFieldbusInstruments());
    EXPECT_TRUE(manager.hasNetworkInstruments());

    TInstrumentsDataArray list;
    // The size of 2 afterwards shows that the call replaces the caller's list rather than
    // appending to it.
    list.push_back(std::make_unique<TInstrumentInformation>()); // the caller's old entries go
    manager.getFieldbusInstruments(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ID, busOne);
    EXPECT_EQ(list[0]->FIELDBUS_ADDRESS, 1);
    EXPECT_EQ(list[1]->ID, busTwo);
    EXPECT_EQ(list[1]->FIELDBUS_ADDRESS, 2);

    // Clones: changing them leaves the manager's instruments alone.
    list[0]->FIELDBUS_ADDRESS = 9;
    // Checked through a lookup: address 1 still resolving to busOne shows that the change to 9
    // stayed in the copy.
    EXPECT_EQ(manager.getInstrumentIdByBusAddress(1), busOne);

    // The same list is reused, and this call also clears it first, leaving only the network
    // instrument.
    manager.getNetworkInstruments(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->IP_ADDRESS, QStringLiteral("10.0.0.7"));
}

TEST_F(InstrumentLookup, OneRoadAloneAndNoInstrumentsAtAll)
{
    // The rows are removed behind the manager's back, so load() must run again before the
    // has-checks can see the change.
    tamper("DELETE FROM INSTRUMENTS WHERE USE_FIELDBUS <> 0");
    load();
    EXPECT_FALSE(manager.hasFieldbusInstruments());
    EXPECT_TRUE(manager.hasNetworkInstruments());

    tamper("DELETE FROM INSTRUMENTS");
    load();
    EXPECT_FALSE(manager.hasFieldbusInstruments());
    EXPECT_FALSE(manager.hasNetworkInstruments());
    // With nothing stored, the serial lookup returns 0 and collects 30101, not the 30203 of an
    // unknown serial number in the next test.
    EXPECT_EQ(manager.getInstrumentIdBySerialNumber("M-7"), 0);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{30101});
}

TEST_F(InstrumentLookup, KeysFindTheFirstStoredMatchOrCollectTheirCode)
{
    const struct
    {
        const char* name;
        std::function<qint64(const TInstrumentManager&)> lookUp;
        qint64 expected;
        // 0 means that the lookup must collect no error at all.
        int code;
    } cases[] = {
        {"description", [](auto& m) { return m.getInstrumentIdByDescription("Netz"); }, network, 0},
        {"description is case-sensitive", [](auto& m) { return m.getInstrumentIdByDescription("netz"); }, 0,
         30205},
        {"bus address", [](auto& m) { return m.getInstrumentIdByBusAddress(2); }, busTwo, 0},
        {"unused bus address", [](auto& m) { return m.getInstrumentIdByBusAddress(3); }, 0, 30204},
        {"IP address", [](auto& m) { return m.getInstrumentIdByIpAddress("10.0.0.7"); }, network, 0},
        {"unknown IP address", [](auto& m) { return m.getInstrumentIdByIpAddress("10.0.0.70"); }, 0, 30202},
        {"serial number", [](auto& m) { return m.getInstrumentIdBySerialNumber("00000001"); }, busOne, 0},
        {"unknown serial number", [](auto& m) { return m.getInstrumentIdBySerialNumber("1"); }, 0, 30203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so collectedErrorCodes() holds only what this one lookup added.
        ProgramErrorHandler->clearErrors();
        EXPECT_EQ(c.lookUp(manager), c.expected);
        EXPECT_EQ(collectedErrorCodes(), c.code ? std::vector<int>{c.code} : std::vector<int>{});
    }
}

TEST_F(InstrumentLookup, TheBusAddressLookupDoesNotAskForTheRoad)
{
    // A network instrument that kept an address from its fieldbus days.
    tamper("UPDATE INSTRUMENTS SET FIELDBUS_ADDRESS = 5, FINGERPRINT = 'INVALID' WHERE ID = ?", {network});
    load();
    // The bus address is matched on the network row too, so this lookup does not filter by
    // USE_FIELDBUS.
    EXPECT_EQ(manager.getInstrumentIdByBusAddress(5), network);
}

TEST_F(InstrumentLookup, FieldsByIdAreEmptyForAnUnknownId)
{
    EXPECT_EQ(manager.getInstrumentDescription(busTwo), QStringLiteral("Bus zwei"));
    EXPECT_EQ(manager.getInstrumentIpAddress(network), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(manager.getInstrumentSerialNumber(busOne), QStringLiteral("00000001"));

    ProgramErrorHandler->clearErrors();
    // Each unknown ID gives an empty string and adds its own 30201, hence three codes for three
    // calls.
    EXPECT_EQ(manager.getInstrumentDescription(999), QString());
    EXPECT_EQ(manager.getInstrumentIpAddress(999), QString());
    EXPECT_EQ(manager.getInstrumentSerialNumber(999), QString());
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{30201, 30201, 30201}));
}

TEST_F(InstrumentLookup, AReplacedVersionIsReadFromTheDatabase)
{
    manager.startEditing();
    TInstrumentInformation renamed = editEntry(busOne);
    renamed.DESCRIPTION = QStringLiteral("Bus eins neu");
    ASSERT_TRUE(manager.updateEditInstrument(renamed));
    ASSERT_TRUE(manager.commitEditing());

    TInstrumentInformation old;
    old.ID = busOne;
    // The replaced row is still found by its ID even though it is no longer active.
    ASSERT_TRUE(manager.getInstrument(old));
    EXPECT_EQ(old.DESCRIPTION, QStringLiteral("Bus eins"));
    EXPECT_FALSE(old.isActive());

    TInstrumentInformation current;
    current.ID = manager.getInstrumentIdByDescription("Bus eins neu");
    ASSERT_TRUE(manager.getInstrument(current));
    // The new row points back at the row it replaced.
    EXPECT_EQ(current.PARENT_DATASET, busOne);

    TInstrumentsDataArray history;
    ASSERT_TRUE(manager.getInstrumentHistory(current, history));
    ASSERT_EQ(history.size(), 2u);
    // The replaced row comes second in the history of the current one.
    EXPECT_EQ(history[1]->ID, busOne);

    TInstrumentInformation unknown;
    unknown.ID = 999;
    EXPECT_FALSE(manager.getInstrument(unknown));
    // An ID with no row fails with 10806, unlike the 30201 that the field getters collect for an
    // unknown ID.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10806});
}

} // namespace
