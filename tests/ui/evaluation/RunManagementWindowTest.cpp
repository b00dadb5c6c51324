// The run management window driven as a person would: searches, filters, the information
// for an empty result, row selection by mouse, cross-loading and the period.
#include "tests/ui/evaluation/RunListFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"

#include "data/DatabaseHandlerClass.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/main/WindowsColors.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

namespace {

// The text every empty search or empty filter result must show, with its \r\n line break.
const QString nothingFound = QStringLiteral(
    "Für die ausgewählten Suchbedingungen wurden keine passenden\r\nDatensätze in der Datenbank gefunden.");

// Each test gets a new, visible window driven by the fixture's fake clock, whose day is today, so
// the period labels start at 05.03.2024.
class RunManagementWindowTest : public TRunListFixture
{
protected:
    void SetUp() override
    {
        TRunListFixture::SetUp();
        window = std::make_unique<TWndRunManagement>(nullptr, clock);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        TRunListFixture::TearDown();
    }

    // The message box texts in the order they were shown, so comparing the whole list also catches
    // an extra or missing box.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : boxes.shown)
            texts << shown.text;
        return texts;
    }

    // Row numbers start at 1 as in the window, and the model starts at 0: row 1 reads model row 0.
    // Columns are taken as they are.
    static QString cell(QTableView* grid, int row, int column)
    {
        return grid->model()->index(row - 1, column).data().toString();
    }

    // Rows with an empty id cell are skipped, so the single placeholder row of an empty list gives
    // an empty vector.
    static std::vector<qint64> gridIds(QTableView* grid)
    {
        std::vector<qint64> ids;
        for (int row = 1; row <= grid->model()->rowCount(); ++row) {
            if (!cell(grid, row, 0).isEmpty())
                ids.push_back(cell(grid, row, 0).toLongLong());
        }
        return ids;
    }

    // The background of column 2 as a Windows colour value, or -1 when the row has no background
    // role, as the empty placeholder row has none.
    static TColor rowColour(QTableView* grid, int row)
    {
        const QVariant colour = grid->model()->index(row - 1, 2).data(Qt::BackgroundRole);
        return colour.isValid() ? windowsColorValue(colour.value<QColor>()) : -1;
    }

    // A real mouse click at the centre of the row's column 1 cell, so the window's own click
    // handling, including Shift and Ctrl, decides the selection.
    static void clickRow(QTableView* grid, int row, Qt::KeyboardModifiers keys = {})
    {
        const QRect place = grid->visualRect(grid->model()->index(row - 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, place.center());
    }

    // An ASSERT in this helper ends only the helper, but the failure still counts for the test.
    // Setting the index emits the combo box's change signals, so the filter is applied as by hand.
    static void choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }

    std::unique_ptr<TWndRunManagement> window;
};

} // namespace

