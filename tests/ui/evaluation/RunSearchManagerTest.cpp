// The searches, filters and columns of run evaluation's lists, without a window.
#include "tests/ui/evaluation/RunListFixture.h"

#include "tests/support/HeldDatabaseLock.h"

#include "ui/evaluation/EvaluationListModelClass.h"
#include "ui/evaluation/RunSearchManagerClass.h"
#include "ui/main/WindowsColors.h"

namespace {

class RunSearchManagerTest : public TRunListFixture
{
protected:
    void SetUp() override
    {
        TRunListFixture::SetUp();
        manager = std::make_unique<TRunSearchManager>(*DatabaseHandler, clock);
    }

    void TearDown() override
    {
        // The manager goes before the base TearDown, the reverse of SetUp, so it no longer exists
        // when the fixture's database is torn down.
        manager.reset();
        TRunListFixture::TearDown();
    }

    // Applies the filters as they now stand to the loaded runs and returns the shown ids in grid
    // order. The tests change a filter and then call this, so that the view is worked out again
    // before it is read.
    std::vector<qint64> filteredRuns()
    {
        manager->runs().updateDataTableView();
        return shownIds(manager->runs());
    }

    // The same for the sample list: filters are applied first, then the shown bag ids are read.
    std::vector<qint64> filteredBags()
    {
        manager->bags().updateDataTableView();
        return shownIds(manager->bags());
    }

    std::unique_ptr<TRunSearchManager> manager;
};

} // namespace

