/*
 * Converts a product's set values and tolerance limits between their stored numbers and the texts
 * of the management window's inputs, and checks and adjusts them against the device's
 * configuration and settings limits. setSetup must run first: it reads the configuration and
 * limits that every later panel, reading and checking method depends on, and records whether each
 * was found. Entered texts are read into a clone of the product through a TInputReader, and the
 * product takes the clone only when no input failed. Single-step devices and step-run devices
 * follow separate reading rules, and step runs pass the first step's choices on to the later
 * steps.
 */
#include "ui/management/ProductSetValuesClass.h"

#include "data/ProductInformationClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/RegExpr.h"

#include <algorithm>
#include <limits>

namespace {

using S = TSettingsInformation;
using R = TSettingsLimitsInformation;
using L = TLimitsInformation;

// A set value with its range in the catalogue and the code of a value outside it.
struct TRangedValue
{
    // Pointers to members, so one table drives both the range test in stepFault and the clamping
    // in adjustProductSetValues.
    qint32 S::*value;
    qint32 R::*minimum;
    qint32 R::*maximum;
    int code;
};

// The ACE value has a comparison of its own and is handled apart.
constexpr TRangedValue rangedValues[] = {
    {&S::ACCELERATION, &R::MIN_BSL, &R::MAX_BSL, svcAcceleration},
    {&S::DECELERATION, &R::MIN_BRK, &R::MAX_BRK, svcDeceleration},
    {&S::SPEED_RPM, &R::MIN_RPM, &R::MAX_RPM, svcSpeedRpm},
    {&S::SPEED_RCF, &R::MIN_RCF, &R::MAX_RCF, svcSpeedRcf},
    {&S::RUNTIME, &R::MIN_TIM, &R::MAX_TIM, svcRunTime},
    {&S::TEMPERATURE, &R::MIN_TMP, &R::MAX_TMP, svcTemperature},
    {&S::DELAY, &R::MIN_DEL, &R::MAX_DEL, svcDelay},
    {&S::DELTA_TEMP, &R::MIN_DLT, &R::MAX_DLT, svcDeltaTemp},
    {&S::OVER_TEMP, &R::MIN_OTP, &R::MAX_OTP, svcOverTemp},
    {&S::UNDER_TEMP, &R::MIN_UTP, &R::MAX_UTP, svcUnderTemp},
    {&S::BRAKE_OFF, &R::MIN_BOS, &R::MAX_BOS, svcBrakeOff},
};

// How the text of one tolerance limit input is converted to and from its stored member.
enum class TLimitKind
{
    // The text is the stored number itself.
    Number,
    // Entered in minutes, stored in seconds.
    Minutes,
    // Read and written in the ACE text format and stored in the unsigned ace member.
    Ace,
};

// One tolerance limit input: Number and Minutes entries use number, Ace entries use ace, and the
// other pointer is null; section is the picture section that holds the input, as returned by
// limitsSectionOf.
struct TLimitInput
{
    qint32 L::*number;
    quint32 L::*ace;
    TLimitKind kind;
    int section;
};

// Builds a plain number entry with no ace member.
constexpr TLimitInput number(qint32 L::*member, int section)
{
    return {member, nullptr, TLimitKind::Number, section};
}

// The limit inputs in the order of their codes 1 to 24.
constexpr TLimitInput limitInputs[TProductSetValues::limitCount] = {
    {&L::P1_TIME, nullptr, TLimitKind::Minutes, 2},
    number(&L::P1_TEMP_HI, 7),
    number(&L::P1_TEMP_LO, 7),
    number(&L::P2_ACC_SPEED_HI_ABS, 3),
    number(&L::P2_ACC_SPEED_HI_REL, 3),
    number(&L::P2_ACC_SPEED_LO_ABS, 3),
    number(&L::P2_ACC_SPEED_LO_REL, 3),
    number(&L::P2_HLD_SPEED_HI_ABS, 4),
    number(&L::P2_HLD_SPEED_HI_REL, 4),
    number(&L::P2_HLD_SPEED_LO_ABS, 4),
    number(&L::P2_HLD_SPEED_LO_REL, 4),
    number(&L::P2_DEC_SPEED_HI_ABS, 5),
    number(&L::P2_DEC_SPEED_HI_REL, 5),
    number(&L::P2_DEC_SPEED_LO_ABS, 5),
    number(&L::P2_DEC_SPEED_LO_REL, 5),
    number(&L::P2_TIME_HI_ABS, 1),
    number(&L::P2_TIME_LO_ABS, 1),
    number(&L::P2_TEMP_HI, 8),
    number(&L::P2_TEMP_LO, 8),
    {&L::P3_TIME, nullptr, TLimitKind::Minutes, 6},
    number(&L::P3_TEMP_HI, 9),
    number(&L::P3_TEMP_LO, 9),
    {nullptr, &L::P2_ACE_HI_ABS, TLimitKind::Ace, 1},
    {nullptr, &L::P2_ACE_LO_ABS, TLimitKind::Ace, 1},
};

// Factor of the Minutes kind: "5" minutes is stored as 300 seconds.
constexpr int secondsPerMinute = 60;

// Lets the patterns below be function-local statics, compiled once on first use.
TRegExpr compiled(const QString& expression)
{
    TRegExpr pattern;
    pattern.compile(expression);
    return pattern;
}

// Surrounding blanks are ignored: " 42 " gives 42, while "4x", an empty text or a number outside
// qint32 gives nullopt.
std::optional<qint32> parseNumber(const QString& text)
{
    bool converted = false;
    const qint32 value = text.trimmed().toInt(&converted);
    return converted ? std::optional<qint32>(value) : std::nullopt;
}

// The speed that decides whether a step rises or falls: the kind that step 1 runs by.
qint32 speedOf(const S& step, bool rcf)
{
    return rcf ? step.SPEED_RCF : step.SPEED_RPM;
}

// The device types read by readStepRunStep; all others go through readSingleStep.
bool isStepRunType(qint64 deviceTypeId)
{
    return (deviceTypeId >= 7 && deviceTypeId <= 12) || deviceTypeId == 15 || deviceTypeId == 16;
}

} // namespace

