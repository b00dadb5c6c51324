// The temperature, speed, phase-time and run-time limits of a run's product.
#include "tests/comm/checks/RunChecksFixture.h"

// Sets step 0 of PRG002 to 20 °C, 600 s and 4000 rpm, the base that every band below is measured
// from.
class LimitChecks : public TRunChecksFixture
{
protected:
    void SetUp() override
    {
        TRunChecksFixture::SetUp();
        step().TEMPERATURE = 20;
        step().RUNTIME = 600;
        step().SPEED_RPM = 4000;
    }
};

TEST_F(LimitChecks, RunTimeWithinFifteenSecondsBelowAndTenAbove)
{
    // With both absolute limits at zero, only the fixed 15 s below and 10 s above RUNTIME remain,
    // so 585 to 610 s pass. The value is elapsed minus 600, so 584 gives -16.
    limits().P2_TIME_LO_ABS = 0;
    limits().P2_TIME_HI_ABS = 0;
    const struct
    {
        double elapsed;
        qint32 deviceTenths;
        bool passes;
        qint32 value;
    } cases[] = {
        {585, 0, true, 0},
        {610, 0, true, 0},
        {584, 0, false, -16},
        {611, 0, false, 11},
        // The device's own count since the run start saves a late or early poll.
        {630, 6000, true, 0},
        {630, 6101, false, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsed << " s, device " << c.deviceTenths);
        // clearRunData and useProduct rebuild the state, so RUNTIME and the absolute limits are
        // set again after the product is reloaded.
        clearRunData(device());
        useProduct(QStringLiteral("PRG002"));
        step().RUNTIME = 600;
        limits().P2_TIME_LO_ABS = limits().P2_TIME_HI_ABS = 0;
        setElapsed(c.elapsed);
        // A nonzero device count in tenths decides instead of the elapsed time. 6000 is 600.0 s
        // and passes at 630 s elapsed; 6101 is 610.1 s and fails. The reported value is still 630
        // - 600 = 30.
        device().checks.deviceTimeSinceRunStart = c.deviceTenths;
        checkRunTime(*links, device());
        EXPECT_EQ(kind(6).active, !c.passes);
        EXPECT_EQ(limitFlag(6), !c.passes);
        EXPECT_EQ(kind(6).value, c.value);
    }
}

TEST_F(LimitChecks, RunTimeIsNotCheckedInHoldMode)
{
    setElapsed(2000);
    device().status.holdMode = true;
    checkRunTime(*links, device());
    EXPECT_FALSE(kind(6).active);
}

TEST_F(LimitChecks, RunTimeByAceWithinTenSecondsAtSpeed)
{
    // 1000 rpm for 60 s: 1000² × 0.010966227 × 60 = 657 973.6; ten seconds are 109 662.
    device().status.aceTiming = true;
    step().SPEED_RPM = 1000;
    step().ACE_VALUE = packedAce(658, 5); // 658 000
    // In ACE timing, each side of the band is ten seconds' ACE at the set speed (109 662) plus
    // that side's absolute limit: 109 662 above and 209 662 below. The value is the deviation in
    // seconds, so 111 000 / 10 966 gives 10 and -211 000 / 10 966 gives -19.
    limits().P2_ACE_LO_ABS = packedAce(100, 5);
    limits().P2_ACE_HI_ABS = packedAce(0, 0);
    const struct
    {
        quint32 actual;
        bool passes;
        qint32 value;
    } cases[] = {
        {packedAce(767, 5), true, 0},   // 109 000 over
        {packedAce(769, 5), false, 10}, // 111 000 over
        {packedAce(449, 5), true, 0},   // 209 000 under
        {packedAce(447, 5), false, -19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual);
        // Kind 6 is cleared so each case's result comes only from this check.
        device().runErrorKinds[6] = {};
        device().istwerte.ace = c.actual;
        checkRunTime(*links, device());
        EXPECT_EQ(kind(6).active, !c.passes);
        EXPECT_EQ(kind(6).value, c.value);
    }
    // Without a speed there is nothing to measure the ACE by.
    step().SPEED_RPM = 0;
    device().runErrorKinds[6] = {};
    checkRunTime(*links, device());
    EXPECT_FALSE(kind(6).active);
}

TEST_F(LimitChecks, TemperatureBandOfEachPhase)
{
    // The set temperature is 20 °C. Step 6 uses P1 (±1, kind 1), steps 7 to 9 use P2 (±2, kind 3)
    // and step 10 uses P3 (±3, kind 5); steps 5 and 11 raise nothing. A value on the edge passes,
    // such as 21 in step 6 or 23 in step 10.
    limits().P1_TEMP_LO = 1;
    limits().P1_TEMP_HI = 1;
    limits().P2_TEMP_LO = 2;
    limits().P2_TEMP_HI = 2;
    limits().P3_TEMP_LO = 3;
    limits().P3_TEMP_HI = 3;
    const struct
    {
        qint32 step;
        qint32 temperature;
        int kind; // -1: none
    } cases[] = {
        {6, 21, -1}, {6, 22, 1},   {6, 18, 1},  {7, 22, -1}, {7, 23, 3},  {8, 23, 3},
        {9, 17, 3},  {10, 23, -1}, {10, 24, 5}, {10, 16, 5}, {5, 40, -1}, {11, 40, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.temperature << " °C");
        device().runErrorKinds.fill({});
        device().checks.limitFlags.fill(false);
        device().cycleStep = c.step;
        device().istwerte.temperature = c.temperature;
        checkTemperature(*links, device());
        for (int k : {1, 3, 5}) {
            EXPECT_EQ(kind(k).active, k == c.kind) << "kind " << k;
            EXPECT_EQ(limitFlag(k), k == c.kind) << "kind " << k;
        }
        if (c.kind >= 0) {
            // The value is the signed deviation from 20 °C, so 16 in step 10 gives -4.
            EXPECT_EQ(kind(c.kind).value, c.temperature - 20);
        }
    }
}