// Row 1 carries the run with errors 12, 3 and review 7. The error column gives the device errors
// as "E-" codes in the order stored, then the reviews as "F-" codes. Findings keep their stored
// order, RRC003 before RRC002.
TEST_F(RunSearchManagerTest, TheErrorColumnListsDeviceErrorsBeforeReviews)
{
    const qint64 run = storeRun(*DatabaseHandler, {.instrument = instrument("00000002"),
                                                   .product = product("Vollblut"),
                                                   .processStart = today + encodeTime(9, 30, 5),
                                                   .loadUser = user("LenaA"),
                                                   .runResult = runResult("RRC001"),
                                                   .errors = {12, 3},
                                                   .reviews = {7},
                                                   .findings = {runResult("RRC003"), runResult("RRC002")}});
    // A run with no user, errors or findings, which gives the empty-cell cases below.
    const qint64 plain = storeRunAt(today + encodeTime(11, 0, 0));
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    TRunDataList& runs = manager->runs();
    // Kept to six decimals of a day, 09:30:05 lies 0.018 s before itself.
    runs.setDateTimeFormats(QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:nn:ss"));
    runs.updateDataTableView();
    ASSERT_EQ(shownIds(runs), (std::vector<qint64>{run, plain}));

    QStringList cells;
    // List rows are counted from 1; this collects the text of every column of the first shown row.
    for (int column = 0; column < runs.columnCount(); ++column)
        cells << runs.cellText(1, column);
    EXPECT_EQ(cells,
              QStringList({QString::number(run), "2024-03-05", "09:30:05", "00000002", "Velocor K4 Bus 2",
                           "Vollblut", "LenaA", "RRC001", "RRC003, RRC002", "E-12, E-3, F-7"}));
    // A run without errors or a user shows empty text, not a placeholder.
    EXPECT_EQ(runs.cellText(2, TRunDataList::ErrorColumn), QString());
    EXPECT_EQ(runs.cellText(2, TRunDataList::UserColumn), QString());
    // Row 3 lies past the two shown rows and reads as empty text.
    EXPECT_EQ(runs.cellText(3, TRunDataList::IdColumn), QString());

    QStringList captions;
    for (int column = 0; column < runs.columnCount(); ++column)
        captions << runs.columnCaption(column);
    // Two columns share the caption "Zentrifuge": the serial number and the instrument
    // description.
    EXPECT_EQ(captions, QStringList({"ID", "Datum", "Uhrzeit", "Zentrifuge", "Zentrifuge", "Programm",
                                     "Anwender", "Befundcode", "Zweitbefund", "Fehler"}));
}

TEST_F(RunSearchManagerTest, TheSampleListShowsEachBagWithItsRun)
{
    const qint64 run =
        storeRun(*DatabaseHandler,
                 {.instrument = instrument("M200-0001"),
                  .product = product("Plasma kalt"),
                  .processStart = today,
                  .bags = {{"=A99971234", bagResult("BRC002"), {bagResult("BRC004"), bagResult("BRC001")}},
                           {"12345678"}}});
    ASSERT_EQ(manager->searchBags({}), TListLoad::Rows);
    TBagDataList& bags = manager->bags();
    bags.updateDataTableView();
    // Both bags belong to the single stored run, so the sample list has one row per bag.
    ASSERT_EQ(bags.getShownCount(), 2);
    QStringList cells;
    for (int column = 0; column < bags.columnCount(); ++column)
        cells << bags.cellText(1, column);
    // Columns: bag id, barcode, bag result, findings joined by ", " in stored order, product,
    // serial number, description, run id.
    EXPECT_EQ(cells,
              QStringList({QString::number(bags.getRowId(1)), "=A99971234", "BRC002", "BRC004, BRC001",
                           "Plasma kalt", "M200-0001", "Meridane 200 Netzwerk", QString::number(run)}));
    // The second bag has no findings, so its cell is empty.
    EXPECT_EQ(bags.cellText(2, TBagDataList::FindingsColumn), QString());

    // A barcode text searches whatever the period, with "%" as a wildcard.
    storeRunAt(today - 400, {{"12999"}});
    // The new run lies 400 days back, outside the period that defaults to today. "12%" still finds
    // both "12345678" and "12999", so the period is not applied to a barcode search.
    ASSERT_EQ(manager->searchBags(QStringLiteral("12%")), TListLoad::Rows);
    bags.updateDataTableView();
    EXPECT_EQ(bags.getShownCount(), 2);
    // "%" only stands for a tail here: "=A99971234" contains 99 but does not start with it, so
    // nothing is found.
    EXPECT_EQ(manager->searchBags(QStringLiteral("99%")), TListLoad::NoRows);
}

TEST_F(RunSearchManagerTest, EachRunFilterPassesOnlyItsRows)
{
    const qint64 first = storeRun(*DatabaseHandler, {.instrument = instrument("00000001"),
                                                     .product = product("Kurzlauf"),
                                                     .processStart = today,
                                                     .loadUser = user("LenaA"),
                                                     .runResult = runResult("RRC001"),
                                                     .errors = {4},
                                                     .logFilePending = true});
    const qint64 second = storeRun(*DatabaseHandler, {.instrument = instrument("00000002"),
                                                      .product = product("Vollblut"),
                                                      .processStart = today,
                                                      .reviews = {12},
                                                      .exportPending = true});
    const qint64 third = storeRun(*DatabaseHandler, {.instrument = instrument("M200-0001"),
                                                     .product = product("Vollblut"),
                                                     .processStart = today,
                                                     .loadUser = user("JonasB")});
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    TRunDataFilters& filters = manager->runs().filters;

    // Each case has a name for SCOPED_TRACE, a setter for the filter fields, and the ids expected
    // in shown order.
    struct TCase
    {
        const char* name;
        std::function<void(TRunDataFilters&)> set;
        std::vector<qint64> shown;
    };
    // Serial numbers compare with case: "m200-0001" finds nothing. Setting the user to "" passes
    // only the run without a user, while the untouched defaults pass all three. The error filter
    // passes runs with errors or reviews. Several fields together must all match, so only the
    // second run is both Vollblut and reviewed.
    const std::vector<TCase> cases = {
        {"none", [](TRunDataFilters&) {}, {first, second, third}},
        {"serial number", [](TRunDataFilters& f) { f.serialNumber = "00000002"; }, {second}},
        {"serial number in another case", [](TRunDataFilters& f) { f.serialNumber = "m200-0001"; }, {}},
        {"description", [](TRunDataFilters& f) { f.description = "Meridane 200 Netzwerk"; }, {third}},
        {"user", [](TRunDataFilters& f) { f.userName = "LenaA"; }, {first}},
        {"no user is the empty text", [](TRunDataFilters& f) { f.userName = ""; }, {second}},
        {"product", [](TRunDataFilters& f) { f.productName = "Vollblut"; }, {second, third}},
        {"result code", [](TRunDataFilters& f) { f.resultCode = "RRC001"; }, {first}},
        {"run protocol missing", [](TRunDataFilters& f) { f.pendingLogFile = true; }, {first}},
        {"export missing", [](TRunDataFilters& f) { f.pendingExportFile = true; }, {second}},
        {"errors or reviews", [](TRunDataFilters& f) { f.centrifugeError = true; }, {first, second}},
        {"all at once",
         [](TRunDataFilters& f) {
             f.productName = "Vollblut";
             f.centrifugeError = true;
         },
         {second}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the defaults, so that one case's fields do not leak into the next.
        filters = {};
        c.set(filters);
        EXPECT_EQ(filteredRuns(), c.shown);
    }
}

// A changed instrument is a new row with a new id; its runs keep the id they were stored with.
TEST_F(RunSearchManagerTest, ATextFilterPassesTheRunsOfEveryRowWithTheText)
{
    const qint64 before = storeRunAt(today);
    // A second instrument row with the same serial number, written directly in SQL.
    tamper(QStringLiteral(
        "INSERT INTO [INSTRUMENTS] ([SERIAL_NUMBER], [DESCRIPTION]) VALUES ('00000001', 'Neu')"));
    // The run stored after the change points at the new row's id, while the run before it keeps
    // the old row.
    const qint64 after = storeRun(*DatabaseHandler, {.instrument = idOf("INSTRUMENTS", "DESCRIPTION", "Neu"),
                                                     .product = product("Kurzlauf"),
                                                     .processStart = today});
    storeRun(*DatabaseHandler,
             {.instrument = instrument("00000002"), .product = product("Kurzlauf"), .processStart = today});
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    manager->runs().filters.serialNumber = QStringLiteral("00000001");
    // The serial filter passes the runs of both rows that have the text. The description "Neu"
    // matches only the new row, so only the later run passes.
    EXPECT_EQ(filteredRuns(), (std::vector<qint64>{before, after}));
    manager->runs().filters = {};
    manager->runs().filters.description = QStringLiteral("Neu");
    EXPECT_EQ(filteredRuns(), std::vector<qint64>{after});
}

TEST_F(RunSearchManagerTest, EachSampleFilterPassesOnlyItsRows)
{
    storeRun(*DatabaseHandler, {.instrument = instrument("00000001"),
                                .product = product("Kurzlauf"),
                                .processStart = today,
                                .bags = {{"AB12345", bagResult("BRC001")}, {"12999"}}});
    storeRun(*DatabaseHandler, {.instrument = instrument("00000002"),
                                .product = product("Vollblut"),
                                .processStart = today,
                                .bags = {{"77"}}});
    ASSERT_EQ(manager->searchBags({}), TListLoad::Rows);
    TBagDataList& bags = manager->bags();
    // The expected ids assume the bags are numbered 1, 2, 3 in the order stored: AB12345, 12999,
    // 77.
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{1, 2, 3}));
    bags.filters.serialNumber = QStringLiteral("00000001");
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{1, 2}));
    bags.filters = {};
    bags.filters.description = QStringLiteral("Velocor K4 Bus 2");
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{3}));
    bags.filters = {};
    bags.filters.productName = QStringLiteral("Kurzlauf");
    // A result code set to empty text passes only bags without a result. With the product Kurzlauf
    // this leaves 12999 and drops AB12345, which has BRC001.
    bags.filters.resultCode = QString();
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{2}));
    bags.filters = {};

    // The pattern matches anywhere in the barcode unless it anchors itself.
    EXPECT_EQ(bags.toggleBarcodeFilter({}), TPatternFilterChange::NoPattern);
    // "12(" does not compile as a pattern, so it is refused and the filter stays off.
    EXPECT_EQ(bags.toggleBarcodeFilter(QStringLiteral("12(")), TPatternFilterChange::InvalidPattern);
    EXPECT_FALSE(bags.isBarcodeFilterOn());
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{1, 2, 3}));
    // Without an anchor, "12" matches AB12345 and 12999 but not 77.
    EXPECT_EQ(bags.toggleBarcodeFilter(QStringLiteral("12")), TPatternFilterChange::SwitchedOn);
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{1, 2}));
    // While the filter is on, a toggle switches it off whatever text is given.
    EXPECT_EQ(bags.toggleBarcodeFilter(QStringLiteral("ignored")), TPatternFilterChange::SwitchedOff);
    // "^12" anchors the pattern at the start, so only 12999 passes.
    EXPECT_EQ(bags.toggleBarcodeFilter(QStringLiteral("^12")), TPatternFilterChange::SwitchedOn);
    EXPECT_EQ(filteredBags(), (std::vector<qint64>{2}));
}

