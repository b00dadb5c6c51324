/*
 * Answers questions about the catalogue's device, emulation, rotor, bucket and setup types, and
 * keeps each answer in a map by its key so that an answered question is not read again. ask either
 * restores a kept answer with the error codes its first read left, or runs the read through
 * readCounted, which counts it. loadTypeTables empties the maps and seeds them from whole-table
 * reads. It then asks ahead the questions that each device, rotor and setup type raises, and puts
 * the old maps back if any step fails. Old setup codes become type ids through a table of
 * catalogue names.
 */
#include "data/SetupManagerClass.h"

#include "data/CatalogueTablesClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/HexDigits.h"

#include <iterator>
#include <tuple>
#include <utility>

// Starts null; nothing in this file sets it.
TSetupManager* SetupManager = nullptr;

namespace {

// A probe with only ID set; keyOf maps it to a key whose other parts are zero or empty, the same
// shape that seed stores for an ID.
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

// The four type ids of a setup, carried between a setup and a setup type: the setup types a
// setup matches (its device type always, the others where it has them), or the setup a
// setup type stands for.
template <class TTo, class TFrom>
TTo withTypesOf(const TFrom& from)
{
    TTo to;
    to.DEVICETYPE_ID = from.DEVICETYPE_ID;
    to.EMULATIONTYPE_ID = from.EMULATIONTYPE_ID;
    to.ROTORTYPE_ID = from.ROTORTYPE_ID;
    to.BUCKETTYPE_ID = from.BUCKETTYPE_ID;
    return to;
}

// Zero and the empty text count as not given: seed stores no answer under them, so such probes are
// not answered ahead.
bool isGiven(qint64 value)
{
    return value != 0;
}

bool isGiven(const QString& value)
{
    return !value.isEmpty();
}

// Each row answers the lookups by its own keys, one key at a time, as the first row of the
// table that holds that value: the catalogue tables have no index but their IDs, so a lookup
// by key reads them in the order in which a whole read returns them.
template <class TAnswers, class TRecord, class TKeyOf, class... TFields>
void seed(TAnswers& answers, const TOwnedRecords<TRecord>& rows, TKeyOf keyOf, TFields TRecord::*... fields)
{
    // Example: a device type row with ID 5, NAME "A" and INTERFACE_CONFIG 0 stores its record
    // under the keys {5, "", 0} and {0, "A", 0}; its zero config stores nothing.
    for (const auto& row : rows) {
        const auto seedBy = [&](auto TRecord::*field) {
            if (!isGiven((*row).*field))
                return;
            TRecord key;
            key.*field = (*row).*field;
            // try_emplace leaves an answer that is already stored untouched, so when two rows
            // share a name or code, the earlier row answers.
            const auto [answer, first] = answers.try_emplace(keyOf(key));
            if (first)
                answer->second.value = *row;
        };
        (seedBy(fields), ...);
    }
}

// The names of the types that the setup types combine with the one of the key ID.
template <class TKey, class TRecord>
QStringList combinedNames(TDatabaseHandler& handler,
                          bool (TCatalogueTables::*read)(const TKey&, TOwnedRecords<TRecord>&), qint64 keyId)
{
    TOwnedRecords<TRecord> records;
    TCatalogueTables catalogue(handler);
    // A failed read gives the empty list; ask keeps it only if the database still answered.
    if (!(catalogue.*read)(withId<TKey>(keyId), records))
        return {};
    QStringList names;
    for (const auto& record : records)
        names << record->NAME;
    return names;
}

// The catalogue names by which old product and instrument files name a setup; "" for none.
struct LegacySetup
{
    const char* deviceType;
    const char* rotorType;
    const char* bucketType;
};

// Code 1 names the first row of the table, code 2 the second, and so on.
constexpr int firstLegacySetupCode = 1;
// The one code that isLegacySetupCodeUsed reads as no setup code given.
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
    // With 29 rows the valid codes are 1 to 29, and code 3 gives row index 2. Zero, negative codes
    // and codes from 30 upwards give the empty names, so the index below stays within the table.
    if (setupCode < firstLegacySetupCode || setupCode >= firstLegacySetupCode + int(std::size(legacySetups)))
        return noLegacySetup;
    return legacySetups[setupCode - firstLegacySetupCode];
}

