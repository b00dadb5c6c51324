#include "data/SetupManagerClass.h"

#include "data/CatalogueTablesClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/HexDigits.h"

#include <iterator>
#include <type_traits>

TSetupManager* SetupManager = nullptr;

namespace {

// The catalogue's key lookup for each record class, so that one helper serves them all.
bool lookUp(TCatalogueTables& catalogue, TDeviceTypeInformation& record)
{
    return catalogue.getDeviceType(record);
}

bool lookUp(TCatalogueTables& catalogue, TEmulationTypeInformation& record)
{
    return catalogue.getEmulationType(record);
}

bool lookUp(TCatalogueTables& catalogue, TRotorTypeInformation& record)
{
    return catalogue.getRotorType(record);
}

bool lookUp(TCatalogueTables& catalogue, TBucketTypeInformation& record)
{
    return catalogue.getBucketType(record);
}

bool lookUp(TCatalogueTables& catalogue, TSetupTypeInformation& record)
{
    return catalogue.getSetupType(record);
}

// One field of the row that the key record finds, or the value that stands for "not found".
template <class TRecord, class TValue>
TValue fieldOf(TDatabaseHandler& handler, TRecord key, TValue TRecord::*field,
               std::type_identity_t<TValue> notFound)
{
    TCatalogueTables catalogue(handler);
    return lookUp(catalogue, key) ? key.*field : notFound;
}

template <class TRecord>
TRecord withId(qint64 id)
{
    TRecord key;
    key.ID = id;
    return key;
}

template <class TRecord>
TRecord withName(const QString& name)
{
    TRecord key;
    key.NAME = name;
    return key;
}

// The setup types a setup matches: its device type always, the others where it has them.
TSetupTypeInformation withSetup(const TSetupInformation& setup)
{
    TSetupTypeInformation key;
    key.DEVICETYPE_ID = setup.DEVICETYPE_ID;
    key.EMULATIONTYPE_ID = setup.EMULATIONTYPE_ID;
    key.ROTORTYPE_ID = setup.ROTORTYPE_ID;
    key.BUCKETTYPE_ID = setup.BUCKETTYPE_ID;
    return key;
}

// The distinct types that the setup types combine with the one of the key ID, read into
// the working list; a failed read gives no names rather than part of them.
template <class TKey, class TRecord>
void readCombinedNames(TDatabaseHandler& handler,
                       bool (TCatalogueTables::*read)(const TKey&, TOwnedRecords<TRecord>&), qint64 keyId,
                       TOwnedRecords<TRecord>& records, QStringList& list)
{
    list.clear();
    records.clear();
    TCatalogueTables catalogue(handler);
    if (!(catalogue.*read)(withId<TKey>(keyId), records))
        return;
    for (const auto& record : records)
        list << record->NAME;
}

// The catalogue names by which old product and instrument files name a setup; "" for none.
struct LegacySetup
{
    const char* deviceType;
    const char* rotorType;
    const char* bucketType;
};

constexpr int firstLegacySetupCode = 1;
constexpr int noLegacySetupCode = 0xFFFE;

constexpr LegacySetup legacySetups[] = {
    {"Velocor K2", "3151", ""},     {"Velocor K2", "3153", ""},     {"Velocor K2", "3155", ""},
    {"Velocor K2", "3157", "8207"}, {"Velocor K2", "3157", "8209"}, {"Velocor K2", "3159", "8211"},
    {"Velocor K2", "3159", "8207"}, {"Velocor K2", "3159", "8209"}, {"Velocor K2", "3161", ""},
    {"Velocor K2", "3163", ""},     {"Velocor K4", "3149", "8213"}, {"Velocor K4", "3149", "8215"},
    {"Velocor K4", "3149", "8217"}, {"Velocor K4", "3149", "8205"}, {"Velocor K4", "3149", "8219"},
    {"Velocor K4", "3149", "8221"}, {"Velocor K4", "3149", "8223"}, {"Velocor K7", "3149", "8213"},
    {"Velocor K7", "3149", "8215"}, {"Velocor K7", "3149", "8217"}, {"Velocor K7", "3149", "8205"},
    {"Velocor K7", "3149", "8219"}, {"Velocor K7", "3149", "8221"}, {"Velocor K7", "3149", "8223"},
    {"Tarvex S", "RX-A1", ""},      {"Tarvex S", "RX-B2", ""},      {"Tarvex S", "RX-C3", ""},
    {"Tarvex L", "RX-D4", ""},      {"Tarvex X", "RX-E5", ""},
};

// Old product files without a setup code were all made for this one.
constexpr LegacySetup defaultLegacySetup = {"Velocor K4", "3149", "8205"};

// Every other code names nothing.
constexpr LegacySetup noLegacySetup = {"", "", ""};

// The code comes from an old import file: it is compared before anything is computed
// with it.
const LegacySetup& legacySetupOf(int setupCode)
{
    if (setupCode < firstLegacySetupCode || setupCode >= firstLegacySetupCode + int(std::size(legacySetups)))
        return noLegacySetup;
    return legacySetups[setupCode - firstLegacySetupCode];
}

void setTypesByName(const TSetupManager& manager, const LegacySetup& names, TSetupInformation& setup)
{
    // A type the names leave out is none; it is not looked for.
    const auto idOf = [&manager](const char* name, qint64 (TSetupManager::*getId)(const QString&) const) {
        return *name != '\0' ? (manager.*getId)(QString::fromLatin1(name)) : 0;
    };
    setup.DEVICETYPE_ID = idOf(names.deviceType, &TSetupManager::getDeviceTypeId);
    setup.ROTORTYPE_ID = idOf(names.rotorType, &TSetupManager::getRotorTypeId);
    setup.BUCKETTYPE_ID = idOf(names.bucketType, &TSetupManager::getBucketTypeId);
}

} // namespace

