/*
 * Drives the bag step through the fixture's scan helper and checks where bag barcodes end up: in
 * the run's bag list, in the repeat data and on the centrifuge display. Almost every test first
 * scans a product in step 2 with enterProduct, then scans bags in step 3. Free slots in the bag
 * list hold "-", and the run takes at most sixteen bags. Other tests cover the configured checks
 * with their refusal texts, the bag schedule file, the repeat code WDHL in step 2, and removing a
 * bag by index, which must keep the run list and the repeat list identical.
 */
#include "tests/comm/barcodes/BarcodeFixture.h"

using BagBarcodes = TBarcodeFixture;

// After a taken bag the display asks for the next slot, so B1 shows "Beutel Nr. 2". Each bag also
// renews the repeat data, which stay valid until now() plus the configured restartTimeout.
TEST_F(BagBarcodes, BagsAreAppendedToTheRunAndToTheRepeatData)
{
    enterProduct("PRG002");
    scan(3, "B1");
    EXPECT_EQ(displayed(), QByteArrayList{"Beutel Nr. 2"});
    EXPECT_EQ(windows.refreshedBagLists, QList<int>{1});
    scan(3, "B2");
    EXPECT_EQ(displayed(), QByteArrayList{"Beutel Nr. 3"});

    EXPECT_EQ(run().bagCount, 2);
    EXPECT_EQ(run().bags[0], "B1");
    EXPECT_EQ(run().bags[1], "B2");
    // With two bags, slot 2 still holds the "-" placeholder, and bagsComplete stays false until
    // the sixteenth bag or an end code.
    EXPECT_EQ(run().bags[2], "-");
    EXPECT_FALSE(run().bagsComplete);
    EXPECT_EQ(repeat().bags, run().bags);
    EXPECT_EQ(repeat().bagCount, 2);
    EXPECT_TRUE(repeat().valid);
    EXPECT_DOUBLE_EQ(repeat().validUntil, now() + bus.configuration.flowControlConfig.restartTimeout);
}

TEST_F(BagBarcodes, TheSameBagTwiceIsRefused)
{
    enterProduct("PRG002");
    scanBags({"B1"});
    // The duplicate is refused with "vorhanden!" under the prompt for the slot that is still free,
    // and the count stays at one.
    scan(3, "B1");
    EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 2", "vorhanden!"}));
    EXPECT_EQ(run().bagCount, 1);
}

TEST_F(BagBarcodes, SixteenBagsCompleteTheRunAndNoMoreAreTaken)
{
    enterProduct("PRG002");
    for (int i = 1; i <= 15; ++i)
        scanBags({"B" + QByteArray::number(i)});
    EXPECT_FALSE(run().bagsComplete);
    // The sixteenth bag completes the run and leaves the display empty, because no further bag is
    // asked for.
    scan(3, "B16");
    EXPECT_TRUE(run().bagsComplete);
    EXPECT_EQ(displayed(), QByteArrayList());

    // B17 is dropped without a change: both counts stay at 16 and slot 15 keeps B16.
    scan(3, "B17");
    EXPECT_EQ(run().bagCount, 16);
    EXPECT_EQ(repeat().bagCount, 16);
    EXPECT_EQ(run().bags[15], "B16");
}

// In the bag step, and in monitoring mode in the step that waits for it after the lid
// closed: a run without the flag would be followed to its end and not stored.
TEST_F(BagBarcodes, EndCodeCompletesOnlyEnteredBags)
{
    for (const qint32 step : {3, 15}) {
        SCOPED_TRACE(step);
        // The record is cleared at the start of each pass, so the step 15 pass does not inherit
        // the flags set in step 3.
        startNextRun();
        enterProduct("PRG002");
        // ENDE before any bag sets endCode but not bagsComplete, because no bag was entered.
        scan(step, "ENDE");
        EXPECT_TRUE(run().endCode);
        EXPECT_FALSE(run().bagsComplete);

        // endCode is reset here so that the second ENDE, scanned after one bag, can be seen to set
        // it again together with bagsComplete.
        run().endCode = false;
        scanBags({"B1"});
        scan(step, "ENDE");
        EXPECT_TRUE(run().endCode);
        EXPECT_TRUE(run().bagsComplete);
        EXPECT_EQ(displayed(), QByteArrayList());
    }
}

