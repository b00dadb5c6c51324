#pragma once

#include "data/RecordArrays.h"
#include "data/RecordFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>

// One program step of a product.
class TSettingsInformation
{
public:
    qint64 ID = 0;
    qint32 ACCELERATION = 0; // acceleration profile number
    qint32 DECELERATION = 0; // brake profile number
    qint32 SPEED_RPM = 0;
    qint32 SPEED_RCF = 0;
    qint32 RUNTIME = 0;
    // Upper 16 bits: the mantissa in hundredths; lower 16 bits: the decimal exponent.
    quint32 ACE_VALUE = 0;
    qint32 DELAY = 0;
    qint32 TEMPERATURE = 0;
    qint32 DELTA_TEMP = 0;
    qint32 UNDER_TEMP = 0;
    qint32 OVER_TEMP = 0;
    qint32 BRAKE_OFF = 0; // brake-off speed
    // ID of the following step of the same product; 0 for the last.
    qint64 NEXT_STEP = 0;
    QString FINGERPRINT;

    bool isSlowStartActive() const { return SLOW_START_ACTIVE != 0; }
    void setSlowStartActive(bool value) { SLOW_START_ACTIVE = value ? 1 : 0; }
    bool isSlowStopActive() const { return SLOW_STOP_ACTIVE != 0; }
    void setSlowStopActive(bool value) { SLOW_STOP_ACTIVE = value ? 1 : 0; }
    // The step runs by RCF instead of rpm.
    bool isRcfValueActive() const { return RCF_VALUE_ACTIVE != 0; }
    void setRcfValueActive(bool value) { RCF_VALUE_ACTIVE = value ? 1 : 0; }
    // The step ends by ACE value instead of run time.
    bool isAceValueActive() const { return ACE_VALUE_ACTIVE != 0; }
    void setAceValueActive(bool value) { ACE_VALUE_ACTIVE = value ? 1 : 0; }
    bool isHoldModeActive() const { return HOLD_MODE_ACTIVE != 0; }
    void setHoldModeActive(bool value) { HOLD_MODE_ACTIVE = value ? 1 : 0; }
    // The run time counts from reaching speed.
    bool isAtSpeedTimerActive() const { return AT_SPEED_TIMER_ACTIVE != 0; }
    void setAtSpeedTimerActive(bool value) { AT_SPEED_TIMER_ACTIVE = value ? 1 : 0; }
    bool isDelayActive() const { return DELAY_ACTIVE != 0; }
    void setDelayActive(bool value) { DELAY_ACTIVE = value ? 1 : 0; }
    bool isDeltaTempActive() const { return DELTA_TEMP_ACTIVE != 0; }
    void setDeltaTempActive(bool value) { DELTA_TEMP_ACTIVE = value ? 1 : 0; }
    bool isUnderTempActive() const { return UNDER_TEMP_ACTIVE != 0; }
    void setUnderTempActive(bool value) { UNDER_TEMP_ACTIVE = value ? 1 : 0; }
    bool isOverTempActive() const { return OVER_TEMP_ACTIVE != 0; }
    void setOverTempActive(bool value) { OVER_TEMP_ACTIVE = value ? 1 : 0; }
    bool isBrakeOffActive() const { return BRAKE_OFF_ACTIVE != 0; }
    void setBrakeOffActive(bool value) { BRAKE_OFF_ACTIVE = value ? 1 : 0; }

    void clear() { *this = TSettingsInformation(); }
    void assign(const TSettingsInformation& other) { *this = other; }
    std::unique_ptr<TSettingsInformation> clone() const
    {
        return std::make_unique<TSettingsInformation>(*this);
    }

    // The set values, then the flags, in field order, which is also the order of their
    // columns.
    static const std::array<TNumberField<TSettingsInformation>, 12> valueFields;
    static const std::array<TFlagField<TSettingsInformation>, 11> flagFields;

    // The set values and flags only: two steps that differ in their place in a chain
    // (ID, NEXT_STEP) or in FINGERPRINT are equal.
    bool isEqual(const TSettingsInformation& other) const;
    // Appends to the list; true when it added no line.
    bool getChanges(const TSettingsInformation& other, QStringList& list) const;
    void writeFingerprintData(QByteArray& stream) const;

private:
    // Calls visit(key, mine, other) for each set value and flag in field order.
    template <class TVisit>
    void forEachSetting(const TSettingsInformation& other, TVisit&& visit) const;

    quint8 SLOW_START_ACTIVE = 0;
    quint8 SLOW_STOP_ACTIVE = 0;
    quint8 RCF_VALUE_ACTIVE = 0;
    quint8 ACE_VALUE_ACTIVE = 0;
    quint8 HOLD_MODE_ACTIVE = 0;
    quint8 AT_SPEED_TIMER_ACTIVE = 0;
    quint8 DELAY_ACTIVE = 0;
    quint8 DELTA_TEMP_ACTIVE = 0;
    quint8 UNDER_TEMP_ACTIVE = 0;
    quint8 OVER_TEMP_ACTIVE = 0;
    quint8 BRAKE_OFF_ACTIVE = 0;
};

using TSettingsDataArray = TOwnedRecords<TSettingsInformation>;
