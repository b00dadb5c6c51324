#pragma once

#include "data/BucketTypeInformationClass.h"
#include "data/DeviceConfigInformationClass.h"
#include "data/DeviceTypeInformationClass.h"
#include "data/EmulationTypeInformationClass.h"
#include "data/RotorTypeInformationClass.h"
#include "data/SettingsLimitsInformationClass.h"
#include "data/SetupInformationClass.h"
#include "data/SetupTypeInformationClass.h"
#include "data/SqliteConnectionClass.h"

#include <QString>
#include <vector>

class TDatabaseHandler;

// The database handler's lookups in the read-only catalogue tables: by key, as whole lists,
// and through the setup types.  A view on the handler, cheap to make for each call.
//
// Every operation clears the error collector first and returns whether it stayed empty; a
// lookup that fails leaves the caller's record unchanged.  Lists are filled only when the
// query has rows, and then hold exactly them (after a read failure, the rows read before it).
class TCatalogueTables
{
public:
    explicit TCatalogueTables(TDatabaseHandler& handler) : handler(handler) {}

    // The first row matching the first key the record holds: ID (not 0), then NAME (not
    // empty), then INTERFACE_CONFIG (not 0).
    bool getDeviceType(TDeviceTypeInformation& record);
    // ID, then NAME.
    bool getEmulationType(TEmulationTypeInformation& record);
    // ID, NAME, ORDER_NUMBER (not empty), then ROTOR_CODE (not 0).
    bool getRotorType(TRotorTypeInformation& record);
    // ID, NAME, then ORDER_NUMBER.
    bool getBucketType(TBucketTypeInformation& record);

    bool getDeviceTypes(TDeviceTypesDataArray& list);
    bool getEmulationTypes(TEmulationTypesDataArray& list);
    bool getRotorTypes(TRotorTypesDataArray& list);
    bool getBucketTypes(TBucketTypesDataArray& list);
    bool getSetupTypes(TOwnedRecords<TSetupTypeInformation>& list);

    // The distinct types that the setup types combine with the given one (by its ID).
    bool getRotorTypesOfDevice(const TDeviceTypeInformation& deviceType, TRotorTypesDataArray& list);
    bool getEmulationTypesOfDevice(const TDeviceTypeInformation& deviceType, TEmulationTypesDataArray& list);
    bool getBucketTypesOfRotor(const TRotorTypeInformation& rotorType, TBucketTypesDataArray& list);

    // By ID when not 0, else by ROTOR_IDENTIFIER when not 0, else by the combination: the
    // device type always, the emulation, rotor and bucket type each only when not 0.
    bool getSetupType(TSetupTypeInformation& record);
    // Through the first setup type matching the setup: its device type always, its
    // emulation, rotor and bucket type each only when not 0.
    bool getDeviceConfiguration(const TSetupInformation& setup, TDeviceConfigInformation& configuration);
    bool getSettingsLimits(const TSetupInformation& setup, TSettingsLimitsInformation& limits);

private:
    struct SearchKey
    {
        const char* column;
        TSqlValue value;
        bool given;
    };
    struct Condition
    {
        QString text;
        TSqlParams params;
    };

    template <class TRecord>
    bool lookUp(TRecord& record, const std::vector<SearchKey>& keys);
    template <class TRecord>
    bool getAll(TOwnedRecords<TRecord>& list);
    template <class TRecord>
    bool getThroughSetupTypes(const char* joinColumn, const char* keyColumn, qint64 id,
                              TOwnedRecords<TRecord>& list);
    template <class TRecord>
    bool getOfSetup(const char* joinColumn, const TSetupInformation& setup, TRecord& record);
    template <class TRecord>
    bool readFirst(const QString& sql, const TSqlParams& params, TRecord& record);
    // The list reader of one table: its table check, then the rows of the SELECT.
    template <class TRecord>
    bool readRows(const QString& sql, const TSqlParams& params, std::vector<TRecord>& rows);

    static Condition matchSetup(qint64 deviceTypeId, qint64 emulationTypeId, qint64 rotorTypeId,
                                qint64 bucketTypeId);

    TDatabaseHandler& handler;
};
