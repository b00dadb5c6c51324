// The access history window driven as a person would: the period, the search with its
// highlighted failures, the saved lists against their golden files and both printouts.
#include "tests/ui/evaluation/AccessHistoryFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedPrintDialogs.h"

#include "data/DatabaseHandlerClass.h"
#include "ui/evaluation/AccessHistoryWindow.h"
#include "ui/main/WindowsColors.h"

#include <QFileInfo>
#include <optional>

namespace {

// Expected text of the single box shown when a search returns no rows; the CRLF is part of the
// text, because the comparison is exact.
const QString nothingFound = QStringLiteral(
    "Für die ausgewählten Suchbedingungen wurden keine passenden\r\nDatensätze in der Datenbank gefunden.");

// The fixture can boot its program objects again, for example after reconfigure. The window is
// dropped before the old objects end and rebuilt after the new ones boot, so it never outlives the
// objects it drives.
class AccessHistoryWindowTest : public TAccessHistoryFixture
{
protected:
    // The window drives the access-history manager of the program objects it was made with.
    void programObjectsEnding() override { window.reset(); }
    // The fixture clock fixes today, and from it comes the default period the panels show before
    // any date is chosen.
    void programObjectsBooted() override
    {
        window = std::make_unique<TWndAccessHistory>(nullptr, clock);
        window->show();
    }

    void TearDown() override
    {
        // Reset before the base TearDown, so the window is destroyed while the program objects it
        // uses still exist.
        window.reset();
        TAccessHistoryFixture::TearDown();
    }

    // The calendar accepts this date the next time a date button opens it.
    void acceptInCalendar(TDateTime date)
    {
        // The hook replaces the calendar dialog. It ignores the position and the current date it
        // is given, writes the chosen date and returns true, as if a person had accepted it.
        window->setCalendar([date](const QPoint&, TDateTime, TDateTime& accepted) {
            accepted = date;
            return true;
        });
    }

    QString cell(int row, int column) const
    {
        // Rows are counted from 1 and columns from 0. A missing item gives an empty string, so an
        // empty grid can be checked without a null item.
        const QTableWidgetItem* item = window->HGAccessHistoryList->item(row - 1, column);
        return item ? item->text() : QString();
    }

    TColor rowColour(int row) const
    {
        // The colour is read from column 4, the message column. A missing item gives -1, which no
        // real colour value equals.
        const QTableWidgetItem* item = window->HGAccessHistoryList->item(row - 1, 4);
        return item ? windowsColorValue(item->background().color()) : -1;
    }

    bool listCommandsEnabled() const
    {
        // All three buttons must be enabled here.
        return window->BtnSaveTableData->isEnabled() && window->BtnPrintTableData->isEnabled() &&
               window->BtnPrintReport->isEnabled();
    }

    bool listCommandsDisabled() const
    {
        // This is not the negation of listCommandsEnabled: a mixed state makes both helpers false,
        // so each check also rules it out.
        return !window->BtnSaveTableData->isEnabled() && !window->BtnPrintTableData->isEnabled() &&
               !window->BtnPrintReport->isEnabled();
    }