TEST_F(RunSearchManagerTest, ThePeriodTakesWholeDaysAndNeverEndsBeforeItStarts)
{
    // Both ends of the period start at the clock's current time.
    EXPECT_EQ(manager->getSearchStart(), clock.now());
    EXPECT_EQ(manager->getSearchEnd(), clock.now());
    // The end's day, whatever its time, is no day before the start.
    EXPECT_EQ(manager->setSearchEnd(today + encodeTime(6, 0, 0)), TPeriodChange::Accepted);
    // The end is cut to its day: 06:00 today becomes today.
    EXPECT_EQ(manager->getSearchEnd(), today);
    // A start after the end's day is refused, as is an end before the start's day.
    EXPECT_EQ(manager->setSearchStart(today + 1), TPeriodChange::StartAfterEnd);
    EXPECT_EQ(manager->setSearchEnd(today - 1), TPeriodChange::EndBeforeStart);
    // 23:00 three days back is cut to that day's start.
    EXPECT_EQ(manager->setSearchStart(today - 3 + encodeTime(23, 0, 0)), TPeriodChange::Accepted);
    EXPECT_EQ(manager->getSearchStart(), today - 3);
    // Start and end may fall on the same day, which makes a one-day period.
    EXPECT_EQ(manager->setSearchEnd(today - 3), TPeriodChange::Accepted);

    const qint64 early = storeRunAt(today - 3);
    storeRunAt(today - 2);
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    // The run of the period's single day is shown; the run of the day after is left out.
    EXPECT_EQ(filteredRuns(), std::vector<qint64>{early});
    // A refused change leaves the period as it was, so moving the period forward needs the end
    // moved before the start.
    ASSERT_EQ(manager->setSearchStart(today - 1), TPeriodChange::StartAfterEnd);
    ASSERT_EQ(manager->setSearchEnd(today - 1), TPeriodChange::Accepted);
    ASSERT_EQ(manager->setSearchStart(today - 1), TPeriodChange::Accepted);
    // A search that finds nothing still leaves the list loaded.
    EXPECT_EQ(manager->searchRuns(), TListLoad::NoRows);
    EXPECT_TRUE(manager->runs().isLoaded());
}

