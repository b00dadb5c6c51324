/*
 * Drives the product management window over an installed program by pressing its buttons and
 * setting its inputs directly. It checks the texts that the scripted message boxes record, which
 * inputs are enabled or visible, and what reaches the database. The helpers read row colours and
 * command states, delete every listed product, count active products in the database and type a
 * new product's identity. Counts such as eight listed and nine active products rest on the
 * installed products, among them NONE, which is stored but never listed.
 */
#include "tests/ui/management/ProductWindowFixture.h"

#include "data/DatabaseHandlerClass.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/LegacyRecordBytes.h"
#include "ui/main/WindowsColors.h"

#include <QFile>
#include <QLineEdit>

namespace {

// The three texts are compared whole, CR LF breaks included, so any change to the window's wording
// or wrapping fails these tests.
const QString setValueMessage = QStringLiteral("Bei der Überprüfung der eingegebenen Sollwerte wurde ein\r\n"
                                               "Fehler festgestellt. Die fehlerhafte Eingabe wird nach dem\r\n"
                                               "Schließen dieses Dialogs angezeigt.");
const QString limitsMessage =
    QStringLiteral("Bei der Überprüfung der eingegebenen Grenzwerte wurde ein Fehler festgestellt.\r\n"
                   "Die fehlerhafte Eingabe wird nach dem Schließen dieses Dialogs angezeigt.");
const QString stepRunMessage = QStringLiteral("Für einen StepRun müssen mindestens drei Schritte definiert\r\n"
                                              "werden. Der letzte Schritt ist dabei die finale Bremsphase.\r\n"
                                              "Die maximale Anzahl an Schritten beträgt 30.");

class ProductManagementWindowTest : public TProductWindowFixture<TInstalledProgramFixture>
{
protected:
    // Reads the background of the row's first cell back as the program's colour value. This lets
    // tests compare rows against plain numbers such as 0x97E4F9.
    TColor rowColour(int row) const
    {
        return windowsColorValue(window->HGProductList->item(row, 0)->background().color());
    }

    // The enabled state of the commands that the screen states switch.
    std::vector<bool> commandsEnabled() const
    {
        // The order here is the order of every expected vector in the tests: list, description,
        // centrifuge, copy, new, import, add, stop.
        std::vector<bool> enabled;
        for (QWidget* command : std::initializer_list<QWidget*>{
                 window->HGProductList, window->EdDescription, window->CbCentrifuge, window->BtnProductCopy,
                 window->BtnProductNew, window->BtnProductImport, window->BtnProductAdd, window->BtnProductStop})
            enabled.push_back(command->isEnabled());
        return enabled;
    }

    void deleteEveryProduct()
    {
        // Each delete asks first, so a Yes is queued before each press. The loop relies on every
        // delete shortening the list.
        while (!window->listLines().isEmpty()) {
            boxes.answer(TMessageAnswer::Yes);
            window->BtnProductDeleteClick();
        }
    }

    static int activeProducts()
    {
        // Asks the database rather than the window, so it counts only what was applied. A stored
        // but unlisted product such as NONE counts too.
        TProductsDataArray products;
        EXPECT_TRUE(DatabaseHandler->getActiveProducts(products));
        return int(products.size());
    }

    // Hides the fixture's member writeFile, which places a bare name in its own folder. This one
    // takes a full path, and if the file cannot be opened it records a fatal failure and returns
    // without writing.
    static void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A new product of the Meridane 200 emulating a Tarvex S, with its identity typed.
    void typeNewMeridaneProduct()
    {
        // New mode comes first, so the centrifuge, emulation and identity choices apply to the new
        // product and not to the selected one.
        window->BtnProductNewClick();
        choose(window->CbCentrifuge, QStringLiteral("Meridane 200"));
        // This emulation choice is what the step-run test later reads back as emulation type 3.
        choose(window->CbEmulation, QStringLiteral("Tarvex S"));
        window->EdDescription->setText(QStringLiteral("Plasma, drei Stufen"));
        window->EdBarcode->setText(QStringLiteral("PRG100"));
        window->EdScreenName->setText(QStringLiteral("Stufen 3"));
    }
};

} // namespace

