/*
 * Reads centrifuge speed profiles from a JSON file and checks a run's recorded speed samples
 * against simulated acceleration and deceleration curves and against fixed hold limits. The
 * constructor loads the general settings and the numbered curves once. prepare then picks the
 * curves, set speeds and speed limits for one product and rotor radius, which the checks use. Each
 * check resets worstDeviation and worstTime, then keeps the largest deviation from its bounds and
 * the time of that sample. A curve is simulated by adding a per-speed step and storing one point
 * every subStepsPerPoint sub-steps; it is then aligned in time to a reference sample through the
 * curve point nearest that sample's speed.
 */
#include "comm/ProfileValidatorClass.h"

#include "data/ProductInformationClass.h"
#include "data/SimpleJsonClass.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// No speed of a centrifuge comes near this; a broken profile file is kept inside it, so
// that its numbers cannot overflow what they are stored in.
constexpr double speedBound = 1e9;

// NaN gives 0, and the clamp to ±1e9 keeps the value inside the qint32 range before the cast.
qint32 roundedSpeed(double value)
{
    if (std::isnan(value))
        return 0;
    return qint32(roundHalfEven(std::clamp(value, -speedBound, speedBound)));
}

// A missing key gives the default. A present value is cut to 32 bits by the cast.
qint32 integerOr(const TJSONObject& object, const char* name, qint32 missing)
{
    const TJSONValue* value = object.getValue(name);
    return value ? qint32(value->asInteger()) : missing;
}

// Raises EJSONInvalidAccess when the value is missing or unreadable.
double requiredFloat(const TJSONObject& object, const char* name)
{
    const TJSONValue* value = object.getValue(name);
    if (!value)
        throw EJSONInvalidAccess("TJSONData.asFloat", name);
    return value->asFloat();
}

// The transition speed may be missing and then is 0. Each coefficient is required, and a missing
// one makes loadFile fail.
TProfileMatching readMatching(const TJSONObject& matching)
{
    TProfileMatching read;
    read.transitionSpeed = integerOr(matching, "transitionSpeed", 0);
    read.a0 = requiredFloat(matching, "a0");
    read.a1 = requiredFloat(matching, "a1");
    read.a2 = requiredFloat(matching, "a2");
    return read;
}

std::optional<qint32> optionalInteger(const TJSONObject& object, const char* name)
{
    const TJSONValue* value = object.getValue(name);
    return value ? std::optional<qint32>(qint32(value->asInteger())) : std::nullopt;
}

// A missing profile, sections or transitions entry, or a wrong count (sectionCount sections, one
// transition fewer), gives an empty curve. A missing phase, m or b throws instead, which
// readCurves also turns into an empty entry.
std::optional<TProfileCurve> readCurve(const TJSONObject& element)
{
    const TJSONValue* profile = element.getValue("profile");
    const TJSONValue* sections = element.getValue("sections");
    const TJSONObject* transitions = element.getObject("transitions");
    if (!profile || !sections || sections->getCount() != TProfileCurve::sectionCount || !transitions ||
        transitions->getObjectCount() != TProfileCurve::sectionCount - 1)
        return std::nullopt;
    TProfileCurve curve;
    curve.profile = qint32(profile->asInteger());
    curve.initialPhase = requiredFloat(element, "initialPhase");
    curve.finalPhase = requiredFloat(element, "finalPhase");
    for (int i = 0; i < TProfileCurve::sectionCount; ++i)
        curve.sections[std::size_t(i)] = qint32(sections->getItem(i)->asInteger());
    for (int i = 0; i < TProfileCurve::sectionCount - 1; ++i) {
        const TJSONObject& transition = *transitions->getObjectAt(i);
        curve.m[std::size_t(i)] = requiredFloat(transition, "m");
        curve.b[std::size_t(i)] = requiredFloat(transition, "b");
    }
    curve.syncSpeedLimit = optionalInteger(element, "syncSpeedLimit");
    curve.matchSpeedLimit = optionalInteger(element, "matchSpeedLimit");
    return curve;
}

// Walks the samples of a check's window: those after the start and before the end, each
// with half a second to spare; the walk ends at the first sample that reaches the end.
template <class TVisit>
void forEachInWindow(const TActualValueSamples& samples, TDateTime end, TDateTime start, TVisit visit)
{
    using V = TProfileValidator;
    // Samples after the first one beyond end minus the margin are never looked at. The walk
    // therefore covers the window only when the samples come in time order.
    for (const TActualValueEntry& sample : samples) {
        if (sample.time > start - V::windowMargin && sample.time < end + V::windowMargin)
            visit(sample);
        if (sample.time > end - V::windowMargin)
            return;
    }
}

