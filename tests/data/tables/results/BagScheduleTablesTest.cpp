// BAG_SCHEDULES: the whitelist rows, updated in place by their bag barcode and deleted for
// good.
#include "tests/support/TablesFixture.h"

namespace {

using BagScheduleTables = TablesTest;

// Builds an unsaved whitelist row with only bag, product and expiry set; the tests read ID and
// FINGERPRINT back from it once the handler has written them.
TBagScheduleInformation entry(const QString& bag, const QString& product, TDateTime expiry)
{
    TBagScheduleInformation schedule;
    schedule.BAG_BARCODE = bag;
    schedule.PRODUCT_BARCODE = product;
    schedule.TIME_INVALIDATED = expiry;
    return schedule;
}

// Bag barcode, product barcode and expiry of every row, in ID order, each read valid.
std::vector<std::tuple<QString, QString, TDateTime>> rowsOf(TDatabaseHandler& handler)
{
    // The list is filled by the handler's query reader, which needs every column, hence SELECT *;
    // ORDER BY ID makes the rows come back in insertion order.
    TBagSchedulesDataArray list;
    // EXPECT rather than ASSERT because gtest's ASSERT_* only compiles in functions that return
    // void.
    EXPECT_TRUE(
        handler.queryBagSchedules(QStringLiteral("SELECT * FROM BAG_SCHEDULES ORDER BY ID"), {}, list));
    std::vector<std::tuple<QString, QString, TDateTime>> rows;
    for (const auto& schedule : list) {
        // The tests treat FINGERPRINT "INVALID" as the mark of a row read back with a bad
        // fingerprint; streaming the ID names the offending row.
        EXPECT_NE(schedule->FINGERPRINT, QStringLiteral("INVALID")) << schedule->ID;
        rows.emplace_back(schedule->BAG_BARCODE, schedule->PRODUCT_BARCODE, schedule->TIME_INVALIDATED);
    }
    return rows;
}

TEST_F(BagScheduleTables, AnUpdateChangesEveryRowOfTheBag)
{
    TBagScheduleInformation first = entry(QStringLiteral("B1"), QStringLiteral("P1"), 45400.5);
    TBagScheduleInformation twin = entry(QStringLiteral("B1"), QStringLiteral("P1"), 45400.5);
    TBagScheduleInformation other = entry(QStringLiteral("B2"), QStringLiteral("P1"), 45400.5);
    // One call inserts the three rows in the order given, so twin's ID is exactly first's ID + 1.
    ASSERT_TRUE(handler.addBagSchedules({&first, &twin, &other}));
    EXPECT_EQ(twin.ID, first.ID + 1);

    TBagScheduleInformation moved = entry(QStringLiteral("B1"), QStringLiteral("P2"), 45401.25);
    // moved has ID 0 yet both B1 rows change: the update is matched on BAG_BARCODE, not on ID, and
    // the B2 row keeps P1 and 45400.5.
    ASSERT_TRUE(handler.updateBagSchedules({&moved}));
    EXPECT_EQ(moved.FINGERPRINT.size(), 16);
    // The fingerprint computed into moved, 16 characters long, is the one stored in twin's row, so
    // the same value goes into every matched row.
    EXPECT_EQ(storedFingerprint(QStringLiteral("BAG_SCHEDULES"), twin.ID), moved.FINGERPRINT);
    using Row = std::tuple<QString, QString, TDateTime>;
    EXPECT_EQ(rowsOf(handler),
              (std::vector<Row>{{"B1", "P2", 45401.25}, {"B1", "P2", 45401.25}, {"B2", "P1", 45400.5}}));

    TBagSchedulesDataArray all;
    ASSERT_TRUE(handler.getBagSchedules(all));
    // Updating rewrites in place; the table still holds three rows.
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(BagScheduleTables, ADeletedEntryIsGoneForGood)
{
    TBagScheduleInformation kept = entry(QStringLiteral("B1"), QStringLiteral("P1"), 45400.5);
    TBagScheduleInformation expired = entry(QStringLiteral("B2"), QStringLiteral("P1"), 45300.0);
    ASSERT_TRUE(handler.addBagSchedules({&kept, &expired}));
    ASSERT_TRUE(handler.deleteBagSchedule(expired));
    using Row = std::tuple<QString, QString, TDateTime>;
    EXPECT_EQ(rowsOf(handler), (std::vector<Row>{{"B1", "P1", 45400.5}}));
    // countRows sees one physical row, so a deleted whitelist entry is removed, not marked.
    EXPECT_EQ(countRows(QStringLiteral("BAG_SCHEDULES")), 1);
}

TEST_F(BagScheduleTables, FailuresReportWithTheWhitelistCodes)
{
    TBagScheduleInformation schedule = entry(QStringLiteral("B1"), QStringLiteral("P1"), 45400.5);
    ASSERT_TRUE(handler.addBagSchedules({&schedule}));
    TBagSchedulesDataArray list;
    // Selecting only BAG_BARCODE cannot fill a whole record, so the query fails with 12005.
    EXPECT_FALSE(
        handler.queryBagSchedules(QStringLiteral("SELECT BAG_BARCODE FROM BAG_SCHEDULES"), {}, list));
    // Each collectedErrorCodes call yields only the codes raised since the previous one, as the
    // single-code expectations that follow rely on.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12005});

    // Triggers that abort every insert, update and delete make each write fail inside the database
    // while the table still exists.
    tamper(QStringLiteral(
        "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON BAG_SCHEDULES BEGIN SELECT RAISE(ABORT, 'x'); END"));
    tamper(QStringLiteral(
        "CREATE TRIGGER refuseDelete BEFORE DELETE ON BAG_SCHEDULES BEGIN SELECT RAISE(ABORT, 'x'); END"));
    tamper(QStringLiteral(
        "CREATE TRIGGER refuseInsert BEFORE INSERT ON BAG_SCHEDULES BEGIN SELECT RAISE(ABORT, 'x'); END"));
    TBagScheduleInformation moved = entry(QStringLiteral("B1"), QStringLiteral("P2"), 45401.0);
    EXPECT_FALSE(handler.updateBagSchedules({&moved}));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12016});
    EXPECT_FALSE(handler.deleteBagSchedule(schedule));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12010});
    TBagScheduleInformation added = entry(QStringLiteral("B3"), QStringLiteral("P1"), 45401.0);
    EXPECT_FALSE(handler.addBagSchedules({&added}));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12014});
    // A refused add leaves the record's ID at 0.
    EXPECT_EQ(added.ID, 0);

    openWithout({QStringLiteral("BAG_SCHEDULES")});
    EXPECT_FALSE(handler.deleteBagSchedule(schedule));
    // With the table gone, a delete reports 12001 twice and a plain read once.
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{12001, 12001}));
    EXPECT_FALSE(handler.getBagSchedules(list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12001});
}

} // namespace