    std::unique_ptr<TWndAccessHistory> window;
};

TEST_F(AccessHistoryWindowTest, SearchesTheLastThirtyDaysAndHighlightsFailuresWhileTicked)
{
    addGoldenEvents();
    // The period runs thirty days back from the clock's day: 05.03.2024 back over the leap day
    // 29.02 is 04.02.2024. This log-off on 03.02.2024 lies one day before the start and must stay
    // out of the three rows.
    addEvent(encodeDateTime(2024, 2, 3, 8, 15, 0), aeLogOff, 0, QStringLiteral("zu früh"));
    EXPECT_EQ(window->PanStartDateInfo->text(), QStringLiteral("04.02.2024"));
    EXPECT_EQ(window->PanEndDateInfo->text(), QStringLiteral("05.03.2024"));
    // Before the first search there is no list to save or print.
    EXPECT_TRUE(listCommandsDisabled());

    window->BtnExecuteSearch->click();
    ASSERT_EQ(window->HGAccessHistoryList->rowCount(), 3);
    EXPECT_EQ(cell(1, 3), QStringLiteral("System Administrator"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("Anmeldung gescheitert (Unbekannter Anwender)"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("05.03.2024"));
    EXPECT_TRUE(listCommandsEnabled());
    // A search that finds rows shows no message box.
    EXPECT_TRUE(boxes.shown.empty());

    // Until the box is ticked, a failure row has the same white as any other row.
    EXPECT_EQ(rowColour(2), 0xFFFFFF);
    // Ticking colours only the failure rows, 2 and 3, and leaves row 1 white. The second click
    // restores white, so the colour follows the tick each time.
    window->CbShowErrors->click();
    EXPECT_EQ(rowColour(1), 0xFFFFFF);
    EXPECT_EQ(rowColour(2), 0xC2B4E9);
    EXPECT_EQ(rowColour(3), 0xC2B4E9);
    window->CbShowErrors->click();
    EXPECT_EQ(rowColour(2), 0xFFFFFF);
}

// An empty period says that nothing was found and empties the list.  A query the database
// refused says why, another program's lock or a database it cannot read, and leaves the list
// as it was.
TEST_F(AccessHistoryWindowTest, AnEmptyPeriodSaysNothingWasFoundAFailedQueryKeepsTheList)
{
    // Both refusal messages end with this sentence. The nothing-found message does not, since that
    // case empties the list instead of keeping it.
    const QString keptList =
        QStringLiteral("\r\nDie Anmeldehistorie kann daher im Moment nicht gelesen werden;\r\n"
                       "die Tabelle zeigt weiter, was sie zuvor zeigte.\r\n"
                       "Bitte versuchen Sie es später erneut.");
    // The lock is held only by the case that emplaces it. It is reset right after the refused
    // search so it cannot block later searches or cases.
    std::optional<THeldDatabaseLock> lock;
    // arrange creates the cause, shown is the exact box text expected, and rows is how many lines
    // the table model keeps afterwards.
    struct EmptyCase
    {
        const char* name;
        std::function<void()> arrange;
        QString shown;
        int rows;
    };
    const EmptyCase cases[] = {
        {"no event in the period",
         [this] {
             // Tag 1 moves the end date to 10.02.2024, so the period 04.02 to 10.02 holds none of
             // the events.
             acceptInCalendar(encodeDate(2024, 2, 10));
             window->BtnDateSelectClick(1);
         },
         nothingFound, 0},
        {"another program's lock",
         [&] {
             // An exclusive lock taken from outside the program. The lock wait bounds how long the
             // search waits on it before it is refused.
             lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
             DatabaseHandler->setLockWait(250);
         },
         QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.") + keptList, 3},
        {"the table cannot be read", [this] { alterDatabase(QStringLiteral("DROP TABLE ACCESS_HISTORY")); },
         QStringLiteral("Die Software hat aktuell keinen Zugriff auf die Datenbank.") + keptList, 3},
    };
    addGoldenEvents();
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        window->BtnExecuteSearch->click();
        // Each case starts from a search that succeeds, so a kept list means exactly these three
        // rows.
        ASSERT_EQ(window->HGAccessHistoryList->rowCount(), 3);
        c.arrange();
        // Cleared after the opening search, so only the arranged search's message counts.
        boxes.shown.clear();
        window->BtnExecuteSearch->click();
        lock.reset();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.shown);
        EXPECT_EQ(window->table().lines().size(), c.rows);
        // The grid keeps one empty row when the model has none, hence at least 1. With nothing
        // found: 0 lines, 1 grid row, an empty first cell and disabled commands. With the lock: 3
        // lines, 3 rows and commands still enabled.
        EXPECT_EQ(window->HGAccessHistoryList->rowCount(), std::max(c.rows, 1));
        EXPECT_EQ(cell(1, 0).isEmpty(), c.rows == 0);
        EXPECT_EQ(listCommandsDisabled(), c.rows == 0);
        // The end date is set back to the clock's day, so the next case's opening search finds the
        // three rows again.
        acceptInCalendar(encodeDate(2024, 3, 5));
        window->BtnDateSelectClick(1);
    }
}

TEST_F(AccessHistoryWindowTest, RefusesAPeriodThatTurnsOverAndKeepsAChosenOneForTheNextShowing)
{
    EXPECT_TRUE(window->BtnStartDateSelect->isEnabled());
    struct RefusedCase
    {
        const char* name;
        // The button index passed to BtnDateSelectClick: 0 for the start date, 1 for the end date,
        // as the cases' messages show.
        int tag;
        TDateTime date;
        const char* message;
    };
    // Each date is one day over the other bound: a start of 06.03 against the end 05.03, and an
    // end of 03.02 against the start 04.02.
    const RefusedCase cases[] = {
        {"start after the end", 0, encodeDate(2024, 3, 6),
         "Das Startdatum einer Suche kann nicht hinter dem Enddatum\r\nliegen. Bitte passen Sie die Eingabe "
         "entsprechend an."},
        {"end before the start", 1, encodeDate(2024, 2, 3),
         "Das Enddatum einer Suche kann nicht vor dem Startdatum\r\nliegen. Bitte passen Sie die Eingabe "
         "entsprechend an."},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        acceptInCalendar(c.date);
        window->BtnDateSelectClick(c.tag);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(c.message));
        // A refused date leaves both panels as they were.
        EXPECT_EQ(window->PanStartDateInfo->text(), QStringLiteral("04.02.2024"));
        EXPECT_EQ(window->PanEndDateInfo->text(), QStringLiteral("05.03.2024"));
    }

    acceptInCalendar(encodeDateTime(2024, 3, 1, 17, 45, 0));
    window->BtnStartDateSelect->click();
    EXPECT_EQ(window->table().period().getStart(), encodeDate(2024, 3, 1));
    // Closing only hides the window. Showing it again keeps the chosen start and does not bring
    // back the thirty-day default.
    window->BtnCloseWindow->click();
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_EQ(window->PanStartDateInfo->text(), QStringLiteral("01.03.2024"));
}

TEST_F(AccessHistoryWindowTest, SavesTheListByteForByteInTheChosenFormat)
{
    // The program's own ';' is used instead of the system list separator, so the CSV written
    // matches the golden file.
    reconfigure([](TProgramConfiguration& configuration) {
        configuration.systemConfig.useWinSeparator = false;
        configuration.systemConfig.listSeparator = u';';
    });
    addGoldenEvents();
    // A search fills the list, otherwise the save button stays disabled.
    window->BtnExecuteSearch->click();
    struct SaveCase
    {
        const char* name;
        const char* typed;
        // Index into the dialog filter, counted from 1: 1 for CSV, 2 for JSON, 3 for XML, in the
        // order of the filter string checked below.
        int filterIndex;
        const char* written;
        const char* golden;
    };
    // The filter's extension is added only to a name without one.
    const SaveCase cases[] = {
        {"CSV", "liste.csv", 1, "liste.csv", "AccessHistory.csv"},
        {"JSON", "liste", 2, "liste.json", "AccessHistory.json"},
        {"XML typed without extension", "liste", 3, "liste.xml", "AccessHistory.xml"},
        {"CSV under another extension", "liste.txt", 1, "liste.txt", "AccessHistory.csv"},
    };
    TScriptedFileDialogs dialogs;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so entryList shows only the file this case wrote.
        const QString folder = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        dialogs.answer(folder + u'/' + QString::fromUtf8(c.typed), c.filterIndex);
        window->BtnSaveTableData->click();
        // Exactly one file, named by the extension rule: "liste" with filter 2 becomes
        // "liste.json", and "liste.txt" with filter 1 keeps .txt but holds the CSV content.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromUtf8(c.written)});
        EXPECT_EQ(readFile(folder + u'/' + QString::fromUtf8(c.written)), readFile(goldenFile(c.golden)));
    }
    // Only the first dialog is checked. It is a save dialog whose filter is description|pattern
    // pairs joined by '|'.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].kind, TFileDialogKind::Save);
    EXPECT_EQ(dialogs.shown[0].request.filter,
              QStringLiteral("CSV Datei (*.csv)|*.csv|JSON Datei (*.json)|*.json|XML Datei (*.xml)|*.xml"));
    // None of the four saves showed a box.
    EXPECT_TRUE(boxes.shown.empty());

