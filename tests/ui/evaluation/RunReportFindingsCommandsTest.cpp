// Run management's "Protokoll", "Befund" and "Hilfe aufrufen": the reports of the rows of
// the runs tab, one finding for the runs or bags of the active tab with the list showing it
// afterwards, the messages when the findings selector cannot open, and the help topic of
// each tab.
#include "tests/ui/evaluation/RunReportFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/RecordingHelpViewer.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/ScriptedPrintDialogs.h"

#include "ui/evaluation/FindingsSelectorWindow.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/main/UserPasswordWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace {

// Rights bit for giving findings. The two users stored in SetUp differ only in this bit, and both
// carry 0x20.
constexpr quint32 findingsRight = 0x20000000;

class RunReportFindingsCommands : public TRunReportFixture
{
protected:
    void SetUp() override
    {
        // Of the two users, only the one with the findings right is logged on here. The second run
        // has one bag of its own, so the bags tab later lists three bags: two from the first run
        // and one from this run.
        TRunReportFixture::SetUp();
        storeLogOnUser(QStringLiteral("befunder"), QStringLiteral("Mit#Recht1"), 0x20 | findingsRight);
        storeLogOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1"), 0x20);
        ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("befunder"), QStringLiteral("Mit#Recht1")));
        firstRun = storeFieldbusRun({});
        secondRun = storeFieldbusRun({.bags = {{QStringLiteral("BAG-0003")}}});
        // The findings release gets the password window and a callback that records each
        // access-error event. A window built without this call keeps Befund disabled.
        window = std::make_unique<TWndRunManagement>(nullptr, clock);
        window->setFindingsRelease(password, [this](qint32 event) { accessErrors.push_back(event); });
        window->show();
        // Search 1 fills the runs tab, and both runs must be listed in storage order before any
        // test clicks a row.
        window->BtnExecuteSearch1->click();
        ASSERT_EQ(shownIds(window->searchManager().runs()), (std::vector<qint64>{firstRun, secondRun}));
    }

    void TearDown() override
    {
        // The window is destroyed before the fixture's own teardown runs.
        window.reset();
        TRunReportFixture::TearDown();
    }

    static QString cell(QTableView* grid, int row, int column)
    {
        // Tests count rows from 1, while the model counts them from 0.
        return grid->model()->index(row - 1, column).data().toString();
    }

    void showBagsTab()
    {
        window->PCtrlDatabaseTable->setCurrentWidget(window->PCtrlTabBagData);
        // The bag list is filled by search 2 after the tab switch.
        window->BtnExecuteSearch2->click();
    }

    // The findings selector answered with one finding of the barcode; what it was prepared
    // for is kept.
    void giveFinding(const QString& barcode)
    {
        // The answer is registered before the click because the click opens the selector modally
        // and only returns after it closes. The selector's kind and ids are read before a finding
        // is added, so they record what the window prepared it with.
        dialogs.answer([this, barcode](QDialog& shown) {
            auto& selector = dynamic_cast<TWndFindingsSelector&>(shown);
            preparedKind = selector.manager().getKind();
            preparedIds = selector.manager().getIds();
            // findText must find the barcode among the offered findings; otherwise index -1 leaves
            // nothing selected.
            selector.CbResultBarode->setCurrentIndex(selector.CbResultBarode->findText(barcode));
            selector.BtnAddResult->click();
            selector.BtnApplyChanges->click();
        });
        window->BtnAddResultCode->click();
    }

    qint64 firstRun = 0;
    qint64 secondRun = 0;
    TWndPassword password;
    std::vector<qint32> accessErrors;
    std::unique_ptr<TWndRunManagement> window;
    TScriptedModalDialogs dialogs;
    // Stays -1 until a selector is shown; runs prepare kind 0 and bags prepare kind 1.
    qint32 preparedKind = -1;
    TIdList preparedIds;
};

