/*
 * Checks a centrifuge run against its product's first step and limits, and derives the times and
 * progress shown for it. The product step is read through productStep, and the speed profiles are
 * read from the profile file into the run's check record, the tRunCheckData in device.checks,
 * which every check and estimate here shares. loadSpeedProfiles has to run before
 * computeExpectedTimes and the curve checks can give results. While the catalogue has not yet
 * named the profile file, a curve check keeps a copy of its phase's samples as an owed check.
 * loadPendingSpeedProfiles runs those owed checks later on the kept samples. noteHoldStart has to
 * run when the hold begins, because the progress value measures from what it records.
 */
#include "comm/FieldbusDisplayTexts.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/Net_util.h"
#include "comm/SpeedProfileRecord.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/ProductManagerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/PlainFileName.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Samples at standstill say nothing about a curve.
constexpr double slowestCheckedAccelerationSpeed = 39;
// checkAccelerationProfile checks only the samples above 39. checkBrakingProfile stops at the
// first sample at or below 40, or at the brake-off speed when that is higher.
constexpr double slowestCheckedBrakingSpeed = 40;
// The most neighbours before the reference that are averaged into its curve time. The count is
// capped at the reference's number minus one, so it never reaches below sample 1.
constexpr int averagedSamplesBeforeAccelerationEnd = 2;
// Counts the braking reference itself, so at most four samples after it are averaged.
constexpr int averagedBrakingSamples = 5;

// The run time is judged on a poll that reads the device only every ten seconds.
constexpr qint32 runTimeMarginBelow = 15;
// The run-time window is widened by 15 seconds below and 10 seconds above. For example, RUNTIME
// 300 with product margins of 5 each gives 280 to 315.
constexpr qint32 runTimeMarginAbove = 10;
// In checkRunTime, the ACE tolerance is the ACE that the set speed gathers in this many seconds.
constexpr double aceMarginSeconds = 10;

// Converts seconds into the day fractions that TDateTime values count in.
constexpr double secondsPerDay = 86400;

const TLimitsInformation& productLimits(const tZentrifugendaten& device)
{
    return device.product->getLimits();
}

// Whole seconds since the start of the current phase.
qint32 elapsedSeconds(const TFieldbusRunLinks& links, const tZentrifugendaten& device)
{
    // The phase start and the cycle start are day fractions; their difference is rounded to whole
    // milliseconds first.
    const double milliseconds =
        std::round((links.context.getCycleStartTime() - device.checks.phaseStart) * msecsPerDay);
    // Integer conversion truncates toward zero, so 1999 ms gives 1 second.
    return qint32(milliseconds / 1000);
}

// The device's set centrifugation time counts minutes unless its configuration says seconds.
qint32 setTimeInSeconds(const tZentrifugendaten& device)
{
    const qint32 time = device.sollwerte.centrifugationTime;
    // Five minutes on a device counting minutes gives 300.
    return device.deviceConfig.hasTimeInSeconds() ? time : time * 60;
}

// Seconds at the speed until the ACE has grown by `ace`; 0 when the speed gives no rate.
qint32 secondsForAce(double ace, double speed)
{
    if (speed <= 0)
        return 0;
    // The ACE rate per second is speed² × acePerSecondFactor. A negative `ace` gives negative
    // seconds, which checkRunTime relies on to sign its deviation.
    return qint32(roundHalfEven(ace / (speed * speed * acePerSecondFactor)));
}

// The kind's flag is only ever set here, never cleared, while the error itself is recorded as
// active with the given value. A `time` of 0 is passed on unchanged.
void raiseLimitKind(TFieldbusRunLinks& links, tZentrifugendaten& device, int kind, qint32 value,
                    TDateTime time = 0)
{
    device.checks.limitFlags[std::size_t(kind)] = true;
    recordRunErrorKind(links.context, device, kind, value, true, time);
}

// The actual temperature against the step's, within `below` under and `above` over it;
// the deviation goes to `deviation`.
bool isTemperatureWithin(const tZentrifugendaten& device, qint32 below, qint32 above, qint32& deviation)
{
    // A positive deviation means warmer than the step. For example, actual 6 against step 4 gives
    // 2, which fails when `above` is 1.
    deviation = device.istwerte.temperature - productStep(device).TEMPERATURE;
    return deviation >= -below && deviation <= above;
}

// Set values ------------------------------------------------------------------------------

bool profileMatches(bool profileInUse, bool slowActive, qint32 productProfile, quint8 setProfile)
{
    // When the step uses a profile, the set profile number must equal the step's and the device's
    // allowed flag is not looked at. When the step uses none, the device must not allow one.
    return slowActive ? productProfile == qint32(setProfile) : !profileInUse;
}

// A value only some devices have: one without it must not have it switched on; a step
// that leaves it off expects the device's value at 0.
bool optionalValueMatches(bool supported, bool active, qint32 productValue, qint32 setValue)
{
    if (!supported)
        return !active;
    if (!active)
        return setValue == 0;
    // Supported and active: the step's value and the device's must be equal.
    return productValue == setValue;
}

bool speedMatches(const tZentrifugendaten& device, const TSettingsInformation& step)
{
    // The step decides which of RCF and speed is compared, and the other value is ignored.
    if (step.isRcfValueActive())
        return step.SPEED_RCF == device.sollwerte.rcf;
    return step.SPEED_RPM == device.sollwerte.speed;
}

