// The free queries behind run evaluation's lists: which runs and bags a period, an id list
// or a barcode pattern finds, the texts joined to them, and their side tables.
#include "tests/support/StoredRuns.h"
#include "tests/support/TablesFixture.h"

#include <algorithm>

namespace {

const TDateTime firstDay = encodeDate(2024, 3, 5);

// The rows in the order of their ids.
template <class TRow, class TId>
std::vector<TRow> rowsById(const TListTable<TRow>& table, TId TRow::*id)
{
    // Copies the rows out of the table and sorts them by the given member, so that comparisons do
    // not depend on the order in which a query returns its rows.
    std::vector<TRow> rows;
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        rows.push_back(table.rows[i]);
    std::sort(rows.begin(), rows.end(), [id](const TRow& a, const TRow& b) { return a.*id < b.*id; });
    return rows;
}

class RunListQueries : public TablesTest
{
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs before the inserts below.
        TablesTest::SetUp();
        // The rows the lists join; a second version of an instrument's row keeps its texts in
        // the filter lists.
        tamper(
            QStringLiteral("INSERT INTO INSTRUMENTS (ID, SERIAL_NUMBER, DESCRIPTION, DATASET_ACTIVE) VALUES "
                           "(1, 'S-1', 'Zentrifuge eins', 0), (2, 'S-2', 'Zentrifuge zwei', 1), "
                           "(3, 'S-1', 'Zentrifuge eins neu', 1)"));
        // Product 2 has a NULL screen name. A run on it reads an empty text, and the filter list
        // for product names holds "" for it.
        tamper(QStringLiteral("INSERT INTO PRODUCTS (ID, SCREEN_NAME) VALUES (1, 'Vollblut'), (2, NULL)"));
        tamper(QStringLiteral("INSERT INTO USERS (ID, USER_NAME) VALUES (1, 'LenaA')"));
        // Run result 2 and the bag results are the barcodes that the finding tables and the joined
        // rows point to below.
        tamper(QStringLiteral("INSERT INTO RUN_RESULTS (ID, BARCODE) VALUES (1, 'RRC001'), (2, 'RRC002')"));
        tamper(QStringLiteral("INSERT INTO BAG_RESULTS (ID, BARCODE) VALUES (1, 'BRC001'), (2, 'BRC002')"));
    }

    // The defaults use instrument 1 and product 1, which both exist after SetUp, so a plain runAt
    // always yields a run that the list joins can find.
    qint64 runAt(TDateTime processStart, qint64 instrument = 1, qint64 product = 1)
    {
        return storeRun(handler, {instrument, product, processStart});
    }

    std::vector<qint64> runIds(const TRunSearch& search)
    {
        TRunListTable table;
        // The collected error codes are printed only on failure. The ids of whatever rows came
        // back are still returned.
        EXPECT_TRUE(handler.queryRunList(search, table)) << ::testing::PrintToString(collectedErrorCodes());
        std::vector<qint64> ids;
        for (const TRunListRow& row : rowsById(table, &TRunListRow::ID))
            ids.push_back(row.ID);
        return ids;
    }

    // Sorts by BAG_ID, as runIds does for run ids, so that expected vectors can be written in
    // ascending order.
    static std::vector<qint64> bagIds(const TBagListTable& table)
    {
        std::vector<qint64> ids;
        for (const TBagListRow& row : rowsById(table, &TBagListRow::BAG_ID))
            ids.push_back(row.BAG_ID);
        return ids;
    }
};

} // namespace

TEST_F(RunListQueries, APeriodHoldsItsWholeDaysFromMidnightOfTheFirst)
{
    // One second before midnight of the first day, so it falls outside every period below.
    runAt(firstDay - encodeTime(0, 0, 1));
    const qint64 atMidnight = runAt(firstDay);
    const qint64 atNoon = runAt(firstDay + encodeTime(12, 0, 0));
    // The last second of the second day, which is still inside a period that ends on that day.
    const qint64 lastSecond = runAt(firstDay + 1 + encodeTime(23, 59, 59));
    // Midnight of the third day, which is outside.
    runAt(firstDay + 2);

    // The times of day of the period's ends do not count.
    EXPECT_EQ(runIds(TRunSearch::period(firstDay + encodeTime(15, 0, 0), firstDay + 1 + encodeTime(8, 0, 0))),
              (std::vector<qint64>{atMidnight, atNoon, lastSecond}));
    // A one-day period holds only that day's runs. lastSecond lies on the day after, so it drops
    // out.
    EXPECT_EQ(runIds(TRunSearch::period(firstDay, firstDay)), (std::vector<qint64>{atMidnight, atNoon}));
}

