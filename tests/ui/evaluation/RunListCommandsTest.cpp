// Run management's commands on the rows of a tab: the information window of one run, the
// saved lists and the printed list.
#include "tests/ui/evaluation/InformationRunFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/ScriptedPrintDialogs.h"

#include "ui/evaluation/RunInformationWindow.h"
#include "ui/evaluation/RunManagementWindow.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Each test starts from two stored runs and an open run management window whose run search has
// already run, so the run grid shows both runs in storage order. The first run is stored with the
// golden log file and the second without one. The second starts 1.0/24 of a day, one hour, after
// the first.
class RunListCommandsTest : public TInformationRunFixture
{
protected:
    void SetUp() override
    {
        TInformationRunFixture::SetUp();
        firstRun = storeFieldbusRun(fieldbusStart, golden("FieldbusRun.log"));
        secondRun = storeFieldbusRun(fieldbusStart + 1.0 / 24, {});
        window = std::make_unique<TWndRunManagement>(nullptr, clock);
        window->show();
        window->BtnExecuteSearch1->click();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a grid that lacks either run.
        ASSERT_EQ(shownIds(window->searchManager().runs()), (std::vector<qint64>{firstRun, secondRun}));
    }

    void TearDown() override
    {
        // The window is destroyed before the base fixture tears down, so its lists are released
        // while the program state they use still exists.
        window.reset();
        TInformationRunFixture::TearDown();
    }

    // An unreadable or missing file gives an empty array, so the startsWith and contains checks
    // that follow fail instead of crashing.
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint64 firstRun = 0;
    qint64 secondRun = 0;
    std::unique_ptr<TWndRunManagement> window;
    // A fresh temporary folder for each test, removed with the fixture; the saving test counts the
    // files in it.
    QTemporaryDir folder;
};

TEST_F(RunListCommandsTest, InformationShowsTheOneSelectedRun)
{
    EXPECT_FALSE(window->BtnShowProblems->isEnabled()) << "no row selected";
    // Rows are numbered from 1, so row 1 is the first run and row 2 the second.
    window->HGRunDataListSelectCell(1, Qt::NoModifier);
    window->HGRunDataListSelectCell(2, Qt::ControlModifier);
    EXPECT_FALSE(window->BtnShowProblems->isEnabled()) << "two rows selected";
    // This plain click lands on a row that is already selected, so it empties the whole selection
    // rather than keeping that row.
    window->HGRunDataListSelectCell(2, Qt::NoModifier);
    EXPECT_FALSE(window->BtnShowProblems->isEnabled()) << "a click on a selected row clears all";
    window->HGRunDataListSelectCell(1, Qt::NoModifier);
    ASSERT_TRUE(window->BtnShowProblems->isEnabled());

    TScriptedModalDialogs modal;
    bool showsTheRun = false;
    // The checks run inside the callback because the information window no longer exists once its
    // close button has returned.
    modal.answer([&](QDialog& shown) {
        auto& information = dynamic_cast<TWndRunInformation&>(shown);
        showsTheRun = information.informationManager().getRunId() == firstRun &&
                      !information.PanNoGraphics->isVisible();
        information.BtnCloseWindow->click();
    });
    window->BtnShowProblems->click();
    EXPECT_EQ(modal.shown, QStringList{"WndRunInformation"});
    EXPECT_TRUE(showsTheRun);
    // Closing the information window also drops the run it had loaded into RunManager.
    EXPECT_EQ(RunManager->findRun(firstRun), nullptr) << "released with the window";

    window->PCtrlDatabaseTable->setCurrentWidget(window->PCtrlTabBagData);
    // Switching to the samples tab turns the button off even though a run row is still selected.
    EXPECT_FALSE(window->BtnShowProblems->isEnabled()) << "samples tab";
}

