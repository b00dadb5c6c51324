/*
 * Checks the bag input window for one centrifuge run, first while bags are read and then when
 * result codes are given at the end of the run. The fixture feeds barcodes through
 * processDeviceBarcode, just as the centrifuge would send them, and then opens the window in a
 * chosen cycle step. Tests act through the window's buttons and check both the listed lines and
 * the run data behind them, which must stay in step. Other tests show that the window ignores
 * other devices and a device that has left the bus.
 */
#include "tests/ui/devicewindows/DeviceWindowsFixture.h"

#include "comm/FieldbusRunSteps.h"
#include "data/ResultCodeManagerClass.h"
#include "ui/main/ProgramRunWindowsClass.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The bag window on the installed Velocor K4 at bus address 1, whose run has the product
// PRG002 and the bags B1 to B3 scanned at the centrifuge.
class BagDataInput : public TDeviceWindowsFixture
{
protected:
    void SetUp() override
    {
        TDeviceWindowsFixture::SetUp();
        // A fatal failure in the base set-up leaves no device to scan into.
        if (HasFatalFailure())
            return;
        scan(CycleStep::product, "PRG002");
        ASSERT_TRUE(device().prozessdaten.productKnown);
        // Bags are only taken once the product is known, so the product scan must come first.
        for (const QByteArray bag : {"B1", "B2", "B3"})
            scan(CycleStep::bags, bag);
        ASSERT_EQ(device().prozessdaten.bagCount, 3);
    }

    void scan(qint32 step, const QByteArray& barcode)
    {
        // processDeviceBarcode reads the cycle step, the text and the source from the device, so
        // all three are set before the call.
        device().cycleStep = step;
        device().barcodeText = barcode;
        device().barcodeSource = BarcodeSource::Centrifuge;
        processDeviceBarcode(*links, device());
    }

    void openIn(qint32 step)
    {
        // Initialisation lays the window out for the device's current cycle step, so the step is
        // set first.
        device().cycleStep = step;
        bagInput.Fenster_initialisieren(device());
        bagInput.show();
    }

    QStringList lines() const
    {
        QStringList texts;
        for (int i = 0; i < bagInput.CbBeutelliste->count(); ++i)
            texts << bagInput.CbBeutelliste->item(i)->text();
        return texts;
    }

    void check(std::initializer_list<int> rows)
    {
        for (const int row : rows)
            bagInput.CbBeutelliste->item(row)->setCheckState(Qt::Checked);
    }

    // isVisibleTo tells whether the panel would be shown inside the window, whether or not the
    // window is on screen.
    bool errorShown() const { return bagInput.PanBarcodeError->isVisibleTo(&bagInput); }

    tProzessdaten& run() { return device().prozessdaten; }
};

TEST_F(BagDataInput, BagsAreEditedWhileTheyAreRead)
{
    openIn(CycleStep::bags);
    EXPECT_EQ(bagInput.windowTitle(), QStringLiteral("Fabriknummer: "));
    EXPECT_EQ(bagInput.height(), 412);
    EXPECT_EQ(bagInput.BtnBeutelClose->y(), 350);
    EXPECT_TRUE(bagInput.PanBeutel->isVisibleTo(&bagInput));
    EXPECT_FALSE(bagInput.PanStatus->isVisibleTo(&bagInput));
    EXPECT_EQ(lines(), QStringList({"B1", "B2", "B3"}));
    // Both buttons start disabled: the edit is empty and no bag is checked.
    EXPECT_FALSE(bagInput.BtnBeutelAdd->isEnabled());
    EXPECT_FALSE(bagInput.BtnBeutelDelete->isEnabled());

    check({0, 2});
    EXPECT_TRUE(bagInput.BtnBeutelDelete->isEnabled());
    // Rows 0 and 2 (B1 and B3) are deleted together, and the run data shrinks with the list.
    bagInput.BtnBeutelDelete->click();
    EXPECT_EQ(lines(), QStringList{"B2"});
    EXPECT_EQ(run().bagCount, 1);
    EXPECT_EQ(run().bags[0], "B2");

    QTest::keyClicks(bagInput.EdNeuerBeutel, QStringLiteral("B4"));
    ASSERT_TRUE(bagInput.BtnBeutelAdd->isEnabled());
    // Adding appends B4 after B2, empties the edit and, with it, disables Add again.
    bagInput.BtnBeutelAdd->click();
    EXPECT_EQ(lines(), QStringList({"B2", "B4"}));
    EXPECT_EQ(run().bagCount, 2);
    EXPECT_TRUE(bagInput.EdNeuerBeutel->text().isEmpty());
    EXPECT_FALSE(bagInput.BtnBeutelAdd->isEnabled());
}

TEST_F(BagDataInput, ARejectedBagShowsTheReasonUntilTheEditChanges)
{
    openIn(CycleStep::bags);
    QTest::keyClicks(bagInput.EdNeuerBeutel, QStringLiteral("B1"));
    // B1 is already in the list, so the bag is refused, the count stays 3, and the list shrinks to
    // make room for the message.
    bagInput.BtnBeutelAdd->click();
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(bagInput.LabBarcodeError->text(), QStringLiteral("Beutel Nr. 4 vorhanden!"));
    EXPECT_EQ(bagInput.CbBeutelliste->height(), TWndBeutelInput::shortListHeight);
    EXPECT_EQ(run().bagCount, 3);
    savePicture(bagInput, QStringLiteral("bag-input-rejected"));

    // Any change to the edit hides the message and gives the list its full height again.
    QTest::keyClick(bagInput.EdNeuerBeutel, Qt::Key_Backspace);
    EXPECT_FALSE(errorShown());
    EXPECT_EQ(bagInput.CbBeutelliste->height(), TWndBeutelInput::listHeight);
}