// Row commands start disabled, and every date label shows the fake clock's day.
TEST_F(RunManagementWindowTest, TheWindowOpensWithEmptyListsFilterListsAndThePeriod)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Laufauswertung"));
    EXPECT_EQ(window->PCtrlDatabaseTable->currentWidget(), window->PCtrlTabRunData);
    EXPECT_EQ(window->PCtrlDatabaseTable->tabText(1), QStringLiteral("Probendaten"));
    for (QLabel* field : {window->PanStartDateInfo1, window->PanEndDateInfo1, window->PanStartDateInfo2,
                          window->PanEndDateInfo2})
        EXPECT_EQ(field->text(), QStringLiteral("05.03.2024"));
    for (QTableView* grid : {window->HGRunDataList, window->HGBagDataList}) {
        EXPECT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(cell(grid, 1, 0), QString());
        EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 17);
        EXPECT_EQ(grid->horizontalHeader()->height(), 17);
        EXPECT_EQ(grid->height(), 311);
    }
    EXPECT_EQ(window->HGRunDataList->model()->headerData(9, Qt::Horizontal).toString(),
              QStringLiteral("Fehler"));
    // Five entries: "<alle>", which is current, and four others.
    EXPECT_EQ(window->CbRunResultCode->count(), 5);
    EXPECT_EQ(window->CbRunResultCode->currentText(), QStringLiteral("<alle>"));
    EXPECT_TRUE(window->CbRunResultCode->isEnabled());
    EXPECT_EQ(window->CbBagProductName->itemText(1), QStringLiteral("Buffy-Coat"));
    // Importing and the help need no rows and the calendar opens; the commands on rows wait
    // for rows.
    EXPECT_TRUE(window->BtnRunReportImport->isEnabled());
    EXPECT_TRUE(window->BtnOnlineHelp->isEnabled());
    for (QPushButton* button :
         {window->BtnBagsDataExport, window->BtnShowProblems,
          window->BtnPrintReport, window->BtnAddResultCode, window->BtnSaveTableData,
          window->BtnPrintTableData, window->BtnLoadBagsForSelected,
          window->BtnLoadRunsForSelected})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(window->BtnCloseWindow->isEnabled());
    EXPECT_TRUE(window->BtnStartDateSelect1->isEnabled());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RunManagementWindowTest, FiltersNarrowTheRowsOfTheLastSearchWithoutANewQuery)
{
    // Four runs are stored, at 08:15, 09:00, 23:59 and the next day. Only the first three lie in
    // today's period. The second run's errors 12 and 3 and its review 7 appear as "E-12, E-3,
    // F-7".
    const qint64 first = storeRunAt(today + encodeTime(8, 15, 0));
    const qint64 second = storeRun(*DatabaseHandler, {.instrument = instrument("00000002"),
                                                      .product = product("Vollblut"),
                                                      .processStart = today + encodeTime(9, 0, 0),
                                                      .errors = {12, 3},
                                                      .reviews = {7}});
    const qint64 third = storeRunAt(today + encodeTime(23, 59, 0));
    storeRunAt(today + 1);
    window->BtnExecuteSearch1->click();
    EXPECT_EQ(gridIds(window->HGRunDataList), (std::vector<qint64>{first, second, third}));
    EXPECT_EQ(cell(window->HGRunDataList, 2, 1), QStringLiteral("05.03.2024"));
    EXPECT_EQ(cell(window->HGRunDataList, 2, 2), QStringLiteral("09:00:00"));
    EXPECT_EQ(cell(window->HGRunDataList, 2, 9), QStringLiteral("E-12, E-3, F-7"));
    EXPECT_TRUE(window->BtnLoadBagsForSelected->isEnabled());

    // This run is stored after the search, so it never appears under any filter, since filters
    // only narrow the rows already loaded.
    storeRunAt(today + encodeTime(12, 0, 0));
    choose(window->CbRunSerialNumber, QStringLiteral("00000002"));
    EXPECT_EQ(gridIds(window->HGRunDataList), std::vector<qint64>{second});
    // Choosing a description resets the serial number filter to "<alle>". This instrument holds
    // the 08:15 and 23:59 runs.
    choose(window->CbRunDescription, QStringLiteral("Velocor K4 Bus 1"));
    EXPECT_EQ(window->CbRunSerialNumber->currentText(), QStringLiteral("<alle>"));
    EXPECT_EQ(gridIds(window->HGRunDataList), (std::vector<qint64>{first, third}));
    choose(window->CbRunDescription, QStringLiteral("<alle>"));
    // The error check box keeps only the runs that have errors, which is the second run alone.
    window->CbCentrifugeError->click();
    EXPECT_EQ(gridIds(window->HGRunDataList), std::vector<qint64>{second});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RunManagementWindowTest, AnEmptyResultIsReportedOnceAndLeavesOneEmptyRow)
{
    // The database has no runs yet, so the search reports once as information and leaves the one
    // empty row.
    window->BtnExecuteSearch1->click();
    EXPECT_EQ(shownTexts(), QStringList{nothingFound});
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Information);
    EXPECT_EQ(window->HGRunDataList->model()->rowCount(), 1);

    // A run at midnight of today still lies inside the period.
    storeRunAt(today);
    boxes.shown.clear();
    window->BtnExecuteSearch1->click();
    ASSERT_EQ(window->HGRunDataList->model()->rowCount(), 1);
    EXPECT_FALSE(cell(window->HGRunDataList, 1, 0).isEmpty());
    clickRow(window->HGRunDataList, 1);
    // Filters that hide every row report it once and leave the row-dependent buttons off.
    window->CbPendingLogFile->click();
    // The row had been selected, yet hiding it still turns the row-dependent buttons off and
    // leaves the placeholder without a background.
    EXPECT_EQ(shownTexts(), QStringList{nothingFound});
    EXPECT_EQ(cell(window->HGRunDataList, 1, 0), QString());
    EXPECT_EQ(rowColour(window->HGRunDataList, 1), -1);
    EXPECT_FALSE(window->BtnLoadBagsForSelected->isEnabled());
    // A search whose rows the filters hide reports it once too.
    boxes.shown.clear();
    window->BtnExecuteSearch1->click();
    // The search whose rows the filter hides shows one box, not one for the search and another for
    // the filter.
    EXPECT_EQ(shownTexts(), QStringList{nothingFound});
}