TEST_F(RunReportFindingsCommands, ProtokollPrintsOneReportPerRowOfTheRunsTabAfterThePrintDialog)
{
    // Print jobs land as PDF files in a temporary folder. The scripted print dialog cancels until
    // it is told to accept.
    QTemporaryDir output;
    TPdfPrinter pdf(output.path());
    TScriptedPrintDialogs printDialogs;
    ASSERT_TRUE(window->BtnPrintReport->isEnabled());
    window->BtnPrintReport->click();
    EXPECT_EQ(printDialogs.shown, 1);
    EXPECT_TRUE(pdf.jobs.isEmpty()) << "cancelled";

    // The selected runs in the order they were selected.
    window->HGRunDataListSelectCell(2, Qt::NoModifier);
    window->HGRunDataListSelectCell(1, Qt::ControlModifier);
    printDialogs.answer(true);
    window->BtnPrintReport->click();
    ASSERT_EQ(pdf.jobs.size(), 2);
    for (int job = 0; job < 2; ++job) {
        const QString page = pdfText(pdf.jobs[job]).simplified();
        EXPECT_TRUE(page.contains(QStringLiteral("Protokoll der Zentrifugation vom")));
        // The report names no run id, but the runs' bags tell them apart.
        EXPECT_TRUE(page.contains(job == 0 ? QStringLiteral("BAG-0003") : QStringLiteral("BAG-0001"))) << job;
        EXPECT_EQ(pdfPageCount(pdf.jobs[job]), 1);
    }
    EXPECT_TRUE(boxes.shown.empty());

    // Without a selection every shown run; one gone since the search is named, not skipped.
    window->HGRunDataListSelectCell(1, Qt::NoModifier);
    ASSERT_TRUE(window->searchManager().runs().selection().isEmpty());
    // Deleting the first run after the search leaves its row shown, so printing meets a run that
    // cannot be read.
    tamper(QStringLiteral("DELETE FROM [RUNS] WHERE [ID] = ?"), {firstRun});
    printDialogs.answer(true);
    window->BtnPrintReport->click();
    ASSERT_EQ(pdf.jobs.size(), 3);
    EXPECT_TRUE(pdfText(pdf.jobs[2]).contains(QStringLiteral("BAG-0003")));
    // Only the second run is printed, and one error box names the first run's id.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Der Lauf mit der ID %1 ").arg(firstRun)))
        << boxes.shown[0].text.toStdString();

    showBagsTab();
    // The report button applies only to the runs tab.
    EXPECT_FALSE(window->BtnPrintReport->isEnabled());
}

TEST_F(RunReportFindingsCommands, BefundGivesTheSelectedRunsTheFindingAndTheListShowsIt)
{
    QTableView* grid = window->HGRunDataList;
    // The finding cell starts empty and is filled later without a new search.
    EXPECT_EQ(cell(grid, 1, TRunDataList::FindingsColumn), QString());
    window->HGRunDataListSelectCell(2, Qt::NoModifier);
    giveFinding(QStringLiteral("RRC003"));
    EXPECT_EQ(dialogs.shown, QStringList{"WndFindingsSelector"});
    EXPECT_EQ(preparedKind, 0);
    // Only the selected row's run is handed over, with kind 0 for runs.
    EXPECT_EQ(preparedIds, TIdList{secondRun});
    EXPECT_EQ(cell(grid, 2, TRunDataList::FindingsColumn), QStringLiteral("RRC003"));
    EXPECT_EQ(cell(grid, 1, TRunDataList::FindingsColumn), QString());
    EXPECT_EQ(window->searchManager().runs().selection().getRow(0), 2) << "the selection stays";

    // A second finding joins the first.
    giveFinding(QStringLiteral("RRC002"));
    // Findings add up in the order given, joined by a comma and a space.
    EXPECT_EQ(cell(grid, 2, TRunDataList::FindingsColumn), QStringLiteral("RRC003, RRC002"));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(accessErrors.empty());
}

TEST_F(RunReportFindingsCommands, BefundWithoutASelectionGivesEveryShownBagTheFinding)
{
    showBagsTab();
    QTableView* grid = window->HGBagDataList;
    // Three bags: two from the first run and the second run's BAG-0003.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(cell(grid, row, TBagDataList::FindingsColumn), QString());
    ASSERT_TRUE(window->BtnAddResultCode->isEnabled());
    giveFinding(QStringLiteral("BRC002"));
    EXPECT_EQ(preparedKind, 1);
    // With no row selected, the id of every shown bag goes to the selector, with kind 1.
    EXPECT_EQ(preparedIds, shownIds(window->searchManager().bags()));
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(cell(grid, row, TBagDataList::FindingsColumn), QStringLiteral("BRC002")) << row;

    // Cancelled, nothing changes.
    dialogs.answer(
        [](QDialog& shown) { dynamic_cast<TWndFindingsSelector&>(shown).BtnCancelOperation->click(); });
    // A selector closed by Cancel leaves the cells as they were.
    window->BtnAddResultCode->click();
    EXPECT_EQ(cell(grid, 1, TBagDataList::FindingsColumn), QStringLiteral("BRC002"));
}