bool TSetupManager::loadTypeTables()
{
    ProgramErrorHandler->clearErrors();
    deviceTypes.clear();
    emulationTypes.clear();
    rotorTypes.clear();
    bucketTypes.clear();
    TCatalogueTables catalogue(handler);
    return catalogue.getDeviceTypes(deviceTypes) && catalogue.getEmulationTypes(emulationTypes) &&
           catalogue.getRotorTypes(rotorTypes) && catalogue.getBucketTypes(bucketTypes);
}

QString TSetupManager::getDeviceTypeName(qint64 deviceTypeId) const
{
    if (deviceTypeId == 0)
        return {};
    return fieldOf(handler, withId<TDeviceTypeInformation>(deviceTypeId), &TDeviceTypeInformation::NAME, {});
}

QString TSetupManager::getDeviceTypeNameByInterfaceCode(QChar digit) const
{
    // Without a digit there is nothing to look for, as with the network marker 0.
    const int value = hexDigitValue(digit.toLatin1());
    TDeviceTypeInformation key;
    key.INTERFACE_CONFIG = value < 0 ? 0 : value;
    return fieldOf(handler, key, &TDeviceTypeInformation::NAME, {});
}

qint64 TSetupManager::getDeviceTypeId(const QString& name) const
{
    if (name.isEmpty())
        return 0;
    return fieldOf(handler, withName<TDeviceTypeInformation>(name), &TDeviceTypeInformation::ID, 0);
}

qint32 TSetupManager::getDeviceWindowStyle(qint64 deviceTypeId) const
{
    return fieldOf(handler, withId<TDeviceTypeInformation>(deviceTypeId),
                   &TDeviceTypeInformation::WINDOW_STYLE, -1);
}

bool TSetupManager::isFieldbusDeviceType(const QString& deviceTypeName) const
{
    if (deviceTypeName.isEmpty())
        return false;
    return fieldOf(handler, withName<TDeviceTypeInformation>(deviceTypeName),
                   &TDeviceTypeInformation::INTERFACE_CONFIG, 0) != 0;
}

bool TSetupManager::hasEmulationTypes(qint64 deviceTypeId)
{
    emulationTypes.clear();
    return TCatalogueTables(handler).getEmulationTypesOfDevice(withId<TDeviceTypeInformation>(deviceTypeId),
                                                               emulationTypes) &&
           !emulationTypes.empty();
}

void TSetupManager::getFieldbusDeviceTypeNames(QStringList& list)
{
    getDeviceTypeNames(list, true);
}

void TSetupManager::getNetworkDeviceTypeNames(QStringList& list)
{
    getDeviceTypeNames(list, false);
}

void TSetupManager::getDeviceTypeNames(QStringList& list, bool fieldbus)
{
    list.clear();
    deviceTypes.clear();
    if (!TCatalogueTables(handler).getDeviceTypes(deviceTypes))
        return;
    for (const auto& deviceType : deviceTypes) {
        if ((deviceType->INTERFACE_CONFIG != 0) == fieldbus)
            list << deviceType->NAME;
    }
}

QString TSetupManager::getEmulationTypeName(qint64 emulationTypeId) const
{
    return fieldOf(handler, withId<TEmulationTypeInformation>(emulationTypeId),
                   &TEmulationTypeInformation::NAME, {});
}

qint64 TSetupManager::getEmulationTypeId(const QString& name) const
{
    return fieldOf(handler, withName<TEmulationTypeInformation>(name), &TEmulationTypeInformation::ID, 0);
}

