#pragma once

#include "comm/ErrorInformationClass.h"
#include "data/SettingsInformationClass.h"

#include <QString>
#include <QtGlobal>

// What a network centrifuge last reported of itself: who and what runs on it, its
// operating state, its actual and set values and its active error.  The device windows
// work on a copy (TRealtimeDataManager::getDeviceStatus).
class TStatusInformation
{
public:
    // -1: none reported yet; 0: the device reported none.
    qint64 userId = -1;
    qint64 programId = -1;
    qint64 rotorTypeId = -1;
    qint64 profileSetId = -1;
    // One set bit names the operating state (ready, accelerating, lid open, ...).
    qint32 state = 0;
    // Step records used as value carriers: speed or RCF, run time or ACE value,
    // temperature, profiles, brake-off speed and their flags.
    TSettingsInformation actualValues;
    TSettingsInformation setValues;
    TErrorInformation error;
    QString deviceName;
    bool powerDown = false;
    bool syncModeAvailable = false;

    void assign(const TStatusInformation& source) { *this = source; }
};