TEST_F(ProductManagementWindowTest, ShowsTheProductsWithTheFirstSelected)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Herstellungsvorgabenverwaltung"));
    // A fixed size, as are layout positions such as the temperature input's y below.
    EXPECT_EQ(window->size(), QSize(716, 699));
    // The product "NONE" is never listed.
    ASSERT_EQ(window->listLines().size(), 8);
    EXPECT_EQ(window->HGProductList->item(0, 0)->text(), QStringLiteral("PRG001"));
    EXPECT_EQ(window->HGProductList->item(1, 2)->text(), QStringLiteral("Velocor K4"));
    // The selected first row is tinted, while the others stay white.
    EXPECT_EQ(rowColour(0), 0x97E4F9);
    EXPECT_EQ(rowColour(1), 0xFFFFFF);
    // In browse mode the list, description, centrifuge, copy and new are usable, while import, add
    // and stop are not.
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({true, true, true, true, true, false, false, false}));
    EXPECT_EQ(window->EdScreenName->text(), QStringLiteral("Kurzlauf"));
    EXPECT_EQ(window->CbCentrifuge->currentText(), QStringLiteral("Velocor K4"));
    EXPECT_EQ(window->CbRotor->currentText(), QStringLiteral("3149"));
    EXPECT_EQ(window->CbBucket->currentText(), QStringLiteral("8205"));
    EXPECT_FALSE(window->CbEmulation->isEnabled());
    // Colours are for network centrifuges.
    EXPECT_FALSE(window->CbColor->isEnabled());
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("No Color"));

    // The K4's panel: no slow-start boxes, a start delay and a delta, no ACE, no step runs.
    EXPECT_TRUE(window->LabAcceleration->isVisible());
    EXPECT_FALSE(window->CbSlowStart->isVisible());
    EXPECT_TRUE(window->EdDelay->isVisible());
    EXPECT_EQ(window->EdTemperature->y(), 185);
    EXPECT_FALSE(window->CbTimeSelect->isEnabled());
    EXPECT_FALSE(window->PanMeridaneSingleRun->isVisible());
    EXPECT_FALSE(window->PanNoSettingsAvailable->isVisible());
    EXPECT_EQ(window->EdRunTime->text(), QStringLiteral("00:02:00"));
    EXPECT_EQ(window->EdSpeedRpm->text(), QStringLiteral("1100"));
    // Waiting times in minutes; the first section is the default.
    EXPECT_EQ(limit(1)->text(), QStringLiteral("5"));
    EXPECT_EQ(window->activeLimitsSection(), 1);
    EXPECT_TRUE(window->PanSections[0]->isVisible());
    EXPECT_FALSE(window->GbAceDeviation->isVisible());

    // Rows beyond the products cannot be chosen.
    EXPECT_FALSE(window->HGProductListSelectCell(8));
    EXPECT_FALSE(window->HGProductListSelectCell(-1));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProductManagementWindowTest, ANewStepRunOfANetworkCentrifugeIsStoredWithItsColour)
{
    open();
    typeNewMeridaneProduct();
    EXPECT_TRUE(window->isNewMode());
    // In new mode the list, copy, new and import are locked, while description, centrifuge, add
    // and stop are open.
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({false, true, true, false, false, false, true, true}));
    EXPECT_TRUE(window->CbColor->isEnabled());
    // The picker uses the swapped byte order. Picking 0x2C35E5 gives Cherry Red and is stored as
    // 0xE5352C, as checked at the end of this test.
    window->CbColor->setColorValue(0x2C35E5);
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("Cherry Red"));
    EXPECT_TRUE(window->CbSlowStart->isVisible());
    EXPECT_TRUE(window->PanMeridaneSingleRun->isVisible());
    EXPECT_FALSE(window->PanNoSettingsAvailable->isVisible());

    // Step 1 by ACE value: "1,5e2" is shown as 1.50e02 once taken.
    window->EdAcceleration->setText(QStringLiteral("8"));
    window->EdSpeedRpm->setText(QStringLiteral("3000"));
    // With the ACE value as time base, the ACE input and its deviation group appear and the timer
    // option locks.
    choose(window->CbTimeSelect, QStringLiteral("ACE-Wert"));
    EXPECT_TRUE(window->EdAceValue->isVisible());
    EXPECT_TRUE(window->GbAceDeviation->isVisible());
    EXPECT_FALSE(window->CbTimerOption->isEnabled());
    // A decimal comma and an exponent are accepted. The ACE_VALUE check below expects the digits
    // 150 in the upper 16 bits and the exponent 2 in the lower.
    window->EdAceValue->setText(QStringLiteral("1,5e2"));
    window->EdTemperature->setText(QStringLiteral("20"));
    // The typed step stays step 1 and a second step is added, which is why the label shows 1/2.
    window->BtnCreateSteprunClick();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_TRUE(window->PanMeridaneStepRun->isVisible());
    EXPECT_EQ(window->LabStepNumber->text(), QStringLiteral("1/2"));
    EXPECT_EQ(window->EdAceValue->text(), QStringLiteral("1.50e02"));
    EXPECT_FALSE(window->EdDeceleration->isEnabled());

    // Two steps are no step run.
    window->BtnProductAddClick();
    EXPECT_EQ(shownTexts(), QStringList{stepRunMessage});
    // The refusal leaves the window in new mode with its steps, ready for more.
    EXPECT_TRUE(window->isNewMode());

    // A middle step, then the final braking.
    boxes.shown.clear();
    // The new step goes in before the final braking, so the count becomes three and step 2 is
    // shown.
    window->BtnAddStepClick();
    EXPECT_EQ(window->LabStepNumber->text(), QStringLiteral("2/3"));
    window->EdSpeedRpm->setText(QStringLiteral("1500"));
    // The key handler is called by hand after setText so the window reacts as it would to typing.
    // At 1500 rpm after step 1's 3000, acceleration locks and deceleration opens.
    window->EdSpeedInputKey();
    EXPECT_FALSE(window->EdAcceleration->isEnabled());
    // A falling step brakes: its slow stop shows the flag the copied step carries.
    EXPECT_TRUE(window->CbSlowStop->isEnabled());
    EXPECT_TRUE(window->CbSlowStop->isChecked());
    EXPECT_TRUE(window->EdDeceleration->isEnabled());
    window->EdDeceleration->setText(QStringLiteral("4"));
    window->BtnNextStepClick();
    EXPECT_EQ(window->LabStepNumber->text(), QStringLiteral("3/3"));
    // The final step is the braking phase, so it has no speed and no step after it.
    EXPECT_TRUE(window->EdSpeedRpm->text().isEmpty());
    EXPECT_FALSE(window->BtnNextStep->isEnabled());
    window->EdDeceleration->setText(QStringLiteral("9"));
    window->BtnProductAddClick();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_FALSE(window->isNewMode());
    // A successful add leaves new mode and highlights the new row in the list.
    EXPECT_EQ(window->HGProductList->item(window->selectedRow(), 0)->text(), QStringLiteral("PRG100"));
    window->BtnApplyChangesClick();
    ASSERT_EQ(window->result(), QDialog::Accepted);

    const auto stored = storedProduct(QStringLiteral("PRG100"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->COLOR_CODE, 0xE5352C);
    ASSERT_EQ(stored->getSettingsCount(), 3);
    // The packed ACE value from 1,5e2 typed above. Step 2 keeps the ACE time base and slow stop it
    // copied from step 1.
    EXPECT_EQ(stored->getSettings(0)->ACE_VALUE, quint32(150) << 16 | 2);
    EXPECT_TRUE(stored->getSettings(1)->isAceValueActive());
    EXPECT_EQ(stored->getSettings(1)->DECELERATION, 4);
    EXPECT_TRUE(stored->getSettings(1)->isSlowStopActive());
    EXPECT_EQ(stored->getSettings(2)->DECELERATION, 9);
    EXPECT_EQ(stored->getLimits().P1_TIME, 300);
    EXPECT_EQ(stored->getSetup().EMULATIONTYPE_ID, 3);
}

