#pragma once

#include "data/BucketTypeInformationClass.h"
#include "data/DeviceConfigInformationClass.h"
#include "data/DeviceTypeInformationClass.h"
#include "data/EmulationTypeInformationClass.h"
#include "data/RotorTypeInformationClass.h"
#include "data/SettingsLimitsInformationClass.h"
#include "data/SetupInformationClass.h"
#include "data/SetupTypeInformationClass.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TDatabaseHandler;

// Answers every question about the read-only catalogue of centrifuge setups, and translates
// the setup codes of old import files into catalogue types.
//
// Nothing is cached: every call asks the database at once, so a changed catalogue file is
// seen by the next call.  A lookup that finds nothing returns an empty value (empty text,
// 0, -1 or false) and leaves the database handler's code in the error collector; the
// manager adds no code of its own.  Lists are cleared first and stay empty when the read
// fails.
class TSetupManager
{
public:
    explicit TSetupManager(TDatabaseHandler& handler) : handler(handler) {}

    // Clears the collector, then reads the device, emulation, rotor and bucket types in that
    // order, stopping at the first read that fails; true when all four were read.
    bool loadTypeTables();

    // Empty without asking the database for the ID 0.
    QString getDeviceTypeName(qint64 deviceTypeId) const;
    // The type whose INTERFACE_CONFIG is the character read as one hexadecimal digit; the
    // digit 0 (the network marker) and a character that is no digit name no type.
    QString getDeviceTypeNameByInterfaceCode(QChar digit) const;
    // 0 without asking the database for an empty name.
    qint64 getDeviceTypeId(const QString& name) const;
    // -1 when not found.
    qint32 getDeviceWindowStyle(qint64 deviceTypeId) const;
    bool isFieldbusDeviceType(const QString& deviceTypeName) const;
    bool hasEmulationTypes(qint64 deviceTypeId);
    // In table order; the two lists partition the device types.
    void getFieldbusDeviceTypeNames(QStringList& list);
    void getNetworkDeviceTypeNames(QStringList& list);

    QString getEmulationTypeName(qint64 emulationTypeId) const;
    qint64 getEmulationTypeId(const QString& name) const;
    // The distinct emulation types that some setup type combines with the device type.
    void getEmulationTypeNames(QStringList& list, qint64 deviceTypeId);

    // Empty without asking the database for the ID 0.
    QString getRotorTypeName(qint64 rotorTypeId) const;
    // Empty for the code 0.
    QString getRotorTypeNameByCode(qint32 rotorCode) const;
    qint64 getRotorTypeId(const QString& name) const;
    // -1 when not found.
    qint32 getRotorCode(qint64 rotorTypeId) const;
    // The rotor type of the setup type with that ROTOR_IDENTIFIER; 0 when none.
    qint64 getRotorTypeIdByIdentifier(qint32 rotorIdentifier) const;
    // The distinct rotor types that some setup type combines with the device type.
    void getRotorTypeNames(QStringList& list, qint64 deviceTypeId);

    QString getBucketTypeName(qint64 bucketTypeId) const;
    qint64 getBucketTypeId(const QString& name) const;
    // The distinct bucket types that some setup type combines with the rotor type.
    void getBucketTypeNames(QStringList& list, qint64 rotorTypeId);

    // The setup-based lookups take the first setup type of the setup's device type that
    // also has its emulation, rotor and bucket type, each only where the setup names one:
    // a setup with its device type alone matches that device type's first setup type.

    // False without asking the database when the setup has no device type.
    bool getDeviceConfiguration(const TSetupInformation& setup,
                                TDeviceConfigInformation& configuration) const;
    bool getSettingsLimits(const TSetupInformation& setup, TSettingsLimitsInformation& limits) const;
    // 0 when no setup type matches.
    qint32 getRotorRadius(const TSetupInformation& setup) const;
    // The speed-profile file in the program's profile folder; empty when none matches.
    QString getProfileFileName(const TSetupInformation& setup) const;
    // What network devices receive as their rotor type; 0 when none matches.
    qint32 getRotorIdentifier(const TSetupInformation& setup) const;

    // Old instrument files mark "no setup" with 0xFFFE.
    static bool isLegacySetupCodeUsed(int setupCode);
    // The setup of old product files without a setup code; the emulation type stays.
    void setDefaultLegacySetup(TSetupInformation& setup) const;
    // The types that old files mean by the setup code, 0 where the code names none or the
    // catalogue lacks the name; the emulation type stays.
    void setSetupFromLegacyCode(int setupCode, TSetupInformation& setup) const;
    // The names behind an old setup code from 1 to 29; empty for any other code.
    static QString getLegacyDeviceModelName(int setupCode);
    static QString getLegacyRotorName(int setupCode);
    static QString getLegacyBucketName(int setupCode);

private:
    // A device-type list: emptied, filled with every device type, then the names of those
    // whose road is the one asked for.
    void getDeviceTypeNames(QStringList& list, bool fieldbus);

    TDatabaseHandler& handler;
    // Working storage of the list operations: each call empties and refills the one it needs.
    TDeviceTypesDataArray deviceTypes;
    TEmulationTypesDataArray emulationTypes;
    TRotorTypesDataArray rotorTypes;
    TBucketTypesDataArray bucketTypes;
};

// Created with the program's single objects, released by the main window's close handler.
extern TSetupManager* SetupManager;
