/*
 * Tests the product record and its three parts (setup, step settings and limits). It covers the
 * fixed byte layout each part writes for fingerprinting, the state of a new or cleared product,
 * bounds on step insertion and deletion, deep copying, step equality, the change lines from
 * getChanges, and the part ids that isEqual zeroes. The helpers give every field a distinct value,
 * so a byte or a line out of place shows up. The stored product is cloned and edited by the later
 * tests.
 */
#include "data/ProductInformationClass.h"

#include "tests/data/records/RecordStreams.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every numeric field differs from the others and from its default. The signed fields include
// negatives (-1, -40), ACE_VALUE sets the top bit, and five of the eleven flags are on. ID and
// FINGERPRINT are set too, but they appear in neither the 67-byte stream nor the equality check.
TSettingsInformation distinctStep()
{
    TSettingsInformation step;
    step.ID = 41;
    step.ACCELERATION = 1;
    step.DECELERATION = 2;
    step.SPEED_RPM = 3000;
    step.SPEED_RCF = -1;
    step.RUNTIME = 600;
    step.ACE_VALUE = 0x80000001u;
    step.DELAY = 7;
    step.TEMPERATURE = -40;
    step.DELTA_TEMP = 9;
    step.UNDER_TEMP = 10;
    step.OVER_TEMP = 11;
    step.BRAKE_OFF = 12;
    step.setSlowStartActive(true);
    step.setRcfValueActive(true);
    step.setAtSpeedTimerActive(true);
    step.setDelayActive(true);
    step.setOverTempActive(true);
    step.NEXT_STEP = 0x1122334455667788;
    step.FINGERPRINT = "0123456789abcdef";
    return step;
}

// Limit i (counted from 1) holds i, except the two unsigned ACE limits.
TLimitsInformation distinctLimits()
{
    TLimitsInformation limits;
    limits.ID = 51;
    // Listing pointers in stream order lets one loop number the signed limits 1 to 17. The two ACE
    // limits at positions 18 and 19 get values that need all 32 bits, and the last five continue
    // at 20 to 24.
    qint32* const signedLimits[] = {
        &limits.P1_TIME,
        &limits.P1_TEMP_HI,
        &limits.P1_TEMP_LO,
        &limits.P2_ACC_SPEED_HI_ABS,
        &limits.P2_ACC_SPEED_HI_REL,
        &limits.P2_ACC_SPEED_LO_ABS,
        &limits.P2_ACC_SPEED_LO_REL,
        &limits.P2_HLD_SPEED_HI_ABS,
        &limits.P2_HLD_SPEED_HI_REL,
        &limits.P2_HLD_SPEED_LO_ABS,
        &limits.P2_HLD_SPEED_LO_REL,
        &limits.P2_DEC_SPEED_HI_ABS,
        &limits.P2_DEC_SPEED_HI_REL,
        &limits.P2_DEC_SPEED_LO_ABS,
        &limits.P2_DEC_SPEED_LO_REL,
        &limits.P2_TIME_HI_ABS,
        &limits.P2_TIME_LO_ABS,
    };
    qint32 value = 1;
    for (qint32* limit : signedLimits)
        *limit = value++;
    limits.P2_ACE_HI_ABS = 0xFFFFFFFEu;
    limits.P2_ACE_LO_ABS = 0x00020001u;
    limits.P2_TEMP_HI = 20;
    limits.P2_TEMP_LO = 21;
    limits.P3_TIME = 22;
    limits.P3_TEMP_HI = 23;
    limits.P3_TEMP_LO = 24;
    return limits;
}

// A stored product with three steps, as an editor's working copy starts from.
std::unique_ptr<TProductInformation> storedProduct()
{
    // Setup, settings and limits ids 5, 6 and 7 let the comparison test see which id isEqual
    // zeroed. The second step runs at 2000 rpm, so the three steps are 3000, 2000 and 3000.
    auto product = std::make_unique<TProductInformation>();
    product->ID = 100;
    product->BARCODE = "PRD-1";
    product->SCREEN_NAME = "Vollblut";
    product->DESCRIPTION = "Vollblut 4 °C";
    product->COLOR_CODE = 0xFF8000;
    product->SETUP_ID = 5;
    product->SETTINGS_ID = 6;
    product->LIMITS_ID = 7;
    product->getSetup().DEVICETYPE_ID = 1;
    product->getSetup().ROTORTYPE_ID = 2;
    product->getLimits().assign(distinctLimits());
    product->getSettings(0)->assign(distinctStep());
    TSettingsInformation second = distinctStep();
    second.SPEED_RPM = 2000;
    product->addSettings(second);
    product->addSettings(distinctStep());
    product->TIME_CREATED = 44197.5;
    product->CREATED_BY = 3;
    product->setActive(true);
    product->FINGERPRINT = "fedcba9876543210";
    return product;
}