TEST_F(ProductManagementWindowTest, AWrongSetValueStopsTheCommandAndBlinks)
{
    open();
    select(QStringLiteral("PRG002"));
    // Sixty minutes is no valid time, so leaving the product by selecting row 0 is refused.
    window->EdRunTime->setText(QStringLiteral("10:60:00"));
    EXPECT_FALSE(window->HGProductListSelectCell(0));
    EXPECT_EQ(shownTexts(), QStringList{setValueMessage});
    // The refused select keeps PRG002 in the inputs and starts the wrong input blinking.
    EXPECT_EQ(window->EdBarcode->text(), QStringLiteral("PRG002"));
    ASSERT_EQ(window->blinkingInput(), window->EdRunTime);
    // The blinking lasts six timer ticks: after five the run-time input still blinks, and the
    // sixth ends it. The wrong text stays in place.
    for (int tick = 0; tick < 5; ++tick)
        window->ErrorTimerTimer();
    EXPECT_EQ(window->blinkingInput(), window->EdRunTime);
    window->ErrorTimerTimer();
    EXPECT_EQ(window->blinkingInput(), nullptr);
    EXPECT_EQ(window->EdRunTime->text(), QStringLiteral("10:60:00"));

    // A value outside the set-up's range: the K4 turns at most 5050 rpm.
    boxes.shown.clear();
    window->EdRunTime->setText(QStringLiteral("00:20:00"));
    window->EdSpeedRpm->setText(QStringLiteral("6000"));
    // Apply is refused the same way as the select, so the window stays open.
    window->BtnApplyChangesClick();
    EXPECT_EQ(shownTexts(), QStringList{setValueMessage});
    EXPECT_EQ(window->blinkingInput(), window->EdSpeedRpm);
    EXPECT_TRUE(window->isVisible());

    // Two wrong limits: the later one is shown in its section.
    boxes.shown.clear();
    window->EdSpeedRpm->setText(QStringLiteral("4500"));
    // Both a word and an empty text are rejected as a limit.
    limit(1)->setText(QStringLiteral("fünf"));
    limit(22)->setText(QString());
    window->BtnApplyChangesClick();
    EXPECT_EQ(shownTexts(), QStringList{limitsMessage});
    // Sections count from one while PanSections counts from zero, so section 9 is PanSections[8].
    EXPECT_EQ(window->activeLimitsSection(), 9);
    EXPECT_TRUE(window->PanSections[8]->isVisible());
    EXPECT_EQ(window->blinkingInput(), limit(22));

    boxes.shown.clear();
    limit(1)->setText(QStringLiteral("2"));
    limit(22)->setText(QStringLiteral("3"));
    window->BtnApplyChangesClick();
    EXPECT_TRUE(boxes.shown.empty());
    const auto stored = storedProduct(QStringLiteral("PRG002"));
    ASSERT_TRUE(stored);
    // 00:20:00 is stored as 1200 seconds, and the limit of 2 minutes as 120.
    EXPECT_EQ(stored->getSettings(0)->RUNTIME, 1200);
    EXPECT_EQ(stored->getSettings(0)->SPEED_RPM, 4500);
    EXPECT_EQ(stored->getLimits().P1_TIME, 120);
    EXPECT_EQ(stored->getLimits().P3_TEMP_LO, 3);
}

