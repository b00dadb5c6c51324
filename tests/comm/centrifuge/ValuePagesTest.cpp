/*
 * Drives value pages through the fixture's takePage and checks where each one lands in the
 * record's actual values (istwerte) and set values (sollwerte). A page is eleven hex digits after
 * the "05w0" prefix: a group digit, an index digit, a flag digit, four value digits and four
 * time-stamp digits, as ValuePageDigitsDecode spells out. Group 0 pages write actual values and
 * group 1 pages write set values. Derived effects depend on the page and on state set beforehand
 * on the record or context: RCF, device-time counting, the valid flag, profile flags and error
 * kinds. Cases reset the parts of the record they read, so an earlier page cannot supply an
 * expected value.
 */
#include "tests/comm/centrifuge/CentrifugeFixture.h"

#include <functional>

namespace {

using Field = std::function<qint64(const tZentrifugendaten&)>;

// One table row: the page text, a label for the trace, an accessor for the field the page should
// fill, and the value expected with and without compatible software.
struct PageCase
{
    const char* page;
    const char* field;
    // Reads the target field widened to qint64, so signed temperatures and the packed 32-bit ACE
    // compare against one column type.
    Field read;
    qint64 expected;
    // What software without the extended values stores.
    qint64 expectedIncompatible;
};

// Worked values: 0x0129 is 297 and 0x0BB8 is 3000. The temperature rows keep only the low byte as
// a signed number, so 0xFFFB gives -5 and 0xFF16 gives 22. 0x0107 on the braking profile keeps
// only 7. Both ACE rows expect value and stamp packed as 0x007B0005. Rows ending in 0 are values
// that incompatible software leaves unset.
const PageCase pageCases[] = {
    {"00100050000", "actual acceleration profile", [](auto& r) { return r.istwerte.accelerationProfile; }, 5,
     5},
    {"01101070000", "actual braking profile (low byte)", [](auto& r) { return r.istwerte.brakingProfile; }, 7,
     7},
    {"03100030000", "rotor number", [](auto& r) { return r.istwerte.rotorNumber; }, 3, 3},
    {"04101290000", "actual radius", [](auto& r) { return r.istwerte.rotorRadius; }, 297, 297},
    {"05102580000", "actual time", [](auto& r) { return r.istwerte.centrifugationTime; }, 600, 600},
    {"061000A0000", "actual delay", [](auto& r) { return r.istwerte.startDelay; }, 10, 10},
    {"071FFFB0000", "negative actual temperature", [](auto& r) { return r.istwerte.temperature; }, -5, -5},
    {"07100160000", "actual temperature", [](auto& r) { return r.istwerte.temperature; }, 22, 22},
    {"071FF160000", "temperature high byte", [](auto& r) { return r.istwerte.temperature; }, 22, 22},
    {"081FFFE0000", "actual delta temperature", [](auto& r) { return r.istwerte.deltaTemperature; }, -2, -2},
    {"0B10BAC0000", "actual RCF", [](auto& r) { return r.istwerte.rcf; }, 2988, 0},
    {"0C1007B0005", "actual ACE", [](auto& r) { return r.istwerte.ace; }, 0x007B0005, 0},
    {"10100030000", "set acceleration profile", [](auto& r) { return r.sollwerte.accelerationProfile; }, 3,
     3},
    {"11100040000", "set braking profile", [](auto& r) { return r.sollwerte.brakingProfile; }, 4, 4},
    {"1210BB80000", "set speed", [](auto& r) { return r.sollwerte.speed; }, 3000, 3000},
    {"15100140000", "set time", [](auto& r) { return r.sollwerte.centrifugationTime; }, 20, 20},
    {"16100020000", "set delay", [](auto& r) { return r.sollwerte.startDelay; }, 2, 2},
    {"171FFFB0000", "negative set temperature", [](auto& r) { return r.sollwerte.temperature; }, -5, -5},
    {"181FFFB0000", "negative set delta", [](auto& r) { return r.sollwerte.deltaTemperature; }, -5, -5},
    {"1A100280000", "over-temperature limit", [](auto& r) { return r.sollwerte.overTemperatureLimit; }, 40,
     0},
    {"1B100020000", "under-temperature limit", [](auto& r) { return r.sollwerte.underTemperatureLimit; }, 2,
     0},
    {"1C1007B0005", "set ACE", [](auto& r) { return r.sollwerte.ace; }, 0x007B0005, 0},
    {"1D101F40000", "brake-off speed", [](auto& r) { return r.sollwerte.brakeOffSpeed; }, 500, 0},
    {"1E100030000", "page 14", [](auto& r) { return r.sollwerte.page14Value; }, 3, 0},
};

} // namespace