// Takes each input that converts and remembers the code of the last one that does not, in
// the order of the codes, whatever order a step's rules read them in.
class TProductSetValues::TInputReader
{
public:
    int code = svcNone;

    // Keeps the greater code, so if two inputs fail the result is the same whichever of them was
    // read first.
    void fail(int failCode) { code = std::max(code, failCode); }

    // On a failed conversion the target keeps its previous value and only the code changes.
    void number(const QString& text, int failCode, qint32& target)
    {
        if (const auto value = parseNumber(text))
            target = *value;
        else
            fail(failCode);
    }
    // Expects the HH:MM:SS text of buildTimeValueFromString and reports svcRunTime otherwise.
    void time(const QString& text, qint32& target)
    {
        if (const auto value = buildTimeValueFromString(text))
            target = *value;
        else
            fail(svcRunTime);
    }
    // Expects the ACE text of buildAceValueFromString and reports svcAceValue otherwise.
    void ace(const QString& text, quint32& target)
    {
        if (const auto value = buildAceValueFromString(text))
            target = *value;
        else
            fail(svcAceValue);
    }
};

// Must be called before any method that uses deviceConfiguration or settingsLimits; afterwards
// configurationFound and limitsFound say which of the two reads succeeded.
void TProductSetValues::setSetup(const TSetupInformation& chosen)
{
    setup.assign(chosen);
    // Both are reset first, so nothing of a previously chosen setup survives a failed read.
    deviceConfiguration = TDeviceConfigInformation();
    settingsLimits = TSettingsLimitsInformation();
    // The configuration depends on the device and its emulation only.
    TSetupInformation device;
    device.DEVICETYPE_ID = chosen.DEVICETYPE_ID;
    device.EMULATIONTYPE_ID = chosen.EMULATIONTYPE_ID;
    // The mark taken before both reads lets setupRead and refusedByLock report only on these two
    // reads.
    const TReadOutcomes::TMark mark = setups.readOutcomes().mark();
    ProgramErrorHandler->clearErrors();
    configurationFound = setups.getDeviceConfiguration(device, deviceConfiguration);
    // With device type 0 the limits are not asked for at all and limitsFound stays false.
    limitsFound = chosen.DEVICETYPE_ID != 0 && setups.getSettingsLimits(chosen, settingsLimits);
    setupRead = setups.readOutcomes().answeredSince(mark);
    refusedByLock = setups.readOutcomes().lockRefusedSince(mark);
    // A failed read may have filled part of the structure, so it is reset to the defaults again.
    if (!configurationFound)
        deviceConfiguration = TDeviceConfigInformation();
    if (!limitsFound)
        settingsLimits = TSettingsLimitsInformation();
}