bool timeMatches(const tZentrifugendaten& device, const TSettingsInformation& step)
{
    // Without ACE, the device must not time by ACE, and the step's run time must be non-negative
    // and equal the device's set time in seconds. For example, 300 matches a set time of 5 on a
    // device that counts minutes.
    if (!step.isAceValueActive())
        return !device.status.aceTiming && step.RUNTIME >= 0 && step.RUNTIME == setTimeInSeconds(device);
    // With ACE, the device must both support and use ACE timing, and the encoded ACE values must
    // be equal.
    return device.deviceConfig.hasAceTiming() && device.status.aceTiming &&
           step.ACE_VALUE == device.sollwerte.ace;
}

bool setValuesMatch(const tZentrifugendaten& device)
{
    const TSettingsInformation& step = productStep(device);
    const tSollwerte& set = device.sollwerte;
    const TDeviceConfigInformation& config = device.deviceConfig;
    // Every condition must hold. The temperature is the only value compared with no optional flag
    // around it.
    return profileMatches(device.status.accelerationProfileAllowed, step.isSlowStartActive(),
                          step.ACCELERATION, set.accelerationProfile) &&
           profileMatches(device.status.brakingProfileAllowed, step.isSlowStopActive(), step.DECELERATION,
                          set.brakingProfile) &&
           speedMatches(device, step) && timeMatches(device, step) &&
           optionalValueMatches(config.hasRunDelay(), step.isDelayActive(), step.DELAY, set.startDelay) &&
           step.TEMPERATURE == set.temperature &&
           optionalValueMatches(config.hasDeltaTemp(), step.isDeltaTempActive(), step.DELTA_TEMP,
                                set.deltaTemperature) &&
           optionalValueMatches(config.hasBrakeOff(), step.isBrakeOffActive(), step.BRAKE_OFF,
                                set.brakeOffSpeed);
}

// Speed profiles ----------------------------------------------------------------------------

QString profileFileMissingText(const QString& fileName)
{
    // The operator message for a profile file name that was given but could not be opened.
    return QStringLiteral(
               "Interner Fehler:\r\nDas Programm konnte die benötigte Profildatei <%1> nicht finden.")
        .arg(fileName);
}

// Reads the records in order until both profiles of the step are found.
void readSpeedProfiles(QFile& file, qint32 accelerationNumber, qint32 brakingNumber, tRunCheckData& checks)
{
    // Records have a fixed size; a short read at the end of the file ends the search.
    tSpeedProfileBytes record;
    const auto size = qint64(record.size());
    // The loaded flags are tested before each read, so no record is consumed after both profiles
    // are found. The caller must clear them before calling.
    while (!(checks.accelerationProfileLoaded && checks.brakingProfileLoaded) &&
           file.read(reinterpret_cast<char*>(record.data()), size) == size) {
        // The first record with a matching number wins. Because of the else-if, one record never
        // fills both profiles.
        const qint32 number = decodeSpeedProfile(record).number;
        if (!checks.accelerationProfileLoaded && number == accelerationNumber) {
            checks.accelerationProfile = record;
            checks.accelerationProfileLoaded = true;
        } else if (!checks.brakingProfileLoaded && number == brakingNumber) {
            checks.brakingProfile = record;
            checks.brakingProfileLoaded = true;
        }
    }
}

// The setup whose file holds the run's profiles: the product's once one was entered, else
// the device's own.
const TSetupInformation& profileSetup(const tZentrifugendaten& device)
{
    // The setup is taken from the product only when the run's product is known.
    return device.prozessdaten.productKnown ? device.product->getSetup() : device.setup;
}

tPhaseSamples currentPhaseSamples(const tRunCheckData& checks)
{
    // Copies the current phase's samples, so a check that cannot run yet can keep them.
    return {checks.speedSampleCount, checks.speedSamples, checks.sampleTimeStamps, checks.phaseStart};
}

// The check runs on the samples of the phase in which it came due, which a later phase has
// replaced in the record since.
void checkOnPhaseSamples(tZentrifugendaten& device, tPhaseSamples& samples,
                         const std::function<void()>& check)
{
    tRunCheckData& checks = device.checks;
    // Swapping, rather than copying, lets the second exchange restore the record exactly and
    // return the kept samples to `samples`.
    const auto exchange = [&] {
        std::swap(checks.speedSampleCount, samples.count);
        std::swap(checks.speedSamples, samples.speeds);
        std::swap(checks.sampleTimeStamps, samples.timeStamps);
        std::swap(checks.phaseStart, samples.phaseStart);
    };
    exchange();
    // Every check reads its samples from device.checks, so during this call it sees the kept
    // phase.
    check();
    exchange();
}

// Speed curves -------------------------------------------------------------------------------

// The speed samples of a phase against one profile's curve.  Every sample's place on the
// curve follows from one reference sample's place and the device's time stamps.
class TCurveCheck
{
public:
    // The profile is decoded once per check. The references to links and device mean the object
    // must not outlive them. Samples are numbered from 1 to sampleCount and index the arrays
    // directly.
    TCurveCheck(TFieldbusRunLinks& links, tZentrifugendaten& device, const tSpeedProfileBytes& record)
        : links(links), device(device), profile(decodeSpeedProfile(record))
    {}

    int sampleCount() const { return device.checks.speedSampleCount; }
    double speedOf(int sample) const { return device.checks.speedSamples[std::size_t(sample)]; }
    const tSpeedProfile& curve() const { return profile; }