// Only the device, rotor and bucket ids are set; EMULATIONTYPE_ID keeps whatever the caller had. A
// name that the catalogue does not know gives 0.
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

// Each key holds every field that a lookup of its type can be made by. A probe fills one field and
// leaves the rest at zero or empty, so a probe by ID and a probe by name land on different
// answers.
TSetupManager::TDeviceTypeKey TSetupManager::keyOf(const TDeviceTypeInformation& key)
{
    return {key.ID, key.NAME, key.INTERFACE_CONFIG};
}

TSetupManager::TEmulationTypeKey TSetupManager::keyOf(const TEmulationTypeInformation& key)
{
    return {key.ID, key.NAME};
}

TSetupManager::TRotorTypeKey TSetupManager::keyOf(const TRotorTypeInformation& key)
{
    return {key.ID, key.NAME, key.ORDER_NUMBER, key.ROTOR_CODE};
}

TSetupManager::TBucketTypeKey TSetupManager::keyOf(const TBucketTypeInformation& key)
{
    return {key.ID, key.NAME, key.ORDER_NUMBER};
}

TSetupManager::TSetupTypeKey TSetupManager::keyOf(const TSetupTypeInformation& key)
{
    return {key.ID,           key.ROTOR_IDENTIFIER, key.DEVICETYPE_ID, key.EMULATIONTYPE_ID,
            key.ROTORTYPE_ID, key.BUCKETTYPE_ID};
}

// A setup's answers are kept under its four type ids together.
TSetupManager::TSetupKey TSetupManager::keyOf(const TSetupInformation& setup)
{
    return {setup.DEVICETYPE_ID, setup.EMULATIONTYPE_ID, setup.ROTORTYPE_ID, setup.BUCKETTYPE_ID};
}

// Every kept answer map is tied here so that loadTypeTables can empty and restore them as one. A
// map left out of this list would survive a reload and keep answers from before it.
auto TSetupManager::keptAnswers()
{
    return std::tie(deviceTypes, deviceTypeAnswers, emulationTypeAnswers, rotorTypeAnswers, bucketTypeAnswers,
                    setupTypeAnswers, emulationNamesOfDevice, rotorNamesOfDevice, bucketNamesOfRotor,
                    configurations, settingsLimits);
}

bool TSetupManager::loadTypeTables()
{
    // Moves every map out and leaves empty ones, so the load asks afresh while the old answers
    // wait to be put back.
    auto held = std::apply([](auto&... kept) { return std::tuple(std::exchange(kept, {})...); }, keptAnswers());
    ProgramErrorHandler->clearErrors();
    // While this is true, readCounted waits for locks as long as the handler allows; at other
    // times it passes a wait of 0.
    loading = true;
    TRotorTypesDataArray rotors;
    const bool loaded = keepTypeTables(rotors) && askAhead(rotors);
    loading = false;
    if (!loaded)
        keptAnswers() = std::move(held);
    return loaded;
}

