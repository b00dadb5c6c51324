/*
 * Checks how a scan is answered according to the step the device record stands in. The tests cover
 * which special codes each step accepts, how user, product, QC and result codes fill the run
 * record, and which texts the waiting steps show. Each case clears the run data, scans through the
 * fixture, and compares the texts sent to the centrifuge display with the record's flags.
 * checkSpecialBarcode is also called directly with a flag mask to tie each special code to its own
 * flag. Users are changed through the user manager, and once through a second SQLite connection to
 * cover a row edited outside the program.
 */
#include "tests/comm/barcodes/BarcodeFixture.h"

#include "data/ResultCodeManagerClass.h"
#include "data/SqliteConnectionClass.h"

using BarcodeSteps = TBarcodeFixture;

TEST_F(BarcodeSteps, SpecialBarcodesAreRefusedWhereTheStepHasNoUseForThem)
{
    struct Case
    {
        qint32 step;
        QByteArray barcode;
        QByteArrayList expected;
    };
    // The refusal names the code itself, "Barcode ENDE" and so on, above "nicht erlaubt!". No
    // user, product, run flag or bag may change.
    const Case cases[] = {
        {1, "ENDE", {"Barcode ENDE", "nicht erlaubt!"}},  {1, "QCRUN", {"Barcode QCRUN", "nicht erlaubt!"}},
        {2, "TEST", {"Barcode TEST", "nicht erlaubt!"}},  {2, "ACKN", {"Barcode ACKN", "nicht erlaubt!"}},
        {2, "ENDE", {"Barcode ENDE", "nicht erlaubt!"}},  {3, "WDHL", {"Barcode WDHL", "nicht erlaubt!"}},
        {3, "NONE", {"Barcode NONE", "nicht erlaubt!"}},  {3, "QCRUN", {"Barcode QCRUN", "nicht erlaubt!"}},
        {16, "PTMP", {"Barcode PTMP", "nicht erlaubt!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode.toStdString() + " in step " + std::to_string(c.step));
        clearRunData(device());
        scan(c.step, c.barcode);
        EXPECT_EQ(displayed(), c.expected);
        EXPECT_FALSE(run().loadingUserKnown || run().productKnown || run().unloadingUserKnown);
        EXPECT_FALSE(run().endCode || run().testRun || run().preTemperatureRun || run().qcRunRequested);
        EXPECT_EQ(run().bagCount, 0);
    }
}

TEST_F(BarcodeSteps, AbortAndUnloadCountInEveryStepWithoutADisplay)
{
    // ABBR and $UNL$ are taken in each of these steps without any display text, and neither adds a
    // bag.
    for (const qint32 step : {1, 2, 3, 5, 17, 24}) {
        SCOPED_TRACE(step);
        clearRunData(device());
        scan(step, "ABBR");
        EXPECT_TRUE(run().abort);
        scan(step, "$UNL$");
        EXPECT_TRUE(run().unload);
        EXPECT_EQ(displayed(), QByteArrayList());
        EXPECT_EQ(run().bagCount, 0);
    }
}

TEST_F(BarcodeSteps, SpecialBarcodeCodesAndTheirFlags)
{
    struct Case
    {
        QByteArray barcode;
        int code;
    };
    // Only the exact upper-case words give codes 1 to 9. Lower case, a trailing space, an unknown
    // word or an empty text all give 0.
    const Case cases[] = {
        {"ENDE", 1},  {"ABBR", 2}, {"WDHL", 3}, {"PTMP", 4},    {"TEST", 5}, {"NONE", 6},  {"$UNL$", 7},
        {"QCRUN", 8}, {"ACKN", 9}, {"QUIT", 0}, {"PRETEMP", 0}, {"ende", 0}, {"ENDE ", 0}, {"", 0},
    };
    // The low nine bits are set, and with this mask each code from 1 to 9 is returned in these
    // cases.
    const quint32 everyFlag = 0x1FF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode.toStdString());
        device().barcodeText = c.barcode;
        EXPECT_EQ(checkSpecialBarcode(*links, device(), everyFlag), c.code);
        if (c.code != 0) {
            // Its own flag alone lets it pass; every other flag does not.
            EXPECT_EQ(checkSpecialBarcode(*links, device(), specialBarcodeFlag(c.code)), c.code);
            EXPECT_EQ(displayed(), QByteArrayList());
            // Without its own flag the code is still returned, but the display shows the refusal
            // with "nicht erlaubt!" on its second line.
            EXPECT_EQ(checkSpecialBarcode(*links, device(), everyFlag & ~specialBarcodeFlag(c.code)), c.code);
            EXPECT_EQ(displayed().value(1), "nicht erlaubt!");
        }
    }
}

