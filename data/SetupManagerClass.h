#pragma once

#include "data/BucketTypeInformationClass.h"
#include "data/CollectedErrorsClass.h"
#include "data/DeviceConfigInformationClass.h"
#include "data/DeviceTypeInformationClass.h"
#include "data/EmulationTypeInformationClass.h"
#include "data/ReadOutcomesClass.h"
#include "data/RotorTypeInformationClass.h"
#include "data/SettingsLimitsInformationClass.h"
#include "data/SetupInformationClass.h"
#include "data/SetupTypeInformationClass.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <map>
#include <optional>
#include <tuple>

class TCatalogueTables;
class TDatabaseHandler;

// Answers every question about the read-only catalogue of centrifuge setups, and translates
// the setup codes of old import files into catalogue types.
//
// The program never writes the catalogue, so every answer the database gave, "not found"
// included, is kept and given again without a read until the catalogue is loaded anew (the
// boot, and the database opened on another file).  The load asks ahead what the windows and
// the runs ask: every lookup by a type's own ID, name or code, the types combined with each
// device and rotor type, and the setup type, device configuration and limits of every setup
// type.  A question asked later that
// the load did not answer is read then, without waiting for another connection's lock.
//
// A lookup that finds nothing returns an empty value (empty text, 0, -1 or false) and leaves
// the database handler's code in the error collector; the manager adds no code of its own.
// A read that failed (another connection's lock, an I/O error) returns the same empty value
// but leaves a code of the failure, is not kept, and is asked again next time; a window
// tells them apart by readOutcomes().  Lists are cleared first and stay empty when the read
// fails.
class TSetupManager
{
public:
    explicit TSetupManager(TDatabaseHandler& handler) : handler(handler) {}

    // Clears the collector, then reads the device, emulation, rotor and bucket types in that
    // order, stopping at the first read that fails; true when all four were read.  Then asks
    // ahead (above); a failure there fails the load too.  What was kept is replaced only by
    // a load that succeeded: a failed one leaves the answers as they were.  Its reads wait
    // for another connection's lock as the handler's other callers do.
    bool loadTypeTables();

    // How the lookups' reads fared: whether the answers since a mark came from the database.
    const TReadOutcomes& readOutcomes() const { return outcomes; }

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
    bool hasEmulationTypes(qint64 deviceTypeId) const;
    // In table order; the two lists partition the device types.
    void getFieldbusDeviceTypeNames(QStringList& list) const;
    void getNetworkDeviceTypeNames(QStringList& list) const;

    QString getEmulationTypeName(qint64 emulationTypeId) const;
    qint64 getEmulationTypeId(const QString& name) const;
    // The distinct emulation types that some setup type combines with the device type; none
    // without asking the database for the ID 0 (no type chosen yet), as for the next two.
    void getEmulationTypeNames(QStringList& list, qint64 deviceTypeId) const;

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
    void getRotorTypeNames(QStringList& list, qint64 deviceTypeId) const;

    QString getBucketTypeName(qint64 bucketTypeId) const;
    qint64 getBucketTypeId(const QString& name) const;
    // The distinct bucket types that some setup type combines with the rotor type.
    void getBucketTypeNames(QStringList& list, qint64 rotorTypeId) const;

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
    // An answer as the database gave it, with the codes it left.
    template <class TValue>
    struct TAnswer
    {
        TValue value;
        TCollectedErrors codes;
    };
    template <class TKey, class TValue>
    using TAnswers = std::map<TKey, TAnswer<TValue>>;

    // A question by key: its record's key fields, of which the catalogue takes the first given.
    using TDeviceTypeKey = std::tuple<qint64, QString, qint32>;
    using TEmulationTypeKey = std::tuple<qint64, QString>;
    using TRotorTypeKey = std::tuple<qint64, QString, QString, qint32>;
    using TBucketTypeKey = std::tuple<qint64, QString, QString>;
    using TSetupTypeKey = std::tuple<qint64, qint32, qint64, qint64, qint64, qint64>;
    // A setup's device, emulation, rotor and bucket type.
    using TSetupKey = std::array<qint64, 4>;