// Any failed whole-table read returns false before a map is seeded. The rotors are handed out to
// askAhead, which asks the bucket names of each rotor.
bool TSetupManager::keepTypeTables(TRotorTypesDataArray& rotors)
{
    TDeviceTypesDataArray devices;
    TEmulationTypesDataArray emulations;
    TBucketTypesDataArray buckets;
    TCatalogueTables catalogue(handler);
    if (!catalogue.getDeviceTypes(devices) || !catalogue.getEmulationTypes(emulations) ||
        !catalogue.getRotorTypes(rotors) || !catalogue.getBucketTypes(buckets))
        return false;
    seed(
        deviceTypeAnswers, devices, [](const auto& key) { return keyOf(key); }, &TDeviceTypeInformation::ID,
        &TDeviceTypeInformation::NAME, &TDeviceTypeInformation::INTERFACE_CONFIG);
    seed(
        emulationTypeAnswers, emulations, [](const auto& key) { return keyOf(key); },
        &TEmulationTypeInformation::ID, &TEmulationTypeInformation::NAME);
    seed(
        rotorTypeAnswers, rotors, [](const auto& key) { return keyOf(key); }, &TRotorTypeInformation::ID,
        &TRotorTypeInformation::NAME, &TRotorTypeInformation::ORDER_NUMBER,
        &TRotorTypeInformation::ROTOR_CODE);
    seed(
        bucketTypeAnswers, buckets, [](const auto& key) { return keyOf(key); }, &TBucketTypeInformation::ID,
        &TBucketTypeInformation::NAME, &TBucketTypeInformation::ORDER_NUMBER);
    // Kept for allDeviceTypes and for the per-device questions of askAhead, which reads it right
    // after this returns.
    deviceTypes = std::move(devices);
    return true;
}

// One question per type and per setup type, asked in turn; each must be answered, or the
// load stops there and fails with the code of the read that failed.
bool TSetupManager::askAhead(const TRotorTypesDataArray& rotors)
{
    TOwnedRecords<TSetupTypeInformation> rows;
    if (!TCatalogueTables(handler).getSetupTypes(rows))
        return false;
    QStringList names;
    // names is only scratch: each call keeps its answer in the maps, and databaseAnswered tells
    // whether the read behind it got through.
    for (const auto& device : *deviceTypes) {
        getEmulationTypeNames(names, device->ID);
        if (!databaseAnswered())
            return false;
        getRotorTypeNames(names, device->ID);
        if (!databaseAnswered())
            return false;
    }
    for (const auto& rotor : rotors) {
        getBucketTypeNames(names, rotor->ID);
        if (!databaseAnswered())
            return false;
    }
    for (const auto& row : rows) {
        if (!askAheadOfSetupType(*row))
            return false;
    }
    // Clears the codes that the questions left, so they do not reach the caller of loadTypeTables;
    // each kept answer still holds its own.
    ProgramErrorHandler->clearErrors();
    return true;
}

bool TSetupManager::askAheadOfSetupType(const TSetupTypeInformation& row)
{
    // These are the same four ids that setupTypeOf and findOfSetup later build from a product
    // setup, so those lookups find the answers kept here.
    const auto setup = withTypesOf<TSetupInformation>(row);
    setupTypeOf(setup);
    if (!databaseAnswered())
        return false;
    TSettingsLimitsInformation limits;
    getSettingsLimits(setup, limits);
    if (!databaseAnswered())
        return false;
    // The configuration is asked with the device and emulation type only.
    TSetupInformation device;
    device.DEVICETYPE_ID = setup.DEVICETYPE_ID;
    device.EMULATIONTYPE_ID = setup.EMULATIONTYPE_ID;
    TDeviceConfigInformation configuration;
    getDeviceConfiguration(device, configuration);
    if (!databaseAnswered())
        return false;
    // Also keeps the answer to a lookup by the rotor identifier alone.
    getRotorTypeIdByIdentifier(row.ROTOR_IDENTIFIER);
    return databaseAnswered();
}

template <class TRead>
bool TSetupManager::readCounted(TRead read) const
{
    // The lock-wait scope lasts through the read; outside a load the wait is 0.
    const TLockWaitScope wait(handler, loading ? handler.getLockWait() : 0);
    const TLockRefusalWatch lock(handler);
    read();
    const bool answered = databaseAnswered();
    // Each read is counted, together with whether it was answered and whether a lock was refused.
    outcomes.count(answered, lock.refused());
    return answered;
}