    // The reference's place on the curve, from the curve segment at its speed; false when
    // the curve has no usable segment there.
    bool placeReference(int sample)
    {
        // The segment chosen is the one for the reference's own speed, and its line gives the
        // reference's curve time.
        const tProfileCurveSegment* segment = usableSegmentAt(sample);
        if (!segment)
            return false;
        reference = sample;
        referenceSegment = *segment;
        referenceTime = timeOn(*segment, sample);
        return true;
    }
    // Averages the reference's curve time with the estimates of the `count` samples next to
    // it in `direction` (+1 or -1), nearest first.
    void averageReferenceTime(int direction, int count);

    // The stamp difference is always taken from the earlier sample to the later one, as
    // sampleTimeDifference needs. So a sample before the reference lies earlier on the curve by
    // that difference, in the curve's time units.
    double sampleTime(int sample) const
    {
        return sample >= reference ? referenceTime + sampleTimeDifference(device, reference, sample)
                                   : referenceTime - sampleTimeDifference(device, sample, reference);
    }

    // On a rising curve, a later time gives a higher speed, so the upper bound moves the sample
    // later by upperTimeShift and then adds upperSpeedShift.
    double upperOnRisingCurve(int sample) const
    {
        const double time = sampleTime(sample) + profile.upperTimeShift;
        const tProfileCurveSegment& s = profile.curveSegment(profile.segmentReachingTime(time));
        return withLowSpeedCorrection(sample, s.speedAt(time) + profile.upperSpeedShift);
    }
    // The lower bound moves the sample earlier and subtracts the shift. It is then lowered further
    // by the high-speed correction.
    double lowerOnRisingCurve(int sample) const
    {
        const double time = sampleTime(sample) - profile.lowerTimeShift;
        const tProfileCurveSegment& s = profile.curveSegment(profile.segmentReachingTime(time));
        return withHighSpeedCorrection(sample, s.speedAt(time) - profile.lowerSpeedShift);
    }
    // On a falling curve, an earlier time gives a higher speed, so the time shifts are applied the
    // other way round. Segments are looked up with segmentStartedByTime.
    double upperOnFallingCurve(int sample) const
    {
        const double time = sampleTime(sample) - profile.upperTimeShift;
        const tProfileCurveSegment& s = profile.curveSegment(profile.segmentStartedByTime(time));
        return withLowSpeedCorrection(sample, s.speedAt(time) + profile.upperSpeedShift);
    }
    double lowerOnFallingCurve(int sample) const
    {
        const double time = sampleTime(sample) + profile.lowerTimeShift;
        const tProfileCurveSegment& s = profile.curveSegment(profile.segmentStartedByTime(time));
        return withHighSpeedCorrection(sample, s.speedAt(time) - profile.lowerSpeedShift);
    }

    // The deviation is recorded at the sample's time within the phase.
    void raiseSpeedDeviation(int sample, double deviation)
    {
        // Stamp tenths from the first sample. For example, 35 tenths records the error at
        // phaseStart plus 3.5 seconds, expressed in days.
        const double tenths = sampleTimeDifference(device, 1, sample);
        raiseLimitKind(links, device, RunErrorKind::speed, qint32(roundHalfEven(deviation)),
                       device.checks.phaseStart + tenths / 10 / secondsPerDay);
    }

private:
    // The upper bound is raised only while the sample's measured speed is below the threshold, by
    // the correction's amount at the bound itself.
    double withLowSpeedCorrection(int sample, double upper) const
    {
        const tProfileCorrection& correction = profile.lowSpeedCorrection;
        return correction.on && speedOf(sample) < correction.threshold ? upper + correction.amountAt(upper)
                                                                       : upper;
    }
    // The lower bound is lowered only while the measured speed is above the threshold.
    double withHighSpeedCorrection(int sample, double lower) const
    {
        const tProfileCorrection& correction = profile.highSpeedCorrection;
        return correction.on && speedOf(sample) > correction.threshold ? lower - correction.amountAt(lower)
                                                                       : lower;
    }

    const tProfileCurveSegment* usableSegmentAt(int sample) const
    {
        // Segment 0 counts as no segment. A flat segment is refused too, because timeOn divides by
        // its slope.
        const int segment = profile.segmentOfSpeed(speedOf(sample));
        if (segment == 0 || profile.curveSegment(segment).slope == 0)
            return nullptr;
        return &profile.curveSegment(segment);
    }
    // The time at which the segment's line passes the sample's speed.
    double timeOn(const tProfileCurveSegment& segment, int sample) const
    {
        // Inverts speed = offset + slope × time. For example, offset 100 and slope 50 at speed 600
        // give time 10.
        return (speedOf(sample) - segment.offset) / segment.slope;
    }
    // A neighbour of the reference on the segment at its own speed: during a run the poll
    // reads the speed only every ten seconds, so a neighbour often lies on another segment,
    // and the reference's line would misplace it by many seconds.  Where the curve has no
    // usable segment at its speed, the reference's serves, so that the neighbour still counts.
    double neighbourTime(int sample) const
    {
        const tProfileCurveSegment* segment = usableSegmentAt(sample);
        // The fallback line is the one set by placeReference, so placeReference must have
        // succeeded first.
        return timeOn(segment ? *segment : referenceSegment, sample);
    }

    TFieldbusRunLinks& links;
    tZentrifugendaten& device;
    const tSpeedProfile profile;
    // Holds 1 until placeReference succeeds, and the callers stop if it does not.
    int reference = 1;
    // The line that placed the reference, and the fallback for neighbours that have no usable
    // segment.
    tProfileCurveSegment referenceSegment;
    double referenceTime = 0;
};