// Whether slow start and slow stop follow the user's check boxes: always for types 5 and 6, and
// for step-run types other than 7 and 8 only with emulation 3 or 4; type 9 with emulation 3 gives
// true, type 7 never does.
bool TProductSetValues::switchesSlowProfiles() const
{
    const qint64 type = deviceTypeId();
    if (type == 5 || type == 6)
        return true;
    return isStepRunType(type) && type != 7 && type != 8 && (emulationTypeId() == 3 || emulationTypeId() == 4);
}

// --- The panel ---

TSetValueRows TProductSetValues::configureSetValuePanel(int stepCount) const
{
    const TDeviceConfigInformation& c = deviceConfiguration;
    TSetValueRows rows;
    rows.slowStartBox = c.hasSlowStart();
    rows.slowStopBox = c.hasSlowStop();
    rows.timeListEnabled = rows.aceEditVisible = c.hasAceTiming();
    // Example: with no at-speed timer and a run delay present, the delay row sits at firstTop + 4
    // * rowDistance and temperature one row below it.
    int top = TSetValueRows::firstTop + 4 * TSetValueRows::rowDistance;
    const auto nextRow = [&top](bool present, int& rowTop) {
        if (!present)
            return false;
        rowTop = top;
        top += TSetValueRows::rowDistance;
        return true;
    };
    rows.timerOptionVisible = nextRow(c.hasAtSpeedTimer(), rows.timerOptionTop);
    rows.delayVisible = nextRow(c.hasRunDelay(), rows.delayTop);
    // The temperature row is always present and only moves up or down.
    nextRow(true, rows.temperatureTop);
    rows.deltaVisible = nextRow(c.hasDeltaTemp(), rows.deltaTop);
    rows.brakeOffVisible = nextRow(c.hasBrakeOff(), rows.brakeOffTop);
    // Step-run panels need a configuration that allows at least two steps; a single step shows the
    // panel that creates a step run, and more steps show the step navigation.
    const bool stepRuns = c.MAX_SETTINGS_STEPS >= 2;
    rows.singleRunPanel = stepRuns && stepCount == 1;
    rows.stepRunPanel = stepRuns && stepCount > 1;
    return rows;
}

// Gives the enabled state of each input for the step at index; an index without a step gives the
// default state.
TStepPanelState TProductSetValues::adjustSetValuePanel(const TProductInformation& product, int index) const
{
    const S* step = product.getSettings(index);
    TStepPanelState state;
    if (!step)
        return state;
    const int count = product.getSettingsCount();
    const TStepPanelState::TInput off{false, true};
    const TStepPanelState::TInput disabled{false, false};
    const auto accelerationAsConfigured = [&] {
        state.slowStart = {};
        state.acceleration.enabled = !deviceConfiguration.hasSlowStart() || step->isSlowStartActive();
    };
    const auto decelerationAsConfigured = [&] {
        state.slowStop = {};
        state.deceleration.enabled = !deviceConfiguration.hasSlowStop() || step->isSlowStopActive();
    };
    // The first step sets acceleration, and deceleration only while it is the only step, because a
    // step run brakes in its last step.
    if (index == 0) {
        accelerationAsConfigured();
        if (count == 1)
            decelerationAsConfigured();
        else
            state.slowStop = state.deceleration = off;
        state.timeList.enabled = deviceConfiguration.hasAceTiming();
        // The at-speed timer option is not offered while the step runs by an ACE value.
        state.timerOption.enabled = deviceConfiguration.hasAtSpeedTimer() && !step->isAceValueActive();
        state.brakeOffVisible = deviceConfiguration.hasBrakeOff() && count == 1;
        state.add = state.next = true;
        // The last remaining step cannot be removed.
        state.remove = count > 1;
        return state;
    }
    // Later steps take speed kind, time kind, timer option and temperature from the first step, so
    // those inputs cannot be changed here.
    state.speedList = state.timeList = state.timerOption = state.temperature = disabled;
    state.previous = true;
    // The last step of a run is the braking step: only deceleration and slow stop apply, and no
    // step can be added after it.
    if (index == count - 1) {
        state.slowStart = state.acceleration = off;
        decelerationAsConfigured();
        state.speedList = state.speedEdits = state.timeList = state.timeEdits = off;
        return state;
    }
    // A middle step is falling when its speed is below the previous step's speed, using the speed
    // kind of step 1; equal speeds count as rising, so acceleration applies.
    const bool rcf = product.getSettings(0)->isRcfValueActive();
    if (speedOf(*step, rcf) < speedOf(*product.getSettings(index - 1), rcf)) {
        state.slowStart = state.acceleration = off;
        decelerationAsConfigured();
    } else {
        accelerationAsConfigured();
        state.slowStop = state.deceleration = off;
    }
    state.add = state.remove = state.next = true;
    return state;
}