TEST_F(RunSearchManagerTest, CrossLoadingTakesTheRowsOfTheTabInTheirOrder)
{
    // The first run's three bags fill rows 1 to 3 and the second run's bag is row 4.
    const qint64 five = storeRunAt(today, {{"A1"}, {"A2"}, {"A3"}});
    const qint64 seven = storeRunAt(today, {{"B1"}});
    ASSERT_EQ(manager->searchBags({}), TListLoad::Rows);
    TBagDataList& bags = manager->bags();
    bags.updateDataTableView();
    ASSERT_EQ(bags.getShownCount(), 4);
    // Bags of runs 5, 5, 7, 5: only direct repeats collapse.
    for (const int row : {1, 2, 4, 3})
        bags.selection().toggleRow(row);
    // Rows are taken in the order they were selected. Only next-to-next repeats of a run collapse,
    // so the first run appears twice.
    EXPECT_EQ(bags.runIdsOfTab(), (std::vector<qint64>{five, seven, five}));
    ASSERT_EQ(manager->loadRunsOfBagsOfTab(), TListLoad::Rows);
    // Loading those runs shows each one once.
    EXPECT_EQ(filteredRuns(), (std::vector<qint64>{five, seven}));

    // Without a selection every shown row counts, in grid order.
    TRunDataList& runs = manager->runs();
    EXPECT_EQ(runs.idsOfTab(), (std::vector<qint64>{five, seven}));
    // Row 2 is the second run, whose only bag is bag 4.
    runs.selection().selectSingleRow(2);
    ASSERT_EQ(manager->loadBagsOfRunsOfTab(), TListLoad::Rows);
    EXPECT_EQ(filteredBags(), std::vector<qint64>{4});
}