TEST_F(BagBarcodes, PretemperatureAndTestRunsOnlyWithoutBags)
{
    enterProduct("PRG002");
    scan(3, "PTMP");
    scan(3, "TEST");
    EXPECT_TRUE(run().preTemperatureRun);
    EXPECT_TRUE(run().testRun);
    EXPECT_EQ(displayed(), QByteArrayList());

    // The record is cleared between the two halves so that the flags set in the first half do not
    // hide the refusals in the second.
    clearRunData(device());
    enterProduct("PRG002");
    scanBags({"B1"});
    // Once a bag is in the list, PTMP and TEST are each refused with their own name above "nicht
    // moeglich!".
    scan(3, "PTMP");
    EXPECT_EQ(displayed(), (QByteArrayList{"Pretemplauf", "nicht moeglich!"}));
    scan(3, "TEST");
    EXPECT_EQ(displayed(), (QByteArrayList{"Testlauf", "nicht moeglich!"}));
    EXPECT_FALSE(run().preTemperatureRun || run().testRun);
}

TEST_F(BagBarcodes, ConfiguredChecksRefuseWithTheirOwnText)
{
    struct Case
    {
        const char* name;
        std::function<void(TBarcodeConfig&)> configure;
        QByteArray refused;
        QByteArray reason;
        QByteArray taken;
    };
    const Case cases[] = {
        {"length",
         [](TBarcodeConfig& codes) {
             codes.checkBagCodeSize = true;
             codes.bagCodeSizeEntry = QStringLiteral("8,10");
         },
         "B123456", "falsche Laenge!", "B123456789"},
        {"pattern",
         [](TBarcodeConfig& codes) {
             codes.checkBagCodeRegEx = true;
             codes.bagCodeRegExEntry = QStringLiteral("^B[0-9]+$");
         },
         "B12X", "ungueltig!", "B12"},
        {"ISBT 128", [](TBarcodeConfig& codes) { codes.checkBagCodeISBT128 = true; }, "=A99991412345659",
         "Pruefzeichen!", "=A99991412345683"},
        {"length before ISBT 128",
         [](TBarcodeConfig& codes) {
             // The refused code has 15 characters and gets the length text rather than the
             // check-digit text, so the length is checked before ISBT 128.
             codes.checkBagCodeSize = true;
             codes.bagCodeSizeEntry = QStringLiteral("16");
             codes.checkBagCodeISBT128 = true;
         },
         "=A9999141234568", "falsche Laenge!", "=A99991412345683"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reconfigureBarcodes([&](TBarcodeConfig& codes) {
            // Each case starts from default barcode settings, so a check configured by an earlier
            // case cannot refuse a later case's bag.
            codes = TBarcodeConfig();
            c.configure(codes);
        });
        clearRunData(device());
        enterProduct("PRG002");
        scan(3, c.refused);
        EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 1", c.reason}));
        EXPECT_EQ(run().bagCount, 0);
        scan(3, c.taken);
        EXPECT_EQ(run().bagCount, 1);
    }
}

TEST_F(BagBarcodes, ScheduleAllowsOnlyBagsScheduledForTheRunsProduct)
{
    // The schedule lists B1 for PRG002 and B2 for PRG003. B3 is absent from it, and B2 belongs to
    // another product.
    scheduleBags({{"B1", "PRG002", "600"}, {"B2", "PRG003", "600"}});
    enterProduct("PRG002");

    scan(3, "B3");
    EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 1", "unbekannt!"}));
    EXPECT_TRUE(run().bagNotScheduled);
    EXPECT_FALSE(run().bagNotForProduct);

    // The first flag is cleared so the second scan shows that a bag meant for another product sets
    // only bagNotForProduct.
    run().bagNotScheduled = false;
    scan(3, "B2");
    EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 1", "nicht erlaubt!"}));
    EXPECT_TRUE(run().bagNotForProduct);
    EXPECT_EQ(run().bagCount, 0);

    scan(3, "B1");
    EXPECT_EQ(run().bagCount, 1);
}

// Text that would end up inside stored runs and the files written from them, or split a
// field of the run table export.
TEST_F(BagBarcodes, ControlCharactersAndTheListSeparatorMakeABagInvalid)
{
    // Converted to a byte because the reader sends bytes, so the separator can be appended to a
    // bag code.
    const QByteArray separator = QString(links->folders.getListSeparator()).toLatin1();
    const QByteArray refused[] = {
        "B1\r",           "B\tX", "B\x01X", "B\x7F",
        "B\x81", // a byte without a Windows-1252 character
        "B1" + separator,
    };
    enterProduct("PRG002");
    // Every code in the list gets the same "ungueltig!" text and none is counted.
    for (const QByteArray& bag : refused) {
        SCOPED_TRACE(bag.toHex().toStdString());
        scan(3, bag);
        EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 1", "ungueltig!"}));
        EXPECT_EQ(run().bagCount, 0);
    }
    scan(3, "B\xC4\x80"); // "BÄ€": printable Windows-1252
    EXPECT_EQ(run().bagCount, 1);
}

TEST_F(BagBarcodes, UserWithTheListSeparatorInTheBarcodeIsRefusedLikeAnUnknownOne)
{
    const QString barcode = QStringLiteral("USR") + links->folders.getListSeparator() + QStringLiteral("6");
    UserManager->startEditing();
    TUserInformation user;
    user.ID = userId("USR006");
    ASSERT_TRUE(UserManager->readEditUser(user));
    user.BARCODE = barcode;
    ASSERT_TRUE(UserManager->updateEditUser(user));
    ASSERT_TRUE(UserManager->commitEditing());
    // The user and the barcode really are stored, so the refusal below comes from the scan check
    // and not from a missing user.
    ASSERT_TRUE(UserManager->userBarcodeExists(barcode));

    scan(1, barcode.toLatin1());
    EXPECT_FALSE(run().loadingUserKnown);
    EXPECT_EQ(displayed(), (QByteArrayList{"Benutzercode", "unbekannt!"}));
}

TEST_F(BagBarcodes, RepeatRunTakesTheProductAndTheBagsOfTheLastRun)
{
    allowRepeatRuns();
    enterProduct("PRG003");
    scanBags({"B1", "B2", "B3"});
    startNextRun();

    // In step 2, WDHL copies the product and the bags from the repeat data and marks the bags
    // complete, leaving nothing on the display.
    scan(2, "WDHL");
    EXPECT_EQ(displayed(), QByteArrayList());
    EXPECT_TRUE(run().productKnown);
    EXPECT_EQ(run().productId, productId("PRG003"));
    EXPECT_TRUE(run().bagsComplete);
    EXPECT_EQ(run().bagCount, 3);
    EXPECT_EQ(run().bags, repeat().bags);
    // A repeat run is not repeated in turn.
    EXPECT_FALSE(repeat().valid);
}

// Three bags, then one in the next run: a repeat gives that run's one bag, not four.
TEST_F(BagBarcodes, RepeatDataFollowTheLatestRunOnly)
{
    allowRepeatRuns();
    enterProduct("PRG002");
    scanBags({"B1", "B2", "B3"});
    startNextRun();
    enterProduct("PRG003");
    scanBags({"C1"});
    // After the second run's first bag the repeat data already hold one bag, so they are replaced
    // while that run's bags are scanned, not when the run restarts.
    EXPECT_EQ(repeat().bagCount, 1);
    startNextRun();

    scan(2, "WDHL");
    EXPECT_EQ(run().productId, productId("PRG003"));
    EXPECT_EQ(run().bagCount, 1);
    EXPECT_EQ(run().bags[0], "C1");
    EXPECT_EQ(run().bags[1], "-");
}

TEST_F(BagBarcodes, RepeatRunRefusedWithoutTheSettingOrValidData)
{
    enterProduct("PRG002");
    scanBags({"B1"});
    startNextRun();
    // restartEnabled is still off, so WDHL is refused with "nicht erlaubt!" before the repeat data
    // are even looked at.
    scan(2, "WDHL");
    EXPECT_EQ(displayed(), (QByteArrayList{"Wiederholung", "nicht erlaubt!"}));
    EXPECT_FALSE(run().productKnown);

    allowRepeatRuns();
    // What the poll leaves once the repeat time-out has passed.
    repeat().valid = false;
    // With repeats allowed but the data invalid, the text becomes "nicht moeglich!" and neither
    // product nor bags are taken.
    scan(2, "WDHL");
    EXPECT_EQ(displayed(), (QByteArrayList{"Wiederholung", "nicht moeglich!"}));
    EXPECT_FALSE(run().productKnown);
    EXPECT_EQ(run().bagCount, 0);
}

TEST_F(BagBarcodes, RemovingABagClosesTheGapInBothLists)
{
    enterProduct("PRG002");
    scanBags({"B1", "B2", "B3"});

    // Removing index 1 of three shifts B3 down into slot 1, and slot 2 goes back to "-" in both
    // lists.
    removeBagAt(device(), 1);
    EXPECT_EQ(run().bagCount, 2);
    EXPECT_EQ(run().bags[0], "B1");
    EXPECT_EQ(run().bags[1], "B3");
    EXPECT_EQ(run().bags[2], "-");
    EXPECT_EQ(repeat().bags, run().bags);
    EXPECT_EQ(repeat().bagCount, 2);
    EXPECT_TRUE(device().bagListChanged);
    EXPECT_TRUE(repeat().valid);

    // With two bags, indexes 2 and -1 are out of range and leave both lists unchanged.
    removeBagAt(device(), 2);
    removeBagAt(device(), -1);
    EXPECT_EQ(run().bagCount, 2);

    // Removing index 1 and then index 0 empties the list, which then equals a fresh bag field, and
    // the repeat data become invalid.
    removeBagAt(device(), 1);
    removeBagAt(device(), 0);
    EXPECT_EQ(run().bagCount, 0);
    EXPECT_EQ(run().bags, emptyBeutelfeld());
    EXPECT_FALSE(repeat().valid);
}