TEST_F(ProductManagementWindowTest, ADiscardedNewProductLeavesTheChangeOfTheShownProductToBeApplied)
{
    open();
    select(QStringLiteral("PRG003"));
    // New mode empties the inputs and, having no steps yet, shows the no-settings panel.
    window->BtnProductNewClick();
    EXPECT_TRUE(window->EdBarcode->text().isEmpty());
    EXPECT_TRUE(window->PanNoSettingsAvailable->isVisible());
    window->EdBarcode->setText(QStringLiteral("PRG200"));
    // Stop drops the unsaved PRG200 and shows PRG003 again.
    window->BtnProductStopClick();
    EXPECT_FALSE(window->isNewMode());
    EXPECT_EQ(window->EdBarcode->text(), QStringLiteral("PRG003"));
    // A description of blanks is no empty description.
    window->EdDescription->setText(QStringLiteral("   "));
    // Blanks pass the check that refuses an empty description, so apply goes through and is
    // accepted.
    window->BtnApplyChangesClick();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // Nine active products: the eight listed ones plus NONE, and no PRG200.
    EXPECT_EQ(activeProducts(), 9);
    EXPECT_FALSE(storedProduct(QStringLiteral("PRG200")));
    EXPECT_EQ(storedProduct(QStringLiteral("PRG003"))->DESCRIPTION, QStringLiteral("   "));

    // Its history names the change.
    window->show();
    select(QStringLiteral("PRG003"));
    window->BtnProductHistoryClick();
    // Entry 0 names the barcode and entry 3 the user, and a changed field reads as old value "zu"
    // new value.
    const QStringList history = window->textViewer().lines();
    ASSERT_GE(history.size(), 7) << history.join(u'\n').toStdString();
    EXPECT_EQ(history[0], QStringLiteral("Datensatzhistorie für: PRG003"));
    EXPECT_EQ(history[3], QStringLiteral("Modifiziert von: System Administrator"));
    EXPECT_TRUE(history.contains(
        QStringLiteral("description: \"Buffy-Coat-Herstellung, sanft gebremst\" zu \"   \"")));
}

