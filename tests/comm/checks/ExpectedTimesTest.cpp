// The expected times of a run and what the device windows show from them.
#include "tests/comm/checks/RunChecksFixture.h"

// PRG002 on the Velocor: profile 9 reaches 4000 rpm in 112.5 s (25 s up to 500 rpm, then
// 40 rpm/s); braking profile 4 takes 409 s down from 4000 rpm.
class ExpectedTimes : public TRunChecksFixture
{
protected:
    void SetUp() override
    {
        TRunChecksFixture::SetUp();
        tSollwerte& set = device().sollwerte;
        set.accelerationProfile = 9;
        set.brakingProfile = 4;
        set.speed = 4000;
        set.centrifugationTime = 10;
        loadProfiles(9, 4);
    }
};

TEST_F(ExpectedTimes, HoldEndsWithTheSetTime)
{
    computeExpectedTimes(device());
    const tRunCheckData& checks = device().checks;
    EXPECT_EQ(checks.expectedAccelerationTime, 112); // 112.5, halves to even
    EXPECT_EQ(checks.holdEnd, 600);
    EXPECT_EQ(checks.holdTime, 488);
    EXPECT_EQ(checks.brakingTime, 409);
}

TEST_F(ExpectedTimes, HoldEndsWithTheSetAce)
{
    // 6.58e05 at 1000 rpm are 60 s once the curve has gathered its share.
    device().status.aceTiming = true;
    device().sollwerte.speed = 1000;
    device().sollwerte.ace = packedAce(658, 5);
    device().checks.accelerationProfileLoaded = false;
    computeExpectedTimes(device());
    EXPECT_EQ(device().checks.holdEnd, 60);
    EXPECT_EQ(device().checks.holdTime, 60);

    // Profile 9 up to 1000 rpm: 25 s around 250 rpm and 12.5 s around 750 rpm.
    device().checks.accelerationProfileLoaded = true;
    computeExpectedTimes(device());
    const double curveAce = (250.0 * 250 * 25 + 750.0 * 750 * 12.5) * 0.010966227;
    EXPECT_NEAR(device().checks.aceDuringAcceleration, curveAce, 0.5);
    EXPECT_EQ(device().checks.expectedAccelerationTime, 38);
    EXPECT_EQ(device().checks.holdEnd, 38 + 51); // (658 000 - 94 241) / 10 966.2
    EXPECT_EQ(device().checks.holdTime, 51);

    // An ACE the acceleration alone reaches.
    device().sollwerte.ace = packedAce(900, 4);
    computeExpectedTimes(device());
    EXPECT_EQ(device().checks.holdEnd, 38);
    EXPECT_EQ(device().checks.holdTime, 0);
}

TEST_F(ExpectedTimes, NothingInHoldModeOrQcRun)
{
    for (bool tStatusFlags::*flag :
         {&tStatusFlags::holdMode, &tStatusFlags::status2Bit2, &tStatusFlags::qcRun}) {
        device().checks.holdEnd = -1;
        device().status.*flag = true;
        computeExpectedTimes(device());
        EXPECT_EQ(device().checks.holdEnd, -1);
        device().status.*flag = false;
    }
}

// A run in hold mode computes no expectations; the device windows must not take the last
// run's for its own.
TEST_F(ExpectedTimes, ANewRunStartsWithoutTheLastRunsExpectations)
{
    device().status.aceTiming = true;
    device().sollwerte.ace = packedAce(500, 6);
    computeExpectedTimes(device());
    setElapsed(112);
    device().istwerte.ace = packedAce(100, 6);
    noteHoldStart(*links, device());

    clearRunData(device());
    device().status.holdMode = true;
    computeExpectedTimes(device());
    const tRunCheckData& checks = device().checks;
    EXPECT_EQ(checks.expectedAccelerationTime, 0);
    EXPECT_EQ(checks.holdEnd, 0);
    EXPECT_EQ(checks.holdTime, 0);
    EXPECT_EQ(checks.brakingTime, 0);
    EXPECT_EQ(checks.aceDuringAcceleration, 0);
    EXPECT_EQ(checks.aceStillMissing, 0);
    EXPECT_EQ(checks.aceAtHoldStart, 0);
    EXPECT_EQ(checks.secondsAtHoldStart, 0);
    setElapsed(300);
    EXPECT_EQ(getRunProgressPercent(*links, device()), 100);
}

TEST_F(ExpectedTimes, RemainingRunTimeByStep)
{
    computeExpectedTimes(device());
    setElapsed(100);
    device().istwerte.speed = 2000;
    device().istwerte.ace = packedAce(500, 6);  // 5.0e06
    device().sollwerte.ace = packedAce(687, 6); // 6.87e06: 1.87e06 to go, 10.7 s at 4000 rpm
    const struct
    {
        qint32 step;
        bool aceTiming;
        qint32 remaining;
    } cases[] = {
        {7, false, 600 + 409 - 100},
        {8, false, 600 + 409 - 100},
        {8, true, 11 + 409},
        {9, false, brakingTime(device(), 2000)},
        {5, false, -7},
        {10, false, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.aceTiming ? " by ACE" : ""));
        device().cycleStep = c.step;
        device().status.aceTiming = c.aceTiming;
        EXPECT_EQ(getRemainingRunTime(*links, device(), -7), c.remaining);
    }
    // Past the set ACE nothing of the hold is left.
    device().cycleStep = 8;
    device().status.aceTiming = true;
    device().istwerte.ace = packedAce(700, 6);
    EXPECT_EQ(getRemainingRunTime(*links, device(), -7), 409);
    EXPECT_GT(brakingTime(device(), 2000), 0);
    EXPECT_LT(brakingTime(device(), 2000), 409);

    // A window asks before any phase has started.
    device().checks.phaseStart = 0;
    device().cycleStep = 5;
    EXPECT_EQ(getRemainingRunTime(*links, device(), -7), -7);
}

TEST_F(ExpectedTimes, ProgressOfTheHold)
{
    computeExpectedTimes(device());
    setElapsed(112);
    device().istwerte.ace = packedAce(100, 6);
    device().sollwerte.ace = packedAce(500, 6);
    noteHoldStart(*links, device());
    EXPECT_EQ(device().checks.secondsAtHoldStart, 112);
    EXPECT_DOUBLE_EQ(device().checks.aceAtHoldStart, 1e6);
    EXPECT_DOUBLE_EQ(device().checks.aceStillMissing, 4e6);

    EXPECT_EQ(getRunProgressPercent(*links, device()), 0) << "nothing held yet";
    device().status.aceTiming = true;
    EXPECT_EQ(getRunProgressPercent(*links, device()), 0) << "no ACE gathered yet";
    device().status.aceTiming = false;
    setElapsed(112 + 244);
    EXPECT_EQ(getRunProgressPercent(*links, device()), 50);

    device().status.aceTiming = true;
    device().istwerte.ace = packedAce(200, 6);
    EXPECT_EQ(getRunProgressPercent(*links, device()), 25);
    // Without ACE gathered since the hold start, the time tells.
    device().istwerte.ace = packedAce(100, 6);
    EXPECT_EQ(getRunProgressPercent(*links, device()), 50);
}

TEST_F(ExpectedTimes, AccelerationShareOfTheProfiles)
{
    EXPECT_DOUBLE_EQ(getAccelerationTimeShare(device()), 4.0 / 13);
    device().sollwerte.accelerationProfile = 0;
    device().sollwerte.brakingProfile = 0;
    EXPECT_DOUBLE_EQ(getAccelerationTimeShare(device()), 0);
}
