#pragma once

#include "comm/Net_type.h"
#include "data/LimitsInformationClass.h"

#include <QString>
#include <QtGlobal>

// Conversions between the packed values of the fieldbus centrifuges and what the program
// shows and checks.

// A packed ACE value holds the mantissa in hundredths in its upper 16 bits and the decimal
// exponent in its lower 16 bits: 123 and 5 are 1.23e05.
QString aceValueToText(quint32 packed);
double decodeAceValue(quint32 packed);

// The relative centrifugal force of a speed at a rotor radius in millimetres, or in tenths
// of a millimetre when the device configuration has HIGHRES_RADIUS.  Values beyond a word
// stay at its largest value.
quint16 computeRcf(const tZentrifugendaten& record, quint16 rpm, quint16 radius);

// A percentage of a value, rounded half to even.
qint32 roundedPercent(double value, qint32 percent);

// A product's speed tolerance in one phase of a run: absolute rpm and percent above and
// below the expected speed.  A bound is never negative.
struct TSpeedLimits
{
    qint32 aboveAbsolute = 0;
    qint32 aboveRelative = 0;
    qint32 belowAbsolute = 0;
    qint32 belowRelative = 0;

    double highBound(double upper) const;
    double lowBound(double lower) const;
};

TSpeedLimits accelerationSpeedLimits(const TLimitsInformation& limits);
TSpeedLimits holdSpeedLimits(const TLimitsInformation& limits);
TSpeedLimits decelerationSpeedLimits(const TLimitsInformation& limits);