TEST_F(CentrifugeTest, ValuePagesStoreTheirValues)
{
    // Both passes run every row, so each page is also checked with softwareCompatible false.
    for (const bool compatible : {true, false}) {
        for (const PageCase& c : pageCases) {
            SCOPED_TRACE(testing::Message() << c.field << (compatible ? "" : ", incompatible software"));
            // Both value blocks are reset so that an expected 0 really means nothing was stored
            // and no earlier row leaks in.
            record.istwerte = tIstwerte();
            record.sollwerte = tSollwerte();
            record.softwareCompatible = compatible;
            ASSERT_TRUE(takePage(c.page));
            EXPECT_EQ(c.read(record), compatible ? c.expected : c.expectedIncompatible);
        }
    }
}

TEST_F(CentrifugeTest, SpeedPageGivesRcfAndCountsTheDeviceTime)
{
    // The radius comes first because the actual RCF is derived from the stored radius: 297 × 3000²
    // × 1.118 / 10^6 = 2988.4, stored as 2988.
    ASSERT_TRUE(takePage("04101290000"));
    // A previous stamp of 0xFFF0 before a page stamped 0x0010 forces the 16-bit wrap: the
    // difference is 0x20, so 100 becomes 132.
    record.istwerte.deviceTimeStamp = 0xFFF0;
    record.checks.deviceTimeSinceRunStart = 100;
    // Nonzero so the test shows that a speed page resets the counter to 0.
    record.holdPollCounter = 12;

    ASSERT_TRUE(takePage("0210BB80010"));
    EXPECT_EQ(record.istwerte.speed, 3000);
    EXPECT_EQ(record.istwerte.rcf, 2988);
    EXPECT_EQ(record.istwerte.deviceTimeStamp, 0x0010);
    EXPECT_EQ(record.checks.deviceTimeSinceRunStart, 100 + 0x20) << "the 16-bit stamp wrapped";
    EXPECT_TRUE(record.istwerte.speedUpdated);
    EXPECT_EQ(record.holdPollCounter, 0);
}

TEST_F(CentrifugeTest, RisingSpeedIsIgnoredOnTheK2WhileTheSetSpeedIsTooHigh)
{
    struct SpeedCase
    {
        const char* configuration;
        bool tooHigh;
        const char* page;
        quint16 expected;
    };
    // Every case starts at speed 1000. An ignored page leaves 1000, speedUpdated false and the
    // device time uncounted. A taken page counts its stamp 0x10.
    const SpeedCase cases[] = {
        {"Velocor K2/Tarvex M", true, "02107D00010", 1000},  // rising: ignored
        {"Velocor K2/Tarvex M", true, "02101F40010", 500},   // falling: taken
        {"Velocor K2/Tarvex M", false, "02107D00010", 2000}, // rising, set speed allowed
        {"Velocor K4/Velocor K7", true, "02107D00010", 2000},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.configuration << " " << c.page);
        useConfiguration(c.configuration);
        record.status.setSpeedAboveMaximum = c.tooHigh;
        // Resetting istwerte also zeroes the previous stamp, so a taken page adds exactly 0x10 to
        // the zeroed device time.
        record.istwerte = tIstwerte();
        record.istwerte.speed = 1000;
        record.checks.deviceTimeSinceRunStart = 0;
        ASSERT_TRUE(takePage(c.page));
        EXPECT_EQ(record.istwerte.speed, c.expected);
        EXPECT_EQ(record.istwerte.speedUpdated, c.expected != 1000);
        EXPECT_EQ(record.checks.deviceTimeSinceRunStart, c.expected != 1000 ? 0x10 : 0);
    }
}

TEST_F(CentrifugeTest, SetRcfIsComputedOnlyOnTheK4AndK7)
{
    // Set speed 3000, then set radius 297: the set RCF is computed when the second of the pair
    // arrives, giving 2988.
    ASSERT_TRUE(takePage("1210BB80000"));
    ASSERT_TRUE(takePage("14101290000"));
    EXPECT_EQ(record.sollwerte.rcf, 2988) << "radius after speed";
    ASSERT_TRUE(takePage("1210FA00000"));
    EXPECT_EQ(record.sollwerte.rcf, 5313) << "speed after radius: round(297 * 4000^2 * 1.118 / 10^6)";
    // Index 9 in group 1 carries the device's own set RCF, 100; on the default configuration it is
    // dropped in favour of the computed value.
    ASSERT_TRUE(takePage("19100640000"));
    EXPECT_EQ(record.sollwerte.rcf, 5313) << "the device's own RCF is not taken";

    // On Tarvex S/Tarvex L the device's RCF is stored, and a later speed page does not recompute
    // it.
    useConfiguration("Tarvex S/Tarvex L");
    ASSERT_TRUE(takePage("19100640000"));
    EXPECT_EQ(record.sollwerte.rcf, 100);
    ASSERT_TRUE(takePage("1210BB80000"));
    EXPECT_EQ(record.sollwerte.rcf, 100);
}