TEST_F(RunManagementWindowTest, AFailedQueryNamesItsCodeAndShowsNoRows)
{
    storeRunAt(today);
    // Dropping a table through another connection makes the next search query fail.
    tamper(QStringLiteral("DROP TABLE [PRODUCTS]"));
    window->BtnExecuteSearch1->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Bei der Abfrage der Datenbank ist ein Fehler "
                                                       "aufgetreten.\r\nDer Fehlercode lautet: 10005")});
    // The failure is reported as an error, with code 10005 in the text, and the grid keeps only
    // the empty row.
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(cell(window->HGRunDataList, 1, 0), QString());
    // Nothing is loaded, so a filter change has nothing to report.
    window->CbPendingExportFile->click();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// A search while another connection holds the lock that keeps readers out changes nothing of
// what the list shows, and the message names the lock; once the lock is gone, the search
// finds what was stored meanwhile.
TEST_F(RunManagementWindowTest, ASearchUnderTheLockKeepsTheListShownAndNamesTheLock)
{
    // The exact busy message, checked for both tabs.
    const QString busy =
        QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.\r\n"
                       "Die Suche kann daher im Moment nicht ausgeführt werden; die Tabelle\r\n"
                       "zeigt weiter, was sie zuvor zeigte. Bitte versuchen Sie es später erneut.");
    const struct
    {
        const char* name;
        QWidget* page;
        QPushButton* search;
        QTableView* grid;
        // The column that holds the run id: 0 in the run grid and 7 in the bag grid.
        int idColumn;
    } cases[] = {
        {"runs", window->PCtrlTabRunData, window->BtnExecuteSearch1, window->HGRunDataList, 0},
        {"bags", window->PCtrlTabBagData, window->BtnExecuteSearch2, window->HGBagDataList, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores a run with one bag and searches, so the grid has rows to keep. The
        // second case also finds the first case's runs, and shownBefore is measured anew for each
        // case.
        storeRunAt(today, {{"A1"}});
        window->PCtrlDatabaseTable->setCurrentWidget(c.page);
        c.search->click();
        const int shownBefore = c.grid->model()->rowCount();
        const QString firstBefore = cell(c.grid, 1, c.idColumn);
        ASSERT_FALSE(firstBefore.isEmpty());
        // This run, stored before the locked search, must stay out of the grid until the lock has
        // gone.
        storeRunAt(today, {{"B1"}});
        boxes.shown.clear();
        {
            const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
            ASSERT_TRUE(lock.isHeld());
            // A wait of 250, so the locked search gives up quickly.
            const TLockWaitScope briefWait(*DatabaseHandler, 250);
            c.search->click();
        }
        EXPECT_EQ(shownTexts(), QStringList{busy});
        EXPECT_EQ(c.grid->model()->rowCount(), shownBefore);
        EXPECT_EQ(cell(c.grid, 1, c.idColumn), firstBefore);
        boxes.shown.clear();
        c.search->click();
        EXPECT_TRUE(boxes.shown.empty());
        // With the lock gone, the search adds exactly the run or bag stored meanwhile.
        EXPECT_EQ(c.grid->model()->rowCount(), shownBefore + 1);
    }
}

