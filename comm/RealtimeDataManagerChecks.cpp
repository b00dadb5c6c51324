// The checks of a downloaded run against its product: phase times, temperatures and the
// speed profile.  They report nothing; their only outputs are reviews and lock requests.
#include "comm/NetworkDeviceClass.h"
#include "comm/ProfileValidatorClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "data/ProductInformationClass.h"
#include "data/SetupManagerClass.h"
#include "platform/PlainFileName.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The hold end counts from the last sample this close to the set speed.
constexpr qint64 holdEndMargin = 15;
// The at-speed timer starts a little after the set speed is reached: a measured hold time
// this far off is moved towards the set time by as much.
constexpr qint32 atSpeedTimerMargin = 10;

// Whole seconds between two times, half to even.
qint32 secondsBetween(TDateTime from, TDateTime to)
{
    return qint32(roundHalfEven((to - from) * 86400));
}

// A sample list is measured in rpm when its first sample has rpm, else in RCF.
bool measuredInRpm(const TActualValueSamples& samples)
{
    return !samples.empty() && samples.front().rpm.has_value();
}

qint64 speedOf(const TActualValueEntry& sample, bool inRpm)
{
    return (inRpm ? sample.rpm : sample.rcf).value_or(0);
}

const TSettingsInformation* firstStep(const TProductInformation& product)
{
    return product.getSettings(0);
}

// The first step's set speed; none when the samples are not measured in what the step is
// set in.
std::optional<qint64> comparableSetSpeed(const TProductInformation& product,
                                         const TActualValueSamples& samples)
{
    const TSettingsInformation* step = firstStep(product);
    const bool inRpm = measuredInRpm(samples);
    if (!step || inRpm == step->isRcfValueActive())
        return std::nullopt;
    return inRpm ? step->SPEED_RPM : step->SPEED_RCF;
}

} // namespace

void TRealtimeDataManager::addCheckReview(int reviewIndex, qint64 value, TDateTime time, qint64 key)
{
    TRunManager& runs = runLinks->runs;
    runs.addRunReview(runLinks->reviews.getReviewCode(quint8(reviewIndex)), value, time, key);
    if (runLinks->configuration.getReviewLockEvent(reviewIndex) && requestTarget)
        requestTarget->raiseRequestOnDevice(nrbLock, runs.getInstrumentId(key));
}

void TRealtimeDataManager::checkActualValues(const TActualValueSamples& samples, qint64 key)
{
    TRunManager& runs = runLinks->runs;
    completeRunTimes(samples, key);
    TProductInformation product;
    if (!runs.getProductInformation(product, key)) {
        // Without its product the run cannot be checked; it must not pass for a run
        // without deviations.
        if (runs.hasProduct(key))
            addCheckReview(RunReviewIndex::setValuesInvalid, 0, runs.getProcessStart(key), key);
        return;
    }
    if (samples.empty())
        return;
    const TRunCheck run{key, product, samples};
    checkRunLimits(run);
    checkTemperatureLimits(run);
    validateProfile(run);
}

void TRealtimeDataManager::completeRunTimes(const TActualValueSamples& samples, qint64 key)
{
    if (samples.empty())
        return;
    TRunManager& runs = runLinks->runs;
    if (!isValidTime(runs.getProcessStart(key)))
        runs.setProcessStart(samples.front().time, key);
    if (!isValidTime(runs.getProcessEnd(key)))
        runs.setProcessEnd(samples.back().time, key);
    const bool inRpm = measuredInRpm(samples);
    const auto turning = [inRpm](const TActualValueEntry& sample) { return speedOf(sample, inRpm) != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), turning);
    if (first == samples.end())
        return;
    // The run starts with the last sample at a standstill and ends with the first one after.
    runs.setRunStart(std::prev(first, first == samples.begin() ? 0 : 1)->time, key);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), turning);
    runs.setRunEnd(std::prev(last, last == samples.rbegin() ? 0 : 1)->time, key);
}

// --- Times ---