TEST_F(RunSearchManagerTest, FilterListsOfferEachTextOnceSortedWithoutRegardToCase)
{
    // Each list starts with "<alle>" and holds each text once. The sort ignores case: "Plasma
    // kalt" comes before "PRP weich" because l sorts before r, although a case-sensitive order
    // would put the capital R first.
    EXPECT_EQ(manager->filterList(TFilterTextColumn::ProductScreenName),
              QStringList({"<alle>", "Buffy-Coat", "EK waschen", "Erythrozyten", "Kurzlauf", "Plasma kalt",
                           "PRP weich", "Thrombozyten", "Vollblut"}));
    EXPECT_EQ(manager->filterList(TFilterTextColumn::RunResultBarcode),
              QStringList({"<alle>", "RRC001", "RRC002", "RRC003", "RRC004"}));
    // Once the table is gone, the list cannot be read and comes back as nullopt, not as an empty
    // list.
    tamper(QStringLiteral("DROP TABLE [BAG_RESULTS]"));
    EXPECT_EQ(manager->filterList(TFilterTextColumn::BagResultBarcode), std::nullopt);
}

// Side tables are read for a block of shown rows when one of its cells is first shown.
TEST_F(RunSearchManagerTest, SideTablesAreReadForTheRowsShownNotForAll)
{
    // 210 runs give more shown rows than one block of side-table reads covers.
    for (int i = 0; i < 210; ++i)
        storeRunAt(today);
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    TRunDataList& runs = manager->runs();
    runs.updateDataTableView();
    // Showing a cell of row 1 reads the side tables for that row's block.
    ASSERT_EQ(runs.cellText(1, TRunDataList::ErrorColumn), QString());
    const qint64 second = runs.getRowId(2);
    const qint64 late = runs.getRowId(205);
    // Errors are added after the first block was read, one in that block (row 2) and one far
    // beyond it (row 205).
    for (const qint64 run : {second, late})
        tamper(QStringLiteral("INSERT INTO [RUN_ERRORS] ([RUN_ID], [ERROR_CODE]) VALUES (?, 9)"), {run});
    // Row 2 keeps what its block read earlier, so the new error is not seen.
    EXPECT_EQ(runs.cellText(2, TRunDataList::ErrorColumn), QString());

    // A filter on errors reads the side tables of the rows not read yet.
    runs.filters.centrifugeError = true;
    // The error filter reads the block of row 205 and finds the late error. The second run stays
    // hidden, because its block was already read as having none.
    EXPECT_EQ(filteredRuns(), std::vector<qint64>{late});
    // Only one run passes, so the late run is now row 1.
    EXPECT_EQ(runs.cellText(1, TRunDataList::ErrorColumn), QStringLiteral("E-9"));
}

