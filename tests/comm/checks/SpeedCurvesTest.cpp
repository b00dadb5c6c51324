// The acceleration and braking curve checks against the build's profile files, fed with
// what the virtual Velocor does on its curves as the poll samples it.
#include "tests/comm/checks/RunChecksFixture.h"
#include "tests/comm/checks/SimulatedRun.h"

#include <cmath>

namespace {

struct RunCase
{
    int acceleration;
    int braking;
    int speed;
};

// Every profile of both kinds, at a low, a middle and a top speed (above the high-speed
// threshold of the files).
std::vector<RunCase> everyProfile()
{
    std::vector<RunCase> cases;
    for (int profile = 1; profile <= 9; ++profile) {
        for (int speed : {1100, 3200, 5000})
            cases.push_back({profile, 10 - profile, speed});
    }
    return cases;
}

} // namespace

class SpeedCurves : public TRunChecksFixture
{
protected:
    // A run that ends well after the acceleration, so that both curves are followed whole.
    static TSimulatedRun simulate(const RunCase& c, int firstPollTick)
    {
        TSimulatedRun run;
        run.accelerationProfile = c.acceleration;
        run.brakingProfile = c.braking;
        run.speed = c.speed;
        run.minutes = 15;
        run.firstPollTick = firstPollTick;
        run.run();
        return run;
    }

    // The product and the device as the run cycle leaves them when the checks run.
    void prepare(const RunCase& device, int productAcceleration, int productBraking)
    {
        clearRunData(this->device());
        useProduct(QStringLiteral("PRG002"));
        step().SPEED_RPM = device.speed;
        tSollwerte& set = this->device().sollwerte;
        set.accelerationProfile = quint8(device.acceleration);
        set.brakingProfile = quint8(device.braking);
        set.speed = quint16(device.speed);
        setElapsed(3600);
        loadProfiles(productAcceleration, productBraking);
    }

    bool accelerationPasses(const TSimulatedRun& run)
    {
        setSpeedSamples(device(), run.acceleration);
        return checkAccelerationProfile(*links, device());
    }
    // The loaded record with the curve segment at the speed left without a slope.
    static void flattenSegmentAt(tSpeedProfileBytes& record, double speed)
    {
        tSpeedProfile profile = decodeSpeedProfile(record);
        const int segment = profile.segmentOfSpeed(speed);
        ASSERT_GT(segment, 0);
        profile.curveSegments[std::size_t(segment - 1)].slope = 0;
        record = encodeSpeedProfile(profile);
    }

    bool brakingPasses(const TSimulatedRun& run)
    {
        setSpeedSamples(device(), run.braking);
        return checkBrakingProfile(*links, device());
    }
};

TEST_F(SpeedCurves, VelocorRunsPassTheProfilesTheyFollow)
{
    for (const RunCase& c : everyProfile()) {
        // The poll's grid falls anywhere into the centrifuge's ticks.
        for (int firstPollTick : {1, 8, 14, 20}) {
            SCOPED_TRACE(testing::Message()
                         << "acceleration " << c.acceleration << ", braking " << c.braking << ", " << c.speed
                         << " rpm, first poll at tick " << firstPollTick);
            const TSimulatedRun run = simulate(c, firstPollTick);
            ASSERT_GT(run.acceleration.size(), 2u);
            prepare(c, c.acceleration, c.braking);
            EXPECT_TRUE(accelerationPasses(run));
            EXPECT_TRUE(brakingPasses(run));
            EXPECT_FALSE(kind(2).active) << "deviation " << kind(2).value;
            EXPECT_FALSE(limitFlag(2));
        }
    }
}

TEST_F(SpeedCurves, ExpectedTimesAgreeWithVelocor)
{
    for (const RunCase& c : everyProfile()) {
        SCOPED_TRACE(testing::Message() << "acceleration " << c.acceleration << ", braking " << c.braking
                                        << ", " << c.speed << " rpm");
        const TSimulatedRun run = simulate(c, 1);
        prepare(c, c.acceleration, c.braking);
        // Velocor moves in ticks of half a second and stops once its speed rounds to 0; on
        // the slowest tails (0.06 rpm per tenth of a second) half an rpm is almost a second.
        EXPECT_NEAR(accelerationTime(device(), c.speed), run.accelerationSeconds, 1.0);
        EXPECT_NEAR(brakingTime(device(), c.speed), run.brakingSeconds, 3.0);
    }
}

TEST_F(SpeedCurves, SamplesOfAnotherProfileFail)
{
    // Profiles that differ by more than the tolerance band somewhere below the top speed;
    // neighbours such as 3 and 4 lie within each other's band.
    const struct
    {
        RunCase device;
        int productProfile;
    } cases[] = {
        {{1, 1, 3200}, 2}, {{2, 2, 3200}, 5}, {{4, 4, 1100}, 1}, {{5, 5, 4000}, 8},
        {{6, 6, 5000}, 9}, {{7, 7, 2000}, 4}, {{8, 8, 1100}, 5}, {{9, 9, 4000}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "device profile " << c.device.acceleration << ", product profile "
                                        << c.productProfile << ", " << c.device.speed << " rpm");
        const TSimulatedRun run = simulate(c.device, 5);

        prepare(c.device, c.productProfile, c.device.braking);
        EXPECT_FALSE(accelerationPasses(run));
        EXPECT_TRUE(kind(2).active);
        EXPECT_TRUE(limitFlag(2));
        // Recorded at the failing sample's time within the phase.
        EXPECT_GE(kind(2).time, device().checks.phaseStart);
        EXPECT_LE(kind(2).time, device().checks.phaseStart + run.accelerationSeconds / 86400);

        prepare(c.device, c.device.acceleration, c.productProfile);
        EXPECT_FALSE(brakingPasses(run));
        EXPECT_TRUE(kind(2).active);
    }
}