TEST_F(ProductManagementWindowTest, IdentityInputsAreCheckedAndACopyMustDifferFromItsOriginal)
{
    open();
    const struct
    {
        const char* name;
        // A pointer to member lets one loop set each identity input of the window in turn.
        QLineEdit* TWndProductManagement::*edit;
        const char* text;
        const char* message;
    } cases[] = {
        {"no description", &TWndProductManagement::EdDescription, "",
         "Für jede Herstellungsvorschrift ist die Eingabe einer\r\nBeschreibung erforderlich."},
        {"barcode with a double quote", &TWndProductManagement::EdBarcode, "PRG\"1",
         "Für jede Herstellungsvorschrift ist die Eingabe eines\r\neindeutigen Barcodes erforderlich. Die "
         "Länge der Eingabe\r\nist dabei auf 16 Zeichen begrenzt."},
        {"name with a comma", &TWndProductManagement::EdScreenName, "Kurz,lauf",
         "Für jede Herstellungsvorschrift ist die Eingabe einer\r\neindeutigen Bezeichnung erforderlich. Die "
         "Bezeichnung\r\ndarf aus Ziffern, Buchstaben und den folgenden Zeichen\r\nbestehen: +-/()#&. Die "
         "Länge ist auf 16 Zeichen begrenzt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // Each case breaks one input, tries to leave the product, expects the refusal and its
        // text, then restores the input so the next case starts valid.
        QLineEdit* edit = (*window).*c.edit;
        const QString kept = edit->text();
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(window->HGProductListSelectCell(1));
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(c.message)});
        edit->setText(kept);
    }

    boxes.shown.clear();
    // Copy enters new mode with PRG001's values and "(Kopie)" after the description. Barcode and
    // name are kept, so each clashes until it is changed.
    window->BtnProductCopyClick();
    EXPECT_TRUE(window->isNewMode());
    EXPECT_EQ(window->EdDescription->text(),
              QStringLiteral("Kurzer Probelauf mit den Startwerten der Zentrifuge (Kopie)"));
    window->BtnProductAddClick();
    EXPECT_EQ(shownTexts(), QStringList({"Der Barcode der Herstellungsvorschrift wird bereits\r\n"
                                         "verwendet. Dieser muss jedoch eindeutig sein!"}));
    boxes.shown.clear();
    window->EdBarcode->setText(QStringLiteral("PRG101"));
    window->BtnProductAddClick();
    EXPECT_EQ(shownTexts(), QStringList({"Die Bezeichnung der Herstellungsvorschrift wird bereits\r\n"
                                         "verwendet. Diese muss jedoch eindeutig sein!"}));
    boxes.shown.clear();
    window->EdScreenName->setText(QStringLiteral("Kurzlauf 2"));
    window->BtnProductAddClick();
    EXPECT_TRUE(boxes.shown.empty());
    // The copy becomes a ninth line and is shown as the current product.
    EXPECT_EQ(window->listLines().size(), 9);
    EXPECT_EQ(window->EdBarcode->text(), QStringLiteral("PRG101"));
}

namespace {

// One product of the default set-up in an old product file of version 1.
QByteArray oldProductRecord()
{
    // TLegacyRecordBytes receives the record's size and version. The fields set here come back
    // after import as barcode ALT01 with 2500 rpm.
    TLegacyRecordBytes record(139, 1);
    record.textAt(1, "ALT01").textAt(12, "Altprog").textAt(21, "Altes Programm");
    record.byteAt(53, 7).byteAt(54, 13).numberAt(63, quint16(2500)).numberAt(83, quint16(600));
    record.numberAt(103, qint16(21)).numberAt(107, quint16(240));
    return record.bytes;
}

} // namespace

