#include "data/LimitsInformationClass.h"

#include "data/RecordFields.h"

template <class TVisit>
void TLimitsInformation::forEachLimit(const TLimitsInformation& other, TVisit&& visit) const
{
    visit("p1Time", P1_TIME, other.P1_TIME);
    visit("p1TempHiAbs", P1_TEMP_HI, other.P1_TEMP_HI);
    visit("p1TempLoAbs", P1_TEMP_LO, other.P1_TEMP_LO);
    visit("p2AccSpeedHiAbs", P2_ACC_SPEED_HI_ABS, other.P2_ACC_SPEED_HI_ABS);
    visit("p2AccSpeedHiRel", P2_ACC_SPEED_HI_REL, other.P2_ACC_SPEED_HI_REL);
    visit("p2AccSpeedLoAbs", P2_ACC_SPEED_LO_ABS, other.P2_ACC_SPEED_LO_ABS);
    visit("p2AccSpeedLoRel", P2_ACC_SPEED_LO_REL, other.P2_ACC_SPEED_LO_REL);
    visit("p2HldSpeedHiAbs", P2_HLD_SPEED_HI_ABS, other.P2_HLD_SPEED_HI_ABS);
    visit("p2HldSpeedHiRel", P2_HLD_SPEED_HI_REL, other.P2_HLD_SPEED_HI_REL);
    visit("p2HldSpeedLoAbs", P2_HLD_SPEED_LO_ABS, other.P2_HLD_SPEED_LO_ABS);
    visit("p2HldSpeedLoRel", P2_HLD_SPEED_LO_REL, other.P2_HLD_SPEED_LO_REL);
    visit("p2DecSpeedHiAbs", P2_DEC_SPEED_HI_ABS, other.P2_DEC_SPEED_HI_ABS);
    visit("p2DecSpeedHiRel", P2_DEC_SPEED_HI_REL, other.P2_DEC_SPEED_HI_REL);
    visit("p2DecSpeedLoAbs", P2_DEC_SPEED_LO_ABS, other.P2_DEC_SPEED_LO_ABS);
    visit("p2DecSpeedLoRel", P2_DEC_SPEED_LO_REL, other.P2_DEC_SPEED_LO_REL);
    visit("p2TimeHiAbs", P2_TIME_HI_ABS, other.P2_TIME_HI_ABS);
    visit("p2TimeLoAbs", P2_TIME_LO_ABS, other.P2_TIME_LO_ABS);
    visit("p2AceHiAbs", P2_ACE_HI_ABS, other.P2_ACE_HI_ABS);
    visit("p2AceLoAbs", P2_ACE_LO_ABS, other.P2_ACE_LO_ABS);
    visit("p2TempHiAbs", P2_TEMP_HI, other.P2_TEMP_HI);
    visit("p2TempLoAbs", P2_TEMP_LO, other.P2_TEMP_LO);
    visit("p3Time", P3_TIME, other.P3_TIME);
    visit("p3TempHiAbs", P3_TEMP_HI, other.P3_TEMP_HI);
    visit("p3TempLoAbs", P3_TEMP_LO, other.P3_TEMP_LO);
}

bool TLimitsInformation::isEqual(const TLimitsInformation& other) const
{
    return fieldsEqual([&](auto&& visit) { forEachLimit(other, visit); });
}

bool TLimitsInformation::getChanges(const TLimitsInformation& other, QStringList& list) const
{
    return appendFieldChanges([&](auto&& visit) { forEachLimit(other, visit); }, list);
}

void TLimitsInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter writer(stream);
    writeFields([&](auto&& visit) { forEachLimit(*this, visit); }, writer);
}
