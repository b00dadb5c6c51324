/*
 * Maps each of the 24 limits to a key, a column name and its member, and runs comparison, the
 * change list and the fingerprint data through that one table by way of forEachLimit. ID and
 * FINGERPRINT are not in the table, so rows that differ only in them compare equal and leave the
 * fingerprint data unchanged.
 */
#include "data/LimitsInformationClass.h"

#include "data/RecordFields.h"

namespace {
using L = TLimitsInformation;
}

// Each entry gives the limit's key, its column and its member. forEachLimit visits them in this
// order, so moving an entry changes the order of the change lines and of the fingerprint data.
const std::array<TNumberField<L>, 24> L::limitFields{{
    {"p1Time", "P1_TIME", &L::P1_TIME},
    {"p1TempHiAbs", "P1_TEMP_HI", &L::P1_TEMP_HI},
    {"p1TempLoAbs", "P1_TEMP_LO", &L::P1_TEMP_LO},
    {"p2AccSpeedHiAbs", "P2_ACC_SPEED_HI_ABS", &L::P2_ACC_SPEED_HI_ABS},
    {"p2AccSpeedHiRel", "P2_ACC_SPEED_HI_REL", &L::P2_ACC_SPEED_HI_REL},
    {"p2AccSpeedLoAbs", "P2_ACC_SPEED_LO_ABS", &L::P2_ACC_SPEED_LO_ABS},
    {"p2AccSpeedLoRel", "P2_ACC_SPEED_LO_REL", &L::P2_ACC_SPEED_LO_REL},
    {"p2HldSpeedHiAbs", "P2_HLD_SPEED_HI_ABS", &L::P2_HLD_SPEED_HI_ABS},
    {"p2HldSpeedHiRel", "P2_HLD_SPEED_HI_REL", &L::P2_HLD_SPEED_HI_REL},
    {"p2HldSpeedLoAbs", "P2_HLD_SPEED_LO_ABS", &L::P2_HLD_SPEED_LO_ABS},
    {"p2HldSpeedLoRel", "P2_HLD_SPEED_LO_REL", &L::P2_HLD_SPEED_LO_REL},
    {"p2DecSpeedHiAbs", "P2_DEC_SPEED_HI_ABS", &L::P2_DEC_SPEED_HI_ABS},
    {"p2DecSpeedHiRel", "P2_DEC_SPEED_HI_REL", &L::P2_DEC_SPEED_HI_REL},
    {"p2DecSpeedLoAbs", "P2_DEC_SPEED_LO_ABS", &L::P2_DEC_SPEED_LO_ABS},
    {"p2DecSpeedLoRel", "P2_DEC_SPEED_LO_REL", &L::P2_DEC_SPEED_LO_REL},
    {"p2TimeHiAbs", "P2_TIME_HI_ABS", &L::P2_TIME_HI_ABS},
    {"p2TimeLoAbs", "P2_TIME_LO_ABS", &L::P2_TIME_LO_ABS},
    {"p2AceHiAbs", "P2_ACE_HI_ABS", &L::P2_ACE_HI_ABS},
    {"p2AceLoAbs", "P2_ACE_LO_ABS", &L::P2_ACE_LO_ABS},
    {"p2TempHiAbs", "P2_TEMP_HI", &L::P2_TEMP_HI},
    {"p2TempLoAbs", "P2_TEMP_LO", &L::P2_TEMP_LO},
    {"p3Time", "P3_TIME", &L::P3_TIME},
    {"p3TempHiAbs", "P3_TEMP_HI", &L::P3_TEMP_HI},
    {"p3TempLoAbs", "P3_TEMP_LO", &L::P3_TEMP_LO},
}};

void TLimitsInformation::setProductDefaults()
{
    P1_TIME = P3_TIME = 300; // seconds
    P1_TEMP_HI = P1_TEMP_LO = P2_TEMP_HI = P2_TEMP_LO = P3_TEMP_HI = P3_TEMP_LO = 2;
    P2_ACC_SPEED_HI_ABS = P2_HLD_SPEED_HI_ABS = P2_HLD_SPEED_LO_ABS = P2_DEC_SPEED_HI_ABS = 10;
    P2_ACC_SPEED_LO_ABS = P2_DEC_SPEED_LO_ABS = 20;
    P2_ACC_SPEED_HI_REL = P2_ACC_SPEED_LO_REL = P2_DEC_SPEED_HI_REL = P2_DEC_SPEED_LO_REL = 2;
    P2_HLD_SPEED_HI_REL = P2_HLD_SPEED_LO_REL = 1;
    P2_TIME_HI_ABS = P2_TIME_LO_ABS = 20;
    // Both ACE limits start at 0, encoded as ACE_VALUE is.
    P2_ACE_HI_ABS = P2_ACE_LO_ABS = 0;
}

template <class TVisit>
void TLimitsInformation::forEachLimit(const TLimitsInformation& other, TVisit&& visit) const
{
    visitFields(limitFields, *this, other, visit);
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
    // The record passes itself as the other side, since only its own values are written.
    writeFields([&](auto&& visit) { forEachLimit(*this, visit); }, writer);
}