template <class TKey, class TValue, class TRead>
TValue TSetupManager::ask(TAnswers<TKey, TValue>& kept, const TKey& key, TRead read) const
{
    // A kept answer restores the error codes its first read left, so the caller sees the same
    // codes as on a fresh read.
    if (const auto found = kept.find(key); found != kept.end()) {
        found->second.codes.restoreToCollector();
        return found->second.value;
    }
    TValue value;
    // Only answered reads are kept, including those that found no row. A read the database did not
    // answer returns its value without keeping it, and the next call asks again.
    if (readCounted([&] { value = read(); })) {
        TAnswer<TValue>& answer = kept.try_emplace(key).first->second;
        answer.value = value;
        // The codes the read left are copied into the answer and put back, so this caller sees
        // them too.
        answer.codes.takeFromCollector();
        answer.codes.restoreToCollector();
    }
    return value;
}

template <class TRecord, class TKey>
std::optional<TRecord> TSetupManager::find(TAnswers<TKey, std::optional<TRecord>>& kept, const TRecord& key,
                                           bool (TCatalogueTables::*lookUp)(TRecord&)) const
{
    return ask(kept, keyOf(key), [&]() -> std::optional<TRecord> {
        // The lookup fills a copy of the probe; a row that is not found becomes nullopt and is
        // kept like any other answer.
        TRecord record = key;
        if (!(TCatalogueTables(handler).*lookUp)(record))
            return std::nullopt;
        return record;
    });
}

std::optional<TDeviceTypeInformation> TSetupManager::deviceType(const TDeviceTypeInformation& key) const
{
    return find(deviceTypeAnswers, key, &TCatalogueTables::getDeviceType);
}

std::optional<TEmulationTypeInformation>
TSetupManager::emulationType(const TEmulationTypeInformation& key) const
{
    return find(emulationTypeAnswers, key, &TCatalogueTables::getEmulationType);
}

std::optional<TRotorTypeInformation> TSetupManager::rotorType(const TRotorTypeInformation& key) const
{
    return find(rotorTypeAnswers, key, &TCatalogueTables::getRotorType);
}

std::optional<TBucketTypeInformation> TSetupManager::bucketType(const TBucketTypeInformation& key) const
{
    return find(bucketTypeAnswers, key, &TCatalogueTables::getBucketType);
}

std::optional<TSetupTypeInformation> TSetupManager::setupType(const TSetupTypeInformation& key) const
{
    return find(setupTypeAnswers, key, &TCatalogueTables::getSetupType);
}

std::optional<TSetupTypeInformation> TSetupManager::setupTypeOf(const TSetupInformation& setup) const
{
    return setupType(withTypesOf<TSetupTypeInformation>(setup));
}

QString TSetupManager::getDeviceTypeName(qint64 deviceTypeId) const
{
    // 0 means no type, so it is answered without a lookup.
    if (deviceTypeId == 0)
        return {};
    const auto found = deviceType(withId<TDeviceTypeInformation>(deviceTypeId));
    return found ? found->NAME : QString();
}

QString TSetupManager::getDeviceTypeNameByInterfaceCode(QChar digit) const
{
    // Without a digit there is nothing to look for, as with the network marker 0.
    const int value = hexDigitValue(digit.toLatin1());
    TDeviceTypeInformation key;
    // Example: '3' gives key 3, while a character that is not a hex digit gives a negative value
    // and so key 0.
    key.INTERFACE_CONFIG = value < 0 ? 0 : value;
    const auto found = deviceType(key);
    return found ? found->NAME : QString();
}

qint64 TSetupManager::getDeviceTypeId(const QString& name) const
{
    if (name.isEmpty())
        return 0;
    const auto found = deviceType(withName<TDeviceTypeInformation>(name));
    return found ? found->ID : 0;
}

qint32 TSetupManager::getDeviceWindowStyle(qint64 deviceTypeId) const
{
    const auto found = deviceType(withId<TDeviceTypeInformation>(deviceTypeId));
    // -1 when the type is unknown or the lookup failed.
    return found ? found->WINDOW_STYLE : -1;
}

bool TSetupManager::isFieldbusDeviceType(const QString& deviceTypeName) const
{
    if (deviceTypeName.isEmpty())
        return false;
    const auto found = deviceType(withName<TDeviceTypeInformation>(deviceTypeName));
    // Fieldbus means a nonzero INTERFACE_CONFIG; an unknown name counts as not fieldbus.
    return found && found->INTERFACE_CONFIG != 0;
}