// The reference sample's own estimate gives way to the first neighbour's, and each further
// neighbour joins a running mean: the reference is the sample nearest to where the curve
// changes (the end of the acceleration, the start of the braking), so its neighbours place
// it better than it does itself.
void TCurveCheck::averageReferenceTime(int direction, int count)
{
    // Callers keep reference ± count within 1..sampleCount, so every neighbour index exists. A
    // count of 0 leaves the reference's own estimate.
    for (int distance = 1; distance <= count; ++distance) {
        const int sample = reference + direction * distance;
        const double time = neighbourTime(sample);
        // Shifts the neighbour's curve time by its stamp distance to the reference, so the result
        // estimates the reference's own time.
        const double estimate = sample < reference ? time + sampleTimeDifference(device, sample, reference)
                                                   : time - sampleTimeDifference(device, reference, sample);
        // At distance 1 the weight of the old value is 0, so the reference's own estimate is
        // dropped. For example, estimates 20 and 22 give 21.
        referenceTime = ((distance - 1) * referenceTime + estimate) / distance;
    }
}

// The last sample, or the last one at or below the high-speed threshold.
int accelerationReference(const TCurveCheck& check)
{
    // For example, with 10 samples and a threshold of 4000 where only samples 9 and 10 exceed it,
    // the result is 8. With the correction off, it is the last sample.
    int sample = check.sampleCount();
    const tProfileCorrection& correction = check.curve().highSpeedCorrection;
    // The walk stops at sample 1, even when that sample is also above the threshold.
    while (correction.on && sample > 1 && check.speedOf(sample) > correction.threshold)
        --sample;
    return sample;
}

// The first sample, or the first one at or below the high-speed threshold.
int brakingReference(const TCurveCheck& check)
{
    // The walk stops at the last sample, even when that sample is above the threshold.
    int sample = 1;
    const tProfileCorrection& correction = check.curve().highSpeedCorrection;
    while (correction.on && sample < check.sampleCount() && check.speedOf(sample) > correction.threshold)
        ++sample;
    return sample;
}

int firstSampleAbove(const TCurveCheck& check, double speed)
{
    // Gives sampleCount + 1 when no sample is faster, so the caller's loop checks nothing.
    int sample = 1;
    while (sample <= check.sampleCount() && check.speedOf(sample) <= speed)
        ++sample;
    return sample;
}

bool checkAccelerationSample(TCurveCheck& check, const tZentrifugendaten& device, const TSpeedLimits& limits,
                             int sample)
{
    const double speed = check.speedOf(sample);
    const double upper = check.upperOnRisingCurve(sample);
    // The lower bound never exceeds the step's set speed. For example, a curve value of 5000 with
    // a set speed of 3000 gives a lower bound of 3000.
    const double lower = std::min(check.lowerOnRisingCurve(sample), double(productStep(device).SPEED_RPM));
    // The bounds come from the limits around the curve values, but the deviation recorded is
    // measured from the curve value itself. It is positive above the curve and negative below it.
    if (speed > limits.highBound(upper)) {
        check.raiseSpeedDeviation(sample, speed - upper);
        return false;
    }
    if (speed < limits.lowBound(lower)) {
        check.raiseSpeedDeviation(sample, speed - lower);
        return false;
    }
    return true;
}

bool checkBrakingSample(TCurveCheck& check, const TSpeedLimits& limits, int sample)
{
    const double speed = check.speedOf(sample);
    const double high = limits.highBound(check.upperOnFallingCurve(sample));
    const double low = limits.lowBound(check.lowerOnFallingCurve(sample));
    // Unlike the acceleration check, the deviation is measured from the bound.
    if (speed <= high && speed >= low)
        return true;
    const double aboveHigh = speed - high;
    const double belowLow = speed - low;
    // The nearer bound is reported. For example, with bounds 2800 to 3000, a speed of 3100 gives
    // +100 rather than +300.
    check.raiseSpeedDeviation(sample, std::abs(aboveHigh) < std::abs(belowLow) ? aboveHigh : belowLow);
    return false;
}

int brakingSamplesToAverage(const tZentrifugendaten& device)
{
    const quint8 setProfile = device.sollwerte.brakingProfile;
    // Samples of another curve than the product's would only blur the reference.
    return setProfile != 0 && productStep(device).DECELERATION != setProfile ? 1 : averagedBrakingSamples;
}

} // namespace

// Set values and the run's product --------------------------------------------------------------

const TSettingsInformation& productStep(const tZentrifugendaten& device)
{
    // Returned when the product has no first step, so callers always get a step with default
    // values. device.product itself must be present.
    static const TSettingsInformation none;
    const TSettingsInformation* step = device.product->getSettings(0);
    return step ? *step : none;
}

bool checkSetValues(TFieldbusRunLinks& links, tZentrifugendaten& device, bool keepPreviousError)
{
    // The return value reflects only this call, whatever the kept error state is.
    const bool valid = setValuesMatch(device);
    const tRunErrorKind& kind = device.runErrorKinds[RunErrorKind::setValuesInvalid];
    // With keepPreviousError, an error that is already active stays active even once the values
    // match again.
    const bool active = !valid || (keepPreviousError && kind.active);
    // Only a change is recorded, so the kind keeps the time it became active.
    if (active != kind.active)
        recordRunErrorKind(links.context, device, RunErrorKind::setValuesInvalid, 0, active, 0);
    return valid;
}

