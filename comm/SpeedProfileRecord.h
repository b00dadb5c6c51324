#pragma once

#include "comm/Net_type.h"

#include <QtGlobal>
#include <array>

// One record of a speed-profile file of the fieldbus setups: fixed 228 bytes, little-endian,
// floats in single precision.  A file holds the acceleration profiles (numbers 1 to 9) and
// the braking profiles (100 + number) of one setup.
//
// The integer segments give the times: a segment runs from its start speed at |rate| rpm per
// duration factor ticks of 25 ms.  The curve segments give the speed over time for the curve
// checks (speed = slope * time + offset, time in tenths of a second).  An acceleration
// record lists its curve segments from the start of the curve, each with the speed and time
// at its end; a braking record lists them from the end of the curve (standstill) upwards,
// each with the speed and time at its start, so that both are searched from segment 1 on.

using tSpeedProfileBytes = std::array<quint8, speedProfileRecordSize>;

constexpr int profileSegmentCount = 8;
constexpr int brakingProfileNumberBase = 100;
constexpr double profileTickSeconds = 0.025;

struct tProfileIntegerSegment
{
    quint16 startSpeed = 0;
    qint16 rate = 0;
    qint16 durationFactor = 0;

    // Seconds from one speed to another on this segment; 0 without a rate.
    double secondsBetween(double from, double to) const;
};

struct tProfileCurveSegment
{
    float speedBound = 0;
    float timeBound = 0;
    float slope = 0;
    float offset = 0;

    bool isUsed() const { return speedBound != 0 || timeBound != 0 || slope != 0 || offset != 0; }
    double speedAt(double time) const { return slope * time + offset; }
};

// A bound moved by a quadratic in the speed, only where the speed is past the threshold.
struct tProfileCorrection
{
    bool on = false;
    float threshold = 0;
    // c0, c1, c2.
    std::array<float, 3> coefficients{};

    // Never negative: a correction only widens the band.
    double amountAt(double speed) const;
};

struct tSpeedProfile
{
    quint8 number = 0;
    // Segment n (1 to 8) at index n - 1.
    std::array<tProfileIntegerSegment, profileSegmentCount> integerSegments{};
    std::array<tProfileCurveSegment, profileSegmentCount> curveSegments{};
    float lowerSpeedShift = 0;
    float lowerTimeShift = 0;
    float upperSpeedShift = 0;
    float upperTimeShift = 0;
    // Widens the upper bound below its threshold.
    tProfileCorrection lowSpeedCorrection;
    // Widens the lower bound above its threshold.
    tProfileCorrection highSpeedCorrection;

    const tProfileIntegerSegment& integerSegment(int n) const { return integerSegments[std::size_t(n - 1)]; }
    const tProfileCurveSegment& curveSegment(int n) const { return curveSegments[std::size_t(n - 1)]; }

    // Seconds from standstill up to the speed, and the ACE gathered on the way.
    double accelerationSeconds(double targetSpeed) const;
    double accelerationAce(double targetSpeed) const;
    // Seconds from the speed down to standstill.
    double brakingSeconds(double speed) const;

    // Curve segment numbers; 0 when the record has no used curve segment.  When no segment
    // qualifies, the last used one (the curve's open end) is taken.
    // The first whose speed bound is not below the speed.
    int segmentOfSpeed(double speed) const;
    // The first whose time bound is not below the time (acceleration records).
    int segmentReachingTime(double time) const;
    // The first whose time bound is not above the time (braking records).
    int segmentStartedByTime(double time) const;
};

// The ACE of a second at a speed: rpm² times this.
constexpr double acePerSecondFactor = 0.010966227;

tSpeedProfile decodeSpeedProfile(const tSpeedProfileBytes& bytes);
tSpeedProfileBytes encodeSpeedProfile(const tSpeedProfile& profile);
