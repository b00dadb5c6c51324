// The run import selector: protocol files chosen from a folder, imported, and coloured by
// the outcome that each file's notice brings; and the list's rules on their own.
#include "tests/comm/runimport/RunImportFixture.h"

#include "ui/evaluation/RunImportFileListClass.h"
#include "ui/evaluation/RunImportSelectorWindow.h"
#include "ui/main/TextMessageWindow.h"

#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr TColor openColour = 0xFFFFFF;
constexpr TColor importedColour = 0xA4E4B1;
constexpr TColor failedColour = 0x807CFF;
constexpr TColor selectedColour = 0x97E4F9;

class RunImportSelectorWindowTest : public RunImportFixture
{
protected:
    void SetUp() override
    {
        RunImportFixture::SetUp();
        if (HasFatalFailure())
            return;
        window = std::make_unique<TWndRunImportSelector>();
        window->show();
        window->selectFileListDirectory(filesFolder());
    }

    void TearDown() override
    {
        window.reset();
        RunImportFixture::TearDown();
    }

    // Selects the named files in the file list and presses "Dateien hinzufügen".
    void addFiles(const QStringList& names)
    {
        window->LsFileListView->clearSelection();
        for (const QString& name : names) {
            const auto items = window->LsFileListView->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << name.toStdString();
            items.front()->setSelected(true);
        }
        boxes.shown.clear();
        window->BtnAddFilesToList->click();
    }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = window->HgFileList->item(row - 1, column);
        return item ? item->text() : QString();
    }

    TColor colour(int row, int column) const
    {
        const QTableWidgetItem* item = window->HgFileList->item(row - 1, column);
        return item ? windowsColorValue(item->background().color()) : -1;
    }

    QString lastBox() const { return boxes.shown.empty() ? QString() : boxes.shown.back().text; }

    std::unique_ptr<TWndRunImportSelector> window;
};

TEST_F(RunImportSelectorWindowTest, ImportsChosenFilesAndColoursEachByItsNotice)
{
    QStringList later = goodProtocol();
    later[1].replace(QStringLiteral("1405"), QStringLiteral("1630"));
    QStringList unknownPeople = goodProtocol();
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
    ASSERT_EQ(window->LsFileListView->count(), 4);

    EXPECT_FALSE(window->BtnImportSelectedFiles->isEnabled());
    addFiles({"d_broken.QXP", "b_enciphered.QXP", "a_plain.QXP", "c_unknown.VXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurden 4 neue Dateien zur Liste hinzugefügt."));
    EXPECT_EQ(window->HgFileList->rowCount(), 9);
    EXPECT_EQ(window->fileList().paths(),
              (QStringList{filesFolder() + "a_plain.QXP", filesFolder() + "b_enciphered.QXP",
                           filesFolder() + "c_unknown.VXP", filesFolder() + "d_broken.QXP"}));
    EXPECT_EQ(cell(4, 0), QStringLiteral("4"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("d_broken.QXP"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("offen"));
    EXPECT_EQ(colour(4, 2), openColour);

    // While the import runs, no file can be added: the notices name files by their place.
    bool addableDuringImport = true;
    QTimer::singleShot(0, window.get(), [&] { addableDuringImport = window->BtnAddFilesToList->isEnabled(); });
    window->BtnImportSelectedFiles->click();
    EXPECT_FALSE(addableDuringImport);
    EXPECT_TRUE(window->BtnAddFilesToList->isEnabled());
    EXPECT_FALSE(window->BtnImportSelectedFiles->isEnabled());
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
        EXPECT_EQ(colour(row, 1), openColour);
    }

    // Why the third file failed: the loading user and the product are unknown.
    window->HgFileListSelectCell(3);
    EXPECT_EQ(colour(3, 2), selectedColour);
    ASSERT_TRUE(window->BtnImportStatusInfo->isEnabled());
    window->BtnImportStatusInfo->click();
    EXPECT_TRUE(window->textViewer().isVisible());
    EXPECT_EQ(window->textViewer().lines(),
              (QStringList{"Beim Import der Datei c_unknown.VXP sind folgende Fehler aufgetreten:",
                           "Der in der Protokoll aufgeführte Anwender für das Beladen der Zentrifuge ist nicht in "
                           "der Datenbank enthalten.",
                           "Das in der Protokolldatei aufgeführte Produkt ist nicht in der Datenbank enthalten."}));
    window->HgFileListSelectCell(1);
    EXPECT_FALSE(window->BtnImportStatusInfo->isEnabled());
    window->HgFileListSelectCell(1);
    EXPECT_EQ(window->fileList().selectedRow(), 0);
    window->HgFileListSelectCell(5);
    EXPECT_EQ(window->fileList().selectedRow(), 0);

    // The next showing starts empty; a file imported before is not taken again.
    window->BtnCloseImportWindow->click();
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
    window->BtnImportSelectedFiles->click();
    addFiles({"b_same_run.QXP"});
    window->BtnImportSelectedFiles->click();
    EXPECT_EQ(newRunIds().size(), 1u);
    EXPECT_EQ(cell(1, 2), QStringLiteral("importiert"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("importiert"));

    // Both count as imported from now on.
    window->BtnCloseImportWindow->click();
    window = std::make_unique<TWndRunImportSelector>();
    window->show();
    window->selectFileListDirectory(filesFolder());
    addFiles({"a_plain.QXP", "b_same_run.QXP"});
    EXPECT_EQ(lastBox(), QStringLiteral("Es wurden keine neue Dateien zur Liste hinzugefügt."));
}

TEST(RunImportFileList, TheGridGrowsWithTheFilesFromTenRows)
{
    QTemporaryDir importFolder;
    struct GridCase
    {
        int files;
        int rows;
    };
    for (const GridCase c : {GridCase{0, 10}, GridCase{3, 10}, GridCase{9, 10}, GridCase{12, 13}}) {
        SCOPED_TRACE(c.files);
        TRunImportFileList list;
        QStringList paths;
        for (int i = 0; i < c.files; ++i)
            paths << QStringLiteral("/protokolle/%1.QXP").arg(i);
        EXPECT_EQ(list.addFiles(paths, importFolder.path()), c.files);
        EXPECT_EQ(list.gridRowCount(), c.rows);
    }
}

TEST(RunImportFileList, AFailureWithoutATextShowsTheHeadingAlone)
{
    QTemporaryDir importFolder;
    TRunImportFileList list;
    list.addFiles({QStringLiteral("/protokolle/lauf.QXP")}, importFolder.path());
    list.setState(0, risEventTime);
    EXPECT_EQ(list.statusText(0), QStringLiteral("Fehler"));
    EXPECT_EQ(list.failureReport(0),
              QStringLiteral("Beim Import der Datei lauf.QXP sind folgende Fehler aufgetreten:\r\n"));
    list.setState(0, risNoProcessSection | risEncryptedLayer);
    EXPECT_EQ(list.failureReport(0),
              QStringLiteral("Beim Import der Datei lauf.QXP sind folgende Fehler aufgetreten:\r\n"
                             "Die verschlüsselte Protokolldatei konnte nicht von der Importfunktion entschlüsselt "
                             "werden.\r\n"
                             "Die Protokolldatei enthält keine Prozessdaten. Eine Auswertung ist\r\ndaher nicht "
                             "möglich.\r\n"));
}

} // namespace