void copySetValuesToProductStep(tZentrifugendaten& device)
{
    // With no first step, nothing is copied and the product stays as it is.
    TSettingsInformation* step = device.product->getSettings(0);
    if (!step)
        return;
    const tSollwerte& set = device.sollwerte;
    const tStatusFlags& status = device.status;
    step->ACCELERATION = set.accelerationProfile;
    step->setSlowStartActive(status.accelerationProfileAllowed);
    step->DECELERATION = set.brakingProfile;
    step->setSlowStopActive(status.brakingProfileAllowed);
    step->SPEED_RPM = set.speed;
    step->SPEED_RCF = set.rcf;
    // Speed is always copied as RPM. The RCF value is stored but switched off, so speedMatches
    // compares RPM.
    step->setRcfValueActive(false);
    // Stored in seconds, whatever unit the device counts in, as timeMatches and the run-time check
    // expect.
    step->RUNTIME = setTimeInSeconds(device);
    step->setAtSpeedTimerActive(false);
    step->DELAY = set.startDelay;
    // Delay, delta temperature and brake-off count as active exactly when the device's value is
    // non-zero.
    step->setDelayActive(set.startDelay != 0);
    step->ACE_VALUE = set.ace;
    step->setAceValueActive(status.aceTiming);
    step->TEMPERATURE = set.temperature;
    step->DELTA_TEMP = set.deltaTemperature;
    step->setDeltaTempActive(set.deltaTemperature != 0);
    step->UNDER_TEMP = set.underTemperatureLimit;
    step->setUnderTempActive(status.underTemperatureMonitoring);
    step->OVER_TEMP = set.overTemperatureLimit;
    step->setOverTempActive(status.overTemperatureMonitoring);
    step->BRAKE_OFF = set.brakeOffSpeed;
    step->setBrakeOffActive(set.brakeOffSpeed != 0);
}

void useNoneProduct(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    // A product id of 0 means the barcode found no product, and the run's product id is then left
    // unchanged.
    const qint64 id = links.products.getProductIdByBarcode(TProductManager::noneBarcode.toString());
    if (id == 0)
        return;
    device.prozessdaten.productId = id;
    // The product's step takes on the device's own set values, so a run under this product is
    // checked against what the device is set to.
    if (loadRunProduct(links, device))
        copySetValuesToProductStep(device);
}

bool loadRunProduct(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    // A new object is filled, so the device's current product stays in place until the load
    // outcome is known.
    auto product = std::make_unique<TProductInformation>();
    product->ID = device.prozessdaten.productId;
    const bool loaded = links.products.getProduct(*product);
    // A product read only in part is no product to check a run against.
    device.product = loaded ? std::move(product) : std::make_unique<TProductInformation>();
    if (!loaded)
        links.layer.showDisplayText(device, FieldbusDisplay::productCode, FieldbusDisplay::fileError, 0, 0);
    return loaded;
}

// Speed profiles and expected times ----------------------------------------------------------

void askRunCatalogueAhead(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    // Pending profile flags are refreshed first, because the setup passed on below may depend on
    // them.
    if (device.status.profileFlagsPending)
        updateProfileFlags(links.context, device);
    // The answers are kept: the run start and the checks find them later without asking.
    links.context.getProfileFileName(profileSetup(device));
    const TProductInformation& product = *device.product;
    // An id of 0 marks an empty product, which has no rotor to ask about.
    if (product.ID != 0) {
        links.context.getRotorIdentifier(product.getSetup());
        links.context.getRotorCode(product.getSetup().ROTORTYPE_ID);
    }
}

void loadSpeedProfiles(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tRunCheckData& checks = device.checks;
    // Both flags are cleared first, as readSpeedProfiles requires, and stay false on every early
    // return.
    checks.accelerationProfileLoaded = false;
    checks.brakingProfileLoaded = false;
    const std::optional<QString> fileName = links.context.getProfileFileName(profileSetup(device));
    // With no name yet, the profiles are marked as pending, and the curve checks keep their
    // samples as owed checks instead of running.
    checks.speedProfilesPending = !fileName;
    if (!fileName)
        return;
    // The name is the catalogue's: only a plain name is looked for in the profile folder.
    QFile file(links.folders.getProgramFolder().profilesDirectory() + *fileName);
    // A missing file only shows the message. Pending is already false, so the curve checks later
    // pass without a curve and the expected times count 0 seconds for acceleration and braking.
    if (!isPlainFileName(*fileName) || !file.open(QIODevice::ReadOnly)) {
        links.windows.showTextMessage(profileFileMissingText(*fileName));
        return;
    }
    const TSettingsInformation& step = productStep(device);
    // Braking profiles are numbered from brakingProfileNumberBase upward in the same file.
    readSpeedProfiles(file, step.ACCELERATION, brakingProfileNumberBase + step.DECELERATION, checks);
    // These errors are recorded only when the file was read but held no matching record.
    if (!checks.accelerationProfileLoaded)
        recordRunErrorKind(links.context, device, RunErrorKind::noAccelerationProfile, 0, true, 0);
    if (!checks.brakingProfileLoaded)
        recordRunErrorKind(links.context, device, RunErrorKind::noBrakingProfile, 0, true, 0);
}

