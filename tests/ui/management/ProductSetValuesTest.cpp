/*
 * Tests TProductSetValues against the installed catalogue. The static helpers are covered first:
 * ACE and run-time text conversion, packed ACE comparison, and the product limit texts shown and
 * read back. The fixture then builds one TProductSetValues over the set-up manager, and use()
 * points both it and the product at the same set-up, so steps are read, tested and adjusted by
 * that device's limits. Reading entered values returns 0, or the 1-based code of the last wrong
 * input, and a failed read leaves the stored values unchanged. Step-run tests build a run with
 * createStepRun and addStep before entering values per step.
 */
#include "data/ProductInformationClass.h"
#include "data/SetupManagerClass.h"
#include "tests/support/InstalledProgramFixture.h"
#include "ui/management/ProductSetValuesClass.h"

#include <optional>

namespace {

using V = TProductSetValues;

// Packs the mantissa in hundredths into the upper 16 bits and the exponent into the lower ones,
// since << binds tighter than |; ace(150, 2) is 150 * 65536 + 2 = 9830402, the value of the text
// 1.50e02.
constexpr quint32 ace(quint32 hundredths, quint32 exponent)
{
    return hundredths << 16 | exponent;
}

// Set-ups of the installed catalogue: device, emulation, rotor and bucket type.
TSetupInformation setupOf(qint64 device, qint64 emulation, qint64 rotor, qint64 bucket)
{
    TSetupInformation setup;
    setup.DEVICETYPE_ID = device;
    setup.EMULATIONTYPE_ID = emulation;
    setup.ROTORTYPE_ID = rotor;
    setup.BUCKETTYPE_ID = bucket;
    return setup;
}

// Catalogue ids of device, emulation, rotor and bucket; the two Meridane set-ups differ only in
// emulation, which decides whether Tarvex or Velocor behaviour applies.
const TSetupInformation velocorK2 = setupOf(1, 0, 2, 0);
const TSetupInformation velocorK4 = setupOf(3, 0, 1, 1);
const TSetupInformation tarvexS = setupOf(5, 0, 9, 0);
const TSetupInformation orvane40 = setupOf(7, 0, 15, 13);
const TSetupInformation meridaneTarvex = setupOf(9, 3, 17, 15);
const TSetupInformation meridaneVelocor = setupOf(9, 2, 17, 15);

// What a person leaves in the panel for a plain step by run time.
TSetValueInputs typedStep()
{
    // The RCF text 999 is read only when rcfChosen is set, and the ACE text only when aceChosen is
    // set; the run time 00:10:00 is 600 seconds.
    TSetValueInputs typed;
    typed.acceleration = QStringLiteral("7");
    typed.deceleration = QStringLiteral("5");
    typed.speedRpm = QStringLiteral("3000");
    typed.speedRcf = QStringLiteral("999");
    typed.runTime = QStringLiteral("00:10:00");
    typed.aceValue = QStringLiteral("1.00e05");
    typed.delay = QStringLiteral("2");
    typed.temperature = QStringLiteral("22");
    typed.deltaTemp = QStringLiteral("3");
    typed.brakeOffSpeed = QStringLiteral("500");
    return typed;
}

// The set values are held in an optional because they need the set-up manager, which exists only
// once the installed-program fixture has set up.
class ProductSetValuesTest : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        values.emplace(*SetupManager);
    }

    // Keeps the set values and the product on the same set-up; tests that call setSetup alone
    // leave the product's set-up as it was.
    void use(const TSetupInformation& setup)
    {
        values->setSetup(setup);
        product.getSetup().assign(setup);
    }

    // Dereferences without a check, so the step index must exist in the product.
    TSettingsInformation& step(int index) { return *product.getSettings(index); }

    std::optional<V> values;
    TProductInformation product;
};

} // namespace