// Fills every text, including those of hidden inputs, so switching the speed or time kind shows
// the stored value of the other kind.
TSetValueInputs TProductSetValues::showProductSettings(const S& step)
{
    TSetValueInputs shown;
    shown.slowStart = step.isSlowStartActive();
    shown.acceleration = QString::number(step.ACCELERATION);
    shown.slowStop = step.isSlowStopActive();
    shown.deceleration = QString::number(step.DECELERATION);
    shown.rcfChosen = step.isRcfValueActive();
    shown.speedRpm = QString::number(step.SPEED_RPM);
    shown.speedRcf = QString::number(step.SPEED_RCF);
    shown.aceChosen = step.isAceValueActive();
    shown.runTime = buildStringFromTimeValue(step.RUNTIME);
    shown.aceValue = buildStringFromAceValue(step.ACE_VALUE);
    shown.atSpeed = step.isAtSpeedTimerActive();
    shown.delay = QString::number(step.DELAY);
    shown.temperature = QString::number(step.TEMPERATURE);
    shown.deltaTemp = QString::number(step.DELTA_TEMP);
    shown.brakeOff = step.isBrakeOffActive();
    shown.brakeOffSpeed = QString::number(step.BRAKE_OFF);
    return shown;
}

// Tells the panel whether a typed speed rises from the previous step, using the same test as the
// reading: previous 3000 and typed "3000" gives true; unreadable text, index 0 or a missing
// previous step gives nullopt.
std::optional<bool> TProductSetValues::isRisingStep(const TProductInformation& product, int index,
                                                    const QString& speed)
{
    const auto value = parseNumber(speed);
    const S* previous = product.getSettings(index - 1);
    if (!value || index < 1 || !previous)
        return std::nullopt;
    return *value >= speedOf(*previous, product.getSettings(0)->isRcfValueActive());
}

// --- Reading a step ---

int TProductSetValues::processEnteredProductSettings(TProductInformation& product, int index,
                                                     const TSetValueInputs& inputs) const
{
    // For a device type outside 1 to 16 or a missing step nothing is read, the product is
    // unchanged and no error is returned.
    const qint64 type = deviceTypeId();
    if (type <= 0 || type > 16 || !product.getSettings(index))
        return svcNone;
    // Read into a copy, so that a wrong input leaves the product as it was.
    const std::unique_ptr<TProductInformation> candidate = product.clone();
    TInputReader read;
    if (isStepRunType(type))
        readStepRunStep(*candidate, index, inputs, read);
    else
        readSingleStep(*candidate->getSettings(index), inputs, read);
    // Only a reading without any failed input replaces the product, so it never holds part of an
    // entry.
    if (read.code == svcNone)
        product.assign(*candidate);
    return read.code;
}

// The speed of the kind not chosen is set to its minimum, so it stays within the range that
// stepFault tests, provided the minimum does not exceed the maximum.
void TProductSetValues::readSpeedPair(S& step, bool rcf, const TSetValueInputs& inputs, TInputReader& read) const
{
    step.setRcfValueActive(rcf);
    if (rcf) {
        read.number(inputs.speedRcf, svcSpeedRcf, step.SPEED_RCF);
        step.SPEED_RPM = settingsLimits.MIN_RPM;
    } else {
        read.number(inputs.speedRpm, svcSpeedRpm, step.SPEED_RPM);
        step.SPEED_RCF = settingsLimits.MIN_RCF;
    }
}