bool TSetupManager::hasEmulationTypes(qint64 deviceTypeId) const
{
    QStringList names;
    // Goes through the kept emulation-name answers, so once the database has answered for a
    // device, no further read is made for it.
    getEmulationTypeNames(names, deviceTypeId);
    return !names.isEmpty();
}

void TSetupManager::getFieldbusDeviceTypeNames(QStringList& list) const
{
    getDeviceTypeNames(list, true);
}

void TSetupManager::getNetworkDeviceTypeNames(QStringList& list) const
{
    getDeviceTypeNames(list, false);
}

void TSetupManager::getDeviceTypeNames(QStringList& list, bool fieldbus) const
{
    // The list is emptied first, so a failed read leaves it empty.
    list.clear();
    const TDeviceTypesDataArray* all = allDeviceTypes();
    if (!all)
        return;
    for (const auto& type : *all) {
        if ((type->INTERFACE_CONFIG != 0) == fieldbus)
            list << type->NAME;
    }
}

const TDeviceTypesDataArray* TSetupManager::allDeviceTypes() const
{
    // Clears earlier error codes; a device table already kept answers without a read.
    ProgramErrorHandler->clearErrors();
    if (!deviceTypes) {
        TDeviceTypesDataArray read;
        bool found = false;
        readCounted([&] { found = TCatalogueTables(handler).getDeviceTypes(read); });
        // A failed read keeps nothing and returns null, so the next call reads again.
        if (found)
            deviceTypes = std::move(read);
    }
    return deviceTypes ? &*deviceTypes : nullptr;
}

QString TSetupManager::getEmulationTypeName(qint64 emulationTypeId) const
{
    const auto found = emulationType(withId<TEmulationTypeInformation>(emulationTypeId));
    return found ? found->NAME : QString();
}

qint64 TSetupManager::getEmulationTypeId(const QString& name) const
{
    const auto found = emulationType(withName<TEmulationTypeInformation>(name));
    return found ? found->ID : 0;
}

void TSetupManager::getEmulationTypeNames(QStringList& list, qint64 deviceTypeId) const
{
    list = combined(emulationNamesOfDevice, &TCatalogueTables::getEmulationTypesOfDevice, deviceTypeId);
}

QString TSetupManager::getRotorTypeName(qint64 rotorTypeId) const
{
    if (rotorTypeId == 0)
        return {};
    const auto found = rotorType(withId<TRotorTypeInformation>(rotorTypeId));
    return found ? found->NAME : QString();
}

QString TSetupManager::getRotorTypeNameByCode(qint32 rotorCode) const
{
    // Answered from what loadTypeTables seeded when a rotor row has this nonzero code.
    TRotorTypeInformation key;
    key.ROTOR_CODE = rotorCode;
    const auto found = rotorType(key);
    return found ? found->NAME : QString();
}

qint64 TSetupManager::getRotorTypeId(const QString& name) const
{
    const auto found = rotorType(withName<TRotorTypeInformation>(name));
    return found ? found->ID : 0;
}

qint32 TSetupManager::getRotorCode(qint64 rotorTypeId) const
{
    // -1 for an unknown rotor type.
    const auto found = rotorType(withId<TRotorTypeInformation>(rotorTypeId));
    return found ? found->ROTOR_CODE : -1;
}

qint64 TSetupManager::getRotorTypeIdByIdentifier(qint32 rotorIdentifier) const
{
    // A setup type probed by its rotor identifier alone; the answer gives its rotor type id, or 0.
    TSetupTypeInformation key;
    key.ROTOR_IDENTIFIER = rotorIdentifier;
    const auto found = setupType(key);
    return found ? found->ROTORTYPE_ID : 0;
}

void TSetupManager::getRotorTypeNames(QStringList& list, qint64 deviceTypeId) const
{
    list = combined(rotorNamesOfDevice, &TCatalogueTables::getRotorTypesOfDevice, deviceTypeId);
}