TEST_F(CentrifugeTest, SetValuesAreValidByTheFlagDigitOrWhenForced)
{
    // The third digit is the flag: only 1 marks the set values valid, while 0 or 2 clear it.
    ASSERT_TRUE(takePage("12100640000"));
    EXPECT_TRUE(record.sollwerte.valid);
    ASSERT_TRUE(takePage("12000640000"));
    EXPECT_FALSE(record.sollwerte.valid);
    ASSERT_TRUE(takePage("12200640000"));
    EXPECT_FALSE(record.sollwerte.valid) << "only 1 means valid";
    // The second argument forces validity whatever the flag digit says.
    ASSERT_TRUE(takePage("12000640000", true));
    EXPECT_TRUE(record.sollwerte.valid);
    ASSERT_TRUE(takePage("02000640000"));
    EXPECT_TRUE(record.sollwerte.valid) << "actual values leave the flag alone";
}

TEST_F(CentrifugeTest, ProfilesAreAllowedWithinTheSettingsLimits)
{
    // MAX_BSL bounds acceleration under slow start and MAX_BRK bounds braking under slow stop. A
    // profile equal to its limit is allowed; one above it is not.
    context.limits.MAX_BSL = 5;
    context.limits.MAX_BRK = 3;
    struct ProfileCase
    {
        bool slowStart, slowStop;
        const char* acceleration;
        const char* braking;
        bool accelerationAllowed, brakingAllowed;
    };
    // With slow start or slow stop off, its limit does not apply, so 9 passes. The last row shows
    // that the two switches are judged independently.
    const ProfileCase cases[] = {
        {true, true, "10100050000", "11100030000", true, true},
        {true, true, "10100060000", "11100040000", false, false},
        {false, false, "10100090000", "11100090000", true, true},
        {true, false, "10100090000", "11100090000", false, true},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acceleration << " " << c.braking);
        record.deviceConfig.setSlowStart(c.slowStart);
        record.deviceConfig.setSlowStop(c.slowStop);
        ASSERT_TRUE(takePage(c.acceleration));
        ASSERT_TRUE(takePage(c.braking));
        EXPECT_EQ(record.status.accelerationProfileAllowed, c.accelerationAllowed);
        EXPECT_EQ(record.status.brakingProfileAllowed, c.brakingAllowed);
    }
}

// Limits the database cannot give now judge nothing: the flags stay until they can be read.
TEST_F(CentrifugeTest, ProfilesWaitForLimitsThatCannotBeReadNow)
{
    context.limits.MAX_BSL = 5;
    context.limits.MAX_BRK = 3;
    record.deviceConfig.setSlowStart(true);
    record.deviceConfig.setSlowStop(true);
    ASSERT_TRUE(takePage("10100050000"));
    ASSERT_TRUE(takePage("11100030000"));
    ASSERT_TRUE(record.status.accelerationProfileAllowed);

    // With the limits unreadable, the pages mark the flags pending and leave them as judged
    // before. So acceleration 6 still reads as allowed despite the limit of 5.
    context.readable = false;
    ASSERT_TRUE(takePage("10100060000"));
    ASSERT_TRUE(takePage("11100020000"));
    EXPECT_TRUE(record.status.profileFlagsPending);
    EXPECT_TRUE(record.status.accelerationProfileAllowed) << "judged without limits";

    context.readable = true;
    // Once the limits are readable, updateProfileFlags judges the stored profiles 6 and 2 against
    // 5 and 3 and clears the pending mark.
    updateProfileFlags(context, record);
    EXPECT_FALSE(record.status.profileFlagsPending);
    EXPECT_FALSE(record.status.accelerationProfileAllowed);
    EXPECT_TRUE(record.status.brakingProfileAllowed);
}

