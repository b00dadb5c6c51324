/*
 * Converts the fieldbus centrifuges' packed ACE values to text and to numbers, computes the
 * relative centrifugal force of a speed, and turns a product's speed limits into tolerance bounds
 * for each run phase, each bound an absolute margin plus a rounded percentage.
 */
#include "comm/Net_util.h"

#include <algorithm>
#include <cmath>

QString aceValueToText(quint32 packed)
{
    const quint32 mantissa = packed >> 16;
    const quint32 exponent = packed & 0xFFFF;
    // Mantissa 123 with exponent 5 gives 1.23e05; the hundredths and the exponent are padded to
    // two digits.
    return QString::asprintf("%1.1u.%2.2ue%2.2u", mantissa / 100, mantissa % 100, exponent);
}

double decodeAceValue(quint32 packed)
{
    return (double(packed >> 16) / 100.0) * std::pow(10.0, double(packed & 0xFFFF));
}

quint16 computeRcf(const tZentrifugendaten& record, quint16 rpm, quint16 radius)
{
    const double squared = double(rpm) * double(rpm);
    // Both branches give the same force for the same length: 3000 rpm at radius 1000 tenths or 100
    // millimetres gives 1006.2, rounded to 1006.
    const double rcf = record.deviceConfig.hasHighresRadius() ? squared * 0.1118 * radius / 1e6
                                                              : radius * squared * 1.118 / 1e6;
    return quint16(std::min<std::int64_t>(roundHalfEven(rcf), 0xFFFF));
}

qint32 roundedPercent(double value, qint32 percent)
{
    return qint32(roundHalfEven(value * percent / 100.0));
}

double TSpeedLimits::highBound(double upper) const
{
    // Upper 3000 with 50 rpm and 2 percent gives 3000 + 50 + 60 = 3110; lowBound mirrors it to
    // 2890.
    return std::max(0.0, upper + aboveAbsolute + roundedPercent(upper, aboveRelative));
}

double TSpeedLimits::lowBound(double lower) const
{
    return std::max(0.0, lower - belowAbsolute - roundedPercent(lower, belowRelative));
}

TSpeedLimits accelerationSpeedLimits(const TLimitsInformation& limits)
{
    return {limits.P2_ACC_SPEED_HI_ABS, limits.P2_ACC_SPEED_HI_REL, limits.P2_ACC_SPEED_LO_ABS,
            limits.P2_ACC_SPEED_LO_REL};
}

TSpeedLimits holdSpeedLimits(const TLimitsInformation& limits)
{
    return {limits.P2_HLD_SPEED_HI_ABS, limits.P2_HLD_SPEED_HI_REL, limits.P2_HLD_SPEED_LO_ABS,
            limits.P2_HLD_SPEED_LO_REL};
}

TSpeedLimits decelerationSpeedLimits(const TLimitsInformation& limits)
{
    return {limits.P2_DEC_SPEED_HI_ABS, limits.P2_DEC_SPEED_HI_REL, limits.P2_DEC_SPEED_LO_ABS,
            limits.P2_DEC_SPEED_LO_REL};
}
