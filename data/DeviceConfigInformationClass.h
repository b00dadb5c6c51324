/*
 * Holds one row of the setup-combination catalogue. Each of the fourteen supported-function flags
 * is a private 0/1 byte behind a bool getter and setter pair. Every flag defaults to 0, so a
 * default-built object supports none of them.
 */
#pragma once

#include <QString>
#include <QtGlobal>

// Which set values and functions one setup combination supports; read-only catalogue.
class TDeviceConfigInformation
{
public:
    qint64 ID = 0;
    QString NAME;
    // The largest number of program steps a product of this combination may have.
    qint32 MAX_SETTINGS_STEPS = 0;

    // Each getter treats any nonzero byte as set, so a stored value other than 1 still reads as
    // true; each setter stores only 1 or 0.
    bool hasSlowStart() const { return SLOW_START != 0; }
    void setSlowStart(bool value) { SLOW_START = value ? 1 : 0; }
    bool hasSlowStop() const { return SLOW_STOP != 0; }
    void setSlowStop(bool value) { SLOW_STOP = value ? 1 : 0; }
    bool hasBrakeOff() const { return BRAKE_OFF != 0; }
    void setBrakeOff(bool value) { BRAKE_OFF = value ? 1 : 0; }
    bool hasAceTiming() const { return ACE_TIMING != 0; }
    void setAceTiming(bool value) { ACE_TIMING = value ? 1 : 0; }
    bool hasAtSpeedTimer() const { return AT_SPEED_TIMER != 0; }
    void setAtSpeedTimer(bool value) { AT_SPEED_TIMER = value ? 1 : 0; }
    bool hasTimeInSeconds() const { return TIME_IN_SECONDS != 0; }
    void setTimeInSeconds(bool value) { TIME_IN_SECONDS = value ? 1 : 0; }
    bool hasRunDelay() const { return RUN_DELAY != 0; }
    void setRunDelay(bool value) { RUN_DELAY = value ? 1 : 0; }
    bool hasDeltaTemp() const { return DELTA_TEMP != 0; }
    void setDeltaTemp(bool value) { DELTA_TEMP = value ? 1 : 0; }
    bool hasUnderTemp() const { return UNDER_TEMP != 0; }
    void setUnderTemp(bool value) { UNDER_TEMP = value ? 1 : 0; }
    bool hasOverTemp() const { return OVER_TEMP != 0; }
    void setOverTemp(bool value) { OVER_TEMP = value ? 1 : 0; }
    bool hasHighresRadius() const { return HIGHRES_RADIUS != 0; }
    void setHighresRadius(bool value) { HIGHRES_RADIUS = value ? 1 : 0; }
    bool hasAutoRotorId() const { return AUTO_ROTOR_ID != 0; }
    void setAutoRotorId(bool value) { AUTO_ROTOR_ID = value ? 1 : 0; }
    bool hasSharedDisplay() const { return SHARED_DISPLAY != 0; }
    void setSharedDisplay(bool value) { SHARED_DISPLAY = value ? 1 : 0; }
    bool hasQcRun() const { return QC_RUN != 0; }
    void setQcRun(bool value) { QC_RUN = value ? 1 : 0; }

private:
    // These hold 0 or 1 when written through the setters above.
    quint8 SLOW_START = 0;
    quint8 SLOW_STOP = 0;
    quint8 BRAKE_OFF = 0;
    quint8 ACE_TIMING = 0;
    quint8 AT_SPEED_TIMER = 0;
    quint8 TIME_IN_SECONDS = 0;
    quint8 RUN_DELAY = 0;
    quint8 DELTA_TEMP = 0;
    quint8 UNDER_TEMP = 0;
    quint8 OVER_TEMP = 0;
    quint8 HIGHRES_RADIUS = 0;
    quint8 AUTO_ROTOR_ID = 0;
    quint8 SHARED_DISPLAY = 0;
    quint8 QC_RUN = 0;
};