TEST_F(SpeedCurves, FewerThanThreeAccelerationSamplesPass)
{
    prepare({9, 4, 4000}, 9, 4);
    // Far off any curve.
    const std::vector<TSpeedSample> samples = {{3000, 0}, {100, 100}, {3900, 150}};
    setSpeedSamples(device(), {samples.begin(), samples.begin() + 2});
    EXPECT_TRUE(checkAccelerationProfile(*links, device()));
    setSpeedSamples(device(), samples);
    EXPECT_FALSE(checkAccelerationProfile(*links, device()));
}

TEST_F(SpeedCurves, SlowSamplesAtTheStartAreNotChecked)
{
    const RunCase c{9, 4, 4000};
    TSimulatedRun run = simulate(c, 20);
    prepare(c, 9, 4);
    // Ten seconds into profile 9 the rotor turns at about 200 rpm.
    ASSERT_GT(run.acceleration.front().speed, 150);
    const struct
    {
        quint16 speed;
        bool passes;
    } cases[] = {{39, true}, {40, false}};
    for (const auto& s : cases) {
        SCOPED_TRACE(s.speed);
        run.acceleration.front().speed = s.speed;
        clearRunData(device());
        useProduct(QStringLiteral("PRG002"));
        loadProfiles(9, 4);
        EXPECT_EQ(accelerationPasses(run), s.passes);
    }
}

TEST_F(SpeedCurves, BrakingIsCheckedAboveBrakeOffSpeedOnly)
{
    const RunCase c{9, 4, 4000};
    TSimulatedRun run = simulate(c, 3);
    // A rotor that brakes too hard: from the sixth sample on it turns at half speed.
    for (std::size_t i = 5; i < run.braking.size(); ++i)
        run.braking[i].speed /= 2;
    const struct
    {
        quint16 brakeOffSpeed;
        bool passes;
    } cases[] = {{0, false}, {run.braking[4].speed, true}, {run.braking[0].speed, true}};
    for (const auto& s : cases) {
        SCOPED_TRACE(s.brakeOffSpeed);
        prepare(c, 9, 4);
        device().sollwerte.brakeOffSpeed = s.brakeOffSpeed;
        EXPECT_EQ(brakingPasses(run), s.passes);
    }
}

TEST_F(SpeedCurves, ChecksWithoutUsableProfilePass)
{
    const RunCase c{9, 4, 4000};
    const TSimulatedRun run = simulate(c, 3);
    prepare(c, 1, 1); // samples that fail these profiles
    device().checks.accelerationProfileLoaded = false;
    device().checks.brakingProfileLoaded = false;
    EXPECT_TRUE(accelerationPasses(run));
    EXPECT_TRUE(brakingPasses(run));

    // Loaded, but without a curve: nothing to divide by.
    device().checks.accelerationProfile = encodeSpeedProfile(tSpeedProfile{});
    device().checks.brakingProfile = encodeSpeedProfile(tSpeedProfile{});
    device().checks.accelerationProfileLoaded = true;
    device().checks.brakingProfileLoaded = true;
    EXPECT_TRUE(accelerationPasses(run));
    EXPECT_TRUE(brakingPasses(run));
    EXPECT_FALSE(kind(2).active);
}

// Only a reference sample without a usable curve segment leaves a curve unchecked; a
// neighbour without one is placed on the reference's segment and still counts.
TEST_F(SpeedCurves, ANeighbourWithoutUsableSegmentDoesNotPassTheCheck)
{
    // Far off both curves; the middle sample's speed lies on a curve segment without slope.
    const std::vector<TSpeedSample> accelerating = {{3000, 0}, {100, 100}, {3900, 150}};
    const std::vector<TSpeedSample> braking = {{3900, 0}, {100, 100}, {3000, 150}};
    const struct
    {
        const char* name;
        quint16 flatSpeed;
        bool passes;
    } cases[] = {{"neighbour", 100, false}, {"reference", 3900, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare({9, 4, 4000}, 9, 4);
        flattenSegmentAt(device().checks.accelerationProfile, c.flatSpeed);
        flattenSegmentAt(device().checks.brakingProfile, c.flatSpeed);
        setSpeedSamples(device(), accelerating);
        EXPECT_EQ(checkAccelerationProfile(*links, device()), c.passes);
        setSpeedSamples(device(), braking);
        EXPECT_EQ(checkBrakingProfile(*links, device()), c.passes);
    }
}

TEST(SpeedSamples, TimeDifferenceRunsOverTheDevicesCounter)
{
    tZentrifugendaten device;
    setSpeedSamples(device, {{100, 65530}, {200, 4}, {300, 104}});
    EXPECT_EQ(sampleTimeDifference(device, 1, 2), 10);
    EXPECT_EQ(sampleTimeDifference(device, 1, 3), 110);
    EXPECT_EQ(sampleTimeDifference(device, 2, 3), 100);
}
