/*
 * Tests the result code management window against the run and bag result codes the fixture
 * installs, one catalogue per tab. The fixture class reads each tab's list lines back as barcodes.
 * It selects rows by barcode through the window's cell-select handlers and adds codes as a user
 * would: New, typing, then Add. The tests drive the window's handlers and then check the grid, the
 * enabled commands and the message boxes shown. They also check what ResultCodeManager holds after
 * Apply, Cancel or a log-off. Help, files, modal dialogs and printing are answered by scripted
 * fakes from the fixture.
 */
#include "tests/ui/management/ManagementWindowFixture.h"

#include "data/ResultCodeManagerClass.h"
#include "tests/support/LegacyImportFiles.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedPrintDialogs.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/WindowsColors.h"
#include "ui/management/RecordGridClass.h"
#include "ui/management/ResultCodeManagementWindow.h"

#include <QTemporaryDir>

namespace {

using TTab = TWndResultCodeManagement::TTab;

// The refusal shown for an empty or unusable barcode.
const QString resultCodeBarcodeMessage =
    QStringLiteral("Für einen gültigen Befundcode ist die Angabe eines\r\nBarcodes notwendig!");
// The refusal shown for an empty description.
const QString descriptionMessage =
    QStringLiteral("Für einen gültigen Befundcode ist die Angabe einer\r\nBeschreibung notwendig!");

class ResultCodeManagementWindowTest : public TManagementWindowFixture<TWndResultCodeManagement>
{
protected:
    // The window is created only when the base setup succeeded. On a fatal failure gtest skips the
    // test body, so window is never used unset.
    void SetUp() override
    {
        TManagementWindowFixture::SetUp();
        if (!HasFatalFailure())
            window = std::make_unique<TWndResultCodeManagement>();
    }

    QTableWidget* grid(TTab tab) const
    {
        // The run tab maps to HGRunResultList and any other tab to HGBagResultList.
        return tab == TWndResultCodeManagement::runTab ? window->HGRunResultList : window->HGBagResultList;
    }

    QStringList barcodes(TTab tab) const
    {
        QStringList codes;
        // Each list line is parsed by TResultCodeEditor, so the barcodes come in the order of the
        // window's list lines.
        for (const QString& line : window->listLines(tab))
            codes << TResultCodeEditor::parseEditListLine(line).barcode;
        return codes;
    }

    void select(TTab tab, const QString& barcode)
    {
        // The fixture's selectRow finds the barcode's row and calls the select handler of the tab
        // for it.
        selectRow(barcodes(tab), barcode, [this, tab](int row) {
            return tab == TWndResultCodeManagement::runTab ? window->HGRunResultListSelectCell(row)
                                                           : window->HGBagResultListSelectCell(row);
        });
    }

    void type(const QString& barcode, const QString& description)
    {
        window->EdResultBarcode->setText(barcode);
        window->EdResultDescription->setText(description);
    }

    void addCode(const QString& barcode, const QString& description)
    {
        // The same order of steps a user takes: New clears the entry, typing fills it, Add checks
        // and adds it.
        window->BtnResultNewClick();
        type(barcode, description);
        window->BtnResultAddClick();
    }

    // Which of the state table's commands are enabled.
    std::vector<bool> commandsEnabled() const
    {
        // The order is tab control, barcode edit, Import, list labels, New, Copy, Add, Delete.
        // Every expected vector of eight in the tests follows it.
        std::vector<bool> enabled;
        for (QWidget* command : std::initializer_list<QWidget*>{
                 window->PCtrlResultCodes, window->EdResultBarcode, window->BtnResultImport,
                 window->BtnResultListBarcode, window->BtnResultNew, window->BtnResultCopy, window->BtnResultAdd,
                 window->BtnResultDelete})
            enabled.push_back(command->isEnabled());
        return enabled;
    }

    static QString storedRunDescription(const QString& barcode)
    {
        TRunResultInformation code;
        // A barcode without a run code gives id 0. In that case, as when the read fails, the
        // description is empty.
        code.ID = ResultCodeManager->getRunResultIdByBarcode(barcode);
        if (code.ID == 0 || !ResultCodeManager->getRunResult(code))
            return {};
        return code.DESCRIPTION;
    }