TEST_F(RunManagementWindowTest, ClicksWithShiftAndCtrlSelectAndColourRows)
{
    for (int i = 0; i < 6; ++i)
        storeRunAt(today);
    window->BtnExecuteSearch1->click();
    QTableView* grid = window->HGRunDataList;
    // A reference to the live selection; the lambda copies its rows each time it is called.
    const TSelectedTableRows& selection = window->searchManager().runs().selection();
    const auto selected = [&selection] {
        std::vector<int> rows;
        for (int i = 0; i < selection.getRowCount(); ++i)
            rows.push_back(selection.getRow(i));
        return rows;
    };

    clickRow(grid, 3);
    // The colour expected for a selected row, while an unselected neighbour stays white.
    EXPECT_EQ(rowColour(grid, 3), 0x97E4F9);
    EXPECT_EQ(rowColour(grid, 2), 0xFFFFFF);
    clickRow(grid, 5, Qt::ShiftModifier);
    // Shift extends from row 3 to row 5 and selects rows 3, 4 and 5.
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5}));
    clickRow(grid, 4, Qt::ControlModifier);
    // Ctrl on a selected row removes only that row and clears its colour.
    EXPECT_EQ(selected(), (std::vector<int>{3, 5}));
    EXPECT_EQ(rowColour(grid, 4), 0xFFFFFF);
    // Shift is tested before Ctrl.
    clickRow(grid, 1, Qt::ShiftModifier | Qt::ControlModifier);
    // The Shift handling applies and fills rows 1 to 5, which includes row 4 that Ctrl had
    // cleared.
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4, 5}));
    // A plain click on a row that is already selected empties the selection.
    clickRow(grid, 2);
    EXPECT_EQ(selected(), std::vector<int>{});
    EXPECT_EQ(rowColour(grid, 2), 0xFFFFFF);
}

TEST_F(RunManagementWindowTest, CrossLoadingShowsTheOtherListOfTheRowsOfTheTab)
{
    const qint64 first = storeRunAt(today, {{"A1"}, {"A2"}});
    const qint64 second = storeRunAt(today, {{"B1"}, {"B2"}, {"B3"}});
    window->BtnExecuteSearch1->click();
    // Row 2 is the second run, which has the three bags B1 to B3. Column 7 of the bag grid holds
    // its run id.
    clickRow(window->HGRunDataList, 2);
    window->BtnLoadBagsForSelected->click();
    EXPECT_EQ(window->PCtrlDatabaseTable->currentWidget(), window->PCtrlTabBagData);
    ASSERT_EQ(window->HGBagDataList->model()->rowCount(), 3);
    EXPECT_EQ(cell(window->HGBagDataList, 1, 1), QStringLiteral("B1"));
    EXPECT_EQ(cell(window->HGBagDataList, 3, 7), QString::number(second));
    EXPECT_TRUE(window->BtnLoadRunsForSelected->isEnabled());

    window->BtnLoadRunsForSelected->click();
    EXPECT_EQ(window->PCtrlDatabaseTable->currentWidget(), window->PCtrlTabRunData);
    // Loading runs for the shown bags brings back only the second run, with no row selected.
    EXPECT_EQ(gridIds(window->HGRunDataList), std::vector<qint64>{second});
    EXPECT_TRUE(window->searchManager().runs().selection().isEmpty());
    EXPECT_NE(first, second);

    window->CbPendingLogFile->click();
    boxes.shown.clear();
    // The handler is called directly because the button is disabled once the filter hides every
    // row, and clicking a disabled button does nothing.
    window->BtnLoadBagsForSelectedClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Es befinden sich keine Läufe in der Tabelle. Daher "
                                                       "können\r\nkeine Probendaten geladen werden.")});
}

