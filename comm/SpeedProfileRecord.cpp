/*
 * Converts a speed-profile record to and from tSpeedProfile and answers timing and curve-segment
 * questions from the decoded record. Fixed offsets place the profile number, eight 6-byte integer
 * segments, eight 16-byte curve segments, four shift floats and two 17-byte corrections, and
 * TRecordReader and TRecordWriter read and write little-endian fields at those offsets. The timing
 * methods walk the integer segments through forEachAccelerationSpan or in array order, and the
 * three curve lookups share findCurveSegment. Byte 0 is neither read nor written.
 */
#include "comm/SpeedProfileRecord.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int numberOffset = 1;
// Integer segment n (1 to 8) lies at 2 + 6 (n - 1), so segment 8 ends at byte 50, where curve
// segment 1 begins.
constexpr int integerSegmentsOffset = 2;
constexpr int integerSegmentSize = 6;
// Curve segment n lies at this offset + 16 n: segment 0 would overlap the integer segments.
constexpr int curveSegmentsBase = 34;
constexpr int curveSegmentSize = 16;
// Curve segment 8 ends here (34 + 16 × 8 + 16 = 178), and the four shift floats fill bytes 178 to
// 193.
constexpr int shiftsOffset = 178;
// Each correction takes 17 bytes, so the low one ends at 211 and the high one at 228.
constexpr int lowSpeedCorrectionOffset = 194;
constexpr int highSpeedCorrectionOffset = 211;

class TRecordReader
{
public:
    explicit TRecordReader(const tSpeedProfileBytes& bytes) : bytes(bytes) {}

    quint8 byte(int offset) const { return bytes[std::size_t(offset)]; }
    quint16 word(int offset) const { return qFromLittleEndian<quint16>(bytes.data() + offset); }
    qint16 signedWord(int offset) const { return qFromLittleEndian<qint16>(bytes.data() + offset); }
    // The four bytes are read as a 32-bit integer and their bits reinterpreted as a float, not
    // converted by value.
    float single(int offset) const
    {
        return std::bit_cast<float>(qFromLittleEndian<quint32>(bytes.data() + offset));
    }

private:
    const tSpeedProfileBytes& bytes;
};

class TRecordWriter
{
public:
    explicit TRecordWriter(tSpeedProfileBytes& bytes) : bytes(bytes) {}

    void byte(int offset, quint8 value) { bytes[std::size_t(offset)] = value; }
    void word(int offset, quint16 value) { qToLittleEndian(value, bytes.data() + offset); }
    void signedWord(int offset, qint16 value) { qToLittleEndian(value, bytes.data() + offset); }
    // Stores the float's bit pattern, so decoding after encoding gives back the same bits.
    void single(int offset, float value)
    {
        qToLittleEndian(std::bit_cast<quint32>(value), bytes.data() + offset);
    }

private:
    tSpeedProfileBytes& bytes;
};

int integerSegmentOffset(int n)
{
    return integerSegmentsOffset + integerSegmentSize * (n - 1);
}

int curveSegmentOffset(int n)
{
    return curveSegmentsBase + curveSegmentSize * n;
}

// Layout at offset: a flag byte (any nonzero value is on), the threshold float at +1, then c0, c1
// and c2 at +5, +9 and +13.
tProfileCorrection readCorrection(const TRecordReader& in, int offset)
{
    tProfileCorrection correction;
    correction.on = in.byte(offset) != 0;
    correction.threshold = in.single(offset + 1);
    for (int i = 0; i < 3; ++i)
        correction.coefficients[std::size_t(i)] = in.single(offset + 5 + 4 * i);
    return correction;
}

void writeCorrection(TRecordWriter& out, int offset, const tProfileCorrection& correction)
{
    // Writes 1 for on, so a stored flag other than 0 or 1 comes back as 1 after a round trip.
    out.byte(offset, correction.on ? 1 : 0);
    out.single(offset + 1, correction.threshold);
    for (int i = 0; i < 3; ++i)
        out.single(offset + 5 + 4 * i, correction.coefficients[std::size_t(i)]);
}

// The first used segment from 1 on that `qualifies`, else the last used one, else 0.
template <class Qualifies>
int findCurveSegment(const tSpeedProfile& profile, Qualifies qualifies)
{
    // Unused segments are skipped without ending the search, so a used segment after a gap is
    // still found.
    int lastUsed = 0;
    for (int n = 1; n <= profileSegmentCount; ++n) {
        const tProfileCurveSegment& segment = profile.curveSegment(n);
        if (!segment.isUsed())
            continue;
        if (qualifies(segment))
            return n;
        lastUsed = n;
    }
    return lastUsed;
}

// An unused integer segment counts as starting at 0, so that it ends the segment before.
double effectiveStart(const tProfileIntegerSegment& segment)
{
    return segment.rate == 0 ? 0.0 : segment.startSpeed;
}

// Calls visit(segment, start, top) for every acceleration segment that the way from
// standstill up to the target speed passes.
template <class Visit>
void forEachAccelerationSpan(const tSpeedProfile& profile, double targetSpeed, Visit visit)
{
    for (int n = 1; n <= profileSegmentCount; ++n) {
        const tProfileIntegerSegment& segment = profile.integerSegment(n);
        if (segment.rate == 0)
            continue;
        const double start = segment.startSpeed;
        const double nextStart =
            n < profileSegmentCount ? effectiveStart(profile.integerSegment(n + 1)) : 0.0;
        // Example: starts 0 and 1000 with segment 3 unused and target 1500 give segment 1 the span
        // 0 to 1000 and segment 2 the span 1000 to 1500, because the unused successor counts as 0
        // and the target caps it; with target 800 segment 1 spans 0 to 800 and segment 2 is
        // skipped.
        const double top = nextStart != 0 && nextStart < targetSpeed ? nextStart : targetSpeed;
        // A segment that begins at or above the target is not reached.
        if (top > start)
            visit(segment, start, top);
    }
}

} // namespace