TEST_F(BarcodeSteps, UserBarcodesSetTheLoadingAndTheUnloadingUser)
{
    scan(1, "USR001");
    EXPECT_TRUE(run().loadingUserKnown);
    EXPECT_EQ(run().loadingUserId, userId("USR001"));
    EXPECT_FALSE(run().unloadingUserKnown);

    // Step 16 sets the unloading user and leaves the loading user from step 1 untouched.
    scan(16, "USR002");
    EXPECT_TRUE(run().unloadingUserKnown);
    EXPECT_EQ(run().unloadingUserId, userId("USR002"));
    EXPECT_EQ(run().loadingUserId, userId("USR001"));
    EXPECT_EQ(displayed(), QByteArrayList());
}

// Logging on at the centrifuge is for active centrifuge users whom no centrifuge has
// locked out; anybody else is answered as an unknown barcode.
TEST_F(BarcodeSteps, OnlyAnActiveUnlockedCentrifugeUserLogsOnByBarcode)
{
    // Reads the user found by its barcode and commits after the change. The change itself must
    // call update or delete, as the two uses below do.
    const auto editUser = [](const QString& barcode, const std::function<void(TUserInformation&)>& change) {
        UserManager->startEditing();
        TUserInformation user;
        user.ID = userId(barcode);
        ASSERT_TRUE(UserManager->readEditUser(user));
        change(user);
        ASSERT_TRUE(UserManager->commitEditing());
    };
    editUser("USR003", [](TUserInformation& user) {
        user.setOperatesCentrifuge(false);
        ASSERT_TRUE(UserManager->updateEditUser(user));
    });
    editUser("USR005", [](TUserInformation& user) { ASSERT_TRUE(UserManager->deleteEditUser(user)); });
    ASSERT_TRUE(UserManager->setDeviceLockedUser(true, userId("USR004")));
    // The sqlite3 tool gives a user who does not operate centrifuges another's barcode.
    {
        TSqliteConnection outside;
        ASSERT_TRUE(outside.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite));
        // This row gets OPERATES_CENTRIFUGE set to 1 and the barcode USR777 from outside the user
        // manager, and loadUsers then reads it back in.
        ASSERT_TRUE(outside.execute(QStringLiteral("UPDATE USERS SET OPERATES_CENTRIFUGE = 1, BARCODE = "
                                                   "'USR777' WHERE ID = ?"),
                                    {userId("USR003")}));
    }
    ASSERT_TRUE(UserManager->loadUsers());

    struct Case
    {
        const char* name;
        QByteArray barcode;
        bool logsOn;
    };
    const Case cases[] = {
        {"centrifuge user", "USR006", true},
        {"user who does not operate centrifuges", "USR003", false},
        {"user locked out by a centrifuge", "USR004", false},
        {"deleted user", "USR005", false},
        {"user whose row was changed outside the program", "USR777", false},
        {"unknown barcode", "USR999", false},
        {"barcode of another case", "usr006", false},
    };
    // Both log-on steps use the same refusal text. The case "usr006" shows that barcodes are
    // compared case-sensitively.
    for (const qint32 step : {1, 16}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in step " + std::to_string(step));
            clearRunData(device());
            scan(step, c.barcode);
            const bool known = step == 1 ? run().loadingUserKnown : run().unloadingUserKnown;
            EXPECT_EQ(known, c.logsOn);
            const QByteArrayList refusal{"Benutzercode", "unbekannt!"};
            EXPECT_EQ(displayed(), c.logsOn ? QByteArrayList() : refusal);
        }
    }
}