void loadPendingSpeedProfiles(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tRunCheckData& checks = device.checks;
    if (!checks.speedProfilesPending)
        return;
    loadSpeedProfiles(links, device);
    // Still no file name: the owed checks stay kept for a later call.
    if (checks.speedProfilesPending)
        return;
    // The expected times depend on the profiles just loaded, so they are computed before the owed
    // checks run.
    computeExpectedTimes(device);
    // The results of the owed checks are not used here. Their deviations are raised through the
    // checks themselves.
    if (checks.owedAccelerationCheck)
        checkOnPhaseSamples(device, *checks.owedAccelerationCheck,
                            [&] { checkAccelerationProfile(links, device); });
    if (checks.owedBrakingCheck)
        checkOnPhaseSamples(device, *checks.owedBrakingCheck, [&] { checkBrakingProfile(links, device); });
    // The owed checks are cleared after running, so a later call cannot run them again.
    checks.owedAccelerationCheck.reset();
    checks.owedBrakingCheck.reset();
}

bool areCurveChecksOwed(const tZentrifugendaten& device)
{
    // True while either kept sample set is waiting for the profiles.
    return device.checks.owedAccelerationCheck || device.checks.owedBrakingCheck;
}

void computeExpectedTimes(tZentrifugendaten& device)
{
    const tStatusFlags& status = device.status;
    // In these run modes, the previously computed times are left as they were.
    if (status.holdMode || status.status2Bit2 || status.qcRun || device.prozessdaten.qcRun)
        return;
    tRunCheckData& checks = device.checks;
    const double speed = device.sollwerte.speed;
    // The acceleration time is read from the loaded profile at the set speed, and is 0 when no
    // profile is loaded.
    checks.expectedAccelerationTime = accelerationTime(device, speed);
    if (status.aceTiming) {
        checks.aceDuringAcceleration = accelerationAce(device, speed);
        // The ACE still to gather after the acceleration. When the acceleration alone reaches the
        // set ACE, the hold adds nothing.
        const double aceAfterAcceleration =
            decodeAceValue(device.sollwerte.ace) - checks.aceDuringAcceleration;
        checks.holdEnd = checks.expectedAccelerationTime +
                         (aceAfterAcceleration > 0 ? secondsForAce(aceAfterAcceleration, speed) : 0);
    } else {
        // Without ACE, the set time counts from the run start. For example, 300 seconds with an
        // acceleration of 60 leaves a hold of 240.
        checks.holdEnd = setTimeInSeconds(device);
    }
    // Clipped at 0 when the acceleration lasts longer than the whole set time.
    checks.holdTime = std::max(0, checks.holdEnd - checks.expectedAccelerationTime);
    checks.brakingTime = brakingTime(device, speed);
}

void noteHoldStart(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tRunCheckData& checks = device.checks;
    // getRunProgressPercent measures from these values, so this must run when the hold begins.
    checks.secondsAtHoldStart = elapsedSeconds(links, device);
    checks.aceAtHoldStart = decodeAceValue(device.istwerte.ace);
    // This is zero or less when the set ACE was already reached, and the progress then falls back
    // to time.
    checks.aceStillMissing = decodeAceValue(device.sollwerte.ace) - checks.aceAtHoldStart;
}

// Limits ----------------------------------------------------------------------------------------

void checkPhaseTime(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    // The product stores its waiting times in seconds, as the product window enters them.
    const TLimitsInformation& limits = productLimits(device);
    int kind = 0;
    qint32 allowed = 0;
    // Only the phase before acceleration and the phase after stopping have a time limit.
    if (device.cycleStep == CycleStep::processStarted) {
        kind = RunErrorKind::phase1Time;
        allowed = limits.P1_TIME;
    } else if (device.cycleStep == CycleStep::stopped) {
        kind = RunErrorKind::phase3Time;
        allowed = limits.P3_TIME;
    } else {
        return;
    }
    // For example, an allowed time of 120 and an elapsed time of 150 raise 30. The error is raised
    // again on each call while the excess stays above 0.
    const qint32 excess = elapsedSeconds(links, device) - allowed;
    if (excess > 0)
        raiseLimitKind(links, device, kind, excess);
}

void checkTemperature(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const TLimitsInformation& limits = productLimits(device);
    const qint32 step = device.cycleStep;
    int kind = 0;
    qint32 below = 0;
    qint32 above = 0;
    if (step == CycleStep::processStarted) {
        kind = RunErrorKind::phase1Temperature;
        below = limits.P1_TEMP_LO;
        above = limits.P1_TEMP_HI;
    } else if (step >= CycleStep::accelerating && step <= CycleStep::braking) {
        kind = RunErrorKind::phase2Temperature;
        below = limits.P2_TEMP_LO;
        above = limits.P2_TEMP_HI;
    } else if (step == CycleStep::stopped) {
        kind = RunErrorKind::phase3Temperature;
        below = limits.P3_TEMP_LO;
        above = limits.P3_TEMP_HI;
    } else {
        return;
    }
    qint32 deviation = 0;
    if (!isTemperatureWithin(device, below, above, deviation))
        raiseLimitKind(links, device, kind, deviation);
}

bool isTemperatureAcceptable(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const tProzessdaten& run = device.prozessdaten;
    // With the check switched off, or on a pre-temperature, test or QC run, any temperature is
    // accepted.
    if (!links.configuration.flowControlConfig.checkTemperature || run.preTemperatureRun || run.testRun ||
        run.qcRun)
        return true;
    const TLimitsInformation& limits = productLimits(device);
    qint32 deviation = 0;
    // Phase 2 limits are used, and nothing is recorded.
    return isTemperatureWithin(device, limits.P2_TEMP_LO, limits.P2_TEMP_HI, deviation);
}

