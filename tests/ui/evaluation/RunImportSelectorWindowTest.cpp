// The run import selector: protocol files chosen from a folder, imported, and coloured by
// the outcome that each file's notice brings; and the list's rules on their own.
#include "tests/comm/runimport/RunImportFixture.h"
#include "tests/support/DownloadedRunsReply.h"

#include "comm/RealtimeDataManagerClass.h"
#include "ui/evaluation/RunImportFileListClass.h"
#include "ui/evaluation/RunImportSelectorWindow.h"
#include "ui/main/TextMessageWindow.h"

#include <QTemporaryDir>
#include <QTimer>

namespace {

// Expected background values of a state cell, as windowsColorValue integers, so they can be
// compared directly with what colour() returns.
constexpr TColor openColour = 0xFFFFFF;
constexpr TColor importedColour = 0xA4E4B1;
constexpr TColor failedColour = 0x807CFF;
constexpr TColor selectedColour = 0x97E4F9;

// Before each test a window is opened on the fixture's files folder, so every test begins with
// that folder's protocol files in the list view.
class RunImportSelectorWindowTest : public RunImportFixture
{
protected:
    void SetUp() override
    {
        RunImportFixture::SetUp();
        // If the base setup failed an ASSERT, no window is made and the test body still runs
        // against a null window; the fatal failure has already been recorded.
        if (HasFatalFailure())
            return;
        window = std::make_unique<TWndRunImportSelector>();
        window->show();
        window->selectFileListDirectory(filesFolder());
    }

    void TearDown() override
    {
        // The window is destroyed first, while everything the base fixture set up is still alive.
        window.reset();
        RunImportFixture::TearDown();
    }

    // Selects the named files in the file list and presses "Dateien hinzufügen".
    void addFiles(const QStringList& names)
    {
        // Clearing the selection first makes the click add only the named files. If a name is
        // missing or appears twice, the ASSERT returns from this helper before the button is
        // pressed, and the test goes on without the files.
        window->LsFileListView->clearSelection();
        for (const QString& name : names) {
            const auto items = window->LsFileListView->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << name.toStdString();
            items.front()->setSelected(true);
        }
        // The box list is emptied before the click, so lastBox reports only the message from this
        // addition.
        boxes.shown.clear();
        window->BtnAddFilesToList->click();
    }

    QString cell(int row, int column) const
    {
        // Rows are 1-based here, as the grid numbers them; a missing item gives an empty string.
        const QTableWidgetItem* item = window->HgFileList->item(row - 1, column);
        return item ? item->text() : QString();
    }

    TColor colour(int row, int column) const
    {
        const QTableWidgetItem* item = window->HgFileList->item(row - 1, column);
        // A missing item gives -1, which none of the colour constants equals, so an expected
        // colour on an empty cell fails.
        return item ? windowsColorValue(item->background().color()) : -1;
    }

    QString lastBox() const { return boxes.shown.empty() ? QString() : boxes.shown.back().text; }

    // A new window on the folder, for the program objects that a restart made.
    void reopenWindow(const QString& folder)
    {
        window = std::make_unique<TWndRunImportSelector>();
        window->show();
        window->selectFileListDirectory(folder);
    }

    // Selects the files, presses "Laufdaten importieren" and gives the new rows' states.
    QStringList importFiles(const QStringList& names)
    {
        // New rows follow the ones already listed: with two files in the list, first is 3, and
        // importing one file reads only row 3.
        const int first = window->fileList().count() + 1;
        addFiles(names);
        window->BtnImportSelectedFiles->click();
        QStringList states;
        for (int row = first; row < first + names.size(); ++row)
            states << cell(row, 2);
        return states;
    }