TEST_F(BarcodeSteps, KnownProductBecomesTheRunsProductAndEndsTheRepeatData)
{
    // The repeat data are set valid beforehand so the product scan can be seen to end them. The
    // product's barcode is still kept in them.
    repeat().valid = true;
    scan(2, "PRG002");
    EXPECT_EQ(displayed(), QByteArrayList());
    EXPECT_TRUE(run().productKnown);
    EXPECT_EQ(run().productId, productId("PRG002"));
    EXPECT_EQ(device().product->BARCODE, "PRG002");
    EXPECT_EQ(repeat().productBarcode, "PRG002");
    EXPECT_FALSE(repeat().valid);
}

TEST_F(BarcodeSteps, UnknownProductIsRefused)
{
    scan(2, "PRG999");
    EXPECT_EQ(displayed(), (QByteArrayList{"Produktcode", "unbekannt!"}));
    EXPECT_FALSE(run().productKnown);
}

// The record knows the centrifuge by its instrument's device and emulation type, and by a
// rotor and bucket type where it names them.
TEST_F(BarcodeSteps, ProductOfAnotherCentrifugeIsRefusedUntilAFittingOne)
{
    // Each case below copies the record's own setup with one field changed through a member
    // pointer, so only that field differs.
    const TSetupInformation own = device().setup;
    scan(2, "PRG002");
    ASSERT_TRUE(run().productKnown);
    const TSetupInformation product = device().product->getSetup();
    // Both IDs must be nonzero, so that the product names a rotor and a bucket and the rotor and
    // bucket cases are checked at all.
    ASSERT_NE(product.ROTORTYPE_ID, 0);
    ASSERT_NE(product.BUCKETTYPE_ID, 0);
    const auto ownWith = [&](qint64 TSetupInformation::*type, qint64 value) {
        TSetupInformation setup = own;
        setup.*type = value;
        return setup;
    };
    const struct
    {
        const char* name;
        TSetupInformation setup;
    } others[] = {
        {"another device type", ownWith(&TSetupInformation::DEVICETYPE_ID, own.DEVICETYPE_ID + 1)},
        {"an emulation the product lacks", ownWith(&TSetupInformation::EMULATIONTYPE_ID, 1)},
        {"another rotor", ownWith(&TSetupInformation::ROTORTYPE_ID, product.ROTORTYPE_ID + 1)},
        {"another bucket", ownWith(&TSetupInformation::BUCKETTYPE_ID, product.BUCKETTYPE_ID + 1)},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.name);
        clearRunData(device());
        device().setup = c.setup;
        scan(2, "PRG002");
        EXPECT_EQ(displayed(), (QByteArrayList{"Zentrifuge", "nicht erlaubt!"}));
        EXPECT_FALSE(run().productKnown);
        // A refused centrifuge sets run error kind 10 and leaves exactly one message. Both are
        // checked to be gone again after NONE below.
        EXPECT_TRUE(device().runErrorKinds[10].active);
        EXPECT_EQ(device().messages.size(), 1);

        // "NONE" has no setup of its own: it fits every centrifuge and takes the complaint back.
        scan(2, "NONE");
        EXPECT_TRUE(run().productKnown);
        EXPECT_EQ(run().productId, productId("NONE"));
        EXPECT_FALSE(device().runErrorKinds[10].active);
        EXPECT_TRUE(device().messages.isEmpty());
        EXPECT_EQ(displayed(), QByteArrayList());
    }

    clearRunData(device());
    device().setup = own;
    // With the record's own device and emulation type and the product's rotor and bucket, PRG002
    // is taken.
    device().setup.ROTORTYPE_ID = product.ROTORTYPE_ID;
    device().setup.BUCKETTYPE_ID = product.BUCKETTYPE_ID;
    scan(2, "PRG002");
    EXPECT_TRUE(run().productKnown) << "the product's own rotor and bucket";
    EXPECT_EQ(displayed(), QByteArrayList());
}

