/*
 * Checks the display logic that the bus device windows draw from, without opening any window: the
 * text maps for panel and detail windows, status and error texts, the split and positions of the
 * three progress bars, window titles, selection matching and the mapping of configuration names to
 * window models. Each test builds a centrifuge record through the shared fixture and writes words
 * into its data pages the way the fieldbus would. It then calls the display functions directly on
 * that record. Records live in the fixture's bus, so a test that adds one per case at the same
 * address must remove each before adding the next.
 */
#include "tests/ui/devicewindows/DeviceWindowsFixture.h"

#include "comm/FieldbusRunSteps.h"
#include "ui/main/BusDeviceDisplayClass.h"

#include <gtest/gtest.h>

namespace {

// Every test here but the last starts from the same ready record, built by the helper below.
class BusDeviceDisplay : public TDeviceWindowsFixture
{
protected:
    // Ready for a run with the lid closed: 75 units of run time, a start delay of 10 and the
    // start key's LED off, 2000 rpm, 4 °C.
    tZentrifugendaten& readyCentrifuge(const QString& configuration)
    {
        // Bus address 7; the reference points into the fixture's bus, so later writes through it
        // change what the display functions read.
        tZentrifugendaten& record = addCentrifuge(7, configuration);
        // Puts the record into the process-started step, the step that every ready-run expectation
        // below relies on.
        switchOn(record, CycleStep::processStarted);
        // Page 0 word 2 is the actual speed, which Wert1Value shows when no delay, open lid or lit
        // start key overrides it.
        takeWordPage(record, 0, 2, 2000);
        // The run time of 75 reads 01:15 in Wert2Value, that is 75 split into 1 and 15.
        takeWordPage(record, 0, 5, 75);
        // A nonzero start delay is what turns Wert1Value into DELAY on the Velocor K4 and Tarvex S
        // models.
        takeWordPage(record, 0, 6, 10);
        // Page 0 word 7 appears as the temperature 4 in Wert3Value.
        takeWordPage(record, 0, 7, 4);
        return record;
    }
};

TEST_F(BusDeviceDisplay, AStartDelayShowsDelayExceptOnTheVelocorK2Family)
{
    // One row per model: the configuration name, the matching window model, and the speed and
    // run-time texts its panel must show.
    struct Case
    {
        QString configuration;
        TBusDeviceModel model;
        QString speed;
        QString runTime;
    };
    // Only the VK2 row keeps the speed 2000 where the other two show DELAY; the run time 01:15 is
    // the same for all three.
    const Case cases[] = {
        {vk4, TBusDeviceModel::VK4, QStringLiteral("DELAY"), QStringLiteral("01:15")},
        {tarvexS, TBusDeviceModel::TarvexS, QStringLiteral("DELAY"), QStringLiteral("01:15")},
        {vk2, TBusDeviceModel::VK2, QStringLiteral("2000"), QStringLiteral("01:15")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration.toStdString());
        // A fresh record per case, so a change made for one model cannot leak into the next.
        tZentrifugendaten& record = readyCentrifuge(c.configuration);
        const TDisplayTexts texts = panelDisplayTexts(c.model, record);
        EXPECT_EQ(texts.value(QStringLiteral("Wert1Value")), c.speed);
        EXPECT_EQ(texts.value(QStringLiteral("Wert2Value")), c.runTime);
        EXPECT_EQ(texts.value(QStringLiteral("Wert3Value")), QStringLiteral("4"));
        // false asks for the short panel wording of the status, true for the longer detail
        // wording.
        EXPECT_EQ(deviceStatusText(record, false), QStringLiteral("Lauf bereit"));
        EXPECT_EQ(deviceStatusText(record, true), QStringLiteral("Zentrifuge für Lauf vorbereitet"));
        // Removes this case's record so the next case adds its own at bus address 7 instead of a
        // second record at the same address.
        bus.devices.pop_back();
    }
}

TEST_F(BusDeviceDisplay, TheStartKeyLitOrTheLidOpenReplaceTheDelay)
{
    tZentrifugendaten& record = readyCentrifuge(vk4);
    // The lit start key puts the speed 2000 back in place of DELAY.
    answerStatus(record, 0, readyBit | startLedBit);
    EXPECT_EQ(panelDisplayTexts(TBusDeviceModel::VK4, record).value(QStringLiteral("Wert1Value")),
              QStringLiteral("2000"));
    // Replaces the whole status word, so the start key is off again and only the lid bit is new.
    answerStatus(record, 0, readyBit | lidOpenBit);
    const TDisplayTexts texts = detailDisplayTexts(TBusDeviceModel::VK4, record);
    EXPECT_EQ(texts.value(QStringLiteral("Wert1Value")), QStringLiteral("OPEN"));
    // Temperatures are not shown with the lid open; the set ones are.
    EXPECT_EQ(texts.value(QStringLiteral("Wert3Value")), QStringLiteral("--"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert6Value")), QStringLiteral("--"));
    // The set temperature reads 0 because no page 1 word has set it on this record.
    EXPECT_EQ(texts.value(QStringLiteral("Wert3Setvalue")), QStringLiteral("0"));
}

TEST_F(BusDeviceDisplay, ALostOrSwitchedOffDeviceKeepsThePlaceholders)
{
    tZentrifugendaten& record = readyCentrifuge(tarvexS);
    // A lost device changes only Wert1Value, to LOST; every other text stays the placeholder.
    record.lost = true;
    TDisplayTexts expected = detailPlaceholders(TBusDeviceModel::TarvexS);
    expected[QStringLiteral("Wert1Value")] = QStringLiteral("LOST");
    EXPECT_EQ(detailDisplayTexts(TBusDeviceModel::TarvexS, record), expected);

    record.lost = false;
    // Switched off, the detail window shows nothing but its placeholders, not even LOST.
    record.cycleStep = CycleStep::switchedOff;
    EXPECT_EQ(detailDisplayTexts(TBusDeviceModel::TarvexS, record),
              detailPlaceholders(TBusDeviceModel::TarvexS));
    // The Velocor K4 panel's placeholders differ by field: four dashes for the speed, a time
    // pattern for the run time and two dashes for the temperature.
    const TDisplayTexts panel = panelDisplayTexts(TBusDeviceModel::VK4, record);
    EXPECT_EQ(panel.value(QStringLiteral("Wert1Value")), QStringLiteral("----"));
    EXPECT_EQ(panel.value(QStringLiteral("Wert2Value")), QStringLiteral("--:--"));
    EXPECT_EQ(panel.value(QStringLiteral("Wert3Value")), QStringLiteral("--"));
    EXPECT_EQ(deviceStatusText(record, false), QStringLiteral("Zentrifuge aus"));
}

TEST_F(BusDeviceDisplay, TheTarvexSPanelFollowsRcfProductsAceTimingAndHoldMode)
{
    tZentrifugendaten& record = readyCentrifuge(tarvexS);
    // Clears the start delay of the ready record so the first field shows a value rather than
    // DELAY.
    takeWordPage(record, 0, 6, 0);
    // Page 0 word 11 carries the RCF value 1500, which replaces the speed once the product's RCF
    // setting is active.
    takeWordPage(record, 0, 11, 1500);
    // A full 32-bit entry with 123 in the high half and 5 in the low half, which the ACE check
    // below expects as 1.23e05.
    takePage(record, 0, 12, quint32(123) << 16 | 5);
    // The run's product is set by RCF.
    ASSERT_NE(record.product->getSettings(0), nullptr);
    // Switches the run's product to RCF, so the first field shows the header RZB Wert and the
    // value 1500.
    record.product->getSettings(0)->setRcfValueActive(true);

    TDisplayTexts texts = panelDisplayTexts(TBusDeviceModel::TarvexS, record);
    EXPECT_EQ(texts.value(QStringLiteral("Wert1Header")), QStringLiteral("RZB Wert"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert1Value")), QStringLiteral("1500"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert2Header")), QStringLiteral("Laufzeit"));

    // The first argument is the second status word; 0x0002 there puts the run in hold mode, shown
    // as hold in place of 01:15.
    answerStatus(record, 0x0002, readyBit); // hold mode
    EXPECT_EQ(panelDisplayTexts(TBusDeviceModel::TarvexS, record).value(QStringLiteral("Wert2Value")),
              QStringLiteral("hold"));

    // 0x0001 selects ACE timing: the second field shows the header ACE Wert and the value of page
    // 0 word 12 instead of a run time.
    answerStatus(record, 0x0001, readyBit); // ACE timing
    texts = panelDisplayTexts(TBusDeviceModel::TarvexS, record);
    EXPECT_EQ(texts.value(QStringLiteral("Wert2Header")), QStringLiteral("ACE Wert"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert2Value")), QStringLiteral("1.23e05"));
    // The Velocor K4 panel knows neither.
    EXPECT_EQ(panelDisplayTexts(TBusDeviceModel::VK4, record).value(QStringLiteral("Wert1Value")),
              QStringLiteral("2000"));
}

TEST_F(BusDeviceDisplay, DetailWindowsShowTheirModelsExtras)
{
    tZentrifugendaten& record = readyCentrifuge(vk2);
    takeWordPage(record, 1, 3, 8205); // bucket
    takeWordPage(record, 0, 4, 297);  // actual radius
    takeWordPage(record, 1, 4, 1610); // set radius
    takeWordPage(record, 1, 5, 0);    // set run time: hold
    // Page 0 word 0 appears as Wert5Value on VK2 and as AccValue on VK4, 9 in both.
    takeWordPage(record, 0, 0, 9);
    // Page 1 word 1 appears as the set value of the sixth field, 3.
    takeWordPage(record, 1, 1, 3);

    TDisplayTexts texts = detailDisplayTexts(TBusDeviceModel::VK2, record);
    // A set run time of 0 reads hold.
    EXPECT_EQ(texts.value(QStringLiteral("Wert2Setvalue")), QStringLiteral("hold"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert5Value")), QStringLiteral("9"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert6Setvalue")), QStringLiteral("3"));
    // Without an identified rotor neither its RCF nor its data are shown.
    EXPECT_EQ(texts.value(QStringLiteral("Wert4Value")), QStringLiteral("----"));
    EXPECT_EQ(texts.value(QStringLiteral("BechercodeValue")), QStringLiteral("----"));
    EXPECT_EQ(texts.value(QStringLiteral("RotorradiusValue")), QStringLiteral("---"));

    // Page 0 word 10 identifies the rotor; from here on the bucket code, the radius and the RCF
    // appear.
    takeWordPage(record, 0, 10, 8);
    texts = detailDisplayTexts(TBusDeviceModel::VK2, record);
    EXPECT_EQ(texts.value(QStringLiteral("BechercodeValue")), QStringLiteral("8205"));
    // The actual radius 297 is shown in tenths, 29.7, on VK2.
    EXPECT_EQ(texts.value(QStringLiteral("RotorradiusValue")), QStringLiteral("29.7"));
    EXPECT_NE(texts.value(QStringLiteral("Wert4Value")), QStringLiteral("----"));

    // The same record through the VK4 detail layout, which puts the same pages into other fields.
    texts = detailDisplayTexts(TBusDeviceModel::VK4, record);
    EXPECT_EQ(texts.value(QStringLiteral("Wert1Value")), QStringLiteral("DELAY"));
    // The start delay of 10 from the ready record reads 00:10 here.
    EXPECT_EQ(texts.value(QStringLiteral("Wert5Value")), QStringLiteral("00:10"));
    EXPECT_EQ(texts.value(QStringLiteral("Wert5Setvalue")), QStringLiteral("--:--"));
    // The VK4 window shows the set radius 1610 in tenths, 161.0, where VK2 showed the actual one.
    EXPECT_EQ(texts.value(QStringLiteral("RotorradiusValue")), QStringLiteral("161.0"));
    EXPECT_EQ(texts.value(QStringLiteral("AccValue")), QStringLiteral("9"));
}

TEST_F(BusDeviceDisplay, TheLastErrorFlagSetNamesTheErrorAndHidesTheStatus)
{
    struct Case
    {
        const char* name;
        quint16 word2;
        QString panel;
        QString detail;
    };
    // Two rows set two flags at once to show which error wins: the system check over imbalance,
    // and over-temperature over the lid lock.
    const Case cases[] = {
        {"imbalance and system check", (1u << 9) | (1u << 10), QStringLiteral("Systemcheck Fehler"),
         QStringLiteral("Systemcheck Fehlermeldung aufgetreten")},
        {"lid lock", 1u << 8, QStringLiteral("Fehler Deckelverschluß"),
         QStringLiteral("Fehler Deckelverschluss aufgetreten")},
        {"lid lock and over-temperature", (1u << 8) | (1u << 12), QStringLiteral("Geräteübertemperatur"),
         QStringLiteral("Fehler Geräteübertemperatur aufgetreten")},
        {"set speed too high", 1u << 11, QStringLiteral("Programmfehler"),
         QStringLiteral("Programmfehler aufgetreten")},
        {"none", 0, QString(), QString()},
    };
    tZentrifugendaten& record = readyCentrifuge(vk4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each answer replaces the second status word, so no flag from an earlier row stays set.
        answerStatus(record, c.word2, readyBit);
        EXPECT_EQ(deviceErrorText(record, false), c.panel);
        EXPECT_EQ(deviceErrorText(record, true), c.detail);
        // A status text exists only in the none row, where no error flag is set.
        EXPECT_EQ(deviceStatusText(record, false).has_value(), c.word2 == 0);
    }
}

TEST_F(BusDeviceDisplay, TheBarsSplitByThePhaseTimesOrTheSetProfiles)
{
    // One row per bar layout: the run-check times, the set acceleration and braking profiles, and
    // the expected split.
    struct Case
    {
        const char* name;
        qint32 accelerationTime;
        qint32 holdEndTime;
        qint32 brakingTime;
        quint8 accelerationProfile;
        quint8 brakingProfile;
        bool bars;
        bool remainingTime;
        int accelerationEnd;
        int holdEnd;
    };
    // In the first row 47:235 keeps the 120:600 ratio of acceleration to hold end. A braking time
    // of 20 moves both ends to 55 and 275 in the same ratio. An acceleration of 5 is raised to 31
    // while the hold end stays at 235. Without phase times the profiles alone split the bars and
    // remaining-time mode is off, and without a hold end there are no bars at all.
    const Case cases[] = {
        {"all phase times", 120, 600, 180, 0, 0, true, true, 47, 235},
        {"short braking: hold end limited", 120, 600, 20, 0, 0, true, true, 55, 275},
        {"very short acceleration raised", 5, 600, 180, 0, 0, true, true, 31, 235},
        {"set profiles only", 0, 600, 0, 9, 3, true, false, 61, 122},
        {"no profiles at all", 0, 600, 0, 0, 0, true, false, 0, 61},
        {"no hold end: no bars", 120, 0, 180, 9, 3, false, false, 0, 0},
    };
    tZentrifugendaten& record = readyCentrifuge(vk4);
    // Page 1 word 2, the set speed 3000, becomes the acceleration bar's maximum and, outside
    // remaining-time mode, the braking bar's as well.
    takeWordPage(record, 1, 2, 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.checks.expectedAccelerationTime = c.accelerationTime;
        record.checks.holdEnd = c.holdEndTime;
        record.checks.brakingTime = c.brakingTime;
        record.sollwerte.accelerationProfile = c.accelerationProfile;
        record.sollwerte.brakingProfile = c.brakingProfile;
        const TProgressBarSplit split = progressBarSplit(record);
        EXPECT_EQ(split.bars, c.bars);
        EXPECT_EQ(split.remainingTimeMode, c.remainingTime);
        EXPECT_EQ(split.accelerationEnd, c.accelerationEnd);
        EXPECT_EQ(split.holdEnd, c.holdEnd);
        if (c.bars) {
            EXPECT_EQ(split.accelerationMax, 3000);
            // In remaining-time mode the braking bar runs over the braking time; otherwise it runs
            // over the speed up to 3000.
            EXPECT_EQ(split.brakingMax, c.remainingTime ? c.brakingTime : 3000);
        }
    }
}

TEST_F(BusDeviceDisplay, TheBarsFollowTheRunSteps)
{
    tZentrifugendaten& record = readyCentrifuge(vk4);
    takeWordPage(record, 1, 2, 3000);
    // Clears what earlier writes left in the checks so only the three times below count.
    record.checks = {};
    record.checks.expectedAccelerationTime = 120;
    record.checks.holdEnd = 600;
    record.checks.brakingTime = 180;
    // Split once, as the windows do for a run, then reused for every step.
    const TProgressBarSplit split = progressBarSplit(record);
    struct Case
    {
        qint32 step;
        TProgressBarPositions expected;
    };
    // Each later step fills the earlier bars to their ends: hold reads 100 once braking starts,
    // and braking reads its full 180 once stopped.
    const Case cases[] = {
        {CycleStep::accelerating, {2000, 0, 0}},
        {CycleStep::holding, {3000, 40, 0}},
        {CycleStep::braking, {3000, 100, 180 - 50}},
        {CycleStep::stopped, {3000, 100, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        record.cycleStep = c.step;
        // The third argument is taken off the braking time (180 - 50 = 130 while braking) and the
        // fourth is the hold position while holding. The acceleration bar shows the actual speed
        // 2000 until holding, then its maximum of 3000.
        const TProgressBarPositions positions = progressBarPositions(split, record, 50, 40);
        EXPECT_EQ(positions.acceleration, c.expected.acceleration);
        EXPECT_EQ(positions.hold, c.expected.hold);
        EXPECT_EQ(positions.braking, c.expected.braking);
    }
}

TEST_F(BusDeviceDisplay, TitlesAndSelectionsGoByTheDeviceNameStyle)
{
    // Bus address 12, whose serial number and designation the rows below expect as SN-0012 and
    // Zentrifuge 12.
    tZentrifugendaten& record = addCentrifuge(12, vk4);
    struct Case
    {
        qint32 style;
        std::optional<QString> title;
        QString entry;
    };
    // Style 0 names the device by serial number, 1 by designation and 2 by bus address; style 3
    // gives no title and matches no entry.
    const Case cases[] = {
        {0, QStringLiteral("Fabriknummer: SN-0012"), QStringLiteral("SN-0012")},
        {1, QStringLiteral("Bezeichnung: Zentrifuge 12"), QStringLiteral("Zentrifuge 12")},
        {2, QStringLiteral("Busadresse: 12"), QStringLiteral("12")},
        {3, std::nullopt, QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(deviceWindowTitle(record, c.style), c.title);
        EXPECT_EQ(deviceMatchesSelection(record, c.style, c.entry), c.title.has_value());
        // An entry with an extra 0, such as SN-00120 or 120, never matches: a prefix of the entry
        // is not enough.
        EXPECT_FALSE(deviceMatchesSelection(record, c.style, c.entry + u'0'));
    }
}

TEST(BusDeviceModels, OnlyTheThreeConfigurationNamesHaveWindows)
{
    EXPECT_EQ(busDeviceModelOf(vk2), TBusDeviceModel::VK2);
    EXPECT_EQ(busDeviceModelOf(vk4), TBusDeviceModel::VK4);
    EXPECT_EQ(busDeviceModelOf(tarvexS), TBusDeviceModel::TarvexS);
    // A model's display name is not one of the configuration names; only the three fixture
    // constants map to a model.
    EXPECT_EQ(busDeviceModelOf(QStringLiteral("Velocor K4")), std::nullopt);
    // An empty name gives no model either.
    EXPECT_EQ(busDeviceModelOf(QString()), std::nullopt);
}

} // namespace