TEST_F(RunManagementWindowTest, TheBarcodeFilterNeedsAPatternThatCompiles)
{
    // The bags' barcodes are "AB12345", "77" and "1299". The pattern "12" matches two of them.
    storeRunAt(today, {{"AB12345"}, {"77"}, {"1299"}});
    window->PCtrlDatabaseTable->setCurrentWidget(window->PCtrlTabBagData);
    window->BtnExecuteSearch2->click();
    ASSERT_EQ(window->HGBagDataList->model()->rowCount(), 3);

    // The first click has an empty pattern and shows the first message. "12(" does not compile and
    // shows the second. The filter stays off both times, and the field stays editable.
    window->BtnBagFilter->click();
    window->EdBagRegEx->setText(QStringLiteral("12("));
    window->BtnBagFilter->click();
    EXPECT_EQ(
        shownTexts(),
        QStringList({"Bitte geben Sie zur Nutzung des Filters für die\r\nProbenbarcodes zunächst eine "
                     "Suchmaske an.",
                     "Bei der Auswertung des Filters für die Probenbarcodes\r\nist ein Fehler aufgetreten. "
                     "Bitte überprüfen Sie die Eingabe."}));
    EXPECT_FALSE(window->BtnBagFilter->isChecked());
    EXPECT_TRUE(window->EdBagRegEx->isEnabled());

    window->EdBagRegEx->setText(QStringLiteral("12"));
    window->BtnBagFilter->click();
    EXPECT_TRUE(window->BtnBagFilter->isChecked());
    EXPECT_FALSE(window->EdBagRegEx->isEnabled());
    // While the filter is on, the pattern field is locked and only the two matching bags are
    // shown. Turning it off brings back all three.
    EXPECT_EQ(window->HGBagDataList->model()->rowCount(), 2);
    window->BtnBagFilter->click();
    EXPECT_FALSE(window->BtnBagFilter->isChecked());
    EXPECT_TRUE(window->EdBagRegEx->isEnabled());
    EXPECT_EQ(window->HGBagDataList->model()->rowCount(), 3);

    // A barcode text searches the bags whatever the period.
    storeRunAt(today - 500, {{"12000"}});
    window->EdBagSearchBarcode->setText(QStringLiteral("12%"));
    window->BtnExecuteSearch2->click();
    EXPECT_EQ(cell(window->HGBagDataList, 1, 1), QStringLiteral("1299"));
    EXPECT_EQ(cell(window->HGBagDataList, 2, 1), QStringLiteral("12000"));
}

TEST_F(RunManagementWindowTest, TheCalendarChangesThePeriodOfBothTabsUnlessItWouldTurnAround)
{
    QPoint place;
    TDateTime answer = 0;
    // The calendar is replaced by a lambda that records where it would open and accepts whatever
    // date answer holds.
    window->setCalendar([&](const QPoint& topLeft, TDateTime, TDateTime& accepted) {
        place = topLeft;
        accepted = answer;
        return true;
    });
    EXPECT_TRUE(window->BtnEndDateSelect2->isEnabled());

    // A start date two days after the end date is refused with a message, and the label keeps its
    // old date.
    answer = today + 2;
    window->BtnStartDateSelect1->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Das Startdatum einer Suche kann nicht hinter dem "
                                                       "Enddatum\r\nliegen. Bitte passen Sie die Eingabe "
                                                       "entsprechend an.")});
    EXPECT_EQ(window->PanStartDateInfo1->text(), QStringLiteral("05.03.2024"));
    // The calendar opens below the field.
    const QPoint field = window->PanStartDateInfo1->mapToGlobal(QPoint(0, 0));
    EXPECT_LE(place.x(), field.x());
    EXPECT_GT(place.y(), field.y() + window->PanStartDateInfo1->height());

    // A start on the second tab, seven days back at 13:00, sets both tabs to 27.02.2024. The label
    // shows only the date.
    answer = today - 7 + encodeTime(13, 0, 0);
    window->BtnStartDateSelect2->click();
    EXPECT_EQ(window->PanStartDateInfo1->text(), QStringLiteral("27.02.2024"));
    EXPECT_EQ(window->PanStartDateInfo2->text(), QStringLiteral("27.02.2024"));
    // An end of 26.02 would lie before the new start of 27.02, so a second message appears and the
    // end stays 05.03.2024.
    answer = today - 8;
    window->BtnEndDateSelect1->click();
    EXPECT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(window->PanEndDateInfo2->text(), QStringLiteral("05.03.2024"));

    // This run starts at 00:00 on 27.02, earlier than the chosen 13:00, and is still found, so the
    // period starts at the beginning of the day.
    const qint64 early = storeRunAt(today - 7);
    window->BtnExecuteSearch1->click();
    EXPECT_EQ(gridIds(window->HGRunDataList), std::vector<qint64>{early});
}

TEST_F(RunManagementWindowTest, TheMainWindowShowsItModallyAndSchliessenEndsItWithOk)
{
    window->hide();
    TScriptedModalDialogs dialogs;
    dialogs.answer([](QDialog& shown) { static_cast<TWndRunManagement&>(shown).BtnCloseWindow->click(); });
    // The scripted answer closes the window through its close button, and execute returns
    // Accepted.
    EXPECT_EQ(window->execute(), QDialog::Accepted);
    EXPECT_EQ(dialogs.shown, QStringList{"WndRunManagement"});
}

