#pragma once

#include <QtGlobal>

// The allowed range of each set value of one setup combination, as minimum/maximum pairs.
class TSettingsLimitsInformation
{
public:
    qint64 ID = 0;
    qint32 MIN_BSL = 0; // acceleration
    qint32 MAX_BSL = 0;
    qint32 MIN_BRK = 0; // deceleration
    qint32 MAX_BRK = 0;
    qint32 MIN_RPM = 0;
    qint32 MAX_RPM = 0;
    qint32 MIN_RCF = 0;
    qint32 MAX_RCF = 0;
    qint32 MIN_TIM = 0; // run time
    qint32 MAX_TIM = 0;
    qint32 MIN_ACE = 0;
    qint32 MAX_ACE = 0;
    qint32 MIN_TMP = 0; // temperature
    qint32 MAX_TMP = 0;
    qint32 MIN_DEL = 0; // delay
    qint32 MAX_DEL = 0;
    qint32 MIN_DLT = 0; // temperature delta
    qint32 MAX_DLT = 0;
    qint32 MIN_OTP = 0; // over-temperature
    qint32 MAX_OTP = 0;
    qint32 MIN_UTP = 0; // under-temperature
    qint32 MAX_UTP = 0;
    qint32 MIN_BOS = 0; // brake-off speed
    qint32 MAX_BOS = 0;
};