// As with the speed, the time of the kind not chosen is set to its minimum.
void TProductSetValues::readTime(S& step, bool ace, const TSetValueInputs& inputs, TInputReader& read) const
{
    step.setAceValueActive(ace);
    if (ace) {
        read.ace(inputs.aceValue, step.ACE_VALUE);
        step.RUNTIME = settingsLimits.MIN_TIM;
    } else {
        read.time(inputs.runTime, step.RUNTIME);
        step.ACE_VALUE = quint32(settingsLimits.MIN_ACE);
    }
}

// Switches off and lowers to the minimum the values that the callers do not read; readSingleStep
// reads delay and delta temperature only after this call, so its entries survive.
void TProductSetValues::setUnusedValuesToMinimum(S& step) const
{
    step.setHoldModeActive(false);
    step.setDelayActive(false);
    step.DELAY = settingsLimits.MIN_DEL;
    step.setDeltaTempActive(false);
    step.DELTA_TEMP = settingsLimits.MIN_DLT;
    step.setUnderTempActive(false);
    step.UNDER_TEMP = settingsLimits.MIN_UTP;
    step.setOverTempActive(false);
    step.OVER_TEMP = settingsLimits.MIN_OTP;
}

// Only types 5 and 6 take slow start, slow stop, ACE timing and brake-off from the inputs; every
// other single-step type has slow start and slow stop forced on, runs by time and has brake-off
// off at its minimum speed.
void TProductSetValues::readSingleStep(S& step, const TSetValueInputs& inputs, TInputReader& read) const
{
    const qint64 type = deviceTypeId();
    const bool switched = type == 5 || type == 6;
    step.setSlowStartActive(!switched || inputs.slowStart);
    read.number(inputs.acceleration, svcAcceleration, step.ACCELERATION);
    step.setSlowStopActive(!switched || inputs.slowStop);
    read.number(inputs.deceleration, svcDeceleration, step.DECELERATION);
    readSpeedPair(step, inputs.rcfChosen, inputs, read);
    readTime(step, switched && inputs.aceChosen, inputs, read);
    read.number(inputs.temperature, svcTemperature, step.TEMPERATURE);
    // Single steps never use the at-speed timer.
    step.setAtSpeedTimerActive(false);
    setUnusedValuesToMinimum(step);
    // Only these types read delay and delta temperature; each is switched on only when not zero,
    // so "0" leaves it off.
    if (type == 3 || type == 4 || type == 13 || type == 14) {
        read.number(inputs.delay, svcDelay, step.DELAY);
        step.setDelayActive(step.DELAY != 0);
        read.number(inputs.deltaTemp, svcDeltaTemp, step.DELTA_TEMP);
        step.setDeltaTempActive(step.DELTA_TEMP != 0);
    }
    step.setBrakeOffActive(switched && inputs.brakeOff);
    if (switched)
        read.number(inputs.brakeOffSpeed, svcBrakeOff, step.BRAKE_OFF);
    else
        step.BRAKE_OFF = settingsLimits.MIN_BOS;
}