TEST_F(ProductManagementWindowTest, AnEmptiedListTakesAnOldProductFile)
{
    open();
    // Eight listed products give eight delete questions. NONE is never listed, so it is never
    // deleted.
    deleteEveryProduct();
    ASSERT_EQ(boxes.shown.size(), 8u);
    EXPECT_EQ(boxes.shown.front().text,
              QStringLiteral("Soll der angezeigte Datensatz der Herstellungsvorschrift\r\n\r\n"
                             "PRG001 / Kurzer Probelauf mit den Startwerten der Zentrifuge\r\n\r\n"
                             "wirklich aus der Datenbank gelöscht werden?"));
    // With an empty list only new and import are usable.
    EXPECT_EQ(commandsEnabled(), std::vector<bool>({false, false, false, false, true, true, false, false}));
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("No Color"));

    // A file of an unknown version is named as such.
    boxes.shown.clear();
    const QString parFile = dir.filePath(QStringLiteral("alt.par"));
    // A record-sized file of one repeated byte is no known version, so the import refuses it with
    // the unknown-format text.
    writeFile(parFile, QByteArray(139, '\x09'));
    fileDialogs.answer(parFile);
    window->BtnProductImportClick();
    ASSERT_EQ(fileDialogs.shown.size(), 1u);
    // The filter is given as label and pattern pairs separated by bars.
    EXPECT_EQ(fileDialogs.shown[0].request.filter,
              QStringLiteral("Herstellungsvorschriften (*.par)|*.par|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(shownTexts(), QStringList({"Die Herstellungsvorschriften konnten nicht aus der gewählten\r\n"
                                         "Datei importiert werden, da das Format der Datei\r\n"
                                         "nicht bekannt ist."}));

    // Version 1: one product of the default set-up, then a broken record.
    writeFile(parFile, oldProductRecord() + oldProductRecord().left(50));
    boxes.shown.clear();
    fileDialogs.answer(parFile);
    window->BtnProductImportClick();
    // The first record is taken and the 50-byte rest is reported as unreadable, with the file
    // named on a line of its own.
    EXPECT_EQ(shownTexts(),
              QStringList({QStringLiteral("Die Datei\r\n%1\r\nkonnte nicht vollständig gelesen werden. Die "
                                          "Herstellungsvorschriften\r\nder Datensätze davor wurden übernommen, "
                                          "die übrigen nicht.")
                               .arg(parFile)}));
    ASSERT_EQ(window->listLines().size(), 1);
    EXPECT_EQ(window->EdBarcode->text(), QStringLiteral("ALT01"));
    EXPECT_EQ(window->CbCentrifuge->currentText(), QStringLiteral("Velocor K4"));
    EXPECT_EQ(window->EdSpeedRpm->text(), QStringLiteral("2500"));
    EXPECT_EQ(window->EdDeceleration->text(), QStringLiteral("3"));

    boxes.shown.clear();
    window->BtnApplyChangesClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    // Two active products remain: the imported ALT01 and NONE, which the deletes never reached.
    EXPECT_EQ(activeProducts(), 2);
    EXPECT_TRUE(storedProduct(QStringLiteral("ALT01")));
}

// A new product discarded on an empty list gives the highlight back, so that a product
// read in afterwards is shown in the inputs and can be applied.
TEST_F(ProductManagementWindowTest, ADiscardedNewProductOnAnEmptyListLeavesTheImportShown)
{
    open();
    deleteEveryProduct();
    // New followed by stop on the empty list is the only difference from the previous test's
    // import of the same record.
    window->BtnProductNewClick();
    window->BtnProductStopClick();

    const QString parFile = dir.filePath(QStringLiteral("alt.par"));
    writeFile(parFile, oldProductRecord());
    boxes.shown.clear();
    fileDialogs.answer(parFile);
    window->BtnProductImportClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    ASSERT_EQ(window->listLines().size(), 1);
    EXPECT_EQ(window->EdBarcode->text(), QStringLiteral("ALT01"));

    window->BtnApplyChangesClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_TRUE(storedProduct(QStringLiteral("ALT01")));
}