TEST_F(RunListQueries, ARunRowCarriesItsJoinedTextsAndEmptyOnesForWhatIsMissing)
{
    // This run has every optional join filled: a user, a run result barcode and both pending
    // flags.
    const qint64 full = storeRun(handler, {.instrument = 2,
                                           .product = 1,
                                           .processStart = firstDay + 0.5,
                                           .loadUser = 1,
                                           .runResult = 2,
                                           .logFilePending = true,
                                           .exportPending = true});
    // Instrument 3 is the second S-1 row, and product 2 has no screen name. No user or run result
    // is given.
    const qint64 bare = storeRun(handler, {.instrument = 3, .product = 2, .processStart = firstDay + 0.25});
    // Without its instrument or its product row a run is not found.
    runAt(firstDay + 0.5, 9, 1);
    runAt(firstDay + 0.5, 2, 9);

    TRunListTable table;
    ASSERT_TRUE(handler.queryRunList(TRunSearch::period(firstDay, firstDay), table));
    ASSERT_EQ(table.rows.size(), 2u);
    // The run stored first is expected to have the lower id, so rows[0] is the full run.
    const std::vector<TRunListRow> rows = rowsById(table, &TRunListRow::ID);
    // A row holds text numbers, not strings, and table.texts turns each number back into its
    // string.
    const auto text = [&table](qint32 number) { return table.texts.text(number); };
    EXPECT_EQ(rows[0].ID, full);
    EXPECT_EQ(rows[0].PROCESS_START, firstDay + 0.5);
    EXPECT_EQ(text(rows[0].SERIAL_NUMBER), QStringLiteral("S-2"));
    EXPECT_EQ(text(rows[0].DESCRIPTION), QStringLiteral("Zentrifuge zwei"));
    EXPECT_EQ(text(rows[0].USER_NAME), QStringLiteral("LenaA"));
    EXPECT_EQ(text(rows[0].PRODUCT_SCREEN_NAME), QStringLiteral("Vollblut"));
    EXPECT_EQ(text(rows[0].RUN_RESULT_BARCODE), QStringLiteral("RRC002"));
    // The pending flags come back as the integers 1 and 0.
    EXPECT_EQ(rows[0].LOGFILE_PENDING, 1);
    EXPECT_EQ(rows[0].EXPORT_PENDING, 1);
    EXPECT_EQ(rows[1].ID, bare);
    EXPECT_EQ(text(rows[1].SERIAL_NUMBER), QStringLiteral("S-1"));
    // A run with no user or run result still lists, and the missing texts read as an empty
    // QString.
    EXPECT_EQ(text(rows[1].USER_NAME), QString());
    EXPECT_EQ(text(rows[1].PRODUCT_SCREEN_NAME), QString());
    EXPECT_EQ(text(rows[1].RUN_RESULT_BARCODE), QString());
    EXPECT_EQ(rows[1].LOGFILE_PENDING, 0);
}

// SQLite refuses more than 32766 parameters; the list is bound as one value.
TEST_F(RunListQueries, AnIdListOfAnyLengthFindsEachRunOnce)
{
    const qint64 first = runAt(firstDay);
    const qint64 second = runAt(firstDay + 100);
    TIdList ids;
    // The 40000 filler ids run from 1000 to 40999. None of them matches a stored run, which keeps
    // the list above SQLite's parameter limit.
    for (qint64 i = 0; i < 40000; ++i)
        ids.push_back(1000 + i);
    // The two real ids go into the middle, with second given twice. The result must still hold
    // each run once, in id order.
    ids.insert(ids.begin() + 20000, {second, first, second});
    EXPECT_EQ(runIds(TRunSearch::runIds(ids)), (std::vector<qint64>{first, second}));
    // An empty id list finds no run, and does not match everything.
    EXPECT_EQ(runIds(TRunSearch::runIds({})), std::vector<qint64>{});
}