    QString writeFile(const QByteArray& content)
    {
        // Every written file is named Befunde.cfg.
        return TManagementWindowFixture::writeFile(QStringLiteral("Befunde.cfg"), content);
    }
};

constexpr TTab runTab = TWndResultCodeManagement::runTab;
constexpr TTab bagTab = TWndResultCodeManagement::bagTab;

} // namespace

TEST_F(ResultCodeManagementWindowTest, ShowsEachCatalogueOnItsTabAndOpensOnTheTabLastClosed)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Befundcodeverwaltung"));
    EXPECT_EQ(window->activeTab(), runTab);
    EXPECT_EQ(barcodes(runTab), QStringList({"RRC001", "RRC002", "RRC003", "RRC004"}));
    // Four codes give nine rows, so the grid shows more rows than records.
    EXPECT_EQ(grid(runTab)->rowCount(), 9);
    // The title row and the nine rows below it are shown whole.
    EXPECT_GE(grid(runTab)->viewport()->height(), 9 * TRecordGrid::rowHeight);
    EXPECT_EQ(grid(runTab)->item(1, 1)->text(), QStringLiteral("Unwucht während des Laufs"));
    // Row 0 holds the selected first code and row 1 a plain one; the colours are compared as
    // Windows colour values.
    EXPECT_EQ(windowsColorValue(grid(runTab)->item(0, 0)->background().color()), 0x97E4F9);
    EXPECT_EQ(windowsColorValue(grid(runTab)->item(1, 0)->background().color()), 0xFFFFFF);
    EXPECT_EQ(window->EdResultBarcode->text(), QStringLiteral("RRC001"));
    // After opening a filled catalogue, Import and Add are the only disabled commands. The
    // emptied-catalogue test shows Import enabled once no code is left.
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({true, true, false, true, true, true, false, true}));

    // Switching the tab shows the first bag code in the entry.
    window->PCtrlResultCodes->setCurrentIndex(bagTab);
    EXPECT_EQ(window->activeTab(), bagTab);
    EXPECT_EQ(barcodes(bagTab), QStringList({"BRC001", "BRC002", "BRC003", "BRC004"}));
    EXPECT_EQ(window->EdResultDescription->text(), QStringLiteral("Beutel ohne Beanstandung"));
    window->BtnOnlineHelpClick();
    ASSERT_EQ(help.opened.size(), 1);
    EXPECT_TRUE(help.opened[0].endsWith(QStringLiteral(".html#QXResultCodeManagement")));
    // Cancelling rejects the dialog and ends the editing phase of the manager.
    window->BtnCancelOperationClick();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(ResultCodeManager->isEditing());

    // A second window opens on the bag tab that the first was closed on, and shows its first code.
    TWndResultCodeManagement again;
    again.show();
    EXPECT_EQ(again.activeTab(), bagTab);
    EXPECT_EQ(again.EdResultBarcode->text(), QStringLiteral("BRC001"));
    again.PCtrlResultCodes->setCurrentIndex(runTab);
    again.BtnCancelOperationClick();
    // Neither window showed a message box.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ResultCodeManagementWindowTest, TheEntryNeedsABarcodeOfTheReadersSignsAndADescription)
{
    struct Case
    {
        const char* name;
        QString barcode;
        QString description;
        TEnteredData entered;
        QString message;
    };
    // Each case loads RRC001 afresh. Seventeen characters are one too many, while sixteen with
    // blanks and signs pass. An empty description is refused with its own message. The values as
    // loaded count as unchanged.
    const Case cases[] = {
        {"seventeen characters", QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("x"), TEnteredData::Invalid,
         resultCodeBarcodeMessage},
        {"a quote sign", QStringLiteral("RRC\"1"), QStringLiteral("x"), TEnteredData::Invalid, resultCodeBarcodeMessage},
        {"no barcode", QString(), QStringLiteral("x"), TEnteredData::Invalid, resultCodeBarcodeMessage},
        {"no description", QStringLiteral("RRC009"), QString(), TEnteredData::Invalid, descriptionMessage},
        {"sixteen with blanks", QStringLiteral("RRC 12 §#@ (1/2)"), QStringLiteral("x"), TEnteredData::Changed,
         {}},
        {"as loaded", QStringLiteral("RRC001"), QStringLiteral("Lauf ohne Beanstandung"),
         TEnteredData::Unchanged, {}},
    };
    // The editor works inside an editing phase, which is opened here and cancelled after the
    // cases.
    ResultCodeManager->startEditing();
    const auto editor = makeRunResultEditor(*ResultCodeManager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        editor->load(ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC001")));
        EXPECT_EQ(editor->processEnteredData(c.barcode, c.description), c.entered);
        EXPECT_EQ(shownTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A refused entry leaves the edited code alone.
        EXPECT_EQ(editor->edited().BARCODE,
                  c.entered == TEnteredData::Invalid ? QStringLiteral("RRC001") : c.barcode);
    }
    ResultCodeManager->cancelEditing();
}

TEST_F(ResultCodeManagementWindowTest, ABarcodeIsUniqueWithinItsCatalogueOnly)
{
    open();
    window->PCtrlResultCodes->setCurrentIndex(bagTab);
    // A run barcode is accepted on the bag tab, since a barcode is checked for uniqueness within
    // its own catalogue only.
    addCode(QStringLiteral("RRC001"), QStringLiteral("Beutel nachzentrifugieren"));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_FALSE(window->isNewMode(bagTab));
    EXPECT_EQ(barcodes(bagTab), QStringList({"BRC001", "BRC002", "BRC003", "BRC004", "RRC001"}));
    // The added code takes its sorted place after BRC004 and is selected.
    EXPECT_EQ(window->selectedRow(bagTab), 4);
    EXPECT_EQ(window->EdResultDescription->text(), QStringLiteral("Beutel nachzentrifugieren"));

    window->PCtrlResultCodes->setCurrentIndex(runTab);
    // RRC002 already exists among the run codes, so Add is refused and the tab stays in new mode.
    addCode(QStringLiteral("RRC002"), QStringLiteral("Doppelt"));
    EXPECT_EQ(shownTexts(), QStringList({"Der angegebene Barcode für den neuen Laufbefund wird bereits\r\n"
                                         "verwendet! Bitte überprüfen Sie die Eingabe."}));
    EXPECT_TRUE(window->isNewMode(runTab));
    // "Übernehmen" adds the new code too, and is refused in the same way.
    window->BtnApplyChangesClick();
    // The refused Apply keeps the window open.
    EXPECT_TRUE(window->isVisible());
    window->EdResultBarcode->setText(QStringLiteral("RRC005"));
    // With a free barcode, Apply adds the pending new code and accepts the dialog.
    window->BtnApplyChangesClick();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(ResultCodeManager->bagResultBarcodeExists(QStringLiteral("RRC001")));
    EXPECT_EQ(storedRunDescription(QStringLiteral("RRC005")), QStringLiteral("Doppelt"));
}

TEST_F(ResultCodeManagementWindowTest, LeavingATabWritesTheShownCodeOrKeepsTheTabWhenItIsInvalid)
{
    open();
    window->PCtrlResultCodes->setCurrentIndex(bagTab);
    select(bagTab, QStringLiteral("BRC002"));
    window->EdResultDescription->setText(QStringLiteral("Beutel undicht am Schlauch"));
    // Changing the tab writes the edited bag code into the editing data before switching, as
    // readEditBagResult shows.
    window->PCtrlResultCodes->setCurrentIndex(runTab);
    EXPECT_EQ(window->activeTab(), runTab);
    EXPECT_EQ(window->EdResultBarcode->text(), QStringLiteral("RRC001"));
    TBagResultInformation changed;
    changed.ID = ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC002"));
    ASSERT_TRUE(ResultCodeManager->readEditBagResult(changed));
    EXPECT_EQ(changed.DESCRIPTION, QStringLiteral("Beutel undicht am Schlauch"));

    window->PCtrlResultCodes->setCurrentIndex(bagTab);
    // Back on the bag tab, BRC002 is still selected at row 1 and shows the changed description.
    EXPECT_EQ(window->selectedRow(bagTab), 1);
    EXPECT_EQ(window->EdResultDescription->text(), QStringLiteral("Beutel undicht am Schlauch"));
    window->EdResultDescription->clear();
    // With the description emptied, leaving the tab is refused and the tab control is set back to
    // the bag tab.
    window->PCtrlResultCodes->setCurrentIndex(runTab);
    EXPECT_EQ(shownTexts(), QStringList{descriptionMessage});
    EXPECT_EQ(window->activeTab(), bagTab);
    EXPECT_EQ(window->PCtrlResultCodes->currentIndex(), int(bagTab));
    // Nor can another row be chosen.
    EXPECT_FALSE(window->HGBagResultListSelectCell(0));
    EXPECT_EQ(window->selectedRow(bagTab), 1);
}

TEST_F(ResultCodeManagementWindowTest, ADiscardedNewCodeLeavesTheChangeOfTheShownCodeToBeApplied)
{
    open();
    select(runTab, QStringLiteral("RRC003"));
    // New mode enables only the barcode edit and Add, empties the entry, and shows RRC003's row 2
    // in the plain colour.
    window->BtnResultNewClick();
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({false, true, false, false, false, false, true, false}));
    EXPECT_TRUE(window->EdResultBarcode->text().isEmpty());
    EXPECT_EQ(windowsColorValue(grid(runTab)->item(2, 0)->background().color()), 0xFFFFFF);
    type(QStringLiteral("RRC003"), QStringLiteral("Neu"));
    // Stop discards the new code, even one typed with an existing barcode, and shows RRC003 again.
    window->BtnResultStopClick();
    EXPECT_FALSE(window->isNewMode(runTab));
    EXPECT_EQ(window->EdResultBarcode->text(), QStringLiteral("RRC003"));
    window->EdResultDescription->setText(QStringLiteral("Temperatur zu hoch"));
    // Apply stores the changed description of RRC003 and no new code, so the run catalogue still
    // has four barcodes.
    window->BtnApplyChangesClick();
    ASSERT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(storedRunDescription(QStringLiteral("RRC003")), QStringLiteral("Temperatur zu hoch"));
    QStringList stored;
    ResultCodeManager->getRunResultBarcodes(stored);
    EXPECT_EQ(stored.size(), 4);

    // The history of the changed code names both versions and the change.
    window = std::make_unique<TWndResultCodeManagement>();
    open();
    select(runTab, QStringLiteral("RRC003"));
    window->BtnResultHistoryClick();
    const QStringList history = window->textViewer().lines();
    ASSERT_GE(history.size(), 4);
    EXPECT_EQ(history[0], QStringLiteral("Datensatzhistorie für: RRC003"));
    EXPECT_TRUE(history.contains(QStringLiteral("Modifiziert von: System Administrator")));
    // The change line names the field with its old and new value.
    EXPECT_TRUE(history.contains(
        QStringLiteral("description: \"Temperatur außerhalb der Grenzen\" zu \"Temperatur zu hoch\"")));
    EXPECT_TRUE(history.last().startsWith(QStringLiteral("Angelegt von: ")));
    saveWindowPicture(window->textViewer(), QStringLiteral("history"));

    // A code not stored yet has none.
    addCode(QStringLiteral("RRC010"), QStringLiteral("Neu"));
    window->BtnResultHistoryClick();
    EXPECT_EQ(shownTexts(), QStringList{noHistoryText()});
}

TEST_F(ResultCodeManagementWindowTest, LabelsOfTheTabsCodesPrintInBarcodeOrder)
{
    QTemporaryDir output;
    TPdfPrinter pdf(output.path());
    TScriptedPrintDialogs printDialogs;
    open();
    addCode(QStringLiteral("RRC000"), QStringLiteral("Lauf wiederholt"));
    // The run catalogue holds five codes after the add.
    ASSERT_EQ(window->listLines(runTab).size(), 5);
    // The label window answers its print dialog and prints to the PDF printer set up above.
    modalDialogs.answer([&](QDialog& dialog) {
        saveWindowPicture(dialog, QStringLiteral("labels"));
        printDialogs.answer(true);
        static_cast<TWndBarcode&>(dialog).BtnDrucken->click();
    });
    window->BtnResultListBarcodeClick();
    ASSERT_EQ(pdf.jobs.size(), 1);
    // The labels follow barcode order, RRC000 first, not the order of the descriptions.
    EXPECT_EQ(pdfLines(pdf.jobs[0]),
              QStringList({"Lauf wiederholt", "Lauf ohne Beanstandung", "Unwucht während des Laufs",
                           "Temperatur außerhalb der Grenzen", "Lauf vorzeitig abgebrochen"}));

    // One label of the shown code; none without a barcode.
    QStringList labels;
    // From here on, each label window only records its alternative text.
    modalDialogs.answer([&](QDialog& dialog) {
        labels << dialog.findChild<QLineEdit*>(QStringLiteral("EdAlternativText"))->text();
    });
    select(runTab, QStringLiteral("RRC002"));
    window->BtnSingleResultBarcodeClick();
    window->EdResultBarcode->clear();
    window->BtnSingleResultBarcodeClick();
    EXPECT_EQ(modalDialogs.shown, QStringList({"WndBarcode", "WndBarcode"}));
    EXPECT_EQ(labels, QStringList({"Unwucht während des Laufs"}));
}

TEST_F(ResultCodeManagementWindowTest, AnEmptiedCatalogueTakesTheCodesOfAnOldFile)
{
    open();
    // Delete removes the shown code, and the next code is shown afterwards. The confirmations
    // therefore name RRC001 to RRC004 in turn.
    for (const QString& name : {QStringLiteral("RRC001 / Lauf ohne Beanstandung"),
                                QStringLiteral("RRC002 / Unwucht während des Laufs"),
                                QStringLiteral("RRC003 / Temperatur außerhalb der Grenzen"),
                                QStringLiteral("RRC004 / Lauf vorzeitig abgebrochen")}) {
        boxes.answer(TMessageAnswer::Yes);
        window->BtnResultDeleteClick();
        EXPECT_EQ(boxes.shown.back().text,
                  QStringLiteral("Soll der angezeigte Datensatz des Befundcodes\r\n\r\n%1\r\n\r\n"
                                 "wirklich aus der Datenbank gelöscht werden?")
                      .arg(name));
    }
    boxes.shown.clear();
    EXPECT_TRUE(window->listLines(runTab).isEmpty());
    // An emptied catalogue enables only the tab control, Import and New.
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({true, false, true, false, true, false, false, false}));
    EXPECT_TRUE(window->EdResultBarcode->text().isEmpty());

    // A file of an unknown version is refused as a whole.
    fileDialogs.answer(writeFile(cfgFileWithRunCodes({{QStringLiteral("X1"), QStringLiteral("x")}}, 9)));
    window->BtnResultImportClick();
    EXPECT_EQ(shownTexts(), QStringList({"Bei der Bearbeitung der Befundcodes ist ein Fehler aufgetreten!\r\n"
                                         "Der Fehlercode lautet: 60001"}));
    EXPECT_EQ(fileDialogs.shown.back().request.filter,
              QStringLiteral("Konfigurationsdateien (*.cfg)|*.cfg|Alle Dateien (*.*)|*.*"));
    boxes.shown.clear();

    // A code that the file repeats is left out without a message.
    fileDialogs.answer(writeFile(cfgFileWithRunCodes({{QStringLiteral("RRC101"), QStringLiteral("Alt 1")},
                                                      {QStringLiteral("RRC100"), QStringLiteral("Alt 0")},
                                                      {QStringLiteral("RRC101"), QStringLiteral("Alt 1")}})));
    window->BtnResultImportClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(barcodes(runTab), QStringList({"RRC100", "RRC101"}));
    EXPECT_EQ(window->EdResultBarcode->text(), QStringLiteral("RRC100"));
    // The import leaves the bag catalogue at its four codes.
    EXPECT_EQ(barcodes(bagTab).size(), 4);
    // The imported codes reach the database only through Apply.
    window->BtnApplyChangesClick();
    QStringList stored;
    ResultCodeManager->getRunResultBarcodes(stored);
    EXPECT_EQ(stored, QStringList({"RRC100", "RRC101"}));
}

TEST_F(ResultCodeManagementWindowTest, TheAutomaticLogOffDiscardsThePhase)
{
    // The answer runs while the window is shown modally. It edits the shown code, starts a new one
    // and logs off, which rejects the dialog, ends editing and keeps the stored description.
    modalDialogs.answer([&](QDialog&) {
        EXPECT_TRUE(ResultCodeManager->isEditing());
        window->EdResultDescription->setText(QStringLiteral("Anders"));
        window->BtnResultNewClick();
        window->closeByAutoLogOff();
    });
    EXPECT_EQ(window->execute(), QDialog::Rejected);
    EXPECT_EQ(modalDialogs.shown, QStringList{"WndResultCodeManagement"});
    EXPECT_FALSE(ResultCodeManager->isEditing());
    EXPECT_EQ(storedRunDescription(QStringLiteral("RRC001")), QStringLiteral("Lauf ohne Beanstandung"));
}