    // The kept answer to the question, replayed with its codes, else the database's, kept
    // when it gave one.
    template <class TKey, class TValue, class TRead>
    TValue ask(TAnswers<TKey, TValue>& kept, const TKey& key, TRead read) const;
    // The record that the catalogue's lookup finds by the key's first given field, or none.
    template <class TRecord, class TKey>
    std::optional<TRecord> find(TAnswers<TKey, std::optional<TRecord>>& kept, const TRecord& key,
                                bool (TCatalogueTables::*lookUp)(TRecord&)) const;
    // The names of the types that the setup types combine with the one of the key ID.
    template <class TKey, class TRecord>
    QStringList combined(TAnswers<qint64, QStringList>& kept,
                         bool (TCatalogueTables::*read)(const TKey&, TOwnedRecords<TRecord>&), qint64 keyId) const;
    // The record of the first setup type that the setup matches; false when there is none,
    // and the record is left as it was.
    template <class TRecord>
    bool findOfSetup(TAnswers<TSetupKey, std::optional<TRecord>>& kept, const TSetupInformation& setup,
                     bool (TCatalogueTables::*lookUp)(const TSetupInformation&, TRecord&),
                     TRecord& record) const;
    // The record the key finds, or none.
    std::optional<TDeviceTypeInformation> deviceType(const TDeviceTypeInformation& key) const;
    std::optional<TEmulationTypeInformation> emulationType(const TEmulationTypeInformation& key) const;
    std::optional<TRotorTypeInformation> rotorType(const TRotorTypeInformation& key) const;
    std::optional<TBucketTypeInformation> bucketType(const TBucketTypeInformation& key) const;
    std::optional<TSetupTypeInformation> setupType(const TSetupTypeInformation& key) const;
    std::optional<TSetupTypeInformation> setupTypeOf(const TSetupInformation& setup) const;
    // The kept device types; none when they cannot be read.
    const TDeviceTypesDataArray* allDeviceTypes() const;
    // The names of the device types of one road.
    void getDeviceTypeNames(QStringList& list, bool fieldbus) const;
    static TDeviceTypeKey keyOf(const TDeviceTypeInformation& key);
    static TEmulationTypeKey keyOf(const TEmulationTypeInformation& key);
    static TRotorTypeKey keyOf(const TRotorTypeInformation& key);
    static TBucketTypeKey keyOf(const TBucketTypeInformation& key);
    static TSetupTypeKey keyOf(const TSetupTypeInformation& key);
    static TSetupKey keyOf(const TSetupInformation& setup);
    // The four type tables read whole: each of their rows answers the lookups by its own
    // keys.  The rotor types go to `rotors`.
    bool keepTypeTables(TRotorTypesDataArray& rotors);
    // What the windows and the runs ask that the type tables do not answer.
    bool askAhead(const TRotorTypesDataArray& rotors);
    // What they ask of one setup type; true when the database answered all of it.
    bool askAheadOfSetupType(const TSetupTypeInformation& row);
    // Every kept answer, for a load to replace together.
    auto keptAnswers();
    // Reads, counting the outcome; true when the database answered.
    template <class TRead>
    bool readCounted(TRead read) const;

    TDatabaseHandler& handler;
    // Set while the load reads: then a read waits for a lock as long as the handler's callers
    // do.  A later question must not stall the window or the run that asks it.
    bool loading = false;
    mutable TReadOutcomes outcomes;
    mutable std::optional<TDeviceTypesDataArray> deviceTypes;
    mutable TAnswers<TDeviceTypeKey, std::optional<TDeviceTypeInformation>> deviceTypeAnswers;
    mutable TAnswers<TEmulationTypeKey, std::optional<TEmulationTypeInformation>> emulationTypeAnswers;
    mutable TAnswers<TRotorTypeKey, std::optional<TRotorTypeInformation>> rotorTypeAnswers;
    mutable TAnswers<TBucketTypeKey, std::optional<TBucketTypeInformation>> bucketTypeAnswers;
    mutable TAnswers<TSetupTypeKey, std::optional<TSetupTypeInformation>> setupTypeAnswers;
    mutable TAnswers<qint64, QStringList> emulationNamesOfDevice;
    mutable TAnswers<qint64, QStringList> rotorNamesOfDevice;
    mutable TAnswers<qint64, QStringList> bucketNamesOfRotor;
    mutable TAnswers<TSetupKey, std::optional<TDeviceConfigInformation>> configurations;
    mutable TAnswers<TSetupKey, std::optional<TSettingsLimitsInformation>> settingsLimits;
};

// Created with the program's single objects, released by the main window's close handler.
extern TSetupManager* SetupManager;