QByteArray wholeProductStream(const TProductInformation& product)
{
    // Neither the product stream nor the step stream holds ids or fingerprints. Writing the
    // product's id as text and then its fingerprint in front means a copy that lost either one
    // also differs.
    QByteArray stream = QByteArray::number(product.ID) + product.FINGERPRINT.toLatin1();
    product.writeFingerprintData(stream);
    product.getSetup().writeFingerprintData(stream);
    product.getLimits().writeFingerprintData(stream);
    for (int index = 0; index < product.getSettingsCount(); ++index)
        product.getSettings(index)->writeFingerprintData(stream);
    return stream;
}

} // namespace

TEST(ProductRecords, StreamsMatchTheirLayoutByteForByte)
{
    TSetupInformation setup;
    setup.ID = 9;
    setup.DEVICETYPE_ID = 1;
    setup.ROTORTYPE_ID = 2;
    setup.BUCKETTYPE_ID = 3;
    // Eight different bytes make a reversed or shortened write visible: the setup stream ends 08
    // 07 06 05 04 03 02 01.
    setup.EMULATIONTYPE_ID = 0x0102030405060708;

    TProductInformation product;
    // ID 99 and FINGERPRINT appear nowhere in the expected stream, which starts at COLOR_CODE. It
    // holds eight 8-byte fields, the active byte and PARENT_DATASET (64 + 1 + 8 = 73 bytes), then
    // the texts and the four times.
    product.ID = 99;
    product.COLOR_CODE = 0xFF8000;
    product.SETUP_ID = 5;
    product.SETTINGS_ID = 6;
    product.LIMITS_ID = 7;
    product.CREATED_BY = 8;
    product.MODIFIED_BY = 9;
    product.DELETED_BY = 10;
    product.ACTIVATED_BY = 11;
    product.setActive(true);
    product.PARENT_DATASET = 12;
    product.BARCODE = "P-1";
    product.SCREEN_NAME = "Müller";
    product.TIME_CREATED = 44197.5;
    product.TIME_DELETED = 44198.25;
    product.FINGERPRINT = "0123456789abcdef";

    struct Case
    {
        const char* name;
        QByteArray stream;
        QByteArray expected;
        int fixedLength;
    };
    const Case cases[] = {
        {"setup", streamOf(setup),
         hexBytes("0100000000000000 0200000000000000 0300000000000000 0807060504030201"), 32},
        {"step", streamOf(distinctStep()),
         hexBytes("01000000 02000000 B80B0000 FFFFFFFF 58020000 01000080 07000000 D8FFFFFF 09000000 0A000000"
                  "0B000000 0C000000 01 00 01 00 00 01 01 00 00 01 00 8877665544332211"),
         67},
        {"limits", streamOf(distinctLimits()),
         hexBytes("01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 09000000 0A000000"
                  "0B000000 0C000000 0D000000 0E000000 0F000000 10000000 11000000 FEFFFFFF 01000200 14000000"
                  "15000000 16000000 17000000 18000000"),
         96},
        {"product", streamOf(product),
         hexBytes("0080FF0000000000 0500000000000000 0600000000000000 0700000000000000 0800000000000000"
                  "0900000000000000 0A00000000000000 0B00000000000000 01 0C00000000000000") +
             "P-1" +
             "M\xFC"
             "ller" +
             "44197.500000" + "0.000000" + "44198.250000" + "0.000000",
         73},
        // As a file of an older schema, without the columns that later ones added, signed it.
        {"product without its later columns", streamOf(product, {"TIME_ACTIVATED", "ACTIVATED_BY"}),
         hexBytes("0080FF0000000000 0500000000000000 0600000000000000 0700000000000000 0800000000000000"
                  "0900000000000000 0A00000000000000 01 0C00000000000000") +
             "P-1" +
             "M\xFC"
             "ller" +
             "44197.500000" + "0.000000" + "44198.250000",
         65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing spaced hex makes a failure show the exact byte that differs.
        EXPECT_EQ(c.stream.toHex(' '), c.expected.toHex(' '));
    }
    EXPECT_EQ(streamOf(TSetupInformation()).size(), 32);
    EXPECT_EQ(streamOf(TSettingsInformation()).size(), 67);
    EXPECT_EQ(streamOf(TLimitsInformation()).size(), 96);
    // An empty product writes its 73 fixed bytes, nothing for its empty texts and four times of
    // "0.000000" at eight characters each: 73 + 32 = 105.
    EXPECT_EQ(streamOf(TProductInformation()).size(), 73 + 4 * 8);
}

TEST(ProductRecords, ProductTimesAreTwentyCharactersUnderAGermanLocale)
{
    const QLocale previous;
    // A German default locale would use a comma. The times must still read 44197.5 as the twelve
    // characters "44197.500000", so created and modified fill bytes 73 to 92 and the rest starts
    // at 93.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TProductInformation product;
    product.TIME_CREATED = 44197.5;
    const QByteArray stream = streamOf(product);
    QLocale::setDefault(previous);
    // Created and modified follow the 73 fixed bytes, then deleted and activated.
    EXPECT_EQ(stream.mid(73, 20), QByteArray("44197.500000"
                                             "0.000000"));
    EXPECT_EQ(stream.mid(93), QByteArray("0.000000"
                                         "0.000000"));
}

TEST(ProductRecords, NewAndClearedProductHoldOneClearedStep)
{
    TProductInformation fresh;
    auto cleared = storedProduct();
    cleared->clear();
    // clear on a fully set product must give the same state as construction. That is one default
    // step with ID 0, a default setup and default limits, colour 16777215 (0xFFFFFF), zero ids,
    // empty texts and the inactive flag.
    for (const TProductInformation* product : {&fresh, cleared.get()}) {
        SCOPED_TRACE(product == &fresh ? "new" : "cleared");
        EXPECT_EQ(product->getSettingsCount(), 1);
        EXPECT_EQ(product->COLOR_CODE, 16777215);
        EXPECT_EQ(product->ID, 0);
        EXPECT_EQ(product->SETUP_ID, 0);
        EXPECT_EQ(product->SETTINGS_ID, 0);
        EXPECT_EQ(product->LIMITS_ID, 0);
        EXPECT_FALSE(product->isActive());
        EXPECT_TRUE(product->BARCODE.isEmpty());
        EXPECT_TRUE(product->FINGERPRINT.isEmpty());
        EXPECT_EQ(product->TIME_CREATED, 0);
        EXPECT_EQ(product->CREATED_BY, 0);
        EXPECT_EQ(streamOf(*product->getSettings(0)), streamOf(TSettingsInformation()));
        EXPECT_EQ(product->getSettings(0)->ID, 0);
        EXPECT_EQ(streamOf(product->getSetup()), streamOf(TSetupInformation()));
        EXPECT_EQ(streamOf(product->getLimits()), streamOf(TLimitsInformation()));
    }

    TProductInformation empty;
    // Even when clearSettings has emptied the list first, clear restores exactly one step.
    empty.clearSettings();
    empty.clear();
    EXPECT_EQ(empty.getSettingsCount(), 1);
}

TEST(ProductRecords, StepOperationsIgnoreIndexesOutsideTheList)
{
    auto product = storedProduct(); // speeds 3000, 2000, 3000
    auto speeds = [&] {
        std::vector<int> result;
        for (int index = 0; index < product->getSettingsCount(); ++index)
            result.push_back(product->getSettings(index)->SPEED_RPM);
        return result;
    };
    TSettingsInformation inserted;
    inserted.SPEED_RPM = 500;

    // Index 3 is one past the last of three steps and -1 lies before the first; insertSettings and
    // deleteSettings both leave the list untouched for them. A step cannot be inserted at the end
    // by index, so appending needs addSettings.
    for (const int index : {3, -1}) {
        SCOPED_TRACE(index);
        product->insertSettings(index, inserted);
        EXPECT_EQ(speeds(), (std::vector<int>{3000, 2000, 3000}));
        product->deleteSettings(index);
        EXPECT_EQ(speeds(), (std::vector<int>{3000, 2000, 3000}));
    }
    EXPECT_EQ(product->getSettings(3), nullptr);
    EXPECT_EQ(product->getSettings(-1), nullptr);

    // Inserting at 1 places the new step before the old second one, giving 3000, 500, 2000, 3000;
    // deleting index 0 then drops the first 3000.
    product->insertSettings(1, inserted);
    EXPECT_EQ(speeds(), (std::vector<int>{3000, 500, 2000, 3000}));
    product->deleteSettings(0);
    EXPECT_EQ(speeds(), (std::vector<int>{500, 2000, 3000}));

    // The product holds clones: changing or dropping the caller's step leaves it alone.
    inserted.SPEED_RPM = 999;
    product->addSettings(inserted);
    inserted.SPEED_RPM = 1;
    EXPECT_EQ(speeds(), (std::vector<int>{500, 2000, 3000, 999}));
    // The stored step sits at a different address, so the product owns a copy.
    EXPECT_NE(product->getSettings(3), &inserted);

    product->clearSettings();
    // Unlike clear, clearSettings leaves no step at all, and index 0 then returns nullptr.
    EXPECT_EQ(product->getSettingsCount(), 0);
    EXPECT_EQ(product->getSettings(0), nullptr);
}

TEST(ProductRecords, AssignAndCloneCopyDeeply)
{
    auto source = storedProduct();
    auto clone = source->clone();
    TProductInformation assigned;
    // The extra step gives assigned two steps before assign. The count of 3 afterwards shows that
    // assign replaces the step list rather than adding to it.
    assigned.addSettings(TSettingsInformation());
    assigned.assign(*source);

    EXPECT_EQ(wholeProductStream(*clone), wholeProductStream(*source));
    EXPECT_EQ(wholeProductStream(assigned), wholeProductStream(*source));
    EXPECT_EQ(assigned.getSettingsCount(), 3);
    // The step ID and fingerprint are copied as well, although equality and the step stream both
    // leave them out.
    EXPECT_EQ(assigned.getSettings(0)->ID, 41);
    EXPECT_EQ(assigned.getSettings(0)->FINGERPRINT, "0123456789abcdef");
    EXPECT_EQ(assigned.getLimits().ID, 51);

    const QByteArray before = wholeProductStream(*clone);
    // Changing a step, the setup and the limits, and dropping a step of the source, must leave
    // both copies as they were, which proves they share none of its parts.
    source->getSettings(1)->SPEED_RPM = 1;
    source->getSetup().ROTORTYPE_ID = 77;
    source->getLimits().P3_TIME = 77;
    source->deleteSettings(2);
    EXPECT_EQ(wholeProductStream(*clone), before);
    EXPECT_EQ(wholeProductStream(assigned), before);

    // Assigning a product to itself keeps its steps.
    assigned.assign(assigned);
    EXPECT_EQ(wholeProductStream(assigned), before);
}

TEST(ProductRecords, StepEqualityCoversEverySetValueAndFlagOnly)
{
    struct Case
    {
        const char* name;
        std::function<void(TSettingsInformation&)> edit;
        bool equal;
    };
    // Each case sets one field to a value the distinct step does not hold. ID, NEXT_STEP and
    // FINGERPRINT keep the steps equal. Every other set value, and each of the eleven flags
    // flipped from its current state, makes them unequal.
    const Case cases[] = {
        {"ID", [](auto& s) { s.ID = 1; }, true},
        {"NEXT_STEP", [](auto& s) { s.NEXT_STEP = 1; }, true},
        {"FINGERPRINT", [](auto& s) { s.FINGERPRINT = "INVALID"; }, true},
        {"ACCELERATION", [](auto& s) { s.ACCELERATION = 0; }, false},
        {"DECELERATION", [](auto& s) { s.DECELERATION = 0; }, false},
        {"SPEED_RPM", [](auto& s) { s.SPEED_RPM = 0; }, false},
        {"SPEED_RCF", [](auto& s) { s.SPEED_RCF = 0; }, false},
        {"RUNTIME", [](auto& s) { s.RUNTIME = 0; }, false},
        {"ACE_VALUE", [](auto& s) { s.ACE_VALUE = 0; }, false},
        {"DELAY", [](auto& s) { s.DELAY = 0; }, false},
        {"TEMPERATURE", [](auto& s) { s.TEMPERATURE = 0; }, false},
        {"DELTA_TEMP", [](auto& s) { s.DELTA_TEMP = 0; }, false},
        {"UNDER_TEMP", [](auto& s) { s.UNDER_TEMP = 0; }, false},
        {"OVER_TEMP", [](auto& s) { s.OVER_TEMP = 0; }, false},
        {"BRAKE_OFF", [](auto& s) { s.BRAKE_OFF = 0; }, false},
        {"SLOW_START_ACTIVE", [](auto& s) { s.setSlowStartActive(false); }, false},
        {"SLOW_STOP_ACTIVE", [](auto& s) { s.setSlowStopActive(true); }, false},
        {"RCF_VALUE_ACTIVE", [](auto& s) { s.setRcfValueActive(false); }, false},
        {"ACE_VALUE_ACTIVE", [](auto& s) { s.setAceValueActive(true); }, false},
        {"HOLD_MODE_ACTIVE", [](auto& s) { s.setHoldModeActive(true); }, false},
        {"AT_SPEED_TIMER_ACTIVE", [](auto& s) { s.setAtSpeedTimerActive(false); }, false},
        {"DELAY_ACTIVE", [](auto& s) { s.setDelayActive(false); }, false},
        {"DELTA_TEMP_ACTIVE", [](auto& s) { s.setDeltaTempActive(true); }, false},
        {"UNDER_TEMP_ACTIVE", [](auto& s) { s.setUnderTempActive(true); }, false},
        {"OVER_TEMP_ACTIVE", [](auto& s) { s.setOverTempActive(false); }, false},
        {"BRAKE_OFF_ACTIVE", [](auto& s) { s.setBrakeOffActive(true); }, false},
    };
    const TSettingsInformation original = distinctStep();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsInformation edited = original;
        c.edit(edited);
        // Each case is checked both ways round, so the result cannot depend on which step's
        // isEqual is called.
        EXPECT_EQ(edited.isEqual(original), c.equal);
        EXPECT_EQ(original.isEqual(edited), c.equal);
    }
}