bool checkPretemperature(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const TLimitsInformation& limits = productLimits(device);
    qint32 deviation = 0;
    const bool passed = isTemperatureWithin(device, limits.P1_TEMP_LO, limits.P1_TEMP_HI, deviation);
    // Recorded on every call, active or not, so a pass clears an earlier pretemperature error.
    recordRunErrorKind(links.context, device, RunErrorKind::pretemperature, deviation, !passed, 0);
    return passed;
}

bool checkHoldSpeed(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    // The window is taken around the step's RPM, even for a step set by RCF.
    const TSpeedLimits limits = holdSpeedLimits(productLimits(device));
    const qint32 setSpeed = productStep(device).SPEED_RPM;
    const qint32 speed = device.istwerte.speed;
    if (speed >= limits.lowBound(setSpeed) && speed <= limits.highBound(setSpeed))
        return true;
    // The deviation is signed: positive above the set speed and negative below it.
    raiseLimitKind(links, device, RunErrorKind::speed, speed - setSpeed);
    return false;
}

void checkRunTime(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    // In hold mode the operator ends the run; there is no time to keep.
    if (device.status.holdMode)
        return;
    const TSettingsInformation& step = productStep(device);
    const TLimitsInformation& limits = productLimits(device);
    if (device.status.aceTiming) {
        const double speed = step.SPEED_RPM;
        if (speed <= 0)
            return;
        // For example, the margin is the ACE that the set speed gathers in 10 seconds.
        const double margin = speed * speed * acePerSecondFactor * aceMarginSeconds;
        const double actual = decodeAceValue(device.istwerte.ace);
        const double wanted = decodeAceValue(step.ACE_VALUE);
        // The window is the wanted ACE, widened on each side by this margin and by the product's
        // absolute ACE limit.
        if (actual >= wanted - margin - decodeAceValue(limits.P2_ACE_LO_ABS) &&
            actual <= wanted + margin + decodeAceValue(limits.P2_ACE_HI_ABS))
            return;
        // The deviation is given in seconds at the set speed, positive when too much ACE was
        // gathered.
        raiseLimitKind(links, device, RunErrorKind::runTime, secondsForAce(actual - wanted, speed));
        return;
    }
    const double low = step.RUNTIME - limits.P2_TIME_LO_ABS - runTimeMarginBelow;
    const double high = step.RUNTIME + limits.P2_TIME_HI_ABS + runTimeMarginAbove;
    const qint32 elapsed = elapsedSeconds(links, device);
    // The device's own counter is in tenths of a second.
    const double deviceSeconds = device.checks.deviceTimeSinceRunStart / 10.0;
    const auto within = [&](double seconds) { return seconds >= low && seconds <= high; };
    // An error is raised only when both the clock and the device's own counter fall outside the
    // window. The deviation is the clock's.
    if (!within(elapsed) && !within(deviceSeconds))
        raiseLimitKind(links, device, RunErrorKind::runTime, elapsed - step.RUNTIME);
}

bool isHoldEndReached(const tZentrifugendaten& device)
{
    if (device.status.aceTiming)
        return decodeAceValue(device.istwerte.ace) > decodeAceValue(device.sollwerte.ace);
    // Without ACE, the hold ends when the device's actual centrifugation time reads 0.
    return device.istwerte.centrifugationTime == 0;
}

// Speed curves ---------------------------------------------------------------------------------

bool checkAccelerationProfile(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tRunCheckData& checks = device.checks;
    // Passes for now and keeps a copy of this phase's samples for loadPendingSpeedProfiles.
    if (checks.speedProfilesPending) {
        checks.owedAccelerationCheck = currentPhaseSamples(checks);
        return true;
    }
    // Two or fewer samples cannot place and check a curve, and a missing profile cannot be checked
    // either. Both count as passed.
    if (!checks.accelerationProfileLoaded || checks.speedSampleCount <= 2)
        return true;
    TCurveCheck check(links, device, checks.accelerationProfile);
    const int reference = accelerationReference(check);
    // Without a usable segment at the reference, the check passes rather than guessing a place.
    if (!check.placeReference(reference))
        return true;
    // Samples of another curve than the device's set one would only blur the reference.
    if (productStep(device).ACCELERATION == device.sollwerte.accelerationProfile)
        check.averageReferenceTime(-1, std::min(averagedSamplesBeforeAccelerationEnd, reference - 1));
    const TSpeedLimits limits = accelerationSpeedLimits(productLimits(device));
    bool passed = true;
    // Each sample is evaluated before `passed` is used, so every deviating sample raises its own
    // error.
    for (int sample = firstSampleAbove(check, slowestCheckedAccelerationSpeed); sample <= check.sampleCount();
         ++sample)
        passed = checkAccelerationSample(check, device, limits, sample) && passed;
    return passed;
}

