#pragma once

#include <QtGlobal>

// The steps of the fieldbus run cycle, the record's `cycleStep`.  Steps 4, 12 and 13 are
// never entered.
namespace CycleStep {
inline constexpr qint32 switchedOff = 0;
inline constexpr qint32 loadingUser = 1;
inline constexpr qint32 product = 2;
inline constexpr qint32 bags = 3;
inline constexpr qint32 ready = 5;
inline constexpr qint32 processStarted = 6;
inline constexpr qint32 accelerating = 7;
inline constexpr qint32 holding = 8;
inline constexpr qint32 braking = 9;
inline constexpr qint32 stopped = 10;
inline constexpr qint32 noRecording = 11;
inline constexpr qint32 qcRunWithBags = 14;
inline constexpr qint32 endCode = 15;
inline constexpr qint32 unloadingUser = 16;
inline constexpr qint32 runResult = 17;
inline constexpr qint32 bagResult = 18;
inline constexpr qint32 locked = 19;
inline constexpr qint32 qcReady = 20;
inline constexpr qint32 qcStarted = 21;
inline constexpr qint32 qcTurning = 22;
inline constexpr qint32 qcStopped = 23;
inline constexpr qint32 scheduleFailure = 24;
// The poll replaces any step above this one.
inline constexpr qint32 lastStep = 26;

// Every new run begins with the loading user where the configuration logs one.
inline constexpr qint32 firstStep(bool logLoadingUser)
{
    return logLoadingUser ? loadingUser : product;
}
} // namespace CycleStep

// The run error kinds that the fieldbus run processing raises or reads by name: indices of
// the record's `runErrorKinds`.
namespace RunErrorKind {
inline constexpr int phase1Time = 0;
inline constexpr int phase1Temperature = 1;
inline constexpr int speed = 2;
inline constexpr int phase2Temperature = 3;
inline constexpr int phase3Time = 4;
inline constexpr int phase3Temperature = 5;
inline constexpr int runTime = 6;
inline constexpr int setValuesInvalid = 7;
inline constexpr int noCentrifugation = 8;
inline constexpr int switchedOffWhileRecording = 9;
inline constexpr int productNotAllowed = 10;
inline constexpr int rotorNotAllowed = 11;
inline constexpr int pretemperature = 13;
inline constexpr int resetWhileRecording = 14;
inline constexpr int operatorStop = 15;
inline constexpr int operatorStandStill = 16;
inline constexpr int operatorRestart = 17;
inline constexpr int noAccelerationProfile = 18;
inline constexpr int noBrakingProfile = 19;
inline constexpr int undocumentedRun = 20;
// The device errors of status word 2.
inline constexpr int lidLockError = 50;
inline constexpr int imbalance = 51;
inline constexpr int setSpeedAboveMaximum = 52;
inline constexpr int overTemperature = 53;

// Kinds up to this one become run reviews of the finished run.
inline constexpr int lastReview = runTime;
// The device's own errors, which become run errors.
inline constexpr int firstDeviceError = 22;
inline constexpr int lastDeviceError = 53;
} // namespace RunErrorKind

// The final state of a finished run.
namespace FinalState {
inline constexpr qint32 regular = 1;
inline constexpr qint32 deviceError = 2;
inline constexpr qint32 operatorStop = 3;
} // namespace FinalState