    std::unique_ptr<TWndRunImportSelector> window;
};

TEST_F(RunImportSelectorWindowTest, ImportsChosenFilesAndColoursEachByItsNotice)
{
    QStringList later = goodProtocol();
    later[1].replace(QStringLiteral("1405"), QStringLiteral("1630"));
    QStringList unknownPeople = goodProtocol();
    // The loading user and the product become barcodes that are not in the database; the failure
    // report checked further down lists both of them.
    unknownPeople[1].replace(QStringLiteral("USR001;USR002;PRG001"), QStringLiteral("NIEMAND;USR002;PRG999"));
    QList<QByteArray> broken = writer->encipher(bytesOf(goodProtocol()));
    const QByteArray checksum = TEncipheredRunFileWriter::checksumLine(broken);
    broken[3][2] = broken[3][2] == 'A' ? 'B' : 'A';
    writePlain(QStringLiteral("a_plain.QXP"), goodProtocol());
    writeEnciphered(QStringLiteral("b_enciphered.QXP"), later);
    writePlain(QStringLiteral("c_unknown.VXP"), unknownPeople);
    writeProtocol(QStringLiteral("d_broken.QXP"), TEncipheredRunFileWriter::joined(broken + QList{checksum}));
    writePlain(QStringLiteral("e_other.txt"), goodProtocol());
    window->selectFileListDirectory(filesFolder());
    // Four files, not five: e_other.txt is not offered in the list.
    ASSERT_EQ(window->LsFileListView->count(), 4);

    EXPECT_FALSE(window->BtnImportSelectedFiles->isEnabled());
    addFiles({"d_broken.QXP", "b_enciphered.QXP", "a_plain.QXP", "c_unknown.VXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurden 4 neue Dateien zur Liste hinzugefügt."));
    EXPECT_EQ(window->HgFileList->rowCount(), 9);
    // The list is sorted by path, whatever order the files were selected in.
    EXPECT_EQ(window->fileList().paths(),
              (QStringList{filesFolder() + "a_plain.QXP", filesFolder() + "b_enciphered.QXP",
                           filesFolder() + "c_unknown.VXP", filesFolder() + "d_broken.QXP"}));
    EXPECT_EQ(cell(4, 0), QStringLiteral("4"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("d_broken.QXP"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("offen"));
    EXPECT_EQ(colour(4, 2), openColour);

    // While the import runs, no file can be added: the notices name files by their place.
    bool addableDuringImport = true;
    // A zero timer fires only when the import hands control to the event loop, so it reads the add
    // button while the click is still being handled. It does not read the state before the import
    // or after it.
    QTimer::singleShot(0, window.get(), [&] { addableDuringImport = window->BtnAddFilesToList->isEnabled(); });
    window->BtnImportSelectedFiles->click();
    EXPECT_FALSE(addableDuringImport);
    EXPECT_TRUE(window->BtnAddFilesToList->isEnabled());
    EXPECT_FALSE(window->BtnImportSelectedFiles->isEnabled());
    // Only a and b are stored; c fails on its unknown user and product, and d on its broken
    // checksum.
    EXPECT_EQ(newRunIds().size(), 2u);
    const struct
    {
        const char* status;
        TColor colour;
    } expected[] = {{"importiert", importedColour},
                    {"importiert", importedColour},
                    {"Fehler", failedColour},
                    {"Fehler", failedColour}};
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, 2), QString::fromUtf8(expected[row - 1].status));
        EXPECT_EQ(colour(row, 2), expected[row - 1].colour);
        // Only the state column is coloured by the outcome; the name column keeps its open colour.
        EXPECT_EQ(colour(row, 1), openColour);
    }

    // Why the third file failed: the loading user and the product are unknown.
    window->HgFileListSelectCell(3);
    // Selecting a row colours its state cell with the selection colour in place of the failure
    // colour.
    EXPECT_EQ(colour(3, 2), selectedColour);
    ASSERT_TRUE(window->BtnImportStatusInfo->isEnabled());
    window->BtnImportStatusInfo->click();
    EXPECT_TRUE(window->textViewer().isVisible());
    EXPECT_EQ(window->textViewer().lines(),
              (QStringList{"Beim Import der Datei c_unknown.VXP sind folgende Fehler aufgetreten:",
                           "Der in der Protokoll aufgeführte Anwender für das Beladen der Zentrifuge ist nicht in "
                           "der Datenbank enthalten.",
                           "Das in der Protokolldatei aufgeführte Produkt ist nicht in der Datenbank enthalten."}));
    // The info button is enabled only for a failed row. Selecting the same row a second time, or
    // selecting row 5 below the last file, leaves selectedRow at 0.
    window->HgFileListSelectCell(1);
    EXPECT_FALSE(window->BtnImportStatusInfo->isEnabled());
    window->HgFileListSelectCell(1);
    EXPECT_EQ(window->fileList().selectedRow(), 0);
    window->HgFileListSelectCell(5);
    EXPECT_EQ(window->fileList().selectedRow(), 0);

    // The next showing starts empty; a file imported before is not taken again.
    window->BtnCloseImportWindow->click();
    // Closing accepts the dialog, and the next showing starts with an empty list. a_plain.QXP is
    // refused because it was imported before. c_unknown.VXP failed, so it is accepted once, and
    // adding it a second time is refused because it is already in the list.
    EXPECT_EQ(window->result(), QDialog::Accepted);
    window->show();
    EXPECT_EQ(window->fileList().count(), 0);
    addFiles({"a_plain.QXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurden keine neue Dateien zur Liste hinzugefügt."));
    addFiles({"a_plain.QXP", "c_unknown.VXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurde eine neue Datei zur Liste hinzugefügt."));
    addFiles({"c_unknown.VXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurden keine neue Dateien zur Liste hinzugefügt."));
    EXPECT_TRUE(window->BtnImportSelectedFiles->isEnabled());
}

