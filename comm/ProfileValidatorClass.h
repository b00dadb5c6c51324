#pragma once

#include "comm/ActualValueFileClass.h"
#include "comm/Net_util.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

class TJSONObject;
class TProductInformation;

// How the tolerance band bends where a drive cannot follow its curve exactly: past the
// transition speed the band is widened by the quadratic a2 * speed^2 + a1 * speed + a0.
struct TProfileMatching
{
    qint32 transitionSpeed = 0;
    double a0 = 0;
    double a1 = 0;
    double a2 = 0;

    // Rounded, and never negative: the band only widens.
    qint32 widening(qint32 speed) const;
};

// One acceleration or deceleration curve of a profile file, as speed increments of the
// simulated drive per sub-step of 25 ms: a constant one before the first section speed and
// after the last, a linear one m * speed + b within each of the four sections between.
struct TProfileCurve
{
    static constexpr int sectionCount = 5;

    qint32 profile = 0;
    double initialPhase = 0;
    std::array<qint32, sectionCount> sections{};
    std::array<double, sectionCount - 1> m{};
    std::array<double, sectionCount - 1> b{};
    double finalPhase = 0;
    // Replace the general limits of the curve's direction.
    std::optional<qint32> syncSpeedLimit;
    std::optional<qint32> matchSpeedLimit;

    // The increment at a speed; section speeds ascend for acceleration and descend for
    // deceleration.
    double accelerationStep(float speed) const;
    double decelerationStep(float speed) const;
};

// The curve as the simulation stores it: one rounded speed per 0.2 s from point 0 on.
struct TSimulatedCurve
{
    std::vector<qint32> points;
    // The first point nearest to the speed the curve is aligned at.
    int closest = 0;
};

// Checks the speed samples of a downloaded run against the speed profiles of the run's
// product: simulates the curve that the profile numbers name in the profile file of the
// product's setup, aligns the samples with it at one reference sample and finds the worst
// deviation from a tolerance band around it.  A file that cannot be read, or a curve that
// is missing or numbered wrongly, switches off the check of its part.
class TProfileValidator
{
public:
    // One curve point stands for 0.2 s, 432000 of them for a day; a sub-step for 0.025 s.
    static constexpr double pointsPerDay = 432000;
    static constexpr int subStepsPerPoint = 8;
    // Point 0 and at most this many after it.
    static constexpr int maxCurvePoints = 10000;
    static constexpr int maxCollectedSamples = 150;
    // Half a second in days: the window of a check reaches this far past its ends.
    static constexpr double windowMargin = 5.787e-6;
    // How far past the set speed the acceleration curve runs, and how far above the last
    // step's set speed the deceleration curve starts.
    static constexpr float accelerationOvershoot = 7500;
    static constexpr float decelerationHeadroom = 5000;

    explicit TProfileValidator(const QString& profileFilePath);
    virtual ~TProfileValidator() = default;

    bool isLoaded() const { return loaded; }
    // The curves of the product's profile numbers, its set speeds in rpm, its speed limits
    // and the rotor radius of its setup.  True when the product has a step and a curve was
    // found for at least one direction.
    bool prepare(const TProductInformation& product, qint32 rotorRadius);
    // 0 without a rotor radius.
    qint32 rpmFromRcf(qint64 rcf) const;
    // The curves that the preparation found for the product's profile numbers.
    const std::optional<TProfileCurve>& getAccelerationCurve() const { return accelerationCurve; }
    const std::optional<TProfileCurve>& getDecelerationCurve() const { return decelerationCurve; }

    // Each check looks at the samples between its start and end time and leaves its worst
    // deviation (rpm, positive above the band, negative below; 0 for none) and its time.
    void checkAcceleration(const TActualValueSamples& samples, TDateTime end, TDateTime start);
    void checkDeceleration(const TActualValueSamples& samples, TDateTime end, TDateTime start);
    void checkHold(const TActualValueSamples& samples, TDateTime end, TDateTime start);
    qint32 getWorstDeviation() const { return worstDeviation; }
    TDateTime getWorstTime() const { return worstTime; }

    // The curve the drive follows; the simulation ends at the point cap even when the
    // curve never reaches its end.
    static TSimulatedCurve simulateAcceleration(const TProfileCurve& curve, float endSpeed,
                                                qint32 alignSpeed);
    static TSimulatedCurve simulateDeceleration(const TProfileCurve& curve, float startSpeed,
                                                qint32 alignSpeed);

private:
    struct TCollectedSample
    {
        qint32 speed;
        TDateTime time;
    };
    bool loadFile(const QString& path);
    void readGeneralSettings(const TJSONObject& settings);
    static std::vector<std::optional<TProfileCurve>> readCurves(const TJSONObject* array);
    static std::optional<TProfileCurve> curveOf(const std::vector<std::optional<TProfileCurve>>& curves,
                                                qint32 number);

    qint32 measuredSpeed(const TActualValueEntry& sample) const;
    std::vector<TCollectedSample> collectSamples(const TActualValueSamples& samples, TDateTime end,
                                                 TDateTime start) const;
    // The band at a curve point.
    double accelerationLower(const TSimulatedCurve& curve, qint64 point) const;
    double accelerationUpper(const TSimulatedCurve& curve, qint64 point) const;
    double decelerationLower(const TSimulatedCurve& curve, qint64 point) const;
    double decelerationUpper(const TSimulatedCurve& curve, qint64 point) const;
    void judge(qint32 speed, double lower, double upper, TDateTime time);

    bool loaded = false;
    qint32 accSyncSpeedLimit = 0;
    qint32 decSyncSpeedLimit = 0;
    qint32 accMatchSpeedLimit = 0;
    qint32 decMatchSpeedLimit = 0;
    qint32 loSpeedOffset = 0;
    qint32 hiSpeedOffset = 0;
    TProfileMatching accLoMatching;
    TProfileMatching accHiMatching;
    TProfileMatching decLoMatching;
    TProfileMatching decHiMatching;
    // By position; a position whose element cannot be read holds none.
    std::vector<std::optional<TProfileCurve>> accelerationCurves;
    std::vector<std::optional<TProfileCurve>> decelerationCurves;

    std::optional<TProfileCurve> accelerationCurve;
    std::optional<TProfileCurve> decelerationCurve;
    std::vector<qint32> setSpeeds;
    qint32 brakeOffSpeed = 0;
    bool noBraking = false;
    qint32 rotorRadius = 0;
    TSpeedLimits accelerationLimits;
    TSpeedLimits holdLimits;
    TSpeedLimits decelerationLimits;

    qint32 worstDeviation = 0;
    TDateTime worstTime = 0;
};
