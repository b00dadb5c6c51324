#pragma once

#include <QString>
#include <QtGlobal>

// One allowed combination of device, emulation, rotor and bucket type.  The order of the
// four type references is the table's, not the one of a product's setup.
class TSetupTypeInformation
{
public:
    qint64 ID = 0;
    qint64 DEVICETYPE_ID = 0;
    qint64 EMULATIONTYPE_ID = 0;
    qint64 ROTORTYPE_ID = 0;
    qint64 BUCKETTYPE_ID = 0;
    qint64 CONFIGURATION_ID = 0;
    qint64 SETTINGS_LIMITS_ID = 0;
    // The rotor type number that network devices receive.
    qint32 ROTOR_IDENTIFIER = 0;
    qint32 ROTOR_RADIUS = 0;
    // File name of the combination's speed profile.
    QString PROFILE_DATA;
};
