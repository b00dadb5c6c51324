// The speed profile check on profile files written here: curves that are straight lines, so
// that the band and every deviation can be told by hand.
#include "tests/comm/networkchecks/SpeedLimits.h"

#include "comm/ProfileValidatorClass.h"
#include "data/ProductInformationClass.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// TDateTime counts days, so seconds are divided by 86400; the fixed base date makes every sample
// time and every expected worst time exact, and at(0) is the run start that the checks receive.
TDateTime at(double seconds)
{
    return encodeDateTime(2024, 3, 5, 9, 0, 0) + seconds / 86400;
}

// Sync limits 2000 rpm, match limits 2400 rpm, no time offsets, no widening.
const QByteArray plainSettings = R"({"accSyncSpeedLimit": 2000, "decSyncSpeedLimit": 2000,
    "accMatchSpeedLimit": 2400, "decMatchSpeedLimit": 2400, "loSpeedOffset": 0, "hiSpeedOffset": 0,
    "accLoProfileMatching": {"transitionSpeed": 0, "a0": 0, "a1": 0, "a2": 0},
    "accHiProfileMatching": {"transitionSpeed": 0, "a0": 0, "a1": 0, "a2": 0},
    "decLoProfileMatching": {"transitionSpeed": 0, "a0": 0, "a1": 0, "a2": 0},
    "decHiProfileMatching": {"transitionSpeed": 0, "a0": 0, "a1": 0, "a2": 0}})";

// Four transitions with slope and intercept both 0, shared unchanged by every curve that
// straightCurve builds.
const QByteArray flatTransitions =
    R"([{"m": 0, "b": 0}, {"m": 0, "b": 0}, {"m": 0, "b": 0}, {"m": 0, "b": 0}])";

// A curve that changes by `step` rpm per sub-step at every speed: 8 * step per curve point,
// 40 * step per second.
QByteArray straightCurve(int profile, double step, bool accelerating)
{
    const QByteArray sections =
        accelerating ? "[100000, 100001, 100002, 100003, 100004]" : "[-1, -2, -3, -4, -5]";
    // Deceleration curves get the negated step, so both directions change by the same amount per
    // sub-step. With the 1.25 used below, that is 8 × 1.25 = 10 rpm per curve point and 40 × 1.25
    // = 50 rpm per second.
    const QByteArray increment = QByteArray::number(accelerating ? step : -step);
    // initialPhase and finalPhase carry the same increment, which keeps the curve one straight
    // line.
    return R"({"profile": )" + QByteArray::number(profile) + R"(, "initialPhase": )" + increment +
           R"(, "sections": )" + sections + R"(, "transitions": )" + flatTransitions + R"(, "finalPhase": )" +
           increment + "}";
}

// Curves 0 to 2 in both directions at 50 rpm per second (10 rpm per curve point).
QByteArray straightProfiles(const QByteArray& settings = plainSettings)
{
    QByteArray acceleration;
    QByteArray deceleration;
    // Only profiles 0, 1 and 2 are written, so a step asking for 7, 9 or -1 finds no curve. The
    // first entry gets no comma, which keeps the JSON arrays valid.
    for (int profile = 0; profile <= 2; ++profile) {
        const QByteArray comma = profile == 0 ? "" : ", ";
        acceleration += comma + straightCurve(profile, 1.25, true);
        deceleration += comma + straightCurve(profile, 1.25, false);
    }
    // The settings are spliced in as given, so a test can pass a damaged copy of plainSettings and
    // leave the curves intact.
    return R"({"generalSettings": )" + settings + R"(, "acceleration": [)" + acceleration +
           R"(], "deceleration": [)" + deceleration + "]}";
}

// Both profile numbers default to 1, one of the curves that straightProfiles writes.
TSettingsInformation step(qint32 speed, qint32 acceleration = 1, qint32 deceleration = 1)
{
    TSettingsInformation settings;
    settings.SPEED_RPM = speed;
    settings.ACCELERATION = acceleration;
    settings.DECELERATION = deceleration;
    return settings;
}

// Every speed limit 10 rpm, no percentage.
void addSteps(TProductInformation& product, std::initializer_list<TSettingsInformation> steps)
{
    // The old steps are cleared first, so calling this again inside a case loop replaces the
    // product's steps instead of adding to them.
    product.clearSettings();
    for (const TSettingsInformation& s : steps)
        product.addSettings(s);
    // With 10 rpm and 0 % the band is exactly ±10 rpm around the curve. A sample 25 above the
    // curve therefore counts as 15, and one 40 below counts as -30.
    setSpeedLimits(product.getLimits(), 10, 0);
}