    // Cancelled, nothing is written; a folder that does not exist is reported.
    dialogs.cancel();
    window->BtnSaveTableData->click();
    // The folder "fehlt" is never created, so the write fails and the message must name the full
    // path.
    const QString nowhere = dir.filePath(QStringLiteral("fehlt/liste.csv"));
    dialogs.answer(nowhere, 1);
    window->BtnSaveTableData->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(nowhere));
}

TEST_F(AccessHistoryWindowTest, PrintsTheTextTableAndTheAccessReportInLandscape)
{
    addGoldenEvents();
    window->BtnExecuteSearch->click();
    window->CbShowErrors->click();
    // Each print job becomes a PDF file in the test folder; jobs lists their paths in order.
    TPdfPrinter pdf(dir.path());
    TScriptedPrintDialogs printDialogs;
    // No answer is queued, so the print dialog is not accepted and no job is made.
    window->BtnPrintTableData->click();
    EXPECT_TRUE(pdf.jobs.isEmpty());
    printDialogs.answer(true);
    window->BtnPrintTableData->click();
    printDialogs.answer(true);
    window->BtnPrintReport->click();
    // The two jobs are the text table first, then the report.
    ASSERT_EQ(pdf.jobs.size(), 2);

    const QStringList table = pdfLines(pdf.jobs[0]);
    // A header line and the three rows. simplified() folds the column padding so the cells compare
    // with single spaces.
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0].simplified(), QStringLiteral("ID | Datum | Uhrzeit | Anwender/Identifikation | Meldung"));
    // The quote marks in the user name are printed as they are.
    EXPECT_EQ(table[3].simplified(), QStringLiteral("3 | 05.03.2024 | 07:30:00 | Jörg \"JJ\" | "
                                                    "Kennwortänderung gescheitert (Ungültiges Kennwort)"));

    // The report's font joins "ff" and "fi" into ligatures.
    const QString report = pdfText(pdf.jobs[1]).normalized(QString::NormalizationForm_KC);
    for (const char* text : {"Quorlane Plus Zugriffsbericht", "Berichtszeitraum: 04.02.2024 bis 05.03.2024",
                             "Seite 1 von 1", "Anwender/Identifikation", "<Gast>",
                             "Anmeldung gescheitert (Unbekannter Anwender)"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(text))) << text;
    for (const QString& job : pdf.jobs) {
        // pdfinfo prints "Page size: W x H pts". After the label, splitting on spaces gives W, "x"
        // and H, so a landscape page has index 0 greater than index 2.
        const QStringList size = popplerOutput(QStringLiteral("pdfinfo"), {job})
                                     .section(QStringLiteral("Page size:"), 1)
                                     .simplified()
                                     .split(u' ');
        ASSERT_GE(size.size(), 3);
        EXPECT_GT(size[0].toDouble(), size[2].toDouble()) << job.toStdString();
    }
}

} // namespace