TEST_F(LimitChecks, ThreeDegreesTooWarmDuringTheHold)
{
    limits().P2_TEMP_HI = 2;
    device().cycleStep = 8;
    device().istwerte.temperature = 23;
    checkTemperature(*links, device());
    EXPECT_TRUE(kind(3).active);
    EXPECT_EQ(kind(3).value, 3);
    EXPECT_EQ(kind(3).time, now());
}

TEST_F(LimitChecks, PhaseTimesInSeconds)
{
    // Step 6 is measured against P1_TIME and step 10 against P3_TIME. The excess is cut to whole
    // seconds, so 301.9 s gives 1. Steps 7 and 9 raise nothing even at 5000 s.
    limits().P1_TIME = 300;
    limits().P3_TIME = 120;
    const struct
    {
        qint32 step;
        double elapsed;
        int kind;
        qint32 value;
    } cases[] = {
        {6, 300, -1, 0},  {6, 301.9, 0, 1}, {6, 360, 0, 60},  {10, 120, -1, 0},
        {10, 150, 4, 30}, {7, 5000, -1, 0}, {9, 5000, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.elapsed << " s");
        device().runErrorKinds.fill({});
        device().cycleStep = c.step;
        setElapsed(c.elapsed);
        checkPhaseTime(*links, device());
        EXPECT_EQ(kind(0).active, c.kind == 0);
        EXPECT_EQ(kind(4).active, c.kind == 4);
        if (c.kind >= 0) {
            EXPECT_EQ(kind(c.kind).value, c.value);
            EXPECT_TRUE(limitFlag(c.kind));
        }
    }
}

TEST_F(LimitChecks, HoldSpeedBand)
{
    // 4000 rpm, 10 rpm + 1 % each way: 3950 to 4050.
    limits().P2_HLD_SPEED_LO_ABS = limits().P2_HLD_SPEED_HI_ABS = 10;
    limits().P2_HLD_SPEED_LO_REL = limits().P2_HLD_SPEED_HI_REL = 1;
    const struct
    {
        quint16 speed;
        bool passes;
    } cases[] = {{3950, true}, {4050, true}, {3949, false}, {4051, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        device().runErrorKinds[2] = {};
        device().istwerte.speed = c.speed;
        EXPECT_EQ(checkHoldSpeed(*links, device()), c.passes);
        EXPECT_EQ(kind(2).active, !c.passes);
        // A failing speed stores its deviation, for example 3949 gives -51.
        EXPECT_EQ(kind(2).value, c.passes ? 0 : c.speed - 4000);
    }
    // The last case failed, so the limit flag for kind 2 is set.
    EXPECT_TRUE(limitFlag(2));
}

TEST_F(LimitChecks, PretemperatureFollowsTheFirstPhaseBand)
{
    // Pretemperature is judged against the P1 band around 20 °C. 25 is 5 over and raises kind 13;
    // 22 is inside and clears it again.
    limits().P1_TEMP_LO = 2;
    limits().P1_TEMP_HI = 2;
    device().istwerte.temperature = 25;
    EXPECT_FALSE(checkPretemperature(*links, device()));
    EXPECT_TRUE(kind(13).active);
    EXPECT_EQ(kind(13).value, 5);

    device().istwerte.temperature = 22;
    EXPECT_TRUE(checkPretemperature(*links, device()));
    EXPECT_FALSE(kind(13).active);
}

TEST_F(LimitChecks, TemperatureAcceptableForTheRelease)
{
    limits().P2_TEMP_LO = limits().P2_TEMP_HI = 2;
    device().istwerte.temperature = 25;
    EXPECT_TRUE(isTemperatureAcceptable(*links, device())) << "the configuration checks no temperature";

    // The P2 band is applied only with checkTemperature in the flow-control configuration, and
    // pre-temperature, test and QC runs still pass at 25.
    bus.configuration.flowControlConfig.checkTemperature = true;
    EXPECT_FALSE(isTemperatureAcceptable(*links, device()));
    for (bool tProzessdaten::*kindOfRun :
         {&tProzessdaten::preTemperatureRun, &tProzessdaten::testRun, &tProzessdaten::qcRun}) {
        device().prozessdaten.*kindOfRun = true;
        EXPECT_TRUE(isTemperatureAcceptable(*links, device()));
        device().prozessdaten.*kindOfRun = false;
    }
    device().istwerte.temperature = 22;
    EXPECT_TRUE(isTemperatureAcceptable(*links, device()));
    // The release check itself leaves every run error kind inactive.
    EXPECT_FALSE(anyRunErrorKindActive(device()));
}

TEST_F(LimitChecks, HoldEndByTimeOrAce)
{
    // Timed runs end when the remaining centrifugation time reaches 0. ACE runs end only when the
    // actual ACE is strictly above the set ACE, so equal values do not end the hold.
    device().istwerte.centrifugationTime = 1;
    EXPECT_FALSE(isHoldEndReached(device()));
    device().istwerte.centrifugationTime = 0;
    EXPECT_TRUE(isHoldEndReached(device()));

    device().status.aceTiming = true;
    device().sollwerte.ace = packedAce(658, 5);
    device().istwerte.ace = packedAce(658, 5);
    EXPECT_FALSE(isHoldEndReached(device()));
    device().istwerte.ace = packedAce(659, 5);
    EXPECT_TRUE(isHoldEndReached(device()));
}
