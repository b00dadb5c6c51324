// The checks of a downloaded run against its product: run times from the samples, phase
// times, hold time, temperatures, the speed profile, and the lock requests they raise.
#include "tests/comm/networkruns/NetworkRunsFixture.h"

#include "comm/NetworkDeviceClass.h"
#include "comm/RunReviewMessageHandlerClass.h"

#include <QFile>

namespace {

// A run by hand, one sample a second from 09:00: standing, turning up linearly to the set
// speed, holding, braking linearly, standing.  The run starts at `before` seconds, reaches
// the set speed (4000 rpm) at before + accelerate, leaves it after `hold`, stands still at
// the run end and `after` seconds later the process ends.
struct TPlainRun
{
    int before = 60;
    int accelerate = 40;
    int hold = 260; // with the acceleration 300 s from the run start, the product's run time
    int brake = 40;
    int after = 60;
    qint64 setSpeed = 4000;
    // Second -> temperature; 22 °C elsewhere.
    std::map<int, qint64> temperatures;
};

TActualValueSamples plainSamples(const TPlainRun& run)
{
    const int holdStart = run.before + run.accelerate;
    const int brakeStart = holdStart + run.hold;
    const int runEnd = brakeStart + run.brake;
    TActualValueSamples samples;
    for (int second = 0; second <= runEnd + run.after; ++second) {
        TActualValueEntry sample;
        sample.time = encodeDateTime(2024, 3, 5, 9, 0, 0) + second / 86400.0;
        qint64 speed = 0;
        if (second > run.before && second < holdStart)
            speed = run.setSpeed * (second - run.before) / run.accelerate;
        else if (second >= holdStart && second <= brakeStart)
            speed = run.setSpeed;
        else if (second > brakeStart && second < runEnd)
            speed = run.setSpeed * (runEnd - second) / run.brake;
        sample.rpm = speed;
        const auto temperature = run.temperatures.find(second);
        sample.temperature = temperature == run.temperatures.end() ? 22 : temperature->second;
        samples.push_back(sample);
    }
    return samples;
}

class NetworkRunChecks : public NetworkRunsFixture
{
protected:
    // The reviews that the checks give a run of the network centrifuge with the product.
    std::vector<TReview> checked(const TActualValueSamples& samples, qint64 product)
    {
        const qint64 key = RunManager->createRun();
        RunManager->setInstrumentId(instrumentId, key);
        RunManager->setProductId(product, key);
        RunManager->addBag(QStringLiteral("B1"), key);
        RealtimeDataManager->checkActualValues(samples, key);
        const std::vector<TReview> reviews = reviewsOf(*RunManager->findRun(key));
        RunManager->releaseRun(key);
        return reviews;
    }
    std::vector<TReview> checked(const TActualValueSamples& samples) { return checked(samples, productId); }