TEST_F(CentrifugeTest, SystemCheckErrorPageRaisesTheDeviceErrorKind)
{
    // The value digits are read as two decimal digits: 0x0012 gives 12.
    ASSERT_TRUE(takePage("09100120000"));
    EXPECT_EQ(record.istwerte.systemCheckErrorNumber, 12);
    EXPECT_FALSE(anyRunErrorKindActive(record)) << "without the status bit nothing is raised";

    // Only with the status bit set does the number raise error kind 37, set lock flag 15 and add
    // one message line.
    record.status.systemCheckError = true;
    ASSERT_TRUE(takePage("09100150000"));
    EXPECT_TRUE(record.runErrorKinds[37].active);
    EXPECT_EQ(record.runErrorKinds[37].value, 15);
    EXPECT_TRUE(record.checks.lockFlags[15]);
    EXPECT_EQ(record.messages,
              QStringList({"08:00:00  E-15  Datenspeicher für Rotordaten enthält ungültige Daten"}));

    // Not two decimal digits: not stored.
    ASSERT_TRUE(takePage("091001A0000"));
    EXPECT_EQ(record.istwerte.systemCheckErrorNumber, 15);
    // A number beyond the device's check errors is kept but raises no kind.
    ASSERT_TRUE(takePage("09100450000"));
    EXPECT_EQ(record.istwerte.systemCheckErrorNumber, 45);
    ASSERT_TRUE(takePage("09100280000"));
    EXPECT_EQ(record.istwerte.systemCheckErrorNumber, 28);
    // Pages 45 and 28 add neither a lock flag nor a message: both counts stay at one.
    EXPECT_EQ(std::count(record.checks.lockFlags.begin(), record.checks.lockFlags.end(), true), 1);
    EXPECT_EQ(record.messages.size(), 1);
}

TEST_F(CentrifugeTest, RotorAndBucketNameComesFromTheRotorOrTheBucket)
{
    // 0x2008 is bucket identification 8200, which has no known name; 0x200D (8205) has one.
    ASSERT_TRUE(takePage("13120080000"));
    EXPECT_EQ(record.sollwerte.bucketIdentification, 8200);
    EXPECT_EQ(record.sollwerte.rotorAndBucketName, "") << "an unknown bucket has no name";

    ASSERT_TRUE(takePage("131200D0000"));
    EXPECT_EQ(record.sollwerte.rotorAndBucketName, "3149") << "bucket 8205";

    // Index A carries the rotor code. Once it has named the rotor, a bucket page does not replace
    // the name, and a rotor code of 0 leaves the name as it is.
    ASSERT_TRUE(takePage("0A100040000"));
    EXPECT_EQ(record.sollwerte.rotorAndBucketName, "3157") << "rotor code 4";
    ASSERT_TRUE(takePage("131200D0000"));
    EXPECT_EQ(record.sollwerte.rotorAndBucketName, "3157") << "the rotor identification wins";

    ASSERT_TRUE(takePage("0A100000000"));
    EXPECT_EQ(record.sollwerte.rotorAndBucketName, "3157") << "no identification keeps the name";
}

TEST_F(CentrifugeTest, PagesOutsideTheValueMapAreIgnored)
{
    // Group 0 indices D and F, group 1 index F, and groups 2 and 9 store nothing, even with flag
    // 1, yet the page is still accepted.
    for (const char* page : {"0D1FFFF0000", "0F1FFFF0000", "1F1FFFF0000", "211FFFF0000", "911FFFF0000"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(takePage(page));
        EXPECT_FALSE(record.sollwerte.valid);
        EXPECT_EQ(record.istwerte.speed, 0);
    }
}

TEST_F(CentrifugeTest, UnreadableValuePagesFail)
{
    // The first page is one digit short. Each of the others carries a character outside 0-9/A-F in
    // the group, index, value or stamp digits.
    for (const char* page : {"0210BB8001", "X210BB80010", "0X10BB80010", "021XBB80010", "0210BX80010",
                             "0210BB8001G", "0G10BB80010"}) {
        SCOPED_TRACE(page);
        record.answerText = QByteArray("05w0") + page;
        tValuePage decoded;
        decoded.value = 77;
        // A failed decode must leave the output untouched, which the preset 77 shows.
        EXPECT_FALSE(decodeValuePage(record, decoded));
        EXPECT_EQ(decoded.value, 77);
    }
}

TEST_F(CentrifugeTest, ValuePageDigitsDecode)
{
    // After the prefix: group 1, index C (12), flag 2, value 007B and stamp 0005. packedValue puts
    // the value in the high 16 bits and the stamp in the low 16 bits.
    record.answerText = QByteArray("05w01C2007B0005");
    tValuePage page;
    ASSERT_TRUE(decodeValuePage(record, page));
    EXPECT_EQ(page.group, 1);
    EXPECT_EQ(page.index, 12);
    EXPECT_EQ(page.flag, 2);
    EXPECT_EQ(page.value, 0x007B);
    EXPECT_EQ(page.timeStamp, 5);
    EXPECT_EQ(page.packedValue(), 0x007B0005u);
}

TEST(FixedText, LongTextsAreCutAndEndAtZero)
{
    // 80 bytes are cut to the capacity of 50.
    tFixedText<50> text = QByteArray(80, 'x');
    EXPECT_EQ(text.text().size(), 50);
    // An embedded zero ends the text, so "rest" is not part of text().
    text = QByteArray("05z0\0rest", 9);
    EXPECT_EQ(text.text(), "05z0");
    text = QByteArray("abc");
    EXPECT_EQ(text.text(), "abc");
}