qint64 pointsBetween(TDateTime from, TDateTime to)
{
    // A TDateTime difference in days, scaled to curve points and rounded.
    return roundHalfEven((to - from) * TProfileValidator::pointsPerDay);
}

qint64 clampedPoint(const TSimulatedCurve& curve, qint64 point)
{
    // simulate always stores the start point, so size minus 1 is at least 0 and the clamp has a
    // valid range.
    return std::clamp<qint64>(point, 0, qint64(curve.points.size()) - 1);
}

// Stores the rounded speed after every 8 sub-steps while `going` holds and the cap is not
// reached, and remembers the first point nearest to the alignment speed.
template <class TStep, class TGoing>
TSimulatedCurve simulate(float start, qint32 alignSpeed, TStep step, TGoing going)
{
    TSimulatedCurve curve;
    float speed = start;
    // The start point sets the first nearest distance. Only a strictly smaller distance moves
    // closest, so on a tie the earlier point is kept.
    std::int64_t nearest = std::llabs(std::int64_t(roundedSpeed(start)) - alignSpeed);
    curve.points.push_back(roundedSpeed(start));
    int subStep = 0;
    // The cap is checked before a point is added, so a curve can hold up to maxCurvePoints + 1
    // points. A non-finite speed also ends the walk.
    while (going(speed) && curve.points.size() <= std::size_t(TProfileValidator::maxCurvePoints)) {
        const float next = float(double(speed) + step(speed));
        if (!std::isfinite(next))
            break;
        speed = next;
        if (++subStep < TProfileValidator::subStepsPerPoint)
            continue;
        subStep = 0;
        const qint32 point = roundedSpeed(speed);
        const std::int64_t distance = std::llabs(std::int64_t(point) - alignSpeed);
        if (distance < nearest) {
            nearest = distance;
            curve.closest = int(curve.points.size());
        }
        curve.points.push_back(point);
    }
    return curve;
}

} // namespace

// Never negative. For example, with a2 = 0, a1 = 0.01 and a0 = 5, a speed of 1000 widens by 10 + 5
// = 15.
qint32 TProfileMatching::widening(qint32 speed) const
{
    const double s = speed;
    return std::max(0, roundedSpeed(a2 * s * s + a1 * s + a0));
}

// Below sections[0] the initial phase applies, and between sections[i] and sections[i+1] the line
// m[i]·speed + b[i] applies. From the last section up, the final phase applies.
double TProfileCurve::accelerationStep(float speed) const
{
    if (speed < float(sections[0]))
        return initialPhase;
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        if (speed < float(sections[i + 1]))
            return m[i] * speed + b[i];
    }
    return finalPhase;
}

// The same walk as accelerationStep with the comparisons turned, so the sections are passed from
// the top speed downward.
double TProfileCurve::decelerationStep(float speed) const
{
    if (speed > float(sections[0]))
        return initialPhase;
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        if (speed > float(sections[i + 1]))
            return m[i] * speed + b[i];
    }
    return finalPhase;
}

// --- The profile file ---

TProfileValidator::TProfileValidator(const QString& profileFilePath)
{
    // loaded is false when the file, its JSON or the general settings fail. Single curves can
    // still be empty when loaded is true.
    loaded = loadFile(profileFilePath);
}

bool TProfileValidator::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const TJSONParser profiles(file.readAll());
    const TJSONObject* settings = profiles.error ? nullptr : profiles.getObject("generalSettings");
    if (!settings)
        return false;
    try {
        readGeneralSettings(*settings);
    } catch (const EJSONInvalidAccess&) {
        return false;
    }
    // A missing acceleration or deceleration array gives an empty list, not a failed load.
    accelerationCurves = readCurves(profiles.getObject("acceleration"));
    decelerationCurves = readCurves(profiles.getObject("deceleration"));
    return true;
}

