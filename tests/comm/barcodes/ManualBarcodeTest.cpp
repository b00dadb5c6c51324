/*
 * Covers barcodes typed into the bag-input window with `typeAtPc(step, bagIndex, text)`, after
 * `enterProduct` has opened a run. An accepted bag goes into both the run's and the repeat run's
 * bag lists, flags the bag list as changed and records the PC as its source. A refused text
 * returns false and leaves its reason in `pcDisplayText`. Result codes are only taken at step 17.
 * No case expects any command to reach the device.
 */
#include "tests/comm/barcodes/BarcodeFixture.h"

#include "data/ResultCodeManagerClass.h"

// Barcodes typed into the bag-input window: the checks answer in the PC display text and
// nothing goes to the centrifuge.
using ManualBarcodes = TBarcodeFixture;

TEST_F(ManualBarcodes, TypedBagThatPassesIsAddedWithoutADisplayTelegram)
{
    enterProduct("PRG002");
    // Empties the commands queued by entering the product, so the check at the end sees only what
    // typing the bag queued.
    takeCommands();
    EXPECT_TRUE(typeAtPc(3, 0, "B1"));
    EXPECT_EQ(run().bagCount, 1);
    EXPECT_EQ(run().bags[0], "B1");
    EXPECT_EQ(repeat().bags[0], "B1");
    EXPECT_TRUE(device().bagListChanged);
    EXPECT_EQ(device().barcodeSource, BarcodeSource::Pc);
    EXPECT_TRUE(device().pcDisplayText.isEmpty());
    EXPECT_EQ(takeCommands(), QByteArrayList());
}

TEST_F(ManualBarcodes, RefusedTextLeavesItsReasonInThePcDisplayText)
{
    enterProduct("PRG002");
    ASSERT_TRUE(typeAtPc(3, 0, "B1"));
    // Cleared here so the refused cases below can show that none of them sets it again.
    device().bagListChanged = false;

    struct Case
    {
        QByteArray text;
        QByteArray reason;
    };
    // The cases are a repeat of the bag already typed, the special text ENDE, and a text holding a
    // control byte. Each reason names bag 2, the slot the text would have filled.
    const Case cases[] = {
        {"B1", "Beutel Nr. 2 vorhanden!"},
        {"ENDE", "Barcode ENDE nicht erlaubt!"},
        {"B\x02X", "Beutel Nr. 2 ungueltig!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(typeAtPc(3, 0, c.text));
        EXPECT_EQ(device().pcDisplayText, c.reason);
    }
    // Even the refused ENDE neither adds a bag nor sets the end code.
    EXPECT_EQ(run().bagCount, 1);
    EXPECT_FALSE(run().endCode);
    EXPECT_FALSE(device().bagListChanged);
    EXPECT_EQ(takeCommands(), QByteArrayList());

    // The next accepted text clears the last reason.
    EXPECT_TRUE(typeAtPc(3, 0, "B2"));
    EXPECT_TRUE(device().pcDisplayText.isEmpty());
}

// Sixteen accepted bags fill the list and set `bagsComplete`. A seventeenth is refused and the
// count stays at 16.
TEST_F(ManualBarcodes, SixteenthTypedBagCompletesTheList)
{
    enterProduct("PRG002");
    for (int i = 1; i <= 16; ++i)
        ASSERT_TRUE(typeAtPc(3, 0, "B" + QByteArray::number(i)));
    EXPECT_TRUE(run().bagsComplete);
    EXPECT_FALSE(typeAtPc(3, 0, "B17"));
    EXPECT_EQ(run().bagCount, 16);
}

TEST_F(ManualBarcodes, ResultCodesTypedAtTheEndOfTheRun)
{
    enterProduct("PRG002");
    scanBags({"B1", "B2"});
    // Looked up through the catalogue, so the check does not depend on the id the code maps to.
    const qint64 bagCode = ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC002"));

    EXPECT_TRUE(typeAtPc(17, 1, "BRC002"));
    EXPECT_EQ(run().bagResultIds[1], bagCode);
    EXPECT_FALSE(run().bagResultGiven);

    struct Case
    {
        const char* name;
        qint32 step;
        int bagIndex;
        QByteArray text;
    };
    // A bag index of -1 names the run itself. BRC codes fit only a bag and RRC codes only the run.
    // The bag index must lie inside the two scanned bags, and only step 17 takes codes.
    const Case refused[] = {
        {"bag code for the run", 17, -1, "BRC001"}, {"run code for a bag", 17, 0, "RRC001"},
        {"bag beyond the list", 17, 2, "BRC001"},   {"special barcode", 17, -1, "ENDE"},
        {"bag-result step", 18, -1, "RRC001"},      {"ready step", 5, -1, "RRC001"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(typeAtPc(c.step, c.bagIndex, c.text));
    }
    EXPECT_FALSE(run().runResultGiven);
    EXPECT_EQ(run().bagResultIds[0], 0);
    EXPECT_EQ(run().bagCount, 2);

    EXPECT_TRUE(typeAtPc(17, -1, "RRC003"));
    EXPECT_TRUE(run().runResultGiven);
    EXPECT_EQ(run().runResultId, ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC003")));
    EXPECT_EQ(takeCommands(), QByteArrayList());

    // Slot 16 lies beyond the two-bag list; the call must leave the run untouched while slot 1 is
    // cleared back to 0.
    clearBagResultCode(device(), 1);
    clearBagResultCode(device(), 16);
    EXPECT_EQ(run().bagResultIds[1], 0);
}