// "Laufdaten importieren" reads the whole list each time: a second click after more files
// were added stores no run a second time, nor one whose protocol came under another name.
TEST_F(RunImportSelectorWindowTest, ImportingTheListAgainStoresEachRunOnce)
{
    writePlain(QStringLiteral("a_plain.QXP"), goodProtocol());
    writeEnciphered(QStringLiteral("b_same_run.QXP"), goodProtocol());
    window->selectFileListDirectory(filesFolder());
    addFiles({"a_plain.QXP"});
    // Each click imports the whole list, so the second click reads a_plain.QXP again;
    // b_same_run.QXP holds the same protocol in its enciphered form. Both rows show "importiert",
    // yet only one run is stored.
    window->BtnImportSelectedFiles->click();
    addFiles({"b_same_run.QXP"});
    window->BtnImportSelectedFiles->click();
    EXPECT_EQ(newRunIds().size(), 1u);
    EXPECT_EQ(cell(1, 2), QStringLiteral("importiert"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("importiert"));

    // Both count as imported from now on.
    window->BtnCloseImportWindow->click();
    // A new window with a new list still refuses both files, because each counts as imported.
    window = std::make_unique<TWndRunImportSelector>();
    window->show();
    window->selectFileListDirectory(filesFolder());
    addFiles({"a_plain.QXP", "b_same_run.QXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurden keine neue Dateien zur Liste hinzugefügt."));
}

// Runs of one centrifuge with the same minute and bags are different runs when anything else
// their protocols hold differs: each is stored, with its value file.  Only the same run, its
// bags listed in another order, is not stored again.
TEST_F(RunImportSelectorWindowTest, RunsOfOneMinuteAndBagsAreStoredUnlessTheyAreTheSameRun)
{
    // Each entry replaces one line of the good protocol. j only swaps the order of the two bags,
    // which is the same run, so it adds nothing to runs; the other eight each add one, giving 9
    // stored runs.
    const struct
    {
        const char* file;
        int line;
        const char* text;
        bool anotherRun;
    } protocols[] = {
        {"b_other_error.QXP", 8, "00'05'30;E-14;Unwucht", true},
        {"c_error_later.QXP", 8, "00'05'40;E-12;Unwucht", true},
        {"d_review_instead.QXP", 8, "00'05'30;F-12;Drehzahlfehler;250rpm", true},
        {"e_other_values.QXP", 6, "00'00'10;1250;21", true},
        {"f_other_product.QXP", 1, "Velocor K4;00000001;USR001;USR002;PRG002;B001;B002;010520231405", true},
        {"g_other_user.QXP", 1, "Velocor K4;00000001;USR003;USR002;PRG001;B001;B002;010520231405", true},
        {"h_other_result.QXP", 10, "B001;BRC002;Sonstiges", true},
        {"i_result_other_bag.QXP", 10, "B002;BRC001;Gerinnsel", true},
        {"j_same_run.QXP", 1, "Velocor K4;00000001;USR001;USR002;PRG001;B002;B001;010520231405", false},
    };
    writePlain(QStringLiteral("a_first.QXP"), goodProtocol());
    QStringList names{QStringLiteral("a_first.QXP")};
    std::size_t runs = 1;
    for (const auto& protocol : protocols) {
        QStringList lines = goodProtocol();
        lines[protocol.line] = QString::fromUtf8(protocol.text);
        writePlain(QString::fromLatin1(protocol.file), lines);
        names << QString::fromLatin1(protocol.file);
        runs += protocol.anotherRun ? 1 : 0;
    }
    window->selectFileListDirectory(filesFolder());

    EXPECT_EQ(importFiles(names), QStringList(names.size(), QStringLiteral("importiert")));
    EXPECT_EQ(newRunIds().size(), runs);
    // Each stored run writes one value file into the month's folder, so the count of files equals
    // the count of runs.
    EXPECT_EQ(std::size_t(QDir(dataFolder() + "RunData/2023-05").entryList(QDir::Files).size()), runs);
}

// Changing an instrument in the instrument window gives it a new row each time; a protocol
// of a run stored before is still that run's protocol.
TEST_F(RunImportSelectorWindowTest, AProtocolReadInAgainAfterInstrumentChangesIsStoredOnce)
{
    writePlain(QStringLiteral("a_first.QXP"), goodProtocol());
    writeEnciphered(QStringLiteral("b_again.VXP"), goodProtocol());
    window->selectFileListDirectory(filesFolder());
    ASSERT_EQ(importFiles({"a_first.QXP"}), QStringList{"importiert"});
    ASSERT_EQ(newRunIds().size(), 1u);

    const qint64 first = InstrumentManager->getInstrumentIdBySerialNumber(QStringLiteral("00000001"));
    const qint64 second =
        changeInstrument(first, [](TInstrumentInformation& i) { i.DESCRIPTION = QStringLiteral("Raum 2"); });
    changeInstrument(second, [](TInstrumentInformation& i) { i.OPERATION_MODE = 2; });
    EXPECT_EQ(importFiles({"b_again.VXP"}), QStringList{"importiert"});
    EXPECT_EQ(newRunIds().size(), 1u);
}

// A network run keeps the seconds of its start, its protocol only the minute: read back in,
// whatever the protocol's time stamps, it is the run stored already.
TEST_F(RunImportSelectorWindowTest, ANetworkRunReadBackFromItsProtocolIsStoredOnce)
{
    // Each time stamp style gets its own log folder, start hour and bag numbers, so every pass
    // stores exactly one new network run and writes exactly one protocol.
    for (int style = 0; style <= 3; ++style) {
        SCOPED_TRACE(style);
        const QString folder = commonData() + QStringLiteral("runlogs/%1/").arg(style);
        // The window is dropped before reconfigure replaces the program objects, and reopenWindow
        // later builds a new one against the new objects.
        window.reset();
        reconfigure([&](TProgramConfiguration& configuration) {
            configuration.systemConfig.useWinSeparator = false;
            configuration.systemConfig.listSeparator = u';';
            configuration.runLogFileConfig.createFile = true;
            configuration.runLogFileConfig.directory = folder;
            configuration.runLogFileConfig.timeStampStyle = std::int8_t(style);
        });
        const qint64 instrument = networkInstrumentId();
        RealtimeDataManager->addInstrument(instrument);
        const QByteArray number = QByteArray::number(style);
        const TDownloadedRun entry =
            stoppedRun(20 + style, ProductManager->getProductIdByBarcode(QStringLiteral("PRG001")),
                       {{"N" + number, 0}, {"M" + number, 0}}, encodeDateTime(2024, 3, 5, 14 + style, 5, 37));
        ASSERT_TRUE(RealtimeDataManager->storeRunsReply(runsReply({entry}), instrument));
        RealtimeDataManager->importDownloadedRuns(instrument);
        // Each pass adds one run, so after style n there are n + 1 runs; reading the protocol back
        // must leave that count unchanged.
        ASSERT_EQ(newRunIds().size(), std::size_t(style) + 1);
        const QStringList protocols = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(protocols.size(), 1);

        reopenWindow(folder);
        EXPECT_EQ(importFiles(protocols), QStringList{"importiert"});
        EXPECT_EQ(newRunIds().size(), std::size_t(style) + 1);
    }
}

TEST(RunImportFileList, TheGridGrowsWithTheFilesFromTenRows)
{
    QTemporaryDir importFolder;
    struct GridCase
    {
        int files;
        int rows;
    };
    // The cases match one row more than the number of files, but never fewer than ten: 9 files
    // give 10 rows and 12 files give 13.
    for (const GridCase c : {GridCase{0, 10}, GridCase{3, 10}, GridCase{9, 10}, GridCase{12, 13}}) {
        SCOPED_TRACE(c.files);
        TRunImportFileList list;
        QStringList paths;
        for (int i = 0; i < c.files; ++i)
            paths << QStringLiteral("/protokolle/%1.QXP").arg(i);
        // addFiles returns how many files were added, and all of these paths are new.
        EXPECT_EQ(list.addFiles(paths, importFolder.path()), c.files);
        EXPECT_EQ(list.gridRowCount(), c.rows);
    }
}

TEST(RunImportFileList, AFailureWithoutATextShowsTheHeadingAlone)
{
    QTemporaryDir importFolder;
    TRunImportFileList list;
    list.addFiles({QStringLiteral("/protokolle/lauf.QXP")}, importFolder.path());
    // This state counts as a failure but has no text of its own, so the report is only its
    // heading. Every line ends in \r\n.
    list.setState(0, risEventTime);
    EXPECT_EQ(list.statusText(0), QStringLiteral("Fehler"));
    EXPECT_EQ(list.failureReport(0),
              QStringLiteral("Beim Import der Datei lauf.QXP sind folgende Fehler aufgetreten:\r\n"));
    // Flags are combined with OR. The report lists the encrypted-layer text before the
    // no-process-section text, and the latter keeps its own line break.
    list.setState(0, risNoProcessSection | risEncryptedLayer);
    EXPECT_EQ(list.failureReport(0),
              QStringLiteral("Beim Import der Datei lauf.QXP sind folgende Fehler aufgetreten:\r\n"
                             "Die verschlüsselte Protokolldatei konnte nicht von der Importfunktion entschlüsselt "
                             "werden.\r\n"
                             "Die Protokolldatei enthält keine Prozessdaten. Eine Auswertung ist\r\ndaher nicht "
                             "möglich.\r\n"));
}

} // namespace