// Raises EJSONInvalidAccess for a missing matching object or an unreadable value.
void TProfileValidator::readGeneralSettings(const TJSONObject& settings)
{
    // The general limits and offsets default to 0. The four matching objects are required.
    accSyncSpeedLimit = integerOr(settings, "accSyncSpeedLimit", 0);
    decSyncSpeedLimit = integerOr(settings, "decSyncSpeedLimit", 0);
    accMatchSpeedLimit = integerOr(settings, "accMatchSpeedLimit", 0);
    decMatchSpeedLimit = integerOr(settings, "decMatchSpeedLimit", 0);
    loSpeedOffset = integerOr(settings, "loSpeedOffset", 0);
    hiSpeedOffset = integerOr(settings, "hiSpeedOffset", 0);
    const auto matching = [&](const char* name) {
        const TJSONObject* object = settings.getObject(name);
        if (!object)
            throw EJSONInvalidAccess("generalSettings", name);
        return readMatching(*object);
    };
    accLoMatching = matching("accLoProfileMatching");
    accHiMatching = matching("accHiProfileMatching");
    decLoMatching = matching("decLoProfileMatching");
    decHiMatching = matching("decHiProfileMatching");
}

std::vector<std::optional<TProfileCurve>> TProfileValidator::readCurves(const TJSONObject* array)
{
    std::vector<std::optional<TProfileCurve>> curves;
    // One entry is added per element, empty when the element is unreadable, so an element's index
    // stays its position in the file.
    for (int i = 0; array && i < array->getObjectCount(); ++i) {
        try {
            curves.push_back(readCurve(*array->getObjectAt(i)));
        } catch (const EJSONInvalidAccess&) {
            curves.emplace_back();
        }
    }
    return curves;
}

std::optional<TProfileCurve>
TProfileValidator::curveOf(const std::vector<std::optional<TProfileCurve>>& curves, qint32 number)
{
    // The number is both the index and the curve's own profile field. For example, profile 3 needs
    // element 3 to hold "profile": 3, or no curve is found.
    if (number < 0 || std::size_t(number) >= curves.size())
        return std::nullopt;
    const std::optional<TProfileCurve>& curve = curves[std::size_t(number)];
    return curve && curve->profile == number ? curve : std::nullopt;
}

// --- Preparation ---

bool TProfileValidator::prepare(const TProductInformation& product, qint32 radius)
{
    worstDeviation = 0;
    worstTime = 0;
    setSpeeds.clear();
    rotorRadius = radius;
    const int stepCount = product.getSettingsCount();
    // With no steps, both curves are dropped and the set speeds stay empty, so every check returns
    // without judging.
    if (stepCount == 0) {
        accelerationCurve.reset();
        decelerationCurve.reset();
        return false;
    }
    const TSettingsInformation& first = *product.getSettings(0);
    const TSettingsInformation& last = *product.getSettings(stepCount - 1);
    // Acceleration uses the first step's profile and deceleration the last step's.
    accelerationCurve = curveOf(accelerationCurves, first.ACCELERATION);
    decelerationCurve = curveOf(decelerationCurves, last.DECELERATION);
    // The first step decides for all whether the product runs by RCF.
    const bool byRcf = first.isRcfValueActive();
    for (int i = 0; i < stepCount; ++i) {
        const TSettingsInformation& step = *product.getSettings(i);
        setSpeeds.push_back(byRcf ? rpmFromRcf(step.SPEED_RCF) : step.SPEED_RPM);
    }
    // The brake-off speed comes from the first step only.
    brakeOffSpeed = first.isBrakeOffActive() ? first.BRAKE_OFF : 0;
    // A last step with deceleration 0 sets noBraking, which makes checkDeceleration return without
    // judging.
    noBraking = last.DECELERATION == 0;
    const TLimitsInformation& limits = product.getLimits();
    accelerationLimits = accelerationSpeedLimits(limits);
    holdLimits = holdSpeedLimits(limits);
    decelerationLimits = decelerationSpeedLimits(limits);
    // True when at least one curve was found. checkHold works either way.
    return accelerationCurve || decelerationCurve;
}

qint32 TProfileValidator::rpmFromRcf(qint64 rcf) const
{
    if (rotorRadius <= 0 || rcf <= 0)
        return 0;
    // rpm = 1000 · sqrt(RCF / (1.118 · radius)), floored. For example, radius 100 and RCF 1118
    // give 1000 · sqrt(10), which is 3162.
    return qint32(std::floor(1000 * std::sqrt(double(rcf) / (1.118 * rotorRadius))));
}

// --- The curve ---

TSimulatedCurve TProfileValidator::simulateAcceleration(const TProfileCurve& curve, float endSpeed,
                                                        qint32 alignSpeed)
{
    // Runs from 0 up until the speed reaches endSpeed.
    return simulate(
        0, alignSpeed, [&](float speed) { return curve.accelerationStep(speed); },
        [endSpeed](float speed) { return speed < endSpeed; });
}