TEST_F(RunListQueries, BagsAreFoundByTheirRunsOrByABarcodePatternWhateverThePeriod)
{
    // The early run lies 300 days before firstDay. Its bags are stored first, so they are expected
    // to get bag ids 1 and 2, and the late run's bags 3 and 4.
    const qint64 early = storeRun(handler, {.instrument = 2,
                                            .product = 1,
                                            .processStart = firstDay - 300,
                                            .bags = {{"12345678", 1}, {"=a1299", 0}}});
    const qint64 late = storeRun(
        handler,
        {.instrument = 3, .product = 1, .processStart = firstDay, .bags = {{"1200", 2}, {"X12", 0}}});

    TBagListTable table;
    // A period search returns only the bags of runs in that period, here those of the late run.
    ASSERT_TRUE(handler.queryBagList(TRunSearch::period(firstDay, firstDay), table));
    EXPECT_EQ(bagIds(table), (std::vector<qint64>{3, 4}));
    ASSERT_TRUE(handler.queryBagList(TRunSearch::runIds({early}), table));
    ASSERT_EQ(bagIds(table), (std::vector<qint64>{1, 2}));
    // Bag 1 was stored with result 1, so its joined result barcode is BRC001. The run's texts come
    // through instrument 2 and product 1.
    const TBagListRow bag = rowsById(table, &TBagListRow::BAG_ID)[0];
    EXPECT_EQ(bag.BAG_BARCODE, QStringLiteral("12345678"));
    EXPECT_EQ(table.texts.text(bag.BAG_RESULT_BARCODE), QStringLiteral("BRC001"));
    EXPECT_EQ(bag.RUN_ID, early);
    EXPECT_EQ(table.texts.text(bag.SERIAL_NUMBER), QStringLiteral("S-2"));
    EXPECT_EQ(table.texts.text(bag.DESCRIPTION), QStringLiteral("Zentrifuge zwei"));
    EXPECT_EQ(table.texts.text(bag.PRODUCT_SCREEN_NAME), QStringLiteral("Vollblut"));

    struct TCase
    {
        const char* pattern;
        std::vector<qint64> bags;
    };
    // "12%" matches 12345678 and 1200. "=A12%" finds "=a1299", so letter case does not matter and
    // "=" is taken literally. "%12%" matches all four, X12 included. "12__" matches only
    // four-character barcodes starting with 12. An empty pattern finds nothing.
    const TCase cases[] = {
        {"12%", {1, 3}}, {"=A12%", {2}}, {"%12%", {1, 2, 3, 4}}, {"12__", {3}}, {"1200", {3}}, {"", {}},
    };
    for (const TCase& c : cases) {
        // Tags each failure with its pattern, since all cases share one loop.
        SCOPED_TRACE(c.pattern);
        // Barcode search ignores the period, so the early run's bags are found here too.
        ASSERT_TRUE(handler.queryBagListByBarcode(QString::fromLatin1(c.pattern), table));
        EXPECT_EQ(bagIds(table), c.bags);
    }
    EXPECT_NE(early, late);
}