void TSetupManager::getEmulationTypeNames(QStringList& list, qint64 deviceTypeId)
{
    readCombinedNames(handler, &TCatalogueTables::getEmulationTypesOfDevice, deviceTypeId, emulationTypes,
                      list);
}

QString TSetupManager::getRotorTypeName(qint64 rotorTypeId) const
{
    if (rotorTypeId == 0)
        return {};
    return fieldOf(handler, withId<TRotorTypeInformation>(rotorTypeId), &TRotorTypeInformation::NAME, {});
}

QString TSetupManager::getRotorTypeNameByCode(qint32 rotorCode) const
{
    TRotorTypeInformation key;
    key.ROTOR_CODE = rotorCode;
    return fieldOf(handler, key, &TRotorTypeInformation::NAME, {});
}

qint64 TSetupManager::getRotorTypeId(const QString& name) const
{
    return fieldOf(handler, withName<TRotorTypeInformation>(name), &TRotorTypeInformation::ID, 0);
}

qint32 TSetupManager::getRotorCode(qint64 rotorTypeId) const
{
    return fieldOf(handler, withId<TRotorTypeInformation>(rotorTypeId), &TRotorTypeInformation::ROTOR_CODE,
                   -1);
}

qint64 TSetupManager::getRotorTypeIdByIdentifier(qint32 rotorIdentifier) const
{
    TSetupTypeInformation key;
    key.ROTOR_IDENTIFIER = rotorIdentifier;
    return fieldOf(handler, key, &TSetupTypeInformation::ROTORTYPE_ID, 0);
}

void TSetupManager::getRotorTypeNames(QStringList& list, qint64 deviceTypeId)
{
    readCombinedNames(handler, &TCatalogueTables::getRotorTypesOfDevice, deviceTypeId, rotorTypes, list);
}

QString TSetupManager::getBucketTypeName(qint64 bucketTypeId) const
{
    return fieldOf(handler, withId<TBucketTypeInformation>(bucketTypeId), &TBucketTypeInformation::NAME, {});
}

qint64 TSetupManager::getBucketTypeId(const QString& name) const
{
    return fieldOf(handler, withName<TBucketTypeInformation>(name), &TBucketTypeInformation::ID, 0);
}

void TSetupManager::getBucketTypeNames(QStringList& list, qint64 rotorTypeId)
{
    readCombinedNames(handler, &TCatalogueTables::getBucketTypesOfRotor, rotorTypeId, bucketTypes, list);
}

bool TSetupManager::getDeviceConfiguration(const TSetupInformation& setup,
                                           TDeviceConfigInformation& configuration) const
{
    if (setup.DEVICETYPE_ID == 0)
        return false;
    return TCatalogueTables(handler).getDeviceConfiguration(setup, configuration);
}

bool TSetupManager::getSettingsLimits(const TSetupInformation& setup,
                                      TSettingsLimitsInformation& limits) const
{
    return TCatalogueTables(handler).getSettingsLimits(setup, limits);
}

qint32 TSetupManager::getRotorRadius(const TSetupInformation& setup) const
{
    return fieldOf(handler, withSetup(setup), &TSetupTypeInformation::ROTOR_RADIUS, 0);
}

QString TSetupManager::getProfileFileName(const TSetupInformation& setup) const
{
    return fieldOf(handler, withSetup(setup), &TSetupTypeInformation::PROFILE_DATA, {});
}

qint32 TSetupManager::getRotorIdentifier(const TSetupInformation& setup) const
{
    return fieldOf(handler, withSetup(setup), &TSetupTypeInformation::ROTOR_IDENTIFIER, 0);
}

bool TSetupManager::isLegacySetupCodeUsed(int setupCode)
{
    return setupCode != noLegacySetupCode;
}

void TSetupManager::setDefaultLegacySetup(TSetupInformation& setup) const
{
    setTypesByName(*this, defaultLegacySetup, setup);
}

void TSetupManager::setSetupFromLegacyCode(int setupCode, TSetupInformation& setup) const
{
    setTypesByName(*this, legacySetupOf(setupCode), setup);
}

QString TSetupManager::getLegacyDeviceModelName(int setupCode)
{
    return QString::fromLatin1(legacySetupOf(setupCode).deviceType);
}

QString TSetupManager::getLegacyRotorName(int setupCode)
{
    return QString::fromLatin1(legacySetupOf(setupCode).rotorType);
}

QString TSetupManager::getLegacyBucketName(int setupCode)
{
    return QString::fromLatin1(legacySetupOf(setupCode).bucketType);
}