TEST(ProductRecords, PartsGetOwnChangeLinesInFieldOrder)
{
    TSettingsInformation newer = distinctStep();
    const TSettingsInformation older;
    TSetupInformation newerSetup;
    newerSetup.DEVICETYPE_ID = 1;
    newerSetup.ROTORTYPE_ID = 2;
    newerSetup.BUCKETTYPE_ID = 3;
    newerSetup.EMULATIONTYPE_ID = 4;

    // The parts append to whatever the list holds.
    QStringList list{"kept"};
    // Each part's getChanges returns false when it appended lines and true when nothing differed.
    // The last call compares two equal distinct steps, so it returns true and adds nothing after
    // the limits.
    EXPECT_FALSE(newerSetup.getChanges(TSetupInformation(), list));
    EXPECT_FALSE(newer.getChanges(older, list));
    EXPECT_FALSE(distinctLimits().getChanges(TLimitsInformation(), list));
    EXPECT_TRUE(newer.getChanges(distinctStep(), list));
    // Each line reads "key","newer value","older value". Lines follow stream field order, setup
    // then step then limits, and a field appears only when it differs, so the step's unset flags
    // are missing. The unsigned ACE values print as 2147483649 and 4294967294, not as negatives.
    EXPECT_EQ(list, (QStringList{
                        "kept",
                        R"("deviceTypeId","1","0")",
                        R"("rotorTypeId","2","0")",
                        R"("bucketTypeId","3","0")",
                        R"("emulationTypeId","4","0")",
                        R"("acceleration","1","0")",
                        R"("deceleration","2","0")",
                        R"("speedRpm","3000","0")",
                        R"("speedRcf","-1","0")",
                        R"("runTime","600","0")",
                        R"("aceValue","2147483649","0")",
                        R"("delay","7","0")",
                        R"("temperature","-40","0")",
                        R"("deltaTemp","9","0")",
                        R"("underTemp","10","0")",
                        R"("overTemp","11","0")",
                        R"("brakeOff","12","0")",
                        R"("slowStartActive","1","0")",
                        R"("rcfValueActive","1","0")",
                        R"("atSpeedTimerActive","1","0")",
                        R"("delayActive","1","0")",
                        R"("oerTempActive","1","0")",
                        R"("p1Time","1","0")",
                        R"("p1TempHiAbs","2","0")",
                        R"("p1TempLoAbs","3","0")",
                        R"("p2AccSpeedHiAbs","4","0")",
                        R"("p2AccSpeedHiRel","5","0")",
                        R"("p2AccSpeedLoAbs","6","0")",
                        R"("p2AccSpeedLoRel","7","0")",
                        R"("p2HldSpeedHiAbs","8","0")",
                        R"("p2HldSpeedHiRel","9","0")",
                        R"("p2HldSpeedLoAbs","10","0")",
                        R"("p2HldSpeedLoRel","11","0")",
                        R"("p2DecSpeedHiAbs","12","0")",
                        R"("p2DecSpeedHiRel","13","0")",
                        R"("p2DecSpeedLoAbs","14","0")",
                        R"("p2DecSpeedLoRel","15","0")",
                        R"("p2TimeHiAbs","16","0")",
                        R"("p2TimeLoAbs","17","0")",
                        R"("p2AceHiAbs","4294967294","0")",
                        R"("p2AceLoAbs","131073","0")",
                        R"("p2TempHiAbs","20","0")",
                        R"("p2TempLoAbs","21","0")",
                        R"("p3Time","22","0")",
                        R"("p3TempHiAbs","23","0")",
                        R"("p3TempLoAbs","24","0")",
                    }));

    // The other flags' keys, which the distinct step leaves at 0.
    QStringList flags;
    TSettingsInformation flagged;
    flagged.setSlowStopActive(true);
    flagged.setAceValueActive(true);
    flagged.setHoldModeActive(true);
    flagged.setDeltaTempActive(true);
    flagged.setUnderTempActive(true);
    flagged.setBrakeOffActive(true);
    // Setting the six flags that the distinct step leaves off shows their keys in the same field
    // order.
    flagged.getChanges(TSettingsInformation(), flags);
    EXPECT_EQ(flags, (QStringList{R"("slowStopActive","1","0")", R"("aceValueActive","1","0")",
                                  R"("holdModeActive","1","0")", R"("deltaTempActive","1","0")",
                                  R"("underTempActive","1","0")", R"("brakeOffActive","1","0")"}));
}