// Side tables that another program's lock refuses say nothing of the rows: their cells show
// that they are not known rather than that the run has no errors or findings, and the filter
// for centrifuge errors keeps such a run rather than hiding it.
TEST_F(RunSearchManagerTest, SideTablesTheLockRefusesShowUnknownNotNone)
{
    const qint64 run = storeRunAt(today, {{"A1"}});
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    ASSERT_EQ(manager->searchBags(QString()), TListLoad::Rows);
    TRunDataList& runs = manager->runs();
    TBagDataList& bags = manager->bags();
    runs.updateDataTableView();
    bags.updateDataTableView();
    {
        // An exclusive lock held from outside the manager's connection, over the database file.
        const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        // Caps how long the handler waits for the lock at 250 ms while this scope lasts.
        const TLockWaitScope briefWait(*DatabaseHandler, 250);
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        EXPECT_EQ(runs.cellText(1, TRunDataList::ErrorColumn), QStringLiteral("?"));
        EXPECT_EQ(runs.cellText(1, TRunDataList::FindingsColumn), QStringLiteral("?"));
        // The three side tables cost 250 ms in total, so after the first refusal no later read
        // waits again.
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, 250) << "one wait for three side tables";
        // The sample list's findings are refused by the same lock and also show "?".
        EXPECT_EQ(bags.cellText(1, TBagDataList::FindingsColumn), QStringLiteral("?"));
        runs.filters.centrifugeError = true;
        EXPECT_EQ(filteredRuns(), std::vector<qint64>{run});
    }
}

// The rows of one load wait for another program's lock once, however many blocks of them
// are shown: after a refusal the others ask without waiting.  The refused rows are not taken
// for rows without errors: the next load asks again, and finds what the lock kept back.
TEST_F(RunSearchManagerTest, ALoadWaitsForTheLockOnceAndItsRefusedRowsAreAskedAgain)
{
    // 410 runs; the assertion below counts rows 1, 201 and 410 as three blocks.
    for (int i = 0; i < 410; ++i)
        storeRunAt(today);
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    TRunDataList& runs = manager->runs();
    runs.updateDataTableView();
    const qint64 last = runs.getRowId(410);
    {
        const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        const TLockWaitScope briefWait(*DatabaseHandler, 250);
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        for (const int row : {1, 201, 410})
            EXPECT_EQ(runs.cellText(row, TRunDataList::ErrorColumn), QStringLiteral("?")) << row;
        // Only the first block waited; the other two asked without waiting.
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, 250) << "one wait for three blocks";
    }
    // With the lock released, an error is added for the last run.
    tamper(QStringLiteral("INSERT INTO [RUN_ERRORS] ([RUN_ID], [ERROR_CODE]) VALUES (?, 9)"), {last});
    // A new search reads the refused rows again instead of treating them as rows without errors,
    // so the added error shows.
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    runs.updateDataTableView();
    EXPECT_EQ(runs.cellText(410, TRunDataList::ErrorColumn), QStringLiteral("E-9"));
}

TEST_F(RunSearchManagerTest, TheModelShowsOneEmptyRowWithoutRowsAndColoursTheSelection)
{
    TEvaluationListModel model(manager->runs());
    // Without loaded rows the model still reports one row, whose cells have neither text nor
    // colour.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Fehler"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());

    const qint64 first = storeRunAt(today);
    storeRunAt(today);
    storeRunAt(today);
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    manager->runs().updateDataTableView();
    // The model is told after the view is updated, so that it takes up the three shown rows.
    model.rowsChanged();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString::number(first));
    // The list counts rows from 1 and the model from 0, so list row 2 is model row 1.
    manager->runs().selection().selectSingleRow(2);
    // The selected row is coloured and the unselected row stays white, compared as Windows colour
    // values.
    EXPECT_EQ(windowsColorValue(model.data(model.index(1, 4), Qt::BackgroundRole).value<QColor>()), 0x97E4F9);
    EXPECT_EQ(windowsColorValue(model.data(model.index(2, 4), Qt::BackgroundRole).value<QColor>()), 0xFFFFFF);

    // Once the window lets go of the rows, filtering does nothing until the next search.
    manager->releaseTables();
    EXPECT_FALSE(manager->runs().isLoaded());
    manager->runs().updateDataTableView();
    EXPECT_EQ(manager->runs().getShownCount(), 0);
}