TEST_F(BagDataInput, ResultCodesAreGivenAtTheEndOfTheRun)
{
    device().cycleStep = CycleStep::runResult;
    // The step is set first so that the manual barcode is taken as a result code; it goes to the
    // bag in row 1, B2.
    ASSERT_TRUE(applyManualBarcode(*links, device(), 1, "BRC002"));
    openIn(CycleStep::runResult);
    // The end-of-run layout is taller and hides the bag panel; each line shows the bag's result
    // code in brackets, empty if it has none.
    EXPECT_EQ(bagInput.height(), 484);
    EXPECT_EQ(bagInput.BtnBeutelClose->y(), 425);
    EXPECT_FALSE(bagInput.PanBeutel->isVisibleTo(&bagInput));
    EXPECT_EQ(lines(), QStringList({"B1 []", "B2 [BRC002]", "B3 []"}));
    EXPECT_EQ(bagInput.CbBeutelStatus->currentText(), QStringLiteral("BRC001"));
    EXPECT_EQ(bagInput.CbLaufStatus->currentText(), QStringLiteral("RRC001"));
    EXPECT_TRUE(bagInput.BtnRunStatAdd->isEnabled());

    struct Case
    {
        std::initializer_list<int> checked;
        bool give;
        bool remove;
    };
    // A bag without a code can only be given one and a bag with a code can only lose it; a mix
    // allows both. Any checked bag disables the run button.
    const Case cases[] = {{{0}, true, false}, {{1}, false, true}, {{0, 1}, true, true}};
    for (const Case& c : cases) {
        // Redrawing the list clears the previous case's check marks.
        bagInput.Beutelliste_ausgeben();
        check(c.checked);
        EXPECT_EQ(bagInput.BtnBagStatAdd->isEnabled(), c.give);
        EXPECT_EQ(bagInput.BtnBagStatDelete->isEnabled(), c.remove);
        EXPECT_FALSE(bagInput.BtnRunStatAdd->isEnabled());
    }
    savePicture(bagInput, QStringLiteral("bag-input-run-end"));

    bagInput.CbBeutelStatus->setCurrentText(QStringLiteral("BRC003"));
    // Rows 0 and 1 are still checked from the last case, so BRC003 replaces B2's BRC002 and is
    // given to B1.
    bagInput.BtnBagStatAdd->click();
    EXPECT_EQ(lines(), QStringList({"B1 [BRC003]", "B2 [BRC003]", "B3 []"}));
    check({1});
    bagInput.BtnBagStatDelete->click();
    EXPECT_EQ(lines(), QStringList({"B1 [BRC003]", "B2 []", "B3 []"}));

    // Giving the run its code closes the run's editing: the list, both give buttons and the run
    // combo are disabled.
    bagInput.BtnRunStatAdd->click();
    EXPECT_EQ(run().runResultId, ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC001")));
    for (QWidget* input : std::initializer_list<QWidget*>{bagInput.CbBeutelliste, bagInput.BtnBagStatAdd,
                                                          bagInput.BtnRunStatAdd, bagInput.CbLaufStatus})
        EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    bagInput.BtnBeutelClose->click();
    EXPECT_FALSE(bagInput.isVisible());
    // The bag codes are stored as ids in the run data when the window is closed.
    EXPECT_EQ(run().bagResultIds[0], ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC003")));
}

TEST_F(BagDataInput, TheListFollowsTheRunUnitsForItsDeviceOnly)
{
    TProgramRunWindows runWindows(textMessage, bagInput);
    openIn(CycleStep::bags);
    tZentrifugendaten& other = addCentrifuge(2, vk4);
    other.prozessdaten.bags[0] = "X1";
    other.prozessdaten.bagCount = 1;
    // Refreshing for the centrifuge at address 2 leaves this window's three bags untouched.
    runWindows.refreshBagList(other);
    EXPECT_EQ(lines().size(), 3);
    scan(CycleStep::bags, "B5");
    // A bag scanned on this window's own device shows up once the list is refreshed for it.
    runWindows.refreshBagList(device());
    EXPECT_EQ(lines(), QStringList({"B1", "B2", "B3", "B5"}));

    // An argument of 2 leaves the window open; passing no value closes it.
    bagInput.Fensterfreigabe_pruefen(2);
    EXPECT_TRUE(bagInput.isVisible());
    bagInput.Fensterfreigabe_pruefen(std::nullopt);
    EXPECT_FALSE(bagInput.isVisible());
}

TEST_F(BagDataInput, ADeviceGoneWithTheCommunicationIsLeftAlone)
{
    openIn(CycleStep::bags);
    check({0});
    QTest::keyClicks(bagInput.EdNeuerBeutel, QStringLiteral("B9"));
    // With the device gone from the bus, delete and add change nothing, and Close still hides the
    // window.
    bus.devices.clear();
    bagInput.BtnBeutelDelete->click();
    bagInput.BtnBeutelAdd->click();
    EXPECT_EQ(lines(), QStringList({"B1", "B2", "B3"}));
    bagInput.BtnBeutelClose->click();
    EXPECT_FALSE(bagInput.isVisible());
}

} // namespace