// Reads one step of a step run; which inputs are read depends on whether the step is the first, a
// middle or the last one.
void TProductSetValues::readStepRunStep(TProductInformation& product, int index, const TSetValueInputs& inputs,
                                        TInputReader& read) const
{
    const int count = product.getSettingsCount();
    const bool switched = switchesSlowProfiles();
    S& step = *product.getSettings(index);
    S& first = *product.getSettings(0);
    if (index == 0) {
        step.setSlowStartActive(!switched || inputs.slowStart);
        // With more than one step slow stop is forced on and deceleration set to its minimum,
        // since the last step does the braking.
        step.setSlowStopActive(!switched || count > 1 || inputs.slowStop);
        read.number(inputs.acceleration, svcAcceleration, step.ACCELERATION);
        if (count == 1)
            read.number(inputs.deceleration, svcDeceleration, step.DECELERATION);
        else
            step.DECELERATION = settingsLimits.MIN_BRK;
        readSpeedPair(step, inputs.rcfChosen, inputs, read);
        readTime(step, inputs.aceChosen, inputs, read);
        // The at-speed timer is only possible when the run goes by time, not by ACE value.
        step.setAtSpeedTimerActive(!inputs.aceChosen && inputs.atSpeed);
        read.number(inputs.temperature, svcTemperature, step.TEMPERATURE);
        step.setBrakeOffActive(inputs.brakeOff);
        read.number(inputs.brakeOffSpeed, svcBrakeOff, step.BRAKE_OFF);
        // Speed kind, time kind and the at-speed timer are passed to every later step, and the
        // temperature too unless the type is 7 or 8, because later steps do not offer these
        // inputs.
        const bool shareTemperature = deviceTypeId() != 7 && deviceTypeId() != 8;
        for (int later = 1; later < count; ++later) {
            S& following = *product.getSettings(later);
            following.setRcfValueActive(step.isRcfValueActive());
            following.setAceValueActive(step.isAceValueActive());
            following.setAtSpeedTimerActive(step.isAtSpeedTimerActive());
            if (shareTemperature)
                following.TEMPERATURE = step.TEMPERATURE;
        }
    } else if (index < count - 1) {
        const bool rcf = first.isRcfValueActive();
        readSpeedPair(step, rcf, inputs, read);
        const bool falling = speedOf(step, rcf) < speedOf(*product.getSettings(index - 1), rcf);
        // The check box of the ramp that does not apply is forced on, as it is when slow profiles
        // cannot be switched.
        step.setSlowStartActive(!switched || falling || inputs.slowStart);
        step.setSlowStopActive(!switched || !falling || inputs.slowStop);
        if (falling) {
            read.number(inputs.deceleration, svcDeceleration, step.DECELERATION);
            step.ACCELERATION = settingsLimits.MIN_BSL;
        } else {
            read.number(inputs.acceleration, svcAcceleration, step.ACCELERATION);
            step.DECELERATION = settingsLimits.MIN_BRK;
        }
        readTime(step, first.isAceValueActive(), inputs, read);
    } else {
        // The braking step keeps no speed or time of its own; only its deceleration is read, and
        // slow start is on only for types 7 and 8.
        const bool alwaysOn = deviceTypeId() == 7 || deviceTypeId() == 8;
        step.setSlowStartActive(alwaysOn);
        step.ACCELERATION = settingsLimits.MIN_BSL;
        step.SPEED_RPM = settingsLimits.MIN_RPM;
        step.SPEED_RCF = settingsLimits.MIN_RCF;
        step.RUNTIME = settingsLimits.MIN_TIM;
        step.ACE_VALUE = quint32(settingsLimits.MIN_ACE);
        read.number(inputs.deceleration, svcDeceleration, step.DECELERATION);
        step.setSlowStopActive(!switched || inputs.slowStop);
        step.setRcfValueActive(first.isRcfValueActive());
        step.setAceValueActive(first.isAceValueActive());
    }
    // Every later step copies the timer option, temperature and brake-off of the first step when
    // it is read, whatever the device type.
    if (index > 0) {
        step.setAtSpeedTimerActive(first.isAtSpeedTimerActive());
        step.TEMPERATURE = first.TEMPERATURE;
        step.setBrakeOffActive(first.isBrakeOffActive());
        step.BRAKE_OFF = first.BRAKE_OFF;
    }
    // Step runs never keep delay, delta, under- or over-temperature values.
    setUnusedValuesToMinimum(step);
}

// --- Limits of the set values ---

int TProductSetValues::stepFault(const S& step) const
{
    // Within a step the highest code wins.
    int code = svcNone;
    // Each ranged value outside its minimum and maximum raises the code; the ACE value is tested
    // by exponent and mantissa instead.
    for (const TRangedValue& ranged : rangedValues) {
        const qint32 value = step.*ranged.value;
        if (value < settingsLimits.*ranged.minimum || value > settingsLimits.*ranged.maximum)
            code = std::max(code, ranged.code);
    }
    if (aceValueIsBelowLimit(step.ACE_VALUE, quint32(settingsLimits.MIN_ACE)) ||
        aceValueIsAboveLimit(step.ACE_VALUE, quint32(settingsLimits.MAX_ACE)))
        code = std::max(code, int(svcAceValue));
    return code;
}