// The sample before the first one at the set speed.
TDateTime TRealtimeDataManager::findSetSpeedReached(const TRunCheck& run) const
{
    const std::optional<qint64> setSpeed = comparableSetSpeed(run.product, run.samples);
    if (!setSpeed)
        return 0;
    const bool inRpm = measuredInRpm(run.samples);
    const auto reached =
        std::find_if(run.samples.begin(), run.samples.end(),
                     [&](const TActualValueEntry& sample) { return speedOf(sample, inRpm) >= *setSpeed; });
    if (reached == run.samples.end())
        return 0;
    return std::prev(reached, reached == run.samples.begin() ? 0 : 1)->time;
}

TDateTime TRealtimeDataManager::findHoldEnd(const TRunCheck& run) const
{
    const std::optional<qint64> setSpeed = comparableSetSpeed(run.product, run.samples);
    if (!setSpeed)
        return 0;
    const bool inRpm = measuredInRpm(run.samples);
    const auto held =
        std::find_if(run.samples.rbegin(), run.samples.rend(), [&](const TActualValueEntry& sample) {
            return speedOf(sample, inRpm) >= *setSpeed - holdEndMargin;
        });
    return held == run.samples.rend() ? 0 : held->time;
}

// The product keeps its waiting times in seconds.
void TRealtimeDataManager::checkRunLimits(const TRunCheck& run)
{
    const TRunManager& runs = runLinks->runs;
    const TLimitsInformation& limits = run.product.getLimits();
    const TDateTime processStart = runs.getProcessStart(run.key);
    const TDateTime runStart = runs.getRunStart(run.key);
    const TDateTime runEnd = runs.getRunEnd(run.key);
    const TDateTime processEnd = runs.getProcessEnd(run.key);
    if (isValidTime(processStart)) {
        const TDateTime phaseEnd = isValidTime(runStart) ? runStart : processEnd;
        const qint32 seconds = secondsBetween(processStart, phaseEnd);
        if (seconds > limits.P1_TIME)
            addCheckReview(RunReviewIndex::phase1Time, seconds - limits.P1_TIME, phaseEnd, run.key);
    }
    checkHoldTime(run);
    if (isValidTime(processEnd) && isValidTime(runEnd)) {
        const qint32 seconds = secondsBetween(runEnd, processEnd);
        if (seconds > limits.P3_TIME)
            addCheckReview(RunReviewIndex::phase3Time, seconds - limits.P3_TIME, processEnd, run.key);
    }
}

// Only a single step that ends by its run time has a hold time to keep: an ACE value ends
// the step by the centrifugal effect, and in hold mode the operator ends it.
void TRealtimeDataManager::checkHoldTime(const TRunCheck& run)
{
    const TSettingsInformation* step = firstStep(run.product);
    if (!step || step->isAceValueActive() || step->isHoldModeActive() || run.product.getSettingsCount() != 1)
        return;
    const TDateTime holdEnd = findHoldEnd(run);
    if (!isValidTime(holdEnd))
        return;
    const qint32 runTime = step->RUNTIME;
    qint32 seconds = runTime;
    if (step->isAtSpeedTimerActive()) {
        const TDateTime reached = findSetSpeedReached(run);
        if (isValidTime(reached)) {
            seconds = secondsBetween(reached, holdEnd);
            const qint32 difference = seconds - runTime;
            if (difference > atSpeedTimerMargin)
                seconds -= atSpeedTimerMargin;
            else if (difference < -atSpeedTimerMargin)
                seconds += atSpeedTimerMargin;
        }
    } else if (const TDateTime runStart = runLinks->runs.getRunStart(run.key); isValidTime(runStart)) {
        seconds = secondsBetween(runStart, holdEnd);
    }
    const TLimitsInformation& limits = run.product.getLimits();
    if (seconds < runTime - limits.P2_TIME_LO_ABS || seconds > runTime + limits.P2_TIME_HI_ABS)
        addCheckReview(RunReviewIndex::runTime, seconds - runTime, holdEnd, run.key);
}