TEST(ProductValueTexts, AceValues)
{
    // Each case gives the text, the packed value or nullopt when the text is refused, and the
    // normalised text for accepted values. One digit goes before the comma or point and one or two
    // after it, and an exponent must follow. Two leading digits, three decimals, a missing
    // exponent or a trailing space are refused.
    const struct
    {
        const char* text;
        std::optional<quint32> value;
        const char* shown;
    } cases[] = {
        {"1,5e2", ace(150, 2), "1.50e02"},
        {"1.23E03", ace(123, 3), "1.23e03"},
        {"9.99e99", ace(999, 99), "9.99e99"},
        {"0.05e1", ace(5, 1), "0.05e01"},
        {"1.5e", std::nullopt, nullptr},
        {"12.5e2", std::nullopt, nullptr},
        {"1.234e1", std::nullopt, nullptr},
        {"1e2", std::nullopt, nullptr},
        {"1.5e2 ", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    // Accepted values are shown normalised, with a point, a lower-case e, two decimals and a
    // two-digit exponent, so 0.05e1 comes back as 0.05e01.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(V::buildAceValueFromString(QString::fromUtf8(c.text)), c.value);
        if (c.value) {
            EXPECT_EQ(V::buildStringFromAceValue(*c.value), QString::fromUtf8(c.shown));
        }
    }
}

TEST(ProductValueTexts, RunTimes)
{
    const struct
    {
        const char* text;
        // Each field needs exactly two digits, and minutes and seconds stop at 59; the largest
        // time, 99:59:59, is 99 * 3600 + 59 * 60 + 59 = 359999 seconds.
        std::optional<qint32> seconds;
    } cases[] = {
        {"99:59:59", 359999}, {"00:10:00", 600},        {"01:02:03", 3723},
        {"10:60:00", std::nullopt}, {"10:00:60", std::nullopt}, {"1:00:00", std::nullopt},
        {"100:00:00", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(V::buildTimeValueFromString(QString::fromUtf8(c.text)), c.seconds);
        if (c.seconds) {
            // Accepted texts are already in the shown form, so they round-trip unchanged.
            EXPECT_EQ(V::buildStringFromTimeValue(*c.seconds), QString::fromUtf8(c.text));
        }
    }
}

// With the mantissa in the upper bits a plain integer comparison would put ace(100, 3) = 6553603
// below ace(999, 2) = 65470466, so these helpers must compare exponents first; equal values are
// neither above nor below.
TEST(ProductValueTexts, TheExponentDecidesFirstInAceComparisons)
{
    EXPECT_TRUE(V::aceValueIsAboveLimit(ace(100, 3), ace(999, 2)));
    EXPECT_FALSE(V::aceValueIsBelowLimit(ace(100, 3), ace(999, 2)));
    EXPECT_TRUE(V::aceValueIsBelowLimit(ace(998, 2), ace(999, 2)));
    EXPECT_FALSE(V::aceValueIsAboveLimit(ace(999, 2), ace(999, 2)));
    EXPECT_FALSE(V::aceValueIsBelowLimit(ace(999, 2), ace(999, 2)));
}

TEST(ProductLimitTexts, WaitingTimesAreMinutesOnScreenAndSecondsStored)
{
    TLimitsInformation limits;
    limits.setProductDefaults();
    // 150 seconds show as 2 minutes, with the remainder dropped, and reading that unchanged text
    // back stores 120.
    limits.P3_TIME = 150;
    limits.P2_ACE_HI_ABS = ace(250, 3);
    QStringList texts = V::showProductLimits(limits);
    ASSERT_EQ(texts.size(), V::limitCount);
    EXPECT_EQ(texts[0], QStringLiteral("5"));
    EXPECT_EQ(texts[19], QStringLiteral("2"));
    EXPECT_EQ(texts[22], QStringLiteral("2.50e03"));
    EXPECT_EQ(texts[23], QStringLiteral("0.00e00"));

    texts[0] = QStringLiteral("12");
    texts[3] = QStringLiteral("-4");
    texts[23] = QStringLiteral("1,5e1");
    // Every text is read back, including the unchanged ones, so P3_TIME loses its 30 spare
    // seconds. A negative speed limit is accepted, and a comma works in ACE texts.
    ASSERT_EQ(V::processEnteredProductLimits(texts, limits), 0);
    EXPECT_EQ(limits.P1_TIME, 720);
    EXPECT_EQ(limits.P3_TIME, 120);
    EXPECT_EQ(limits.P2_ACC_SPEED_HI_ABS, -4);
    EXPECT_EQ(limits.P2_ACE_LO_ABS, ace(150, 1));
}

TEST(ProductLimitTexts, TheLastWrongInputIsReportedAndNothingIsTaken)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int, const char*>> wrong; // 0-based input, text
        int code;
        int section;
    } cases[] = {
        {"waiting time and after-run temperature", {{0, "x"}, {21, ""}}, 22, 9},
        {"waiting time alone", {{0, "5.5"}}, 1, 2},
        {"minutes beyond the stored seconds", {{19, "40000000"}}, 20, 6},
        {"hold speed", {{9, "1O"}}, 10, 4},
        {"run-time deviation", {{16, "a"}}, 17, 1},
        {"ACE deviation", {{22, "1.5e"}}, 23, 1},
        {"before-run temperature", {{2, "-"}}, 3, 7},
        {"during-run temperature", {{17, "+"}}, 18, 8},
        {"braking speed", {{14, "%"}}, 15, 5},
        {"acceleration speed", {{4, "y"}}, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLimitsInformation limits;
        limits.setProductDefaults();
        QStringList texts = V::showProductLimits(limits);
        // Input 1 is changed to a valid 7 in every case, to show that valid inputs are not taken
        // either when another input fails.
        texts[1] = QStringLiteral("7");
        for (const auto& [input, text] : c.wrong)
            texts[input] = QString::fromUtf8(text);
        const int code = V::processEnteredProductLimits(texts, limits);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(V::limitsSectionOf(code), c.section);
        EXPECT_EQ(limits.P1_TEMP_HI, 2);
    }
}

// Each optional row's top is compared, with 0 when the row is hidden. The always-shown temperature
// row moves down 30 for each row shown above it: 155 with none, 185 with one, and 215 below the
// delta or brake-off row.
TEST_F(ProductSetValuesTest, ThePanelOffersTheRowsOfTheSetup)
{
    const struct
    {
        const char* name;
        TSetupInformation setup;
        int steps;
        std::vector<int> tops; // timer option, delay, temperature, delta, brake-off; 0: none
        bool boxes;
        bool ace;
        bool singleRunPanel;
        bool stepRunPanel;
    } cases[] = {
        {"Velocor K2", velocorK2, 1, {0, 0, 155, 0, 0}, false, false, false, false},
        {"Velocor K4", velocorK4, 1, {0, 155, 185, 215, 0}, false, false, false, false},
        {"Tarvex S", tarvexS, 1, {0, 0, 155, 0, 185}, true, true, false, false},
        {"Meridane as Tarvex", meridaneTarvex, 1, {155, 0, 185, 0, 215}, true, true, true, false},
        {"Orvane 40 step run", orvane40, 3, {155, 0, 185, 0, 215}, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        values->setSetup(c.setup);
        ASSERT_TRUE(values->hasConfiguration());
        const TSetValueRows rows = values->configureSetValuePanel(c.steps);
        const std::vector<int> tops{rows.timerOptionVisible ? rows.timerOptionTop : 0,
                                    rows.delayVisible ? rows.delayTop : 0, rows.temperatureTop,
                                    rows.deltaVisible ? rows.deltaTop : 0,
                                    rows.brakeOffVisible ? rows.brakeOffTop : 0};
        EXPECT_EQ(tops, c.tops);
        EXPECT_EQ(rows.slowStartBox, c.boxes);
        EXPECT_EQ(rows.slowStopBox, c.boxes);
        EXPECT_EQ(rows.aceEditVisible, c.ace);
        EXPECT_EQ(rows.singleRunPanel, c.singleRunPanel);
        EXPECT_EQ(rows.stepRunPanel, c.stepRunPanel);
    }
    // An empty set-up leaves the panel with neither configuration nor limits.
    values->setSetup(TSetupInformation());
    EXPECT_FALSE(values->hasConfiguration());
    EXPECT_FALSE(values->hasLimits());
}

// Only the K4 reads the typed delay and delta, only the Tarvex S reads the ACE choice, the slow
// start and stop boxes and brake-off, and both Velocors keep slow start and stop on. With the
// speed chosen by RPM, the RCF stays at its catalogue minimum.
TEST_F(ProductSetValuesTest, SingleStepsAreReadByDeviceType)
{
    // The boxes show slow start and stop off, brake-off on, "ACE-Wert" chosen.
    TSetValueInputs typed = typedStep();
    typed.brakeOff = true;
    typed.aceChosen = true;
    const struct
    {
        const char* name;
        TSetupInformation setup;
        bool slowOn;
        qint32 delay;
        bool delayActive;
        qint32 deltaTemp;
        bool aceActive;
        qint32 runtime;
        bool brakeOff;
        qint32 brakeOffSpeed;
    } cases[] = {
        // The K2 has no start delay: its delay is the catalogue's minimum whatever is typed.
        {"Velocor K2", velocorK2, true, 0, false, 0, false, 600, false, 0},
        {"Velocor K4", velocorK4, true, 2, true, 3, false, 600, false, 0},
        {"Tarvex S by ACE", tarvexS, false, 0, false, 0, true, 10, true, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.setup);
        // The set-up is assigned again after clear so the product stays on the device being
        // tested.
        product.clear();
        product.getSetup().assign(c.setup);
        ASSERT_EQ(values->processEnteredProductSettings(product, 0, typed), 0);
        const TSettingsInformation& s = step(0);
        EXPECT_EQ(s.isSlowStartActive(), c.slowOn);
        EXPECT_EQ(s.isSlowStopActive(), c.slowOn);
        EXPECT_EQ(s.ACCELERATION, 7);
        EXPECT_EQ(s.DECELERATION, 5);
        EXPECT_EQ(s.SPEED_RPM, 3000);
        EXPECT_EQ(s.SPEED_RCF, values->limits().MIN_RCF);
        EXPECT_EQ(s.isAceValueActive(), c.aceActive);
        EXPECT_EQ(s.RUNTIME, c.runtime);
        // Where the ACE choice is not read, the ACE value is the catalogue minimum; the Tarvex S
        // reads 1.00e05, and its run time stays at 10 instead of the typed 600 seconds.
        EXPECT_EQ(s.ACE_VALUE, c.aceActive ? ace(100, 5) : quint32(values->limits().MIN_ACE));
        EXPECT_EQ(s.TEMPERATURE, 22);
        EXPECT_EQ(s.DELAY, c.delay);
        EXPECT_EQ(s.isDelayActive(), c.delayActive);
        EXPECT_EQ(s.DELTA_TEMP, c.deltaTemp);
        EXPECT_EQ(s.isBrakeOffActive(), c.brakeOff);
        EXPECT_EQ(s.BRAKE_OFF, c.brakeOffSpeed);
        EXPECT_FALSE(s.isHoldModeActive());
        EXPECT_FALSE(s.isAtSpeedTimerActive());
    }

    // "RZB-Wert" reads the RCF and leaves the speed at its minimum.
    typed.rcfChosen = true;
    use(velocorK4);
    // Here the RCF is read, and the speed falls to its minimum of 300 instead of the typed 3000.
    ASSERT_EQ(values->processEnteredProductSettings(product, 0, typed), 0);
    EXPECT_TRUE(step(0).isRcfValueActive());
    EXPECT_EQ(step(0).SPEED_RCF, 999);
    EXPECT_EQ(step(0).SPEED_RPM, 300);
}

// The codes count inputs in panel order: acceleration 1, speed 3, run time 5, temperature 7, delta
// 9. Each case types a valid acceleration of 9, and the step keeping 7 shows that no input of a
// failed read is taken.
TEST_F(ProductSetValuesTest, TheLastWrongInputIsReportedAndTheStepKeepsItsValues)
{
    use(velocorK4);
    ASSERT_EQ(values->processEnteredProductSettings(product, 0, typedStep()), 0);
    const struct
    {
        const char* name;
        void (*spoil)(TSetValueInputs&);
        int code;
    } cases[] = {
        {"acceleration", [](TSetValueInputs& t) { t.acceleration = QStringLiteral("x"); }, 1},
        {"run time", [](TSetValueInputs& t) { t.runTime = QStringLiteral("10:60:00"); }, 5},
        {"run time and delta",
         [](TSetValueInputs& t) {
             t.runTime.clear();
             t.deltaTemp = QStringLiteral("2,5");
         },
         9},
        {"speed and temperature",
         [](TSetValueInputs& t) {
             // A point as thousands separator is refused, and so is a decimal delta such as 2,5;
             // an empty run time fails too, but the later delta wins.
             t.speedRpm = QStringLiteral("3.000");
             t.temperature = QStringLiteral("warm");
         },
         7},
        // A number beyond 32 bits does not convert.
        {"speed beyond 32 bits", [](TSetValueInputs& t) { t.speedRpm = QStringLiteral("4294967296"); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSetValueInputs typed = typedStep();
        typed.acceleration = QStringLiteral("9");
        c.spoil(typed);
        EXPECT_EQ(values->processEnteredProductSettings(product, 0, typed), c.code);
        EXPECT_EQ(step(0).ACCELERATION, 7);
    }
    // Without a device type there is nothing to read.
    use(TSetupInformation());
    TSetValueInputs typed = typedStep();
    typed.acceleration = QStringLiteral("x");
    EXPECT_EQ(values->processEnteredProductSettings(product, 0, typed), 0);
}

TEST_F(ProductSetValuesTest, EveryStepIsTestedAgainstTheLimits)
{
    use(meridaneTarvex);
    product.clear();
    product.getSetup().assign(meridaneTarvex);
    V::createStepRun(product);
    V::addStep(product, 0);
    // The new run of three steps is first brought into the Meridane's limits, so the only faults
    // are the ones set below.
    values->adjustProductSetValues(product);
    EXPECT_EQ(values->productSettingsAreValid(product).code, 0);

    step(0).UNDER_TEMP = 1;
    EXPECT_EQ(values->productSettingsAreValid(product).code, svcUnderTemp);
    // Within a step the highest code wins; a later failing step replaces an earlier one.
    step(0).BRAKE_OFF = 3001;
    step(1).SPEED_RPM = 99;
    step(1).ACE_VALUE = ace(100, 10);
    // Step 0 now fails twice and step 1 fails on speed and ACE; the ACE code of step 1 is
    // reported, and step 0's faults are not.
    const TSetValueFault fault = values->productSettingsAreValid(product);
    EXPECT_EQ(fault.code, svcAceValue);
    EXPECT_EQ(fault.step, 1);

    // Without limits nothing is tested.
    values->setSetup(TSetupInformation());
    EXPECT_EQ(values->productSettingsAreValid(product).code, 0);
}

TEST_F(ProductSetValuesTest, AStepRunHasOneStepOrThreeToThirty)
{
    use(orvane40);
    // A single step is a valid run. createStepRun leaves two steps, which is not valid, and
    // addStep after index 0 returns 1 and makes three.
    EXPECT_TRUE(V::productStepRunDataIsValid(product));
    EXPECT_EQ(V::createStepRun(product), 0);
    EXPECT_FALSE(V::productStepRunDataIsValid(product));
    EXPECT_EQ(V::addStep(product, 0), 1);
    EXPECT_TRUE(V::productStepRunDataIsValid(product));
    while (product.getSettingsCount() < 30)
        V::addStep(product, 1);
    EXPECT_TRUE(V::productStepRunDataIsValid(product));
    V::addStep(product, 1);
    EXPECT_FALSE(V::productStepRunDataIsValid(product));

    // Removing the shown last step shows the new last one; the last step of all stays.
    EXPECT_EQ(V::removeStep(product, 30), std::optional<int>(29));
    while (product.getSettingsCount() > 1)
        V::removeStep(product, 0);
    EXPECT_EQ(V::removeStep(product, 0), std::nullopt);
    EXPECT_EQ(product.getSettingsCount(), 1);
}

TEST_F(ProductSetValuesTest, StepRunStepsFollowTheirPlaceInTheRun)
{
    use(meridaneTarvex);
    product.clear();
    product.getSetup().assign(meridaneTarvex);
    values->adjustProductSetValues(product);
    TSetValueInputs first = typedStep();
    first.speedRpm = QStringLiteral("2000");
    first.atSpeed = true;
    first.slowStart = false;
    first.slowStop = false;
    // The plain step is entered before the step run is made, so the run starts from 2000 RPM with
    // at-speed timing on and slow start and stop off.
    ASSERT_EQ(values->processEnteredProductSettings(product, 0, first), 0);
    V::createStepRun(product);
    V::addStep(product, 0);
    ASSERT_EQ(product.getSettingsCount(), 3);

    // Step 1 of a step run: the braking is the last step's, the flags go to every step.
    ASSERT_EQ(values->processEnteredProductSettings(product, 0, first), 0);
    EXPECT_FALSE(step(0).isSlowStartActive());
    EXPECT_TRUE(step(0).isSlowStopActive());
    EXPECT_EQ(step(0).DECELERATION, 0);
    EXPECT_TRUE(step(2).isAtSpeedTimerActive());
    EXPECT_EQ(step(2).TEMPERATURE, 22);

    // A falling middle step reads its braking and takes its slow stop from the box.
    TSetValueInputs middle;
    middle.speedRpm = QStringLiteral("1500");
    middle.deceleration = QStringLiteral("3");
    middle.acceleration = QStringLiteral("falsch, aber nicht gelesen");
    middle.runTime = QStringLiteral("00:05:00");
    middle.slowStop = false;
    // A step is rising when its speed is not below the previous step's 2000, so 1500 is falling
    // and an equal 2000 counts as rising.
    EXPECT_EQ(V::isRisingStep(product, 1, middle.speedRpm), std::optional<bool>(false));
    EXPECT_EQ(V::isRisingStep(product, 1, QStringLiteral("2000")), std::optional<bool>(true));
    // A falling step does not read its acceleration, so the nonsense text passes and the
    // acceleration is set to the catalogue minimum.
    ASSERT_EQ(values->processEnteredProductSettings(product, 1, middle), 0);
    EXPECT_TRUE(step(1).isSlowStartActive());
    EXPECT_FALSE(step(1).isSlowStopActive());
    EXPECT_EQ(step(1).DECELERATION, 3);
    EXPECT_EQ(step(1).ACCELERATION, values->limits().MIN_BSL);
    EXPECT_EQ(step(1).RUNTIME, 300);
    EXPECT_TRUE(step(1).isAtSpeedTimerActive());

    // The final braking step: only the braking is entered.
    TSetValueInputs last;
    last.deceleration = QStringLiteral("9");
    last.slowStop = true;
    // The last step reads only its deceleration and slow stop, and its speed and run time fall to
    // their minimums; the whole run is then valid.
    ASSERT_EQ(values->processEnteredProductSettings(product, 2, last), 0);
    EXPECT_FALSE(step(2).isSlowStartActive());
    EXPECT_TRUE(step(2).isSlowStopActive());
    EXPECT_EQ(step(2).DECELERATION, 9);
    EXPECT_EQ(step(2).SPEED_RPM, values->limits().MIN_RPM);
    EXPECT_EQ(step(2).RUNTIME, values->limits().MIN_TIM);
    EXPECT_EQ(values->productSettingsAreValid(product).code, 0);

    // The panel: step 1 has no braking, a falling step no acceleration, the last step
    // only its braking.
    const TStepPanelState atFirst = values->adjustSetValuePanel(product, 0);
    EXPECT_FALSE(atFirst.deceleration.enabled);
    EXPECT_TRUE(atFirst.deceleration.cleared);
    EXPECT_FALSE(atFirst.acceleration.enabled); // slow start is off
    EXPECT_TRUE(atFirst.timeList.enabled);
    EXPECT_TRUE(atFirst.next);
    EXPECT_FALSE(atFirst.previous);
    const TStepPanelState atMiddle = values->adjustSetValuePanel(product, 1);
    EXPECT_TRUE(atMiddle.acceleration.cleared);
    EXPECT_TRUE(atMiddle.slowStop.enabled);
    EXPECT_FALSE(atMiddle.deceleration.enabled); // slow stop is off
    EXPECT_FALSE(atMiddle.speedList.enabled);
    EXPECT_TRUE(atMiddle.speedEdits.enabled);
    EXPECT_FALSE(atMiddle.temperature.enabled);
    const TStepPanelState atLast = values->adjustSetValuePanel(product, 2);
    EXPECT_TRUE(atLast.speedEdits.cleared);
    EXPECT_TRUE(atLast.timeEdits.cleared);
    EXPECT_TRUE(atLast.deceleration.enabled);
    EXPECT_FALSE(atLast.remove);
    EXPECT_FALSE(atLast.next);
    EXPECT_TRUE(atLast.previous);

    // A Meridane with Velocor profiles keeps slow start and stop on whatever the boxes say.
    use(meridaneVelocor);
    // The same falling-step entry with its slow-stop box off.
    ASSERT_EQ(values->processEnteredProductSettings(product, 1, middle), 0);
    EXPECT_TRUE(step(1).isSlowStopActive());
}

TEST_F(ProductSetValuesTest, ASetupChangeBringsEveryStepIntoItsLimits)
{
    use(meridaneTarvex);
    product.clear();
    V::createStepRun(product);
    V::addStep(product, 0);
    step(0).SPEED_RPM = 6000;
    step(0).ACE_VALUE = ace(500, 9);
    step(0).BRAKE_OFF = 2500;
    step(0).setSlowStartActive(false);
    step(2).TEMPERATURE = -30;
    // The Meridane keeps three steps, the 5.00e09 ACE value and the slow-start setting, and raises
    // -30 degrees to -20. It still returns false, although that temperature changed.
    EXPECT_FALSE(values->adjustProductSetValues(product));
    EXPECT_EQ(product.getSettingsCount(), 3);
    EXPECT_EQ(step(0).ACE_VALUE, ace(500, 9));
    EXPECT_FALSE(step(0).isSlowStartActive());
    EXPECT_EQ(step(2).TEMPERATURE, -20);

    // The K4 takes one step, by its own ranges, with slow start and stop always on.
    use(velocorK4);
    // Switching to the K4 returns true, cuts the run to one step and clamps the speed to 5050, as
    // well as clearing ACE and brake-off and setting the run time to 60.
    EXPECT_TRUE(values->adjustProductSetValues(product));
    EXPECT_EQ(product.getSettingsCount(), 1);
    EXPECT_EQ(step(0).SPEED_RPM, 5050);
    EXPECT_EQ(step(0).ACE_VALUE, 0u);
    EXPECT_EQ(step(0).BRAKE_OFF, 0);
    EXPECT_TRUE(step(0).isSlowStartActive());
    EXPECT_EQ(step(0).RUNTIME, 60);

    // A minimum above its maximum gives the maximum.
    alterDatabase(QStringLiteral("UPDATE SETTINGS_LIMITS SET MIN_TMP = 50 WHERE ID = 2"));
    // As the next start reads the catalogue.
    ASSERT_TRUE(SetupManager->loadTypeTables());
    use(velocorK4);
    values->adjustProductSetValues(product);
    EXPECT_EQ(step(0).TEMPERATURE, 40);
}