// Without limits nothing is checked and the default fault is returned.
TSetValueFault TProductSetValues::productSettingsAreValid(const TProductInformation& product) const
{
    TSetValueFault fault;
    if (!limitsFound)
        return fault;
    // The fault is overwritten for each faulty step, so the last faulty step and its code are
    // reported: faults in steps 0 and 2 give index 2.
    for (int index = 0; index < product.getSettingsCount(); ++index) {
        if (const int code = stepFault(*product.getSettings(index)))
            fault = {code, index};
    }
    return fault;
}

// One step, or three up to maximumSteps, passes; two steps do not, so a run created by
// createStepRun has to gain a step before it passes.
bool TProductSetValues::productStepRunDataIsValid(const TProductInformation& product)
{
    const int count = product.getSettingsCount();
    return count == 1 || (count >= 3 && count <= maximumSteps);
}

// Without limits the product is left as it is and false is returned; otherwise the result tells
// whether steps were cut.
bool TProductSetValues::adjustProductSetValues(TProductInformation& product) const
{
    if (!limitsFound)
        return false;
    // Without a configuration the current count is allowed, so no step is cut; a configured
    // maximum of 0 still allows one step.
    const int allowed = configurationFound ? std::max(1, int(deviceConfiguration.MAX_SETTINGS_STEPS))
                                           : product.getSettingsCount();
    const bool cut = product.getSettingsCount() > allowed;
    while (product.getSettingsCount() > allowed)
        product.deleteSettings(product.getSettingsCount() - 1);
    for (int index = 0; index < product.getSettingsCount(); ++index) {
        S& step = *product.getSettings(index);
        if (!deviceConfiguration.hasSlowStart())
            step.setSlowStartActive(true);
        // A device without a slow-start or slow-stop switch always runs with that ramp on.
        if (!deviceConfiguration.hasSlowStop())
            step.setSlowStopActive(true);
        // Raised first, then lowered: a minimum above the maximum gives the maximum.
        for (const TRangedValue& ranged : rangedValues) {
            qint32& value = step.*ranged.value;
            // Example: 50 with range 100 to 4000 becomes 100, and 5000 becomes 4000.
            value = std::min(std::max(value, settingsLimits.*ranged.minimum), settingsLimits.*ranged.maximum);
        }
        if (aceValueIsBelowLimit(step.ACE_VALUE, quint32(settingsLimits.MIN_ACE)))
            step.ACE_VALUE = quint32(settingsLimits.MIN_ACE);
        if (aceValueIsAboveLimit(step.ACE_VALUE, quint32(settingsLimits.MAX_ACE)))
            step.ACE_VALUE = quint32(settingsLimits.MAX_ACE);
    }
    return cut;
}

// --- Step runs ---

int TProductSetValues::createStepRun(TProductInformation& product)
{
    const S braking = *product.getSettings(0);
    product.addSettings(braking);
    return 0;
}

// Inserts a copy of the shown step by insertSettings at index and returns index + 1 as the step to
// show; for a missing step nothing changes and index is returned.
int TProductSetValues::addStep(TProductInformation& product, int index)
{
    const S* shown = product.getSettings(index);
    if (!shown)
        return index;
    const S copy = *shown;
    product.insertSettings(index, copy);
    return index + 1;
}

// Refuses to remove the only step or a missing one; otherwise it returns the step to show:
// removing index 3 of 4 steps leaves 3 and returns 2.
std::optional<int> TProductSetValues::removeStep(TProductInformation& product, int index)
{
    if (product.getSettingsCount() <= 1 || !product.getSettings(index))
        return std::nullopt;
    product.deleteSettings(index);
    return std::min(index, product.getSettingsCount() - 1);
}

// --- Tolerance limits ---

QStringList TProductSetValues::showProductLimits(const L& limits)
{
    QStringList texts;
    for (const TLimitInput& input : limitInputs) {
        switch (input.kind) {
        case TLimitKind::Number:
            texts << QString::number(limits.*input.number);
            break;
        case TLimitKind::Minutes:
            texts << QString::number(limits.*input.number / secondsPerMinute);
            break;
        case TLimitKind::Ace:
            texts << buildStringFromAceValue(limits.*input.ace);
            break;
        }
    }
    return texts;
}

