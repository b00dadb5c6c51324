#pragma once

#include "comm/ActualValueFileClass.h"
#include "comm/ProfileValidatorClass.h"

#include <cmath>

// What a network centrifuge does in a run: it stands, turns up along its acceleration curve
// to the set speed, holds it for the run time (counted from the run start, or from reaching
// the set speed with the at-speed timer), brakes along its deceleration curve and stands
// again.  The factors make the drive turn up or brake faster than its curve says.
struct TNetworkRunShape
{
    TDateTime start = 0;
    int standingBefore = 60; // seconds from the process start to the run start
    qint32 setSpeed = 4000;
    int runTime = 300; // seconds
    bool atSpeedTimer = false;
    int standingAfter = 60; // seconds from the run end to the process end
    qint64 temperature = 22;
    double accelerationFactor = 1;
    double decelerationFactor = 1;
};

// The run's samples, one a second from the process start, with the moments the checks look
// for: the sample before the first one at the set speed, the last one at the set speed and
// the first standing one after the braking.
struct TNetworkRun
{
    TActualValueSamples samples;
    TDateTime runStart = 0;
    TDateTime setSpeedReached = 0;
    TDateTime holdEnd = 0;
    TDateTime runEnd = 0;

    TDateTime processEnd() const { return samples.back().time; }
};

// The drive is integrated in steps of 20 ms in double precision, apart from the checks' own
// simulation of the curves in steps of 25 ms in single precision.
inline TNetworkRun simulateNetworkRun(const TProfileCurve& acceleration, const TProfileCurve& deceleration,
                                      const TNetworkRunShape& shape)
{
    constexpr int stepsPerSecond = 50;
    constexpr double stepsPerCurveSecond = 40; // the curves give rpm per 25 ms
    enum class Phase
    {
        Standing,
        Accelerating,
        Holding,
        Braking,
        Stopped
    };
    TNetworkRun run;
    const auto timeOf = [&](double second) { return shape.start + second / 86400; };
    Phase phase = Phase::Standing;
    double speed = 0;
    double holdEndSecond = 0;
    int standingSamples = 0;
    // A curve that never ends its run ends the sampling after two hours.
    for (int second = 0; standingSamples <= shape.standingAfter && second < 7200; ++second) {
        for (int step = 0; step < stepsPerSecond && second > 0; ++step) {
            const double t = second - 1 + double(step) / stepsPerSecond;
            if (phase == Phase::Accelerating) {
                speed += stepsPerCurveSecond * acceleration.accelerationStep(float(speed)) *
                         shape.accelerationFactor / stepsPerSecond;
                if (speed >= shape.setSpeed) {
                    speed = shape.setSpeed;
                    phase = Phase::Holding;
                    holdEndSecond = (shape.atSpeedTimer ? t : shape.standingBefore) + shape.runTime;
                }
            } else if (phase == Phase::Holding && t >= holdEndSecond) {
                phase = Phase::Braking;
            }
            if (phase == Phase::Braking) {
                speed += stepsPerCurveSecond * deceleration.decelerationStep(float(speed)) *
                         shape.decelerationFactor / stepsPerSecond;
                if (speed < 0.5) {
                    speed = 0;
                    phase = Phase::Stopped;
                }
            }
        }
        TActualValueEntry sample;
        sample.time = timeOf(second);
        sample.rpm = std::lround(speed);
        sample.temperature = shape.temperature;
        if (second == shape.standingBefore) {
            phase = Phase::Accelerating;
            run.runStart = sample.time;
        }
        if (*sample.rpm >= shape.setSpeed && run.setSpeedReached == 0)
            run.setSpeedReached = run.samples.back().time;
        if (*sample.rpm >= shape.setSpeed - 15)
            run.holdEnd = sample.time;
        if (phase == Phase::Stopped && standingSamples++ == 0)
            run.runEnd = sample.time;
        run.samples.push_back(sample);
    }
    return run;
}