bool checkBrakingProfile(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tRunCheckData& checks = device.checks;
    if (checks.speedProfilesPending) {
        checks.owedBrakingCheck = currentPhaseSamples(checks);
        return true;
    }
    if (!checks.brakingProfileLoaded || checks.speedSampleCount == 0)
        return true;
    TCurveCheck check(links, device, checks.brakingProfile);
    const int reference = brakingReference(check);
    const double brakeOffSpeed = device.sollwerte.brakeOffSpeed;
    // A reference at or below the brake-off speed leaves nothing worth checking.
    if (check.speedOf(reference) <= brakeOffSpeed || !check.placeReference(reference))
        return true;
    // The reference counts as one of the averaged samples.
    const int followers = brakingSamplesToAverage(device) - 1;
    int averaged = 0;
    // Counts only the samples after the reference that exist and are still above the brake-off
    // speed. For example, with 4 followers, a reference of 3 and 6 samples, at most samples 4 to 6
    // count.
    while (averaged < followers && reference + averaged < check.sampleCount() &&
           check.speedOf(reference + averaged + 1) > brakeOffSpeed)
        ++averaged;
    check.averageReferenceTime(1, averaged);
    const TSpeedLimits limits = decelerationSpeedLimits(productLimits(device));
    const double slowest = std::max(brakeOffSpeed, slowestCheckedBrakingSpeed);
    bool passed = true;
    // The check stops at the first sample at or below `slowest`. Later samples are not checked,
    // even if they are faster again.
    for (int sample = 1; sample <= check.sampleCount() && check.speedOf(sample) > slowest; ++sample)
        passed = checkBrakingSample(check, limits, sample) && passed;
    return passed;
}

// Window values ---------------------------------------------------------------------------------

qint32 getRemainingRunTime(TFieldbusRunLinks& links, const tZentrifugendaten& device, qint32 defaultSeconds)
{
    const tRunCheckData& checks = device.checks;
    // Only while a phase runs: before the first one its start is 0, decades back.
    const auto byClock = [&] { return checks.holdEnd + checks.brakingTime - elapsedSeconds(links, device); };
    switch (device.cycleStep) {
    case CycleStep::accelerating:
        return byClock();
    case CycleStep::holding:
        if (device.status.aceTiming) {
            // The remaining ACE is converted into seconds at the set speed and never counts below
            // 0.
            const double aceMissing =
                decodeAceValue(device.sollwerte.ace) - decodeAceValue(device.istwerte.ace);
            return std::max(0, secondsForAce(aceMissing, device.sollwerte.speed)) + checks.brakingTime;
        }
        return byClock();
    case CycleStep::braking:
        // Estimated from the current actual speed on the braking profile.
        return brakingTime(device, device.istwerte.speed);
    default:
        return defaultSeconds;
    }
}

qint32 getRunProgressPercent(TFieldbusRunLinks& links, const tZentrifugendaten& device)
{
    const tRunCheckData& checks = device.checks;
    // Progress follows ACE only when ACE was still missing at the hold start.
    const bool aceMeasured = device.status.aceTiming && checks.aceStillMissing > 0;
    if (aceMeasured) {
        const double gathered = decodeAceValue(device.istwerte.ace) - checks.aceAtHoldStart;
        if (gathered > 0)
            return qint32(roundHalfEven(gathered / checks.aceStillMissing * 100));
    }
    // Without ACE gathered yet, progress follows the hold clock. For example, 60 seconds of a
    // 240-second hold gives 25.
    const qint32 held = elapsedSeconds(links, device) - checks.secondsAtHoldStart;
    if (checks.holdTime != 0)
        return held > 0 ? qint32(roundHalfEven(double(held) / checks.holdTime * 100)) : 0;
    // A hold that has just begun has gathered nothing yet; only a hold with no measure at
    // all shows as complete.
    return aceMeasured ? 0 : 100;
}

double getAccelerationTimeShare(const tZentrifugendaten& device)
{
    const double acceleration = device.sollwerte.accelerationProfile;
    const double braking = device.sollwerte.brakingProfile;
    // Gives the braking profile number's share of the two set profile numbers. For example,
    // acceleration 3 and braking 1 give 0.25. When both are 0, the result is 0.
    return acceleration + braking > 0 ? braking / (acceleration + braking) : 0;
}

// Supporting operations -----------------------------------------------------------------------

qint32 accelerationTime(const tZentrifugendaten& device, double speed)
{
    const tRunCheckData& checks = device.checks;
    // With no acceleration profile loaded, the time counts as 0.
    if (!checks.accelerationProfileLoaded)
        return 0;
    // The profile is decoded anew on each call and rounded half to even.
    return qint32(roundHalfEven(decodeSpeedProfile(checks.accelerationProfile).accelerationSeconds(speed)));
}

double accelerationAce(const tZentrifugendaten& device, double speed)
{
    const tRunCheckData& checks = device.checks;
    // With no acceleration profile loaded, the ACE gathered during acceleration counts as 0.
    return checks.accelerationProfileLoaded
               ? decodeSpeedProfile(checks.accelerationProfile).accelerationAce(speed)
               : 0;
}

qint32 brakingTime(const tZentrifugendaten& device, double speed)
{
    const tRunCheckData& checks = device.checks;
    // With no braking profile loaded, the braking time counts as 0, like the acceleration time.
    if (!checks.brakingProfileLoaded)
        return 0;
    return qint32(roundHalfEven(decodeSpeedProfile(checks.brakingProfile).brakingSeconds(speed)));
}

qint32 sampleTimeDifference(const tZentrifugendaten& device, int from, int to)
{
    const auto& stamps = device.checks.sampleTimeStamps;
    // Truncating the difference to 16 bits keeps a wrapped stamp counter forward. For example,
    // going from 65530 to 4 gives 10. `from` must be the earlier sample, or the result comes out
    // near 65536.
    return quint16(stamps[std::size_t(to)] - stamps[std::size_t(from)]);
}