// Every input is read into a copy; the code is the number of the last input that fails, which is
// also the highest, and the limits change only when none fails.
int TProductSetValues::processEnteredProductLimits(const QStringList& texts, L& limits)
{
    L candidate = limits;
    int code = 0;
    for (int i = 0; i < limitCount; ++i) {
        const TLimitInput& input = limitInputs[i];
        // A missing text is taken as empty and therefore fails like a wrong one.
        const QString text = texts.value(i);
        if (input.kind == TLimitKind::Ace) {
            const auto value = buildAceValueFromString(text);
            if (value)
                candidate.*input.ace = *value;
            else
                code = i + 1;
            continue;
        }
        const auto value = parseNumber(text);
        // Example: "5" in a Minutes input is stored as 300.
        const qint64 factor = input.kind == TLimitKind::Minutes ? secondsPerMinute : 1;
        // Minutes whose seconds do not fit the stored number are refused like a wrong text.
        if (!value || qint64(*value) * factor > std::numeric_limits<qint32>::max() ||
            qint64(*value) * factor < std::numeric_limits<qint32>::min()) {
            code = i + 1;
            continue;
        }
        candidate.*input.number = qint32(*value * factor);
    }
    if (code == 0)
        limits = candidate;
    return code;
}

// Gives the picture section of an input code, for showing a wrong input: code 23 is in section 1,
// and a code outside 1 to 24 gives 0.
int TProductSetValues::limitsSectionOf(int code)
{
    return code >= 1 && code <= limitCount ? limitInputs[code - 1].section : 0;
}

// --- Texts of the values ---

// The exponent decides first, then the mantissa.
bool TProductSetValues::aceValueIsBelowLimit(quint32 value, quint32 limit)
{
    // The low 16 bits hold the exponent and the high 16 the mantissa: exponent 3 with mantissa 900
    // is below exponent 4 with mantissa 100.
    const quint32 exponent = value & 0xFFFF;
    const quint32 limitExponent = limit & 0xFFFF;
    return exponent < limitExponent || (exponent == limitExponent && (value >> 16) < (limit >> 16));
}

bool TProductSetValues::aceValueIsAboveLimit(quint32 value, quint32 limit)
{
    // Equal values are neither below nor above.
    return aceValueIsBelowLimit(limit, value);
}

QString TProductSetValues::buildStringFromAceValue(quint32 value)
{
    const quint32 mantissa = value >> 16;
    // Prints one digit, two fraction digits and a two-digit exponent: mantissa 125 with exponent 3
    // gives "1.25e03".
    return QString::asprintf("%1.1u.%2.2ue%2.2u", mantissa / 100, mantissa % 100, value & 0xFFFF);
}

std::optional<quint32> TProductSetValues::buildAceValueFromString(const QString& text)
{
    // One digit, a point or comma, one or two digits, e or E, then one or two exponent digits.
    static const TRegExpr pattern = compiled(QStringLiteral(R"(^\d{1}(\.|,)\d{1,2}(e|E)\d{1,2}$)"));
    if (!pattern.matchesWhole(text))
        return std::nullopt;
    const qsizetype exponentMark = text.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    // The fraction is the text between the separator at position 1 and the exponent mark.
    QString fraction = text.mid(2, exponentMark - 2);
    // "1.2" means 1.20.
    if (fraction.size() == 1)
        fraction += u'0';
    // Example: "1,5e3" gives fraction "50", mantissa 150 and the value 150 << 16 | 3.
    const quint32 mantissa = quint32(text.left(1).toUInt() * 100 + fraction.toUInt());
    return mantissa << 16 | text.mid(exponentMark + 1).toUInt();
}

QString TProductSetValues::buildStringFromTimeValue(qint32 seconds)
{
    // The hours are not wrapped into days: 3725 seconds gives "01:02:05".
    return QString::asprintf("%2.2d:%2.2d:%2.2d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::optional<qint32> TProductSetValues::buildTimeValueFromString(const QString& text)
{
    // Hours run from 00 to 99, minutes and seconds from 00 to 59; "01:02:05" gives 3725.
    static const TRegExpr pattern = compiled(QStringLiteral("^[0-9][0-9]:[0-5][0-9]:[0-5][0-9]$"));
    if (!pattern.matchesWhole(text))
        return std::nullopt;
    return text.left(2).toInt() * 3600 + text.mid(3, 2).toInt() * 60 + text.mid(6, 2).toInt();
}