TEST_F(RunListQueries, SideTablesHoldTheRowsOfTheIdsInTheOrderTheyWereStored)
{
    // The first run stores two bags, and their finding lists point to bag results 2,1 and 1. Its
    // errors, reviews and findings are each stored in the order given.
    const qint64 first = storeRun(handler, {.instrument = 2,
                                            .product = 1,
                                            .processStart = firstDay,
                                            .bags = {{"B1", 0, {2, 1}}, {"B2", 0, {1}}},
                                            .errors = {12, 3},
                                            .reviews = {7},
                                            .findings = {2, 1}});
    const qint64 second = storeRun(
        handler, {.instrument = 2, .product = 1, .processStart = firstDay, .errors = {5}, .findings = {1}});

    TListCodes codes;
    ASSERT_TRUE(handler.queryRunErrorCodes({first}, codes));
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].ownerId, first);
    EXPECT_EQ(codes[0].code, 12);
    // The codes come back in the order they were stored (12 before 3), not sorted.
    EXPECT_EQ(codes[1].code, 3);
    ASSERT_TRUE(handler.queryRunErrorCodes({first, second}, codes));
    // Two error codes for the first run and one for the second.
    EXPECT_EQ(codes.size(), 3u);
    // Only the first run has a review code, so asking for both runs yields just 7.
    ASSERT_TRUE(handler.queryRunReviewCodes({first, second}, codes));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].code, 7);

    TListTexts barcodes;
    ASSERT_TRUE(handler.queryRunFindingBarcodes({first}, barcodes));
    ASSERT_EQ(barcodes.size(), 2u);
    // The findings were stored as run results 2 then 1, hence RRC002 before RRC001.
    EXPECT_EQ(barcodes[0].text, QStringLiteral("RRC002"));
    EXPECT_EQ(barcodes[1].text, QStringLiteral("RRC001"));
    // Bags 1 and 2 are B1 and B2 of the first run. B1 lists BRC002 and BRC001 in stored order,
    // then B2 lists BRC001 under owner 2.
    ASSERT_TRUE(handler.queryBagFindingBarcodes({1, 2}, barcodes));
    ASSERT_EQ(barcodes.size(), 3u);
    EXPECT_EQ(barcodes[0].ownerId, 1);
    EXPECT_EQ(barcodes[0].text, QStringLiteral("BRC002"));
    EXPECT_EQ(barcodes[1].text, QStringLiteral("BRC001"));
    EXPECT_EQ(barcodes[2].ownerId, 2);
}

TEST_F(RunListQueries, FilterTextsAreEachTextOfAllVersionsOnce)
{
    QStringList texts;
    ASSERT_TRUE(handler.queryFilterTexts(TFilterTextColumn::InstrumentSerialNumber, texts));
    // The order of the filter texts is not fixed, so the list is sorted before comparing.
    texts.sort();
    // S-1 belongs to two instrument versions, one of them inactive, and is listed once.
    EXPECT_EQ(texts, QStringList({"S-1", "S-2"}));
    ASSERT_TRUE(handler.queryFilterTexts(TFilterTextColumn::InstrumentDescription, texts));
    // The three descriptions differ, so all three are listed.
    EXPECT_EQ(texts.size(), 3);
    ASSERT_TRUE(handler.queryFilterTexts(TFilterTextColumn::ProductScreenName, texts));
    texts.sort();
    // The NULL screen name of product 2 is listed as an empty string.
    EXPECT_EQ(texts, QStringList({"", "Vollblut"}));
    ASSERT_TRUE(handler.queryFilterTexts(TFilterTextColumn::BagResultBarcode, texts));
    EXPECT_EQ(texts.size(), 2);
}

TEST_F(RunListQueries, AFailedQueryCollectsTheFreeQueryCodeAndLeavesNoRows)
{
    runAt(firstDay);
    TRunListTable table;
    ASSERT_TRUE(handler.queryRunList(TRunSearch::period(firstDay, firstDay), table));
    // The run list joins RUN_RESULTS, so dropping it makes the next query fail.
    tamper(QStringLiteral("DROP TABLE [RUN_RESULTS]"));
    EXPECT_FALSE(handler.queryRunList(TRunSearch::period(firstDay, firstDay), table));
    // Exactly one code is collected, dbQueryFailed.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{dbQueryFailed});
    // The table held a row from the successful query before, and the failed one empties it.
    EXPECT_TRUE(table.rows.empty());

    handler.closeDatabase();
    // The list is filled beforehand, to show that a failed call clears what was there.
    QStringList texts{"alt"};
    EXPECT_FALSE(handler.queryFilterTexts(TFilterTextColumn::UserName, texts));
    // With the database closed, the call fails with dbNotOpen.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{dbNotOpen});
    EXPECT_TRUE(texts.isEmpty());
}