// --- Temperatures ---

// The phases take the samples one after the other: each up to and with the first sample
// at or after its end.
void TRealtimeDataManager::checkTemperatureLimits(const TRunCheck& run)
{
    const TSettingsInformation* step = firstStep(run.product);
    if (!step)
        return;
    const TRunManager& runs = runLinks->runs;
    const TLimitsInformation& limits = run.product.getLimits();
    const TDateTime processEnd = runs.getProcessEnd(run.key);
    const TDateTime runStart = runs.getRunStart(run.key);
    const TDateTime runEnd = runs.getRunEnd(run.key);
    struct TPhase
    {
        int reviewIndex;
        TDateTime end;
        qint32 above;
        qint32 below;
    };
    const TPhase phases[] = {
        {RunReviewIndex::phase1Temperature, isValidTime(runStart) ? runStart : processEnd, limits.P1_TEMP_HI,
         limits.P1_TEMP_LO},
        {RunReviewIndex::phase2Temperature, isValidTime(runEnd) ? runEnd : processEnd, limits.P2_TEMP_HI,
         limits.P2_TEMP_LO},
        {RunReviewIndex::phase3Temperature, processEnd, limits.P3_TEMP_HI, limits.P3_TEMP_LO},
    };
    std::size_t next = 0;
    const TActualValueSamples& samples = run.samples;
    for (const TPhase& phase : phases) {
        qint64 worst = 0;
        TDateTime worstTime = 0;
        if (next < samples.size() && samples[next].time < phase.end) {
            bool ended = false;
            while (next < samples.size() && !ended) {
                const TActualValueEntry& sample = samples[next++];
                ended = sample.time >= phase.end;
                // Both limits are compared with the size of the deviation.
                const qint64 deviation = *sample.temperature - step->TEMPERATURE;
                const qint64 size = std::llabs(deviation);
                if ((size > phase.above || size > phase.below) && size > std::llabs(worst)) {
                    worst = deviation;
                    worstTime = sample.time;
                }
            }
        }
        if (worst != 0)
            addCheckReview(phase.reviewIndex, worst, worstTime, run.key);
    }
}

// --- Speed profile ---

void TRealtimeDataManager::validateProfile(const TRunCheck& run)
{
    const TRunManager& runs = runLinks->runs;
    const TDateTime runStart = runs.getRunStart(run.key);
    const TDateTime runEnd = runs.getRunEnd(run.key);
    if (!isValidTime(runStart) || !isValidTime(runEnd))
        return;
    const TSetupManager& setups = runLinks->setups;
    const TSetupInformation& setup = run.product.getSetup();
    // A name from the catalogue stays a file of the profile folder.
    const QString fileName = setups.getProfileFileName(setup);
    if (!isPlainFileName(fileName))
        return;
    TProfileValidator validator(runLinks->configuration.getProgramFolder().profilesDirectory() + fileName);
    if (!validator.isLoaded())
        return;
    validator.prepare(run.product, setups.getRotorRadius(setup));
    const TDateTime reached = findSetSpeedReached(run);
    const TDateTime holdEnd = findHoldEnd(run);
    qint32 worst = 0;
    TDateTime worstTime = 0;
    // An earlier phase's deviation stays before a later one of the same size.
    const auto keepWorst = [&] {
        if (std::abs(validator.getWorstDeviation()) > std::abs(worst)) {
            worst = validator.getWorstDeviation();
            worstTime = validator.getWorstTime();
        }
    };
    if (isValidTime(reached)) {
        validator.checkAcceleration(run.samples, reached, runStart);
        keepWorst();
    }
    if (isValidTime(reached) && isValidTime(holdEnd)) {
        validator.checkHold(run.samples, holdEnd, reached);
        keepWorst();
    }
    if (isValidTime(holdEnd)) {
        validator.checkDeceleration(run.samples, runEnd, holdEnd);
        keepWorst();
    }
    if (worst != 0)
        addCheckReview(RunReviewIndex::speedProfile, worst, worstTime, run.key);
}