TSimulatedCurve TProfileValidator::simulateDeceleration(const TProfileCurve& curve, float startSpeed,
                                                        qint32 alignSpeed)
{
    // Runs from startSpeed until the speed is no longer above 0. A step that never turns negative
    // is ended by the point cap.
    return simulate(
        startSpeed, alignSpeed, [&](float speed) { return curve.decelerationStep(speed); },
        [](float speed) { return speed > 0; });
}

// --- The checks ---

qint32 TProfileValidator::measuredSpeed(const TActualValueEntry& sample) const
{
    // An RCF of a few g says nothing about the speed.
    if (sample.rcf && *sample.rcf > 4)
        return rpmFromRcf(*sample.rcf);
    // Without a usable RCF, the rpm value is used, or 0 when both are missing. collectSamples
    // drops a 0.
    return qint32(sample.rpm.value_or(0));
}

std::vector<TProfileValidator::TCollectedSample>
TProfileValidator::collectSamples(const TActualValueSamples& samples, TDateTime end, TDateTime start) const
{
    std::vector<TCollectedSample> collected;
    forEachInWindow(samples, end, start, [&](const TActualValueEntry& sample) {
        const qint32 speed = measuredSpeed(sample);
        // Samples with speed 0 are skipped, and at most maxCollectedSamples are kept.
        if (speed != 0 && collected.size() < std::size_t(maxCollectedSamples))
            collected.push_back({speed, sample.time});
    });
    return collected;
}

double TProfileValidator::accelerationLower(const TSimulatedCurve& curve, qint64 point) const
{
    // The lower bound reads the curve loSpeedOffset points earlier. From the transition speed up,
    // the speed is widened downward, and it never goes below 0.
    qint32 speed = curve.points[std::size_t(clampedPoint(curve, point - loSpeedOffset))];
    if (speed >= accHiMatching.transitionSpeed)
        speed -= accHiMatching.widening(speed);
    return accelerationLimits.lowBound(std::max(0, speed));
}

double TProfileValidator::accelerationUpper(const TSimulatedCurve& curve, qint64 point) const
{
    // The upper bound reads hiSpeedOffset points later. Below the transition speed, the speed is
    // widened upward.
    qint32 speed = curve.points[std::size_t(clampedPoint(curve, point + hiSpeedOffset))];
    if (speed < accLoMatching.transitionSpeed)
        speed += accLoMatching.widening(speed);
    return accelerationLimits.highBound(speed);
}

double TProfileValidator::decelerationLower(const TSimulatedCurve& curve, qint64 point) const
{
    // On a falling curve, a later point is the slower one, so the offsets run the other way. Both
    // the high and the low matching widen the lower bound downward.
    qint32 speed = curve.points[std::size_t(clampedPoint(curve, point + loSpeedOffset))];
    if (speed >= decHiMatching.transitionSpeed)
        speed -= decHiMatching.widening(speed);
    else if (speed <= decLoMatching.transitionSpeed)
        speed -= decLoMatching.widening(speed);
    return decelerationLimits.lowBound(std::max(0, speed));
}

double TProfileValidator::decelerationUpper(const TSimulatedCurve& curve, qint64 point) const
{
    // The upper bound of deceleration reads an earlier point and is not widened.
    const qint32 speed = curve.points[std::size_t(clampedPoint(curve, point - hiSpeedOffset))];
    return decelerationLimits.highBound(speed);
}

void TProfileValidator::judge(qint32 speed, double lower, double upper, TDateTime time)
{
    // The deviation is positive above the band and negative below it, and the worst is kept by
    // size. For example, +50 is replaced by a later -60 but not by a later -50.
    double deviation = 0;
    if (speed > upper)
        deviation = speed - upper;
    else if (speed < lower)
        deviation = speed - lower;
    if (std::abs(deviation) > std::abs(double(worstDeviation))) {
        worstDeviation = roundedSpeed(deviation);
        worstTime = time;
    }
}