TEST_F(BarcodeSteps, QcRunRequestedInTheProductStep)
{
    // QCRUN in step 2 only requests a QC run and leaves the product unknown.
    scan(2, "QCRUN");
    EXPECT_TRUE(run().qcRunRequested);
    EXPECT_FALSE(run().productKnown);
    EXPECT_EQ(displayed(), QByteArrayList());
}

TEST_F(BarcodeSteps, StepsThatWaitAnswerEveryBarcodeWithTheirText)
{
    struct Case
    {
        qint32 step;
        QByteArray barcode;
        QByteArrayList expected;
        bool endCode;
    };
    // Steps 5, 14 and 15 answer any barcode with their own text, except ENDE in step 15, which
    // sets endCode with no text. Steps 6, 10 and 19 neither show nor set anything.
    const Case cases[] = {
        {5, "PRG001", {"Lauf bereit"}, false},
        {5, "ENDE", {"Lauf bereit"}, false},
        {14, "USR001", {"Abbruch lesen!"}, false},
        {15, "USR001", {"Ende lesen!"}, false},
        {15, "ENDE", {}, true},
        {6, "USR001", {}, false},
        {10, "ENDE", {}, false},
        {19, "PRG001", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode.toStdString() + " in step " + std::to_string(c.step));
        clearRunData(device());
        scan(c.step, c.barcode);
        EXPECT_EQ(displayed(), c.expected);
        EXPECT_EQ(run().endCode, c.endCode);
        EXPECT_FALSE(run().loadingUserKnown || run().productKnown);
    }
}

TEST_F(BarcodeSteps, ScheduleFailureWaitsForTheAcknowledgeCode)
{
    run().bagNotScheduled = true;
    // Step 24 repeats the pending schedule refusal for any code: "unbekannt!" for bagNotScheduled,
    // "nicht erlaubt!" for bagNotForProduct. ENDE is answered the same way.
    scan(24, "B1");
    EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 1", "unbekannt!"}));
    run().bagNotScheduled = false;
    run().bagNotForProduct = true;
    scan(24, "ENDE");
    EXPECT_EQ(displayed(), (QByteArrayList{"Beutel Nr. 1", "nicht erlaubt!"}));
    EXPECT_FALSE(run().acknowledge);

    // Only ACKN sets acknowledge, and it clears the display.
    scan(24, "ACKN");
    EXPECT_TRUE(run().acknowledge);
    EXPECT_EQ(displayed(), QByteArrayList());
}

TEST_F(BarcodeSteps, ResultStepsChooseABagAndTakeTheCodes)
{
    enterProduct("PRG002");
    scanBags({"B1", "B2"});

    // "-" stands in the free slots but is no bag.
    for (const QByteArray& unknown : {QByteArray("-"), QByteArray("BRC001"), QByteArray("B3")}) {
        // Step 17 takes only the barcode of a bag in the run's list or a run result code. A free
        // slot's "-", a bag result code and a bag that was never scanned are all answered as
        // unknown.
        scan(17, unknown);
        EXPECT_EQ(displayed(), (QByteArrayList{"Laufstatus", "unbekannt!"}));
        EXPECT_FALSE(run().bagChosen || run().runResultGiven);
    }

    // B2 stands in slot 1, so chosenBag becomes 1.
    scan(17, "B2");
    EXPECT_TRUE(run().bagChosen);
    EXPECT_EQ(run().chosenBag, 1);

    // Step 18 takes only bag result codes, so a run result code is refused there.
    scan(18, "RRC001");
    EXPECT_EQ(displayed(), (QByteArrayList{"Beutelstatus", "unbekannt!"}));
    EXPECT_FALSE(run().bagResultGiven);
    scan(18, "BRC003");
    EXPECT_TRUE(run().bagResultGiven);
    // The bag result goes to the chosen bag's slot, index 1, while slot 0 keeps 0.
    EXPECT_EQ(run().bagResultIds[1], ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC003")));
    EXPECT_EQ(run().bagResultIds[0], 0);

    // Back in step 17, a run result code sets the run result, independently of the bag chosen
    // before.
    scan(17, "RRC002");
    EXPECT_TRUE(run().runResultGiven);
    EXPECT_EQ(run().runResultId, ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC002")));
    EXPECT_EQ(displayed(), QByteArrayList());
}