TEST(ProductRecords, ProductChangeList)
{
    struct Case
    {
        const char* name;
        std::function<void(TProductInformation& newer)> edit;
        QStringList expected;
    };
    // The product lines, barcode and screen name, come before the setup, step and limits lines. A
    // step count change adds "settingsCount" before any step line. Colours print as upper-case hex
    // padded to six digits, 255 giving "0000FF", and wider values keep every digit. Texts are
    // written without escaping their quotes.
    const Case cases[] = {
        {"unchanged", [](auto&) {}, {}},
        {"second step faster",
         [](auto& p) { p.getSettings(1)->SPEED_RPM = 3200; },
         {R"("speedRpm","3200","2000")"}},
        {"one step more",
         [](auto& p) {
             p.getSettings(0)->TEMPERATURE = 4;
             p.addSettings(TSettingsInformation());
             p.addSettings(TSettingsInformation());
         },
         {R"("settingsCount","5","3")", R"("temperature","4","-40")"}},
        {"colour set", [](auto& p) { p.COLOR_CODE = 255; }, {R"("colorCode","0000FF","FF8000")"}},
        {"colour wider than 24 bits",
         [](auto& p) { p.COLOR_CODE = 0x1ABCDEF; },
         {R"("colorCode","1ABCDEF","FF8000")"}},
        {"texts taken as they are",
         [](auto& p) { p.DESCRIPTION = R"(a "b", c)"; },
         {R"("description","a "b", c","Vollblut 4 °C")"}},
        {"every part",
         [](auto& p) {
             p.BARCODE = "PRD-2";
             p.SCREEN_NAME = "VB";
             p.getSetup().BUCKETTYPE_ID = 8;
             p.getSettings(2)->setHoldModeActive(true);
             p.getLimits().P1_TIME = 60;
             // Ids, audit block and fingerprint never appear.
             p.ID = 1;
             p.SETUP_ID = 0;
             p.TIME_MODIFIED = 45000;
             p.FINGERPRINT = "INVALID";
         },
         {R"("barcode","PRD-2","PRD-1")", R"("screenName","VB","Vollblut")", R"("bucketTypeId","8","0")",
          R"("holdModeActive","1","0")", R"("p1Time","60","1")"}},
    };
    const auto older = storedProduct();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto newer = older->clone();
        c.edit(*newer);
        QStringList list{"stale line"};
        // The product's getChanges returns true only when no line was added. Unlike the parts, it
        // replaces the list, so the "stale line" never survives.
        EXPECT_EQ(newer->getChanges(*older, list), c.expected.isEmpty());
        EXPECT_EQ(list, c.expected);
    }

    // The step lines stop at the shorter product: a newer version with three steps
    // against one with two.
    auto twoSteps = older->clone();
    twoSteps->deleteSettings(2);
    // The changed DELAY in step one shows that the steps both products share are still compared
    // after the count line.
    twoSteps->getSettings(0)->DELAY = 8;
    QStringList list;
    EXPECT_FALSE(older->getChanges(*twoSteps, list));
    EXPECT_EQ(list, (QStringList{R"("settingsCount","3","2")", R"("delay","7","8")"}));
}