void TProfileValidator::checkAcceleration(const TActualValueSamples& samples, TDateTime end, TDateTime start)
{
    worstDeviation = 0;
    worstTime = 0;
    if (!accelerationCurve || setSpeeds.empty())
        return;
    const std::vector<TCollectedSample> collected = collectSamples(samples, end, start);
    if (collected.empty())
        return;
    // The fastest sample below the sync limit: the curve is steepest and surest there.
    const qint32 syncLimit = accelerationCurve->syncSpeedLimit.value_or(accSyncSpeedLimit);
    // Sample 0 stays the reference when no later sample qualifies, even if sample 0 is above the
    // limit.
    std::size_t reference = 0;
    for (std::size_t k = 1; k < collected.size(); ++k) {
        if (collected[k].speed < syncLimit && collected[k].speed > collected[reference].speed)
            reference = k;
    }
    const TSimulatedCurve curve = simulateAcceleration(
        *accelerationCurve, float(setSpeeds.front()) + accelerationOvershoot, collected[reference].speed);
    const TDateTime first = collected.front().time;
    // A sample's point is its time since the first sample, in points, plus this offset, which
    // places the reference on curve.closest. For example, closest 52 and a reference 40 points
    // after the first sample give offset 12.
    const qint64 offset = curve.closest - pointsBetween(first, collected[reference].time);
    const qint64 last = qint64(curve.points.size()) - 1;
    const qint32 matchLimit = accelerationCurve->matchSpeedLimit.value_or(accMatchSpeedLimit);
    for (const TCollectedSample& sample : collected) {
        const qint64 point = std::max<qint64>(0, pointsBetween(first, sample.time) + offset);
        // Samples that fall beyond the curve's end or above the match limit are not judged.
        if (point > last || sample.speed > matchLimit)
            continue;
        judge(sample.speed, accelerationLower(curve, point), accelerationUpper(curve, point), sample.time);
    }
}

void TProfileValidator::checkDeceleration(const TActualValueSamples& samples, TDateTime end, TDateTime start)
{
    worstDeviation = 0;
    worstTime = 0;
    if (!decelerationCurve || noBraking || setSpeeds.empty())
        return;
    const std::vector<TCollectedSample> collected = collectSamples(samples, end, start);
    // The first sample, after the one at the hold's end, that has come down below the sync
    // limit while the brake still acts.
    const qint32 syncLimit = decelerationCurve->syncSpeedLimit.value_or(decSyncSpeedLimit);
    const auto reference =
        std::find_if(collected.begin() + std::min<std::ptrdiff_t>(1, std::ssize(collected)), collected.end(),
                     [&](const TCollectedSample& sample) {
                         return sample.speed > brakeOffSpeed && sample.speed < syncLimit;
                     });
    if (reference == collected.end())
        return;
    const TSimulatedCurve curve = simulateDeceleration(
        *decelerationCurve, float(setSpeeds.back()) + decelerationHeadroom, reference->speed);
    const TDateTime first = collected.front().time;
    const qint64 offset = curve.closest - pointsBetween(first, reference->time);
    const qint64 last = qint64(curve.points.size()) - 1;
    const qint32 matchLimit = decelerationCurve->matchSpeedLimit.value_or(decMatchSpeedLimit);
    for (const TCollectedSample& sample : collected) {
        const qint64 point = std::max<qint64>(0, pointsBetween(first, sample.time) + offset);
        // Samples at or below the brake-off speed are not judged, as well as those beyond the
        // curve's end or above the match limit.
        if (point > last || sample.speed <= brakeOffSpeed || sample.speed > matchLimit)
            continue;
        judge(sample.speed, decelerationLower(curve, point), decelerationUpper(curve, point), sample.time);
    }
}

void TProfileValidator::checkHold(const TActualValueSamples& samples, TDateTime end, TDateTime start)
{
    worstDeviation = 0;
    worstTime = 0;
    if (setSpeeds.empty())
        return;
    // A single band is used, from the lowest set speed's lower bound to the highest set speed's
    // upper bound.
    const auto [lowest, highest] = std::minmax_element(setSpeeds.begin(), setSpeeds.end());
    const double lower = holdLimits.lowBound(*lowest);
    const double upper = holdLimits.highBound(*highest);
    // The first sample may still be short of the set speed that the hold starts at.
    bool first = true;
    forEachInWindow(samples, end, start, [&](const TActualValueEntry& sample) {
        // Unlike measuredSpeed, any RCF is used here, and a sample with neither value is judged as
        // speed 0.
        qint32 speed = sample.rcf ? rpmFromRcf(*sample.rcf) : qint32(sample.rpm.value_or(0));
        if (first)
            speed = setSpeeds.front();
        first = false;
        judge(speed, lower, upper, sample.time);
    });
}
