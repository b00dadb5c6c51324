#include "data/SettingsInformationClass.h"

#include "data/RecordFields.h"

template <class TVisit>
void TSettingsInformation::forEachSetting(const TSettingsInformation& other, TVisit&& visit) const
{
    visit("acceleration", ACCELERATION, other.ACCELERATION);
    visit("deceleration", DECELERATION, other.DECELERATION);
    visit("speedRpm", SPEED_RPM, other.SPEED_RPM);
    visit("speedRcf", SPEED_RCF, other.SPEED_RCF);
    visit("runTime", RUNTIME, other.RUNTIME);
    visit("aceValue", ACE_VALUE, other.ACE_VALUE);
    visit("delay", DELAY, other.DELAY);
    visit("temperature", TEMPERATURE, other.TEMPERATURE);
    visit("deltaTemp", DELTA_TEMP, other.DELTA_TEMP);
    visit("underTemp", UNDER_TEMP, other.UNDER_TEMP);
    visit("overTemp", OVER_TEMP, other.OVER_TEMP);
    visit("brakeOff", BRAKE_OFF, other.BRAKE_OFF);
    visit("slowStartActive", isSlowStartActive(), other.isSlowStartActive());
    visit("slowStopActive", isSlowStopActive(), other.isSlowStopActive());
    visit("rcfValueActive", isRcfValueActive(), other.isRcfValueActive());
    visit("aceValueActive", isAceValueActive(), other.isAceValueActive());
    visit("holdModeActive", isHoldModeActive(), other.isHoldModeActive());
    visit("atSpeedTimerActive", isAtSpeedTimerActive(), other.isAtSpeedTimerActive());
    visit("delayActive", isDelayActive(), other.isDelayActive());
    visit("deltaTempActive", isDeltaTempActive(), other.isDeltaTempActive());
    visit("underTempActive", isUnderTempActive(), other.isUnderTempActive());
    // Spelled as the history windows have always shown it.
    visit("oerTempActive", isOverTempActive(), other.isOverTempActive());
    visit("brakeOffActive", isBrakeOffActive(), other.isBrakeOffActive());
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
    writeFields([&](auto&& visit) { forEachSetting(*this, visit); }, writer);
    writer.write(NEXT_STEP);
}