TEST(ProductRecords, ComparisonMarksThePartsToStoreAnew)
{
    struct Case
    {
        const char* name;
        std::function<void(TProductInformation& edited)> edit;
        bool equal;
        bool setupKept, settingsKept, limitsKept;
    };
    // A changed step or step count zeroes SETTINGS_ID, a changed setup zeroes SETUP_ID, and
    // changed limits zero LIMITS_ID. Product fields such as description, colour and barcode
    // (compared case-sensitively) make the products unequal but keep all three ids. A NEXT_STEP
    // change counts as no change at all.
    const Case cases[] = {
        {"unchanged", [](auto&) {}, true, true, true, true},
        {"description", [](auto& p) { p.DESCRIPTION = "neu"; }, false, true, true, true},
        {"barcode case", [](auto& p) { p.BARCODE = "prd-1"; }, false, true, true, true},
        {"screen name", [](auto& p) { p.SCREEN_NAME = "VB"; }, false, true, true, true},
        {"colour", [](auto& p) { p.COLOR_CODE = 255; }, false, true, true, true},
        {"step temperature", [](auto& p) { p.getSettings(1)->TEMPERATURE = 22; }, false, true, false, true},
        {"step chain only", [](auto& p) { p.getSettings(1)->NEXT_STEP = 0; }, true, true, true, true},
        {"one step more", [](auto& p) { p.addSettings(distinctStep()); }, false, true, false, true},
        {"one step less", [](auto& p) { p.deleteSettings(2); }, false, true, false, true},
        {"setup", [](auto& p) { p.getSetup().EMULATIONTYPE_ID = 3; }, false, false, true, true},
        {"limits", [](auto& p) { p.getLimits().P2_ACE_LO_ABS = 0; }, false, true, true, false},
        // Ids, audit block and fingerprint are not compared.
        {"audit",
         [](auto& p) {
             p.ID = 0;
             p.TIME_MODIFIED = 45000;
             p.setActive(false);
             p.FINGERPRINT.clear();
         },
         true, true, true, true},
    };
    const auto stored = storedProduct();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = stored->clone();
        c.edit(*edited);
        // isEqual is called on the edited clone and zeroes that clone's ids for the parts that
        // differ, so the checks after it read the ids it left behind.
        EXPECT_EQ(edited->isEqual(*stored), c.equal);
        EXPECT_EQ(edited->SETUP_ID, c.setupKept ? 5 : 0);
        EXPECT_EQ(edited->SETTINGS_ID, c.settingsKept ? 6 : 0);
        EXPECT_EQ(edited->LIMITS_ID, c.limitsKept ? 7 : 0);
    }

    // A new product is never equal, not even to a copy of itself.
    TProductInformation fresh;
    auto copy = fresh.clone();
    EXPECT_FALSE(fresh.isEqual(*copy));
}
