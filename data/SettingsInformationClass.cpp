/*
 * Describes each program-step setting once, as a row in one of two tables that gives its key and
 * column and reaches its member, and drives equality, change listing and fingerprinting from those
 * rows. forEachSetting walks the value table, then the flag table, and gives a visitor each field
 * of this step paired with the same field of another. isEqual, getChanges and writeFingerprintData
 * each wrap it in a lambda for a field helper. A new setting needs one row here and the array size
 * raised both here and in the header.
 */
#include "data/SettingsInformationClass.h"

#include "data/RecordFields.h"

namespace {
using S = TSettingsInformation;
}

// Numbers are reached through a member pointer; the row order is the order in which every helper
// below sees them.
const std::array<TNumberField<S>, 12> S::valueFields{{
    {"acceleration", "ACCELERATION", &S::ACCELERATION},
    {"deceleration", "DECELERATION", &S::DECELERATION},
    {"speedRpm", "SPEED_RPM", &S::SPEED_RPM},
    {"speedRcf", "SPEED_RCF", &S::SPEED_RCF},
    {"runTime", "RUNTIME", &S::RUNTIME},
    {"aceValue", "ACE_VALUE", &S::ACE_VALUE},
    {"delay", "DELAY", &S::DELAY},
    {"temperature", "TEMPERATURE", &S::TEMPERATURE},
    {"deltaTemp", "DELTA_TEMP", &S::DELTA_TEMP},
    {"underTemp", "UNDER_TEMP", &S::UNDER_TEMP},
    {"overTemp", "OVER_TEMP", &S::OVER_TEMP},
    {"brakeOff", "BRAKE_OFF", &S::BRAKE_OFF},
}};

// The flags are private bytes, so each row reaches them through the bool getter and setter rather
// than a member pointer.
const std::array<TFlagField<S>, 11> S::flagFields{{
    {"slowStartActive", "SLOW_START_ACTIVE", &S::isSlowStartActive, &S::setSlowStartActive},
    {"slowStopActive", "SLOW_STOP_ACTIVE", &S::isSlowStopActive, &S::setSlowStopActive},
    {"rcfValueActive", "RCF_VALUE_ACTIVE", &S::isRcfValueActive, &S::setRcfValueActive},
    {"aceValueActive", "ACE_VALUE_ACTIVE", &S::isAceValueActive, &S::setAceValueActive},
    {"holdModeActive", "HOLD_MODE_ACTIVE", &S::isHoldModeActive, &S::setHoldModeActive},
    {"atSpeedTimerActive", "AT_SPEED_TIMER_ACTIVE", &S::isAtSpeedTimerActive, &S::setAtSpeedTimerActive},
    {"delayActive", "DELAY_ACTIVE", &S::isDelayActive, &S::setDelayActive},
    {"deltaTempActive", "DELTA_TEMP_ACTIVE", &S::isDeltaTempActive, &S::setDeltaTempActive},
    {"underTempActive", "UNDER_TEMP_ACTIVE", &S::isUnderTempActive, &S::setUnderTempActive},
    // Spelled as the history windows have always shown it.
    {"oerTempActive", "OVER_TEMP_ACTIVE", &S::isOverTempActive, &S::setOverTempActive},
    {"brakeOffActive", "BRAKE_OFF_ACTIVE", &S::isBrakeOffActive, &S::setBrakeOffActive},
}};

template <class TVisit>
void TSettingsInformation::forEachSetting(const TSettingsInformation& other, TVisit&& visit) const
{
    visitFields(valueFields, *this, other, visit);
    visitFields(flagFields, *this, other, visit);
}

bool TSettingsInformation::isEqual(const TSettingsInformation& other) const
{
    return fieldsEqual([&](auto&& visit) { forEachSetting(other, visit); });
}

bool TSettingsInformation::getChanges(const TSettingsInformation& other, QStringList& list) const
{
    return appendFieldChanges([&](auto&& visit) { forEachSetting(other, visit); }, list);
}

void TSettingsInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter writer(stream);
    // The step is paired with itself, so the writer gets only this step's values.
    writeFields([&](auto&& visit) { forEachSetting(*this, visit); }, writer);
    // Written after every setting, so the fingerprint, unlike isEqual, also changes when the step
    // links to another successor; ID and FINGERPRINT stay out.
    writer.write(NEXT_STEP);
}