TEST_F(RunReportFindingsCommands, BefundNamesWhyTheFindingsSelectorCannotOpen)
{
    struct TCase
    {
        const char* name;
        bool bagsTab;
        // None: another program holds the lock that keeps readers out instead.
        const char* tampering;
        QString message;
    };
    // The cases run in order and their tampering is never undone. Dropping RUN_RESULTS comes last
    // because the UPDATE before it needs that table.
    const TCase cases[] = {
        {"run result codes held by another program", false, nullptr,
         QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.\r\n"
                        "Der Befunddialog kann daher im Moment nicht geöffnet werden.\r\n"
                        "Bitte versuchen Sie es später erneut.")},
        {"no bag result codes", true, "UPDATE [BAG_RESULTS] SET [DATASET_ACTIVE] = 0",
         QStringLiteral(
             "In der Datenbank gibt es keine Eintragungen für mögliche\r\nProbenbefunde. Eine Zuweisung "
             "eines Befundes ist daher\r\nnicht möglich.")},
        {"no run result codes", false, "UPDATE [RUN_RESULTS] SET [DATASET_ACTIVE] = 0",
         QStringLiteral(
             "In der Datenbank gibt es keine Eintragungen für mögliche\r\nLaufbefunde. Eine Zuweisung "
             "eines Befundes ist daher\r\nnicht möglich.")},
        {"run result codes unreadable", false, "DROP TABLE [RUN_RESULTS]",
         QStringLiteral(
             "Beim Zugriff auf die Befunddaten für den Laufbefund in der\r\nDatenbank ist ein Fehler "
             "aufgetreten. Der Befunddialog kann\r\ndaher nicht geöffnet werden.")},
    };
    // The lock wait is shortened to 250 ms so that the locked case gives up quickly.
    DatabaseHandler->setLockWait(250);
    for (const TCase& refused : cases) {
        SCOPED_TRACE(refused.name);
        // Each case switches to its tab first, because a case on the bags tab is followed by a
        // case on the runs tab.
        if (refused.bagsTab)
            showBagsTab();
        else
            window->PCtrlDatabaseTable->setCurrentWidget(window->PCtrlTabRunData);
        std::optional<THeldDatabaseLock> lock;
        if (refused.tampering) {
            tamper(QString::fromUtf8(refused.tampering));
        } else {
            // An exclusive lock on the database file, held from outside, keeps the window from
            // reading the result codes.
            lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
            ASSERT_TRUE(lock->isHeld());
        }
        boxes.shown.clear();
        window->BtnAddResultCode->click();
        // The lock is let go right after the click so that it cannot block the next case or the
        // teardown.
        lock.reset();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
        EXPECT_EQ(boxes.shown[0].text, refused.message);
    }
    // No case got as far as showing the selector.
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // An empty list has no row to give a finding to.
    window->FormShow();
    EXPECT_FALSE(window->BtnAddResultCode->isEnabled());
    boxes.shown.clear();
    // Calling the click handler directly gets past the disabled button and shows the prompt to
    // select a row.
    window->BtnAddResultCodeClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Um einen Befund zuweisen zu können, wählen Sie bitte\r\n"
                                                  "zunächst einen Datensatz aus der Tabelle aus."));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RunReportFindingsCommands, BefundNeedsTheFindingsRightAndTheRelease)
{
    // Logged on without the findings right, a new search leaves Befund disabled while Protokoll
    // stays usable.
    ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1")));
    window->BtnExecuteSearch1->click();
    EXPECT_FALSE(window->BtnAddResultCode->isEnabled());
    EXPECT_TRUE(window->BtnPrintReport->isEnabled());

    ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("befunder"), QStringLiteral("Mit#Recht1")));
    // A second window without setFindingsRelease keeps Befund disabled even for the user with the
    // right. The fixture's window enables it again after its next search.
    TWndRunManagement withoutRelease(nullptr, clock);
    withoutRelease.show();
    withoutRelease.BtnExecuteSearch1->click();
    EXPECT_FALSE(withoutRelease.BtnAddResultCode->isEnabled());
    window->BtnExecuteSearch1->click();
    EXPECT_TRUE(window->BtnAddResultCode->isEnabled());
}

TEST_F(RunReportFindingsCommands, HelpOpensTheTopicOfTheTabInFront)
{
    // The recording viewer collects each location the window opens.
    TRecordingHelpViewer help;
    EXPECT_TRUE(window->BtnOnlineHelp->isEnabled());
    window->BtnOnlineHelp->click();
    window->PCtrlDatabaseTable->setCurrentWidget(window->PCtrlTabBagData);
    window->BtnOnlineHelp->click();
    ASSERT_EQ(help.opened.size(), 2);
    // The file part before '#' is the same for both tabs; only the anchor differs per tab.
    const QString helpFile = help.opened[0].section(u'#', 0, 0);
    EXPECT_EQ(help.opened[0], helpFile + QStringLiteral("#QXDataEvaluationRunData"));
    EXPECT_EQ(help.opened[1], helpFile + QStringLiteral("#QXDataEvaluationSampleData"));
    QFile page(helpFile);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // The help file must hold an element with each anchor as its id.
    for (const char* topic : {"QXDataEvaluationRunData", "QXDataEvaluationSampleData"})
        EXPECT_TRUE(html.contains(QByteArray("id=\"") + topic + '"')) << topic;

    // With the file gone, the click opens nothing and shows a message instead.
    ASSERT_TRUE(page.remove());
    window->BtnOnlineHelp->click();
    EXPECT_EQ(help.opened.size(), 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(
        QStringLiteral("Die Datei mit der Online-Hilfe wurde nicht gefunden.")));
}

} // namespace