TEST_F(RunManagementWindowTest, ClosingLetsGoOfTheRowsAndTheNextShowingStartsEmpty)
{
    storeRunAt(today);
    window->BtnExecuteSearch1->click();
    window->CbCentrifugeError->click();
    EXPECT_EQ(shownTexts(), QStringList{nothingFound});
    // Closing accepts the dialog and unloads the run rows, so the later filter click adds no box.
    window->BtnCloseWindow->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->searchManager().runs().isLoaded());
    // Without rows a filter change has nothing to report.
    window->CbPendingLogFile->click();
    EXPECT_EQ(boxes.shown.size(), 1u);

    // The check boxes and the period stay; the lists are rebuilt.
    choose(window->CbRunProductName, QStringLiteral("Vollblut"));
    window->show();
    EXPECT_TRUE(window->CbCentrifugeError->isChecked());
    EXPECT_TRUE(window->CbPendingLogFile->isChecked());
    EXPECT_EQ(window->CbRunProductName->currentText(), QStringLiteral("<alle>"));
    EXPECT_EQ(window->HGRunDataList->model()->rowCount(), 1);
    EXPECT_EQ(cell(window->HGRunDataList, 1, 0), QString());
}

// A full grid (its vertical scroll bar shown) holds all ten columns, "Fehler" with the codes
// of an incomplete run included, without a horizontal scroll bar.  A grid that a person
// widened and scrolled to its right end starts at its first column again when the window
// is opened the next time.
TEST_F(RunManagementWindowTest, EveryRunColumnShowsWithoutScrollingAndAReopenedGridStartsAtTheFirst)
{
    // A run at 07:00 with error 4 and reviews 22 and 26 comes first in the grid, and 25 more runs
    // follow at 08:00 to 08:24, giving 26 rows.
    const qint64 interrupted = storeRun(*DatabaseHandler, {.instrument = instrument("00000001"),
                                                           .product = product("Kurzlauf"),
                                                           .processStart = today + encodeTime(7, 0, 0),
                                                           .errors = {4},
                                                           .reviews = {22, 26}});
    for (int minute = 0; minute < 25; ++minute)
        storeRunAt(today + encodeTime(8, minute, 0));
    window->BtnExecuteSearch1->click();
    QTableView* grid = window->HGRunDataList;
    ASSERT_EQ(grid->model()->rowCount(), 26);
    // The grid lays itself out anew from the event loop.
    QCoreApplication::processEvents();
    // A picture of the laid-out window is saved.
    saveWindowPicture(*window);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    const int last = TRunDataList::ErrorColumn;
    // The right edge of the last column lies inside the viewport, and each column below is at
    // least as wide as its caption.
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
    for (int column = 0; column <= last; ++column) {
        SCOPED_TRACE(column);
        const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(grid->columnWidth(column),
                  grid->horizontalHeader()->fontMetrics().horizontalAdvance(caption));
    }
    ASSERT_EQ(gridIds(grid).front(), interrupted);
    EXPECT_TRUE(cell(grid, 1, last).endsWith(QStringLiteral("F-22, F-26")))
        << cell(grid, 1, last).toStdString();

    // Widening the description column to 400 makes the grid scroll sideways. The ASSERT checks
    // that it really scrolled before the window is closed and reopened.
    grid->horizontalHeader()->resizeSection(TRunDataList::DescriptionColumn, 400);
    QCoreApplication::processEvents();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    window->BtnCloseWindow->click();
    window->show();
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid->columnViewportPosition(0), 0);
}

TEST_F(RunManagementWindowTest, AGridOfAnotherHeightScalesItsRowsAndColumnsOnce)
{
    const int width = window->HGRunDataList->columnWidth(9);
    // The new height of 622 is twice the 311 of a fresh grid, so the rows go from 17 to 34 and
    // column 9 doubles. The bag grid, left at its height, keeps 17.
    window->HGRunDataList->resize(window->HGRunDataList->width(), 622);
    window->adjustTableLayoutToDpiSetting();
    EXPECT_EQ(window->HGRunDataList->verticalHeader()->defaultSectionSize(), 34);
    EXPECT_EQ(window->HGRunDataList->columnWidth(9), 2 * width);
    EXPECT_EQ(window->HGBagDataList->verticalHeader()->defaultSectionSize(), 17);
}