TEST_F(ProductManagementWindowTest, ChoosingAFieldbusCentrifugeDropsTheColourAndTheStepRun)
{
    open();
    typeNewMeridaneProduct();
    window->CbColor->setColorValue(0x7FE57F);
    window->BtnCreateSteprunClick();
    window->BtnAddStepClick();
    // The step run's two steps plus the added one make three settings.
    ASSERT_EQ(window->editedProduct().getSettingsCount(), 3);
    // Another network type keeps the colour.
    choose(window->CbCentrifuge, QStringLiteral("Orvane 40"));
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("Mint Green"));
    EXPECT_EQ(window->editedProduct().getSettingsCount(), 3);
    // Picking a fieldbus type as centrifuge resets the colour to No Color and locks the box. It
    // also cuts the settings back to the first step.
    choose(window->CbCentrifuge, QStringLiteral("Tarvex S"));
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("No Color"));
    EXPECT_FALSE(window->CbColor->isEnabled());
    EXPECT_EQ(window->editedProduct().getSettingsCount(), 1);
    EXPECT_EQ(window->shownStep(), 0);
    EXPECT_FALSE(window->PanMeridaneStepRun->isVisible());
    EXPECT_TRUE(window->CbBrakeOff->isVisible());
    // Saves a picture of the Tarvex panel under its own name.
    saveWindowPicture(*window, QStringLiteral("tarvex"));
}

TEST_F(ProductManagementWindowTest, AColourOutsideTheListLeavesTheEntryShownBefore)
{
    // 0xE5352C is in the product colour list and 0x00FF00 is not.
    for (const auto& [barcode, colour] : {std::pair{"NET1", 0xE5352C}, std::pair{"NET2", 0x00FF00}}) {
        TProductInformation product;
        product.BARCODE = product.SCREEN_NAME = product.DESCRIPTION = QString::fromLatin1(barcode);
        product.COLOR_CODE = colour;
        product.getSetup().DEVICETYPE_ID = 9;
        product.getSetup().EMULATIONTYPE_ID = 1;
        TSettingsInformation& step = *product.getSettings(0);
        step.setSlowStartActive(true);
        step.setSlowStopActive(true);
        step.ACCELERATION = 5;
        step.SPEED_RPM = 2000;
        step.SPEED_RCF = 10;
        step.RUNTIME = 600;
        step.ACE_VALUE = 100u << 16;
        step.TEMPERATURE = 20;
        ASSERT_TRUE(DatabaseHandler->addProduct(product));
    }
    // Reloading lets the manager see the two products written straight to the database before the
    // window opens.
    ASSERT_TRUE(ProductManager->loadProducts());
    open();
    ASSERT_EQ(window->EdBarcode->text(), QStringLiteral("NET1"));
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("Cherry Red"));
    select(QStringLiteral("NET2"));
    // Selecting NET2, whose colour is not in the list, leaves NET1's Cherry Red in the box, and
    // the box stays enabled.
    EXPECT_EQ(window->CbColor->currentText(), QStringLiteral("Cherry Red"));
    EXPECT_TRUE(window->CbColor->isEnabled());
}

TEST_F(ProductManagementWindowTest, HelpAndTheAutomaticLogOff)
{
    // The answer runs while execute shows the window modally. Help, a confirmed delete and the
    // automatic log-off therefore all happen inside the open dialog.
    modalDialogs.answer([&](QDialog&) {
        EXPECT_TRUE(ProductManager->isEditing());
        window->BtnOnlineHelpClick();
        boxes.answer(TMessageAnswer::Yes);
        window->BtnProductDeleteClick();
        window->closeByAutoLogOff();
    });
    // The log-off closes the window as Rejected. The delete is not applied, so nine active
    // products remain and editing has ended.
    EXPECT_EQ(window->execute(), QDialog::Rejected);
    EXPECT_EQ(modalDialogs.shown, QStringList{"WndProductManagement"});
    ASSERT_EQ(help.opened.size(), 1);
    // The help page is reached through the window's anchor at the end of the opened address.
    EXPECT_TRUE(help.opened[0].endsWith(QStringLiteral(".html#QXProductManagement")));
    EXPECT_FALSE(ProductManager->isEditing());
    EXPECT_EQ(activeProducts(), 9);
}