double tProfileIntegerSegment::secondsBetween(double from, double to) const
{
    if (rate == 0)
        return 0;
    // Example: rate 100, duration factor 4, from 0 to 1000 rpm gives 1000 / 100 × 4 × 0.025 = 1 s;
    // the sign of the rate and the direction are ignored.
    return std::abs(to - from) / std::abs(rate) * durationFactor * profileTickSeconds;
}

double tProfileCorrection::amountAt(double speed) const
{
    const auto& [c0, c1, c2] = coefficients;
    // Example: c0 = -10, c1 = 0.1, c2 = 0 at speed 50 gives -5, which is clamped to 0.
    return std::max(0.0, double(c2) * speed * speed + double(c1) * speed + double(c0));
}

double tSpeedProfile::accelerationSeconds(double targetSpeed) const
{
    double seconds = 0;
    forEachAccelerationSpan(*this, targetSpeed,
                            [&](const tProfileIntegerSegment& segment, double start, double top) {
                                seconds += segment.secondsBetween(start, top);
                            });
    return seconds;
}

double tSpeedProfile::accelerationAce(double targetSpeed) const
{
    double ace = 0;
    forEachAccelerationSpan(
        *this, targetSpeed, [&](const tProfileIntegerSegment& segment, double start, double top) {
            // Each span adds its midpoint speed squared times acePerSecondFactor times its
            // seconds: 0 to 1000 rpm over 1 s gives 500² × 0.010966227 ≈ 2741.6.
            const double middle = start + (top - start) / 2;
            ace += middle * middle * acePerSecondFactor * segment.secondsBetween(start, top);
        });
    return ace;
}

double tSpeedProfile::brakingSeconds(double speed) const
{
    double seconds = 0;
    // Segments are taken in array order, each covering from the speed reached so far down to its
    // start: with starts 2000, 1000 and 0 and speed 1500, the first is skipped, the second covers
    // 1500 to 1000 and the third 1000 to 0.
    for (const tProfileIntegerSegment& segment : integerSegments) {
        if (segment.startSpeed >= speed || segment.rate == 0)
            continue;
        seconds += segment.secondsBetween(speed, segment.startSpeed);
        speed = segment.startSpeed;
    }
    return seconds;
}

int tSpeedProfile::segmentOfSpeed(double speed) const
{
    return findCurveSegment(*this, [speed](const tProfileCurveSegment& s) { return s.speedBound >= speed; });
}

int tSpeedProfile::segmentReachingTime(double time) const
{
    return findCurveSegment(*this, [time](const tProfileCurveSegment& s) { return s.timeBound >= time; });
}

int tSpeedProfile::segmentStartedByTime(double time) const
{
    return findCurveSegment(*this, [time](const tProfileCurveSegment& s) { return s.timeBound <= time; });
}

tSpeedProfile decodeSpeedProfile(const tSpeedProfileBytes& bytes)
{
    const TRecordReader in(bytes);
    tSpeedProfile profile;
    profile.number = in.byte(numberOffset);
    for (int n = 1; n <= profileSegmentCount; ++n) {
        const int at = integerSegmentOffset(n);
        // The braced values follow the field order: start speed, rate, duration factor; below,
        // speed bound, time bound, slope, offset.
        profile.integerSegments[std::size_t(n - 1)] = {in.word(at), in.signedWord(at + 2),
                                                       in.signedWord(at + 4)};
        const int curveAt = curveSegmentOffset(n);
        profile.curveSegments[std::size_t(n - 1)] = {in.single(curveAt), in.single(curveAt + 4),
                                                     in.single(curveAt + 8), in.single(curveAt + 12)};
    }
    profile.lowerSpeedShift = in.single(shiftsOffset);
    profile.lowerTimeShift = in.single(shiftsOffset + 4);
    profile.upperSpeedShift = in.single(shiftsOffset + 8);
    profile.upperTimeShift = in.single(shiftsOffset + 12);
    profile.lowSpeedCorrection = readCorrection(in, lowSpeedCorrectionOffset);
    profile.highSpeedCorrection = readCorrection(in, highSpeedCorrectionOffset);
    return profile;
}

tSpeedProfileBytes encodeSpeedProfile(const tSpeedProfile& profile)
{
    // Zero-initialised so that bytes no field covers, such as byte 0, are written as 0.
    tSpeedProfileBytes bytes{};
    TRecordWriter out(bytes);
    out.byte(numberOffset, profile.number);
    for (int n = 1; n <= profileSegmentCount; ++n) {
        const tProfileIntegerSegment& segment = profile.integerSegment(n);
        const int at = integerSegmentOffset(n);
        out.word(at, segment.startSpeed);
        out.signedWord(at + 2, segment.rate);
        out.signedWord(at + 4, segment.durationFactor);
        const tProfileCurveSegment& curve = profile.curveSegment(n);
        const int curveAt = curveSegmentOffset(n);
        out.single(curveAt, curve.speedBound);
        out.single(curveAt + 4, curve.timeBound);
        out.single(curveAt + 8, curve.slope);
        out.single(curveAt + 12, curve.offset);
    }
    out.single(shiftsOffset, profile.lowerSpeedShift);
    out.single(shiftsOffset + 4, profile.lowerTimeShift);
    out.single(shiftsOffset + 8, profile.upperSpeedShift);
    out.single(shiftsOffset + 12, profile.upperTimeShift);
    writeCorrection(out, lowSpeedCorrectionOffset, profile.lowSpeedCorrection);
    writeCorrection(out, highSpeedCorrectionOffset, profile.highSpeedCorrection);
    return bytes;
}