QString TSetupManager::getBucketTypeName(qint64 bucketTypeId) const
{
    const auto found = bucketType(withId<TBucketTypeInformation>(bucketTypeId));
    return found ? found->NAME : QString();
}

qint64 TSetupManager::getBucketTypeId(const QString& name) const
{
    const auto found = bucketType(withName<TBucketTypeInformation>(name));
    return found ? found->ID : 0;
}

void TSetupManager::getBucketTypeNames(QStringList& list, qint64 rotorTypeId) const
{
    list = combined(bucketNamesOfRotor, &TCatalogueTables::getBucketTypesOfRotor, rotorTypeId);
}

template <class TKey, class TRecord>
QStringList TSetupManager::combined(TAnswers<qint64, QStringList>& kept,
                                    bool (TCatalogueTables::*read)(const TKey&, TOwnedRecords<TRecord>&),
                                    qint64 keyId) const
{
    // No type chosen yet (a new instrument or product): nothing to ask.
    if (keyId == 0)
        return {};
    // Answers are kept by the key id alone, in a separate map for each kind of list.
    return ask(kept, keyId, [&] { return combinedNames(handler, read, keyId); });
}

template <class TRecord>
bool TSetupManager::findOfSetup(TAnswers<TSetupKey, std::optional<TRecord>>& kept,
                                const TSetupInformation& setup,
                                bool (TCatalogueTables::*lookUp)(const TSetupInformation&, TRecord&),
                                TRecord& record) const
{
    // Setups with the same four type ids share one answer, whether a row was found or not.
    const auto found = ask(kept, keyOf(setup), [&]() -> std::optional<TRecord> {
        TRecord read;
        if (!(TCatalogueTables(handler).*lookUp)(setup, read))
            return std::nullopt;
        return read;
    });
    // record is left as it was when nothing is found.
    if (found)
        record = *found;
    return found.has_value();
}

bool TSetupManager::getDeviceConfiguration(const TSetupInformation& setup,
                                           TDeviceConfigInformation& configuration) const
{
    // Without a device type, nothing is asked and false is returned; askAheadOfSetupType passes
    // the device and emulation ids only.
    if (setup.DEVICETYPE_ID == 0)
        return false;
    return findOfSetup(configurations, setup, &TCatalogueTables::getDeviceConfiguration, configuration);
}

bool TSetupManager::getSettingsLimits(const TSetupInformation& setup,
                                      TSettingsLimitsInformation& limits) const
{
    return findOfSetup(settingsLimits, setup, &TCatalogueTables::getSettingsLimits, limits);
}

qint32 TSetupManager::getRotorRadius(const TSetupInformation& setup) const
{
    // 0 when the setup matches no setup type.
    const auto found = setupTypeOf(setup);
    return found ? found->ROTOR_RADIUS : 0;
}

QString TSetupManager::getProfileFileName(const TSetupInformation& setup) const
{
    const auto found = setupTypeOf(setup);
    return found ? found->PROFILE_DATA : QString();
}

qint32 TSetupManager::getRotorIdentifier(const TSetupInformation& setup) const
{
    const auto found = setupTypeOf(setup);
    return found ? found->ROTOR_IDENTIFIER : 0;
}

bool TSetupManager::isLegacySetupCodeUsed(int setupCode)
{
    // Every other value, inside or outside the table's range, counts as used.
    return setupCode != noLegacySetupCode;
}

void TSetupManager::setDefaultLegacySetup(TSetupInformation& setup) const
{
    setTypesByName(*this, defaultLegacySetup, setup);
}

void TSetupManager::setSetupFromLegacyCode(int setupCode, TSetupInformation& setup) const
{
    // An unknown code sets the three ids to 0, since all its names are empty.
    setTypesByName(*this, legacySetupOf(setupCode), setup);
}

QString TSetupManager::getLegacyDeviceModelName(int setupCode)
{
    // Empty for any code outside the table, as are the two below.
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