// Only time and rpm are set. Tests that need an rcf value set it on the returned entry.
TActualValueEntry sample(double seconds, qint64 rpm)
{
    TActualValueEntry entry;
    entry.time = at(seconds);
    entry.rpm = rpm;
    return entry;
}

class ProfileValidator : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QByteArray& content)
    {
        // Every call writes the same file name and truncates it, so the newest content replaces
        // the old.
        const QString path = dir.filePath(QStringLiteral("profiles.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // A validator on the straight profiles, prepared for a product of one step at 3000 rpm.
    TProfileValidator& prepared(std::initializer_list<TSettingsInformation> steps = {step(3000)},
                                qint32 radius = 100)
    {
        // emplace destroys the previous validator and builds a new one on a freshly written file.
        // This lets one test prepare again with another radius, and a reference taken from an
        // earlier call then names the new validator.
        validator.emplace(write(straightProfiles()));
        addSteps(product, steps);
        EXPECT_TRUE(validator->prepare(product, radius));
        return *validator;
    }

    QTemporaryDir dir;
    TProductInformation product;
    std::optional<TProfileValidator> validator;
};

// --- The file ---

TEST_F(ProfileValidator, AFileThatCannotBeUsedSwitchesTheCheckOff)
{
    // Renaming the key leaves only three of the four matching objects.
    QByteArray withoutMatching = plainSettings;
    withoutMatching.replace(R"("decHiProfileMatching")", R"("otherMatching")");
    // This copy keeps every key but turns a0 into a string.
    QByteArray unreadableValue = plainSettings;
    unreadableValue.replace(R"("accLoProfileMatching": {"transitionSpeed": 0, "a0": 0)",
                            R"("accLoProfileMatching": {"transitionSpeed": 0, "a0": "x")");
    struct Case
    {
        const char* name;
        std::optional<QByteArray> content;
        bool loaded;
    };
    const Case cases[] = {
        {"usable", straightProfiles(), true},
        {"missing", std::nullopt, false},
        {"no JSON", "profiles", false},
        {"no general settings", R"({"acceleration": []})", false},
        {"a matching object missing", straightProfiles(withoutMatching), false},
        {"a value that is no number", straightProfiles(unreadableValue), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so the "missing" case cannot pick up the file
        // written by the case before it.
        QFile::remove(dir.filePath(QStringLiteral("profiles.json")));
        const QString path = c.content ? write(*c.content) : dir.filePath(QStringLiteral("profiles.json"));
        // A temporary validator is built for each case, and only whether it loaded is checked.
        EXPECT_EQ(TProfileValidator(path).isLoaded(), c.loaded);
    }
}

TEST_F(ProfileValidator, ACurveIsUsedOnlyAtThePositionOfItsNumber)
{
    // After the replace, positions 1 and 2 of the acceleration array both hold curve number 2. A
    // step asking for profile 1 then finds no acceleration curve, because position 1 carries the
    // wrong number.
    QByteArray content = straightProfiles();
    // Acceleration curve 1 claims to be curve 2.
    content.replace(straightCurve(1, 1.25, true), straightCurve(2, 1.25, true));
    TProfileValidator wrongNumber(write(content));
    ASSERT_TRUE(wrongNumber.isLoaded());
    addSteps(product, {step(3000, 1, 1)});
    EXPECT_TRUE(wrongNumber.prepare(product, 100)) << "the deceleration curve is there";
    EXPECT_FALSE(wrongNumber.getAccelerationCurve());
    EXPECT_TRUE(wrongNumber.getDecelerationCurve());

    struct Case
    {
        const char* name;
        qint32 acceleration;
        qint32 deceleration;
        bool prepared;
    };
    // Profiles 0 to 2 exist and 7, 9 and -1 do not. prepare succeeds when at least one direction
    // finds its curve and fails only when neither does.
    const Case cases[] = {
        {"both found", 2, 2, true},
        {"acceleration only", 2, 7, true},
        {"deceleration only", 7, 0, true},
        {"neither", 9, -1, false},
    };
    TProfileValidator straight(write(straightProfiles()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addSteps(product, {step(3000, c.acceleration, c.deceleration)});
        EXPECT_EQ(straight.prepare(product, 100), c.prepared);
    }
    product.clearSettings();
    // An empty product has no step to read profile numbers from, so prepare fails.
    EXPECT_FALSE(straight.prepare(product, 100)) << "a product without a step";
}

// --- The curve ---

TEST_F(ProfileValidator, TheCurveStoresTheSpeedRoundedHalfToEvenEveryEightSubSteps)
{
    TProfileCurve curve;
    curve.sections = {100000, 100001, 100002, 100003, 100004};
    curve.initialPhase = 0.0625; // 0.5 rpm per curve point
    // End speed 3 with 0.5 rpm per point gives the exact speeds 0, 0.5, 1, 1.5, 2, 2.5 and 3.
    // Half-to-even rounding turns these into 0, 0, 1, 2, 2, 2, 3, so the start point is stored
    // too.
    const TSimulatedCurve simulated = TProfileValidator::simulateAcceleration(curve, 3, 0);
    EXPECT_EQ(simulated.points, (std::vector<qint32>{0, 0, 1, 2, 2, 2, 3}));
}

TEST_F(ProfileValidator, TheAlignmentPointIsTheFirstOfTheNearest)
{
    TProfileCurve curve;
    curve.sections = {100000, 100001, 100002, 100003, 100004};
    curve.initialPhase = 1.25;
    // At 10 rpm per point, reaching 100 takes points 0 to 10, which is 11 entries. The alignment
    // speed 15 lies 5 from both 10 (index 1) and 20 (index 2), and the lower index wins.
    const TSimulatedCurve simulated = TProfileValidator::simulateAcceleration(curve, 100, 15);
    ASSERT_EQ(simulated.points.size(), 11u) << "ends once the end speed is reached";
    EXPECT_EQ(simulated.points.back(), 100);
    EXPECT_EQ(simulated.closest, 1) << "10 and 20 are equally near";
}

TEST_F(ProfileValidator, ACurveThatNeverEndsStopsAtThePointCap)
{
    TProfileCurve stalled;
    stalled.sections = {100000, 100001, 100002, 100003, 100004};
    // With no initialPhase the speed never changes, so only the cap ends the simulation: the start
    // point plus maxCurvePoints.
    const TSimulatedCurve standing = TProfileValidator::simulateAcceleration(stalled, 3000, 0);
    EXPECT_EQ(standing.points.size(), std::size_t(TProfileValidator::maxCurvePoints + 1));

    TProfileCurve rising;
    rising.sections = {-1, -2, -3, -4, -5};
    rising.initialPhase = 1;
    // A deceleration curve with a positive increment climbs by 8 rpm per point from 8000 and never
    // comes down, so again only the cap ends it.
    const TSimulatedCurve braking = TProfileValidator::simulateDeceleration(rising, 8000, 0);
    EXPECT_EQ(braking.points.size(), std::size_t(TProfileValidator::maxCurvePoints + 1));
    EXPECT_EQ(braking.points.back(), 8000 + 8 * TProfileValidator::maxCurvePoints);
}

// --- The checks ---

TEST_F(ProfileValidator, RcfIsTurnedIntoSpeedByTheRotorRadius)
{
    TProfileValidator& v = prepared({step(3000)}, 297);
    EXPECT_EQ(v.rpmFromRcf(5300), 3995);
    EXPECT_EQ(v.rpmFromRcf(0), 0);
    // prepared rebuilds the validator, so this is a new one prepared with radius 0. That makes
    // every rcf give 0 rpm.
    TProfileValidator& withoutRadius = prepared({step(3000)}, 0);
    EXPECT_EQ(withoutRadius.rpmFromRcf(5300), 0);
}

// 50 rpm a second from 0, one sample a second: the samples lie on the curve.  The
// reference is the 1950 rpm sample, the last one below the sync limit.
TEST_F(ProfileValidator, AccelerationDeviationsOutsideTheBand)
{
    struct Case
    {
        const char* name;
        std::map<int, qint64> changed; // second -> rpm added
        std::map<int, qint64> rcf;     // second -> rcf of the sample
        // The sign tells the side: positive above the band, negative below. The value is the
        // distance past the band edge, not from the curve.
        qint32 worst;
        double worstAt;
    };
    // At second 47 the sample becomes 2400, which is at the match limit, and it is still checked:
    // 2400 - 2350 - 10 = 40. At second 49 it becomes 2550, above 2400, and counts for nothing. rcf
    // 4 leaves the rpm in use, while rcf 5 replaces the 500 rpm sample with 211, giving 211 - 500
    // + 10.
    const Case cases[] = {
        {"on the curve", {}, {}, 0, 0},
        {"within the band", {{10, 10}, {11, -10}}, {}, 0, 0},
        {"above the band", {{10, 25}}, {}, 15, 10},
        {"below the band", {{10, -40}}, {}, -30, 10},
        {"the first of equal ones", {{10, 25}, {20, -25}}, {}, 15, 10},
        {"the larger one", {{10, 25}, {20, -45}}, {}, -35, 20},
        {"above the match limit", {{49, 100}}, {}, 0, 0},
        {"at the match limit", {{47, 50}}, {}, 40, 47},
        {"rcf 4 is no speed", {}, {{10, 4}}, 0, 0},
        // rcf 5 at 100 mm is 211 rpm.
        {"rcf 5 is", {}, {{10, 5}}, 211 - 490, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProfileValidator& v = prepared();
        TActualValueSamples samples;
        // There are 51 samples, one per second from 0 to 50 s, each exactly on the 50 rpm per
        // second curve unless a case changes it.
        for (int second = 0; second <= 50; ++second) {
            const auto changed = c.changed.find(second);
            samples.push_back(
                sample(second, 50 * second + (changed == c.changed.end() ? 0 : changed->second)));
            if (const auto rcf = c.rcf.find(second); rcf != c.rcf.end())
                samples.back().rcf = rcf->second;
        }
        // The window end comes first and its start second; here the window covers the whole run.
        v.checkAcceleration(samples, at(50), at(0));
        EXPECT_EQ(v.getWorstDeviation(), c.worst);
        // When nothing deviates, the worst time stays 0 rather than a date.
        EXPECT_EQ(v.getWorstTime(), c.worst == 0 ? 0 : at(c.worstAt));
    }
}

TEST_F(ProfileValidator, AnAccelerationCheckCollectsAtMost150TurningSamples)
{
    TProfileValidator& v = prepared();
    // Five samples a second, one per curve point; the standing first one is not collected.
    TActualValueSamples samples;
    // 161 samples, one every 0.2 s, each 10 rpm apart, so every sample lands on a curve point. The
    // one at 155 is raised by 500.
    for (int k = 0; k <= 160; ++k)
        samples.push_back(sample(k * 0.2, 10 * k + (k == 155 ? 500 : 0)));
    v.checkAcceleration(samples, at(40), at(0));
    EXPECT_EQ(v.getWorstDeviation(), 0) << "sample 155 is beyond the collection";
    // Sample 150 is the last one collected: samples 1 to 150, since sample 0 is standing. Its 500
    // rpm extra, less the 10 rpm band, gives 490.
    samples[150].rpm = *samples[150].rpm + 500;
    v.checkAcceleration(samples, at(40), at(0));
    EXPECT_EQ(v.getWorstDeviation(), 490);
}

TEST_F(ProfileValidator, TheWindowReachesHalfASecondPastItsEnds)
{
    TProfileValidator& v = prepared();
    TActualValueSamples samples;
    for (int second = 0; second <= 50; ++second)
        samples.push_back(sample(second, 50 * second));
    // The first sample past the end is still used when it lies within half a second; the
    // walk stops after it.
    samples[40] = sample(40.4, 2300);
    samples[41] = sample(41, 2400);
    v.checkAcceleration(samples, at(40), at(0));
    EXPECT_EQ(v.getWorstDeviation(), 2300 - (2020 + 10));
    // At 40.6 s the first sample past the end is more than half a second out. It is not used, and
    // nothing else deviates.
    samples[40].time = at(40.6);
    v.checkAcceleration(samples, at(40), at(0));
    EXPECT_EQ(v.getWorstDeviation(), 0);
}

// From 3000 rpm down by 50 rpm a second; the curve starts at 8000 rpm, the reference is the
// first sample below the sync limit (1950 rpm).
TEST_F(ProfileValidator, DecelerationDeviationsOutsideTheBand)
{
    // The brake-off speed is only used when setBrakeOffActive is also set.
    const auto brakeOff = [](qint32 speed) {
        TSettingsInformation s = step(3000);
        s.BRAKE_OFF = speed;
        s.setBrakeOffActive(true);
        return s;
    };
    struct Case
    {
        const char* name;
        TSettingsInformation settings;
        std::map<int, qint64> changed;
        qint32 worst;
        double worstAt;
    };
    // At 45 s the run is at 750, and 100 less is 650, below the 1000 rpm brake-off, so it is not
    // checked. Without brake-off the same sample counts -90. A brake-off of 2500 lies above the
    // 2000 sync limit, which leaves no sample to check. With deceleration profile 0, even +300 at
    // 30 s counts nothing.
    const Case cases[] = {
        {"on the curve", step(3000), {}, 0, 0},
        {"above the band", step(3000), {{30, 25}}, 15, 30},
        {"below the band", step(3000), {{30, -40}}, -30, 30},
        {"below the brake-off speed", brakeOff(1000), {{45, -100}}, 0, 0},
        {"without brake-off", step(3000), {{45, -100}}, -90, 45},
        {"no sample between brake-off and sync limit", brakeOff(2500), {{10, 300}}, 0, 0},
        {"without braking", step(3000, 1, 0), {{30, 300}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProfileValidator& v = prepared({c.settings});
        TActualValueSamples samples;
        // 61 samples fall by 50 rpm a second from 3000 at 0 s to 0 at 60 s.
        for (int second = 0; second <= 60; ++second) {
            const auto changed = c.changed.find(second);
            samples.push_back(
                sample(second, 3000 - 50 * second + (changed == c.changed.end() ? 0 : changed->second)));
        }
        v.checkDeceleration(samples, at(60), at(0));
        EXPECT_EQ(v.getWorstDeviation(), c.worst);
        EXPECT_EQ(v.getWorstTime(), c.worst == 0 ? 0 : at(c.worstAt));
    }
}

// The band spans the lowest to the highest set speed of the steps, 3000 to 3500 rpm, with
// 10 rpm on either side; the first sample counts as at step 0's set speed.
TEST_F(ProfileValidator, HoldDeviationsOutsideTheSetSpeedsOfAllSteps)
{
    struct Case
    {
        const char* name;
        std::vector<qint64> speeds;
        qint32 worst;
    };
    // The band here is 2990 to 3510. 3600 is 90 over it and 2900 is 90 under. A first sample of
    // 100 is taken as 3000, so it does not deviate.
    const Case cases[] = {
        {"within", {3000, 2990, 3510}, 0},
        {"the first sample is at the set speed", {100, 3200}, 0},
        {"above", {3000, 3600}, 90},
        {"below", {3000, 2900}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProfileValidator& v = prepared({step(3000), step(3500)});
        TActualValueSamples samples;
        for (std::size_t i = 0; i < c.speeds.size(); ++i)
            samples.push_back(sample(double(i), c.speeds[i]));
        v.checkHold(samples, at(10), at(0));
        EXPECT_EQ(v.getWorstDeviation(), c.worst);
    }
}

TEST_F(ProfileValidator, AnRcfProductTakesItsSetSpeedsFromTheRotorRadius)
{
    TSettingsInformation byRcf = step(0);
    // With the rcf value active, the set speed comes from 5300 and the radius. That is 3995 rpm at
    // 297, the same conversion rpmFromRcf shows above.
    byRcf.SPEED_RCF = 5300;
    byRcf.setRcfValueActive(true);
    TProfileValidator& v = prepared({byRcf}, 297);
    // The first sample counts as at the set speed, so its 0 rpm adds no deviation.
    v.checkHold({sample(0, 0), sample(1, 4005)}, at(10), at(0));
    EXPECT_EQ(v.getWorstDeviation(), 0) << "3995 rpm and 10 above";
    v.checkHold({sample(0, 0), sample(1, 4006)}, at(10), at(0));
    EXPECT_EQ(v.getWorstDeviation(), 1);

    TProfileValidator& withoutRadius = prepared({byRcf}, 0);
    withoutRadius.checkHold({sample(0, 0), sample(1, 100)}, at(10), at(0));
    // With radius 0 the set speed is 0, and 100 rpm minus the 10 rpm band leaves 90.
    EXPECT_EQ(withoutRadius.getWorstDeviation(), 90) << "every set speed is 0";
}

} // namespace