    bool lockRequested() const
    {
        return std::any_of(requests.raised.begin(), requests.raised.end(),
                           [&](const TRecordingRequestTarget::TRaised& r) {
                               return r == TRecordingRequestTarget::TRaised{nrbLock, instrumentId};
                           });
    }
};

// Without the profile file only the times and the temperatures are checked, so that the
// runs by hand need not follow a speed curve.
class TimeAndTemperatureChecks : public NetworkRunChecks
{
protected:
    void SetUp() override
    {
        NetworkRunChecks::SetUp();
        ASSERT_TRUE(QFile::remove(profileFile()));
    }
};

TEST_F(TimeAndTemperatureChecks, EachLimitViolationBecomesAReviewWithItsValueAndTime)
{
    const auto withTemperatures = [](std::map<int, qint64> temperatures) {
        TPlainRun run;
        run.temperatures = std::move(temperatures);
        return run;
    };
    const auto changed = [](const std::function<void(TPlainRun&)>& change) {
        TPlainRun run;
        change(run);
        return run;
    };
    struct Case
    {
        const char* name;
        TPlainRun run;
        std::vector<TReview> expected;
    };
    const Case cases[] = {
        {"as the product wants it", TPlainRun{}, {}},
        // The run starts at 340 s, 40 s past the 300 s the product allows.
        {"phase 1 too long", changed([](TPlainRun& r) { r.before = 340; }), {review(10, 40, 340)}},
        {"phase 3 too long", changed([](TPlainRun& r) { r.after = 330; }), {review(14, 30, 400 + 330)}},
        {"held 30 s too long", changed([](TPlainRun& r) { r.hold = 290; }), {review(16, 30, 390)}},
        {"held 15 s too short, within the limit", changed([](TPlainRun& r) { r.hold = 245; }), {}},
        {"held 30 s too short", changed([](TPlainRun& r) { r.hold = 230; }), {review(16, -30, 330)}},
        {"too warm before the run", withTemperatures({{10, 27}}), {review(11, 5, 10)}},
        {"the run start's sample belongs to phase 1", withTemperatures({{60, 30}}), {review(11, 8, 60)}},
        {"too cold while turning", withTemperatures({{61, 19}, {200, 18}}), {review(13, -4, 200)}},
        {"too warm after the run", withTemperatures({{420, 26}}), {review(15, 4, 420)}},
        {"of equal deviations the first", withTemperatures({{10, 25}, {20, 19}}), {review(11, 3, 10)}},
        {"every phase once, in order",
         changed([](TPlainRun& r) {
             r.before = 310;
             r.temperatures = {{5, 30}, {400, 10}, {700, 23}, {710, 25}};
         }),
         {review(10, 10, 310), review(11, 8, 5), review(13, -12, 400), review(15, 3, 710)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checked(plainSamples(c.run)), c.expected);
    }
}

TEST_F(TimeAndTemperatureChecks, LimitsOfTheProductDecideWhatIsADeviation)
{
    struct Case
    {
        const char* name;
        std::function<void(TProductInformation&)> product;
        TPlainRun run;
        std::vector<TReview> expected;
    };
    TPlainRun colder;
    colder.temperatures = {{10, 19}};
    TPlainRun heldLonger;
    heldLonger.hold = 314; // reached at 100 s, the last sample at the set speed at 414 s
    TPlainRun heldAtLength;
    heldAtLength.hold = 299;
    const Case cases[] = {
        // -3 exceeds the high limit, though not the low one.
        {"both limits against the size of the deviation",
         [](TProductInformation& p) {
             p.getLimits().P1_TEMP_HI = 2;
             p.getLimits().P1_TEMP_LO = 5;
         },
         colder,
         {review(11, -3, 10)}},
        // The sample before the set speed is at 99 s: 315 s measured, 5 s over after the
        // 10 s that the timer's start allows.
        {"at-speed timer, 15 s over",
         [](TProductInformation& p) {
             p.getSettings(0)->setAtSpeedTimerActive(true);
             p.getLimits().P2_TIME_HI_ABS = 3;
         },
         heldLonger,
         {review(16, 5, 414)}},
        {"at-speed timer, on time",
         [](TProductInformation& p) {
             p.getSettings(0)->setAtSpeedTimerActive(true);
             p.getLimits().P2_TIME_HI_ABS = 3;
         },
         heldAtLength,
         {}},
        {"an ACE step has no run time",
         [](TProductInformation& p) { p.getSettings(0)->setAceValueActive(true); },
         heldLonger,
         {}},
        {"in hold mode the operator ends the run",
         [](TProductInformation& p) { p.getSettings(0)->setHoldModeActive(true); },
         heldLonger,
         {}},
        {"a step run has no single run time",
         [](TProductInformation& p) { p.addSettings(*p.getSettings(0)); },
         heldLonger,
         {}},
        // RCF samples for an rpm step: neither the set speed nor the hold end is found.
        {"samples in another measure than the step's",
         [](TProductInformation& p) {
             p.getSettings(0)->setRcfValueActive(true);
             p.getSettings(0)->SPEED_RCF = 4000;
         },
         heldLonger,
         {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 product = addNetworkProduct(QStringLiteral("LIM%1").arg(++number), c.product);
        EXPECT_EQ(checked(plainSamples(c.run), product), c.expected);
    }
}

TEST_F(TimeAndTemperatureChecks, TheRunTimesComeFromTheSamples)
{
    struct Case
    {
        const char* name;
        std::vector<qint64> speeds;
        double runStart;
        double runEnd;
    };
    const Case cases[] = {
        {"standing on both sides", {0, 0, 500, 800, 0, 0}, 1, 4},
        {"turning from the first sample to the last", {300, 800, 500}, 0, 2},
        {"never turning", {0, 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TActualValueSamples samples;
        for (std::size_t i = 0; i < c.speeds.size(); ++i) {
            TActualValueEntry sample;
            sample.time = runDay() + double(i) / 86400;
            sample.rpm = c.speeds[i];
            sample.temperature = 22;
            samples.push_back(sample);
        }
        const qint64 key = RunManager->createRun();
        RealtimeDataManager->completeRunTimes(samples, key);
        EXPECT_EQ(RunManager->getProcessStart(key), samples.front().time);
        EXPECT_EQ(RunManager->getProcessEnd(key), samples.back().time);
        EXPECT_EQ(RunManager->getRunStart(key), c.runStart < 0 ? 0 : runDay() + c.runStart / 86400);
        EXPECT_EQ(RunManager->getRunEnd(key), c.runEnd < 0 ? 0 : runDay() + c.runEnd / 86400);
        RunManager->releaseRun(key);
    }
    // A process start and end the device sent stay.
    const qint64 key = RunManager->createRun();
    RunManager->setProcessStart(runDay() - 1, key);
    RunManager->setProcessEnd(runDay() + 1, key);
    RealtimeDataManager->completeRunTimes(plainSamples(TPlainRun{}), key);
    EXPECT_EQ(RunManager->getProcessStart(key), runDay() - 1);
    EXPECT_EQ(RunManager->getProcessEnd(key), runDay() + 1);
    RunManager->releaseRun(key);
}

// Without a run start, phase 1 lasts to the process end and the profile is not checked.
TEST_F(TimeAndTemperatureChecks, ARunThatNeverTurnedHasItsPhaseOneToTheProcessEnd)
{
    TActualValueSamples samples = plainSamples(TPlainRun{});
    for (TActualValueEntry& sample : samples)
        sample.rpm = 0;
    const double processEnd = double(samples.size() - 1);
    EXPECT_EQ(checked(samples), std::vector<TReview>{review(10, qint64(processEnd) - 300, processEnd)});
}

TEST_F(TimeAndTemperatureChecks, AReviewLocksTheCentrifugeWhereTheConfigurationSaysSo)
{
    lockOnReviews({RunReviewIndex::phase1Time});
    TPlainRun late;
    late.before = 340;
    TPlainRun warm;
    warm.temperatures = {{10, 27}};
    EXPECT_EQ(checked(plainSamples(warm)).size(), 1u);
    EXPECT_FALSE(lockRequested()) << "the temperature review does not lock";
    EXPECT_EQ(checked(plainSamples(late)).size(), 1u);
    EXPECT_TRUE(lockRequested());
}

// A product that is not known here cannot be checked; the run says so.
TEST_F(TimeAndTemperatureChecks, ARunOfAnUnknownProductGetsTheReviewOfInvalidSetValues)
{
    lockOnReviews({RunReviewIndex::setValuesInvalid});
    const std::vector<TReview> reviews = checked(plainSamples(TPlainRun{}), 999999);
    EXPECT_EQ(reviews, std::vector<TReview>{review(17, 0, 0)});
    EXPECT_TRUE(lockRequested());
    const std::vector<TReview> withoutSamples{{17, 0, 0}};
    EXPECT_EQ(checked({}, 999999), withoutSamples)
        << "without samples, at the process start that the device did not send";
}

// --- The speed profile ---

TEST_F(NetworkRunChecks, ARunAlongItsProfilesPassesAndOneBrakingTooHardDoesNot)
{
    EXPECT_EQ(checked(simulatedRun(standardShape()).samples), std::vector<TReview>{});
    TNetworkRunShape hard = standardShape();
    hard.decelerationFactor = 1.6;
    const std::vector<TReview> reviews = checked(simulatedRun(hard).samples);
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews.front().code, 12);
    EXPECT_NE(reviews.front().value, 0);
}

TEST_F(NetworkRunChecks, AProfileNameOutsideTheProfileFolderIsNotFollowed)
{
    TNetworkRunShape hard = standardShape();
    hard.decelerationFactor = 1.6;
    const TActualValueSamples samples = simulatedRun(hard).samples;
    alterDatabase(QStringLiteral("UPDATE SETUP_TYPES SET PROFILE_DATA = '../Profiles/' || PROFILE_DATA "
                                 "WHERE PROFILE_DATA = 'ME200_E2_5204_8504.json'"));
    // As the next start reads the catalogue.
    ASSERT_TRUE(SetupManager->loadTypeTables());
    EXPECT_EQ(checked(samples), std::vector<TReview>{});
}

} // namespace