// The format is the chosen filter's; only a name without extension gets its extension.
TEST_F(RunListCommandsTest, SavingWritesTheFormatOfTheChosenFilter)
{
    TScriptedFileDialogs dialogs;
    window->HGRunDataListSelectCell(2, Qt::NoModifier);
    window->HGRunDataListSelectCell(1, Qt::ControlModifier);
    // Three answers for three clicks, used in order. Index 3 is the XML filter, and the bare name
    // gets ".xml" added. Index 1 is CSV, and the ".txt" name is kept while the content is still
    // CSV. The cancel writes nothing, which is why the folder ends with exactly two files.
    dialogs.answer(folder.filePath(QStringLiteral("Laeufe")), 3);
    dialogs.answer(folder.filePath(QStringLiteral("Laeufe.txt")), 1);
    dialogs.cancel();
    for (int i = 0; i < 3; ++i)
        window->BtnSaveTableData->click();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].request.filter,
              QStringLiteral("CSV Datei (*.csv)|*.csv|JSON Datei (*.json)|*.json|XML Datei (*.xml)|*.xml"));
    EXPECT_TRUE(fileBytes(folder.filePath(QStringLiteral("Laeufe.xml")))
                    .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<runData>\r\n"));
    // The separator is read from the configuration instead of being written into the test.
    const QByteArray separator = QString(ConfigurationHandler->getListSeparator()).toLatin1();
    const QList<QByteArray> csv = fileBytes(folder.filePath(QStringLiteral("Laeufe.txt"))).split('\n');
    // Splitting on '\n' leaves an empty piece after the final line break, which is the fourth
    // entry.
    ASSERT_EQ(csv.size(), 4) << "title, the two selected runs and the end";
    // Row 2 was selected before row 1, and the file lists the second run first, so rows are
    // written in the order they were selected.
    EXPECT_TRUE(csv[1].startsWith('"' + QByteArray::number(secondRun) + '"' + separator));
    EXPECT_TRUE(csv[2].startsWith('"' + QByteArray::number(firstRun) + '"' + separator));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    window->PCtrlDatabaseTable->setCurrentWidget(window->PCtrlTabBagData);
    window->EdBagSearchBarcode->setText(QStringLiteral("4122%"));
    window->BtnExecuteSearch2->click();
    dialogs.answer(folder.filePath(QStringLiteral("Proben")), 3);
    window->BtnSaveTableData->click();
    // Saving on the samples tab writes the sample root element instead of the run one.
    EXPECT_TRUE(fileBytes(folder.filePath(QStringLiteral("Proben.xml"))).contains("\r\n<sampleData>\r\n"));

    // With no filter index, the path points into a folder that does not exist, so writing fails
    // and the error box names the path.
    dialogs.answer(folder.filePath(QStringLiteral("fehlt/Proben.csv")));
    window->BtnSaveTableData->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("fehlt/Proben.csv")));
}

TEST_F(RunListCommandsTest, ThePrintedListIsALandscapeTableInTheMonospacedFont)
{
    TPdfPrinter pdf(folder.path());
    TScriptedPrintDialogs printDialogs;
    // A cancelled print dialog produces no print job at all.
    printDialogs.answer(false);
    window->BtnPrintTableData->click();
    EXPECT_TRUE(pdf.jobs.isEmpty());

    printDialogs.answer(true);
    window->BtnPrintTableData->click();
    ASSERT_EQ(pdf.jobs.size(), 1);
    const QStringList lines = pdfLines(pdf.jobs[0]);
    // The three lines are the header and one line for each of the two runs shown.
    ASSERT_EQ(lines.size(), 3);
    // The text tool's layout only approximates the blanks.
    EXPECT_EQ(lines[0].simplified(),
              QStringLiteral("ID | Datum | Uhrzeit | Zentrifuge | Zentrifuge | Programm | "
                             "Anwender | Befundcode | Zweitbefund | Fehler"));
    EXPECT_TRUE(lines[1].startsWith(QString::number(firstRun))) << lines[1].toStdString();
    // pdfinfo reports the page size as width x height, so a larger first number means a landscape
    // page.
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf.jobs[0]});
    const QRegularExpression pageSize(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    const QRegularExpressionMatch size = pageSize.match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
    // pdffonts lists the fonts in the job, and LiberationMono is the monospaced font the list is
    // expected to use.
    EXPECT_TRUE(
        popplerOutput(QStringLiteral("pdffonts"), {pdf.jobs[0]}).contains(QStringLiteral("LiberationMono")));
}

} // namespace

// A list is read before it is saved or printed: under another program's lock the person is
// told so and asked nothing, rather than handed a list whose cells say only "?".  Once the
// lock is gone, the rows it refused are asked again.
TEST_F(RunListCommandsTest, AListTheLockKeepsFromBeingReadIsNeitherSavedNorPrinted)
{
    // Both runs are passed to readSideTablesAgain, so the save and the print below have to read
    // them from the database while the lock is held.
    TRunDataList& runs = window->searchManager().runs();
    runs.readSideTablesAgain({firstRun, secondRun});
    TScriptedFileDialogs dialogs;
    TScriptedPrintDialogs printDialogs;
    TPdfPrinter pdf(folder.path());
    const QString saved = folder.filePath(QStringLiteral("Laeufe.csv"));
    {
        const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        // Without a lock that is really held, the clicks would succeed and the test would prove
        // nothing.
        ASSERT_TRUE(lock.isHeld());
        // The wait for the lock is cut to 100 so that each click gives up quickly instead of
        // stalling the test.
        const TLockWaitScope briefWait(*DatabaseHandler, 100);
        window->BtnSaveTableData->click();
        printDialogs.answer(true);
        window->BtnPrintTableData->click();
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(pdf.jobs.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The boxes come in click order, saving first and printing second, and each names what was not
    // done.
    for (const auto& [box, handedOut] : {std::pair{boxes.shown[0], "gespeichert"}, {boxes.shown[1], "gedruckt"}}) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("von einem anderen Programm benutzt"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("nicht %1").arg(QLatin1String(handedOut))));
    }

    // The lock ends with the block above, so this save reads the refused rows again; no cell of
    // the file may be "?".
    dialogs.answer(saved);
    window->BtnSaveTableData->click();
    const QByteArray text = fileBytes(saved);
    EXPECT_TRUE(text.contains(QByteArray::number(secondRun))) << text.toStdString();
    EXPECT_FALSE(text.contains("\"?\"")) << text.toStdString();
}
