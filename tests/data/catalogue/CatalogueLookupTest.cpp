// The catalogue lookups of the database handler, on a copy of the generated template.
#include "data/CatalogueTablesClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "tests/support/DatabaseFiles.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Returns the code of the first collected error, or 0 when the collector holds none, because
// getError fails at index 0 on an empty collector. Every operation clears the collector first, so
// after a call 0 means it succeeded and anything else is the code that call left.
int firstCode()
{
    TProgramErrorObject error;
    return ProgramErrorHandler->getError(0, error) ? error.code : 0;
}

// Collects the NAME of each record in list order; callers that must not depend on that order pass
// the result through sorted.
template <class TRecord>
QStringList namesOf(const TOwnedRecords<TRecord>& list)
{
    QStringList names;
    for (const auto& record : list)
        names << record->NAME;
    return names;
}

// Takes the list by value and sorts that copy, so two lists compare equal whatever order the
// lookup returned them in, while a duplicate still shows as an extra entry.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Only the four type ids are set; a 0 passed for emulation, rotor or bucket type reaches the
// lookup as 0. For example, setup(9, 3) asks for device type 9 with emulation type 3 and no rotor
// or bucket type.
TSetupInformation setup(qint64 deviceType, qint64 emulationType = 0, qint64 rotorType = 0,
                        qint64 bucketType = 0)
{
    TSetupInformation result;
    result.DEVICETYPE_ID = deviceType;
    result.EMULATIONTYPE_ID = emulationType;
    result.ROTORTYPE_ID = rotorType;
    result.BUCKETTYPE_ID = bucketType;
    return result;
}

// Each test opens its own copy of the template, so writes and damage never carry into the next
// test. Members are built in declaration order: files, then handler, then catalogue, which is
// built from the handler and so must come after it.
class CatalogueLookups : public ::testing::Test
{
protected:
    // An ASSERT here ends the test before its body runs when the copy cannot be opened.
    void SetUp() override { ASSERT_TRUE(handler.openDatabase(files.fromTemplate())); }

    // Every operation clears the collector first; a stray code from before must not survive.
    static void leaveStrayCode() { ProgramErrorHandler->addError(99999); }

    DatabaseFiles files;
    TDatabaseHandler handler;
    TCatalogueTables catalogue{handler};
};

// A lookup returns whether it found a row and the record's NAME afterwards.
using Lookup = std::function<bool(TCatalogueTables&, QString&)>;

// Builds a lookup that fills only the key fields and reads NAME back after the call. A found row
// overwrites NAME, but a miss leaves the name that was passed in. For example, deviceType(3,
// "Tarvex S", 0) ends with "Velocor K4", because the id is tried before the name.
Lookup deviceType(qint64 id, const QString& name, qint32 interfaceCode)
{
    return [=](TCatalogueTables& catalogue, QString& found) {
        TDeviceTypeInformation record;
        record.ID = id;
        record.NAME = name;
        record.INTERFACE_CONFIG = interfaceCode;
        const bool ok = catalogue.getDeviceType(record);
        found = record.NAME;
        return ok;
    };
}

// Emulation types are keyed only by id and then by name.
Lookup emulationType(qint64 id, const QString& name)
{
    return [=](TCatalogueTables& catalogue, QString& found) {
        TEmulationTypeInformation record;
        record.ID = id;
        record.NAME = name;
        const bool ok = catalogue.getEmulationType(record);
        found = record.NAME;
        return ok;
    };
}

// Rotor types are tried by id, then name, then order number, then rotor code; a lookup by the
// later keys only happens when every earlier key is empty or 0.
Lookup rotorType(qint64 id, const QString& name, const QString& orderNumber, qint32 rotorCode)
{
    return [=](TCatalogueTables& catalogue, QString& found) {
        TRotorTypeInformation record;
        record.ID = id;
        record.NAME = name;
        record.ORDER_NUMBER = orderNumber;
        record.ROTOR_CODE = rotorCode;
        const bool ok = catalogue.getRotorType(record);
        found = record.NAME;
        return ok;
    };
}

// Bucket types are tried by id, then name, then order number.
Lookup bucketType(qint64 id, const QString& name, const QString& orderNumber)
{
    return [=](TCatalogueTables& catalogue, QString& found) {
        TBucketTypeInformation record;
        record.ID = id;
        record.NAME = name;
        record.ORDER_NUMBER = orderNumber;
        const bool ok = catalogue.getBucketType(record);
        found = record.NAME;
        return ok;
    };
}

TEST_F(CatalogueLookups, KeyLookupsTakeTheFirstKeyTheRecordHolds)
{
    struct Case
    {
        const char* name;
        Lookup lookUp;
        int code;          // 0: found
        const char* after; // the record's NAME afterwards; unchanged when not found
    };
    // Each table has its own codes: a missing key ends in 17 and no matching row ends in 06, for
    // example 10417 and 10406 for device types, 10517 and 10506 for rotor types, 10617 and 10606
    // for emulation types, and 10717 and 10706 for bucket types. A key that is given but does not
    // match is not passed on to the next key: "velocor k4" fails outright and does not fall back
    // to the interface code.
    const Case cases[] = {
        {"device: the id wins over the name", deviceType(3, "Tarvex S", 0), 0, "Velocor K4"},
        {"device: the name wins over the interface code", deviceType(0, "Tarvex S", 6), 0, "Tarvex S"},
        {"device: by interface code alone", deviceType(0, "", 3), 0, "Tarvex X"},
        {"device: no key", deviceType(0, "", 0), 10417, ""},
        {"device: unknown id", deviceType(99, "", 0), 10406, ""},
        {"device: names compare exactly", deviceType(0, "velocor k4", 0), 10406, "velocor k4"},
        {"device: digit 4 names no type", deviceType(0, "", 4), 10406, ""},
        {"emulation: the id wins over the name", emulationType(2, "Tarvex L"), 0, "Velocor K4"},
        {"emulation: by name", emulationType(0, "Tarvex L"), 0, "Tarvex L"},
        {"emulation: no key", emulationType(0, ""), 10617, ""},
        {"emulation: unknown id", emulationType(9, ""), 10606, ""},
        {"rotor: the id wins", rotorType(1, "RX-A1", "7610-002", 15), 0, "3149"},
        {"rotor: the name wins over the order number", rotorType(0, "RX-A1", "75003149", 15), 0, "RX-A1"},
        {"rotor: the order number wins over the code", rotorType(0, "", "7610-002", 15), 0, "RX-B2"},
        {"rotor: by rotor code alone", rotorType(0, "", "", 15), 0, "RX-E5"},
        {"rotor: no key", rotorType(0, "", "", 0), 10517, ""},
        {"rotor: unknown code", rotorType(0, "", "", 99), 10506, ""},
        {"bucket: the id wins", bucketType(1, "8223", "75008213"), 0, "8205"},
        {"bucket: the name wins over the order number", bucketType(0, "8223", "75008213"), 0, "8223"},
        {"bucket: by order number", bucketType(0, "", "75008213"), 0, "8213"},
        {"bucket: no key", bucketType(0, "", ""), 10717, ""},
        {"bucket: unknown name", bucketType(0, "9999", ""), 10706, "9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stray 99999 is added before each call; if the lookup did not clear the collector,
        // firstCode would return 99999 and the count check below would fail.
        leaveStrayCode();
        QString after;
        EXPECT_EQ(c.lookUp(catalogue, after), c.code == 0);
        EXPECT_EQ(firstCode(), c.code);
        // A failed lookup must leave exactly one code, and a found row must leave none.
        EXPECT_EQ(ProgramErrorHandler->getErrorCount(), c.code == 0 ? 0 : 1);
        EXPECT_EQ(after, QString::fromUtf8(c.after));
    }
}

// A lookup by name alone must fill the id and every other column of the row it finds, not only the
// key.
TEST_F(CatalogueLookups, AFoundRowFillsEveryField)
{
    TDeviceTypeInformation device;
    device.NAME = QStringLiteral("Velocor K4");
    ASSERT_TRUE(catalogue.getDeviceType(device));
    EXPECT_EQ(device.ID, 3);
    EXPECT_EQ(device.INTERFACE_CONFIG, 6);
    EXPECT_EQ(device.WINDOW_STYLE, 2);

    TRotorTypeInformation rotor;
    rotor.NAME = QStringLiteral("RX-C3");
    ASSERT_TRUE(catalogue.getRotorType(rotor));
    EXPECT_EQ(rotor.ID, 11);
    EXPECT_EQ(rotor.ORDER_NUMBER, QStringLiteral("7610-003"));
    EXPECT_EQ(rotor.ROTOR_CODE, 13);
    EXPECT_EQ(rotor.CONTAINER_COUNT, 8);

    TBucketTypeInformation bucket;
    bucket.NAME = QStringLiteral("8209");
    ASSERT_TRUE(catalogue.getBucketType(bucket));
    EXPECT_EQ(bucket.ID, 3);
    EXPECT_EQ(bucket.ORDER_NUMBER, QStringLiteral("75008209"));
    EXPECT_EQ(bucket.SAMPLE_COUNT, 1);
}

TEST_F(CatalogueLookups, WholeListsHoldEveryRow)
{
    TDeviceTypesDataArray devices;
    TEmulationTypesDataArray emulations;
    TRotorTypesDataArray rotors;
    TBucketTypesDataArray buckets;
    // The list calls must succeed even though a code is already waiting in the collector.
    leaveStrayCode();
    ASSERT_TRUE(catalogue.getDeviceTypes(devices));
    ASSERT_TRUE(catalogue.getEmulationTypes(emulations));
    ASSERT_TRUE(catalogue.getRotorTypes(rotors));
    ASSERT_TRUE(catalogue.getBucketTypes(buckets));
    ASSERT_EQ(devices.size(), 16u);
    // The device list is expected in id order, so the i-th entry has id i + 1.
    for (std::size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(devices[i]->ID, qint64(i + 1));
    EXPECT_EQ(namesOf(emulations), QStringList({"Velocor K2", "Velocor K4", "Tarvex S", "Tarvex L"}));
    EXPECT_EQ(rotors.size(), 19u);
    EXPECT_EQ(buckets.size(), 17u);
}

// A list through the setup types gives the names it holds.
using ListLookup = std::function<bool(TCatalogueTables&, QStringList&)>;

// The list of the types combined with the type of the given id.
template <class TKey, class TList>
ListLookup through(bool (TCatalogueTables::*operation)(const TKey&, TList&), qint64 id)
{
    // The template argument types come from the member-function pointer, so one helper serves
    // every list that is reached through the setup types. Only ID is set on the key record before
    // the call.
    return [=](TCatalogueTables& catalogue, QStringList& names) {
        TKey key;
        key.ID = id;
        TList list;
        // Calls the chosen member function through the pointer-to-member syntax on the given
        // catalogue.
        const bool ok = (catalogue.*operation)(key, list);
        names = namesOf(list);
        return ok;
    };
}

ListLookup rotorsOfDevice(qint64 id)
{
    return through(&TCatalogueTables::getRotorTypesOfDevice, id);
}

ListLookup emulationsOfDevice(qint64 id)
{
    return through(&TCatalogueTables::getEmulationTypesOfDevice, id);
}

ListLookup bucketsOfRotor(qint64 id)
{
    return through(&TCatalogueTables::getBucketTypesOfRotor, id);
}

// The lists are compared after sorting, so their order does not matter, but a type reached through
// several setup types must appear only once. For example, rotor 1 is used by two device types and
// still lists each bucket a single time.
TEST_F(CatalogueLookups, ListsThroughTheSetupTypesHoldEachTypeOnce)
{
    struct Case
    {
        const char* name;
        ListLookup list;
        QStringList names; // in any order: none is asked for
    };
    const Case cases[] = {
        {"rotors of the Velocor K4", rotorsOfDevice(3), {"3149"}},
        {"rotors of the Velocor K2",
         rotorsOfDevice(1),
         {"3151", "3153", "3155", "3157", "3159", "3161", "3163"}},
        {"emulations of the Meridane 200",
         emulationsOfDevice(9),
         {"Tarvex L", "Tarvex S", "Velocor K2", "Velocor K4"}},
        {"a fieldbus type has no emulation", emulationsOfDevice(3), {}},
        {"buckets of rotor 3149, used by two device types",
         bucketsOfRotor(1),
         {"8205", "8213", "8215", "8217", "8219", "8221", "8223"}},
        {"a rotor without buckets", bucketsOfRotor(2), {}},
        {"a rotor no setup type uses", bucketsOfRotor(999), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveStrayCode();
        QStringList names;
        // An empty list is still a success: the call returns true and leaves no code, even for
        // rotor 999, which no setup type uses.
        EXPECT_TRUE(c.list(catalogue, names));
        EXPECT_TRUE(ProgramErrorHandler->succeeded());
        EXPECT_EQ(sorted(names), sorted(c.names));
    }
}

// The setup type is found by id first, then by rotor identifier, then by the combination of type
// ids. For example, key(0, 8813, 1, 0, 2, 0) finds setup type 20 through its identifier before the
// combination is considered. A device type id of 0 is still compared, so key(0, 0, 0, 0, 1, 1)
// matches nothing.
TEST_F(CatalogueLookups, SetupTypesAreFoundByIdThenIdentifierThenCombination)
{
    struct Case
    {
        const char* name;
        TSetupTypeInformation key;
        qint64 found; // setup type id, 0: none (10306)
    };
    auto key = [](qint64 id, qint32 identifier, qint64 device, qint64 emulation, qint64 rotor,
                  qint64 bucket) {
        TSetupTypeInformation record;
        record.ID = id;
        record.ROTOR_IDENTIFIER = identifier;
        record.DEVICETYPE_ID = device;
        record.EMULATIONTYPE_ID = emulation;
        record.ROTORTYPE_ID = rotor;
        record.BUCKETTYPE_ID = bucket;
        return record;
    };
    const Case cases[] = {
        {"by id, whatever else it holds", key(20, 8205, 1, 0, 2, 0), 20},
        {"by rotor identifier before the combination", key(0, 8813, 1, 0, 2, 0), 20},
        {"device type and rotor type only", key(0, 0, 5, 0, 10, 0), 27},
        {"device type only: its first setup type", key(0, 0, 3, 0, 0, 0), 12},
        {"device, emulation, rotor and bucket type", key(0, 0, 11, 3, 18, 16), 44},
        {"an emulation the device type lacks", key(0, 0, 5, 3, 10, 0), 0},
        {"a rotor the device type lacks", key(0, 0, 5, 0, 1, 0), 0},
        {"the device type counts also when 0", key(0, 0, 0, 0, 1, 1), 0},
        {"an unknown identifier", key(0, 9999, 3, 0, 1, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveStrayCode();
        TSetupTypeInformation record = c.key;
        EXPECT_EQ(catalogue.getSetupType(record), c.found != 0);
        EXPECT_EQ(firstCode(), c.found != 0 ? 0 : 10306);
        // On a miss the record keeps the id that was passed in; on a hit the id is replaced by the
        // id of the row that was found.
        EXPECT_EQ(record.ID, c.found != 0 ? c.found : c.key.ID);
    }

    // Setup type 12 is the first one for device type 3, and here every column of it is checked
    // after a lookup by id alone.
    TSetupTypeInformation velocor;
    velocor.ID = 12;
    ASSERT_TRUE(catalogue.getSetupType(velocor));
    EXPECT_EQ(velocor.DEVICETYPE_ID, 3);
    EXPECT_EQ(velocor.EMULATIONTYPE_ID, 0);
    EXPECT_EQ(velocor.ROTORTYPE_ID, 1);
    EXPECT_EQ(velocor.BUCKETTYPE_ID, 1);
    EXPECT_EQ(velocor.CONFIGURATION_ID, 2);
    EXPECT_EQ(velocor.SETTINGS_LIMITS_ID, 2);
    EXPECT_EQ(velocor.ROTOR_IDENTIFIER, 8205);
    EXPECT_EQ(velocor.ROTOR_RADIUS, 297);
    EXPECT_EQ(velocor.PROFILE_DATA, QStringLiteral("VK4_3149_8205.prf"));
}

// Both lookups go through the setup type that matches the given setup information. A miss leaves
// 10106 for the configuration and 10206 for the limits, and the output is left untouched.
TEST_F(CatalogueLookups, ConfigurationAndLimitsComeThroughTheMatchingSetupType)
{
    struct Case
    {
        const char* name;
        TSetupInformation setup;
        const char* configuration; // nullptr: none (10106 and 10206)
        qint32 maxRpm;
    };
    const Case cases[] = {
        {"a fieldbus device type alone", setup(3), "Velocor K4/Velocor K7", 5050},
        {"a network type with a Tarvex emulation", setup(9, 3), "Meridane Tarvex-Emulation", 6000},
        {"the whole combination", setup(9, 1, 17, 15), "Meridane Velocor-Emulation", 6000},
        {"a network type of the K4 group", setup(13), "Orvane K4/Orvane K7", 5050},
        {"a rotor no setup type of the device has", setup(3, 0, 2), nullptr, 0},
        {"no device type", setup(0), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDeviceConfigInformation configuration;
        // The "unchanged" name and the MAX_RPM of -1 act as markers: they survive only if a failed
        // lookup writes nothing into the output.
        configuration.NAME = QStringLiteral("unchanged");
        TSettingsLimitsInformation limits;
        limits.MAX_RPM = -1;
        leaveStrayCode();
        EXPECT_EQ(catalogue.getDeviceConfiguration(c.setup, configuration), c.configuration != nullptr);
        EXPECT_EQ(firstCode(), c.configuration ? 0 : 10106);
        // Each call clears the collector, so a new stray code is needed before the second call to
        // prove that it clears as well.
        leaveStrayCode();
        EXPECT_EQ(catalogue.getSettingsLimits(c.setup, limits), c.configuration != nullptr);
        EXPECT_EQ(firstCode(), c.configuration ? 0 : 10206);
        EXPECT_EQ(configuration.NAME, QString::fromUtf8(c.configuration ? c.configuration : "unchanged"));
        EXPECT_EQ(limits.MAX_RPM, c.configuration ? c.maxRpm : -1);
    }
}

TEST_F(CatalogueLookups, ConfigurationFlagsAndLimitsReadFromTheirOwnColumns)
{
    TDeviceConfigInformation tarvex;
    TSettingsLimitsInformation limits;
    // Device type 5 alone leads to configuration 3 and limits row 3, the ids checked below.
    ASSERT_TRUE(catalogue.getDeviceConfiguration(setup(5), tarvex));
    ASSERT_TRUE(catalogue.getSettingsLimits(setup(5), limits));

    EXPECT_EQ(tarvex.ID, 3);
    // Each entry pairs a flag's name with whether it holds as expected; flags that are expected to
    // be off are negated, so every entry should be true and the name identifies the one that
    // fails.
    const std::pair<const char*, bool> flags[] = {
        {"slow start", tarvex.hasSlowStart()},
        {"slow stop", tarvex.hasSlowStop()},
        {"brake-off", tarvex.hasBrakeOff()},
        {"ACE timing", tarvex.hasAceTiming()},
        {"at-speed timer", !tarvex.hasAtSpeedTimer()},
        {"time in seconds", tarvex.hasTimeInSeconds()},
        {"run delay", !tarvex.hasRunDelay()},
        {"delta temperature", !tarvex.hasDeltaTemp()},
        {"under-temperature", !tarvex.hasUnderTemp()},
        {"over-temperature", !tarvex.hasOverTemp()},
        {"high-resolution radius", !tarvex.hasHighresRadius()},
        {"rotor identification", tarvex.hasAutoRotorId()},
        {"shared display", tarvex.hasSharedDisplay()},
        {"QC run", tarvex.hasQcRun()},
    };
    for (const auto& [name, asExpected] : flags)
        EXPECT_TRUE(asExpected) << name;
    EXPECT_EQ(tarvex.MAX_SETTINGS_STEPS, 1);

    EXPECT_EQ(limits.ID, 3);
    const qint32 read[] = {limits.MIN_BSL, limits.MAX_BSL, limits.MIN_BRK, limits.MAX_BRK, limits.MIN_RPM,
                           limits.MAX_RPM, limits.MIN_RCF, limits.MAX_RCF, limits.MIN_TIM, limits.MAX_TIM,
                           limits.MIN_ACE, limits.MAX_ACE, limits.MIN_TMP, limits.MAX_TMP, limits.MIN_DEL,
                           limits.MAX_DEL, limits.MIN_DLT, limits.MAX_DLT, limits.MIN_OTP, limits.MAX_OTP,
                           limits.MIN_UTP, limits.MAX_UTP, limits.MIN_BOS, limits.MAX_BOS};
    // The stored values are listed in the same order as the read fields, 24 of each, so std::equal
    // compares each field with its column value.
    const qint32 stored[] = {1,   9,  1, 9, 300, 5000, 15, 7400, 10, 5940, 6553600, 65470473,
                             -20, 40, 0, 0, 0,   0,    0,  0,    0,  0,    0,       2000};
    EXPECT_TRUE(std::equal(std::begin(read), std::end(read), std::begin(stored)));
}

// Each case builds a fresh copy of the template with one SQL statement applied, opens it with its
// own handler and expects the operation to fail with exactly one code. That code identifies the
// table and the kind of damage: 01 at the end for a missing table and 05 for a missing column.
TEST_F(CatalogueLookups, ADamagedFileGivesTheCodeOfTheTableAndKind)
{
    auto byName = [](TCatalogueTables& c) {
        TDeviceTypeInformation record;
        record.NAME = QStringLiteral("Velocor K4");
        return c.getDeviceType(record);
    };
    // A failed list call must also leave the output list empty.
    auto allDevices = [](TCatalogueTables& c) {
        TDeviceTypesDataArray list;
        const bool ok = c.getDeviceTypes(list);
        EXPECT_TRUE(list.empty());
        return ok;
    };
    // Adapts a list lookup to the case signature by discarding the names it returns.
    auto ignoringNames = [](ListLookup list) {
        return [list](TCatalogueTables& c) {
            QStringList names;
            return list(c, names);
        };
    };
    const auto rotorsOfVelocor = ignoringNames(rotorsOfDevice(3));
    const auto emulationsOfMeridane = ignoringNames(emulationsOfDevice(9));
    const auto bucketsOf3149 = ignoringNames(bucketsOfRotor(1));
    auto rotorByName = [](TCatalogueTables& c) {
        TRotorTypeInformation record;
        record.NAME = QStringLiteral("3149");
        return c.getRotorType(record);
    };
    auto configuration = [](TCatalogueTables& c) {
        TDeviceConfigInformation record;
        return c.getDeviceConfiguration(setup(3), record);
    };
    auto settingsLimits = [](TCatalogueTables& c) {
        TSettingsLimitsInformation record;
        return c.getSettingsLimits(setup(3), record);
    };
    struct Case
    {
        const char* name;
        QString statement;
        std::function<bool(TCatalogueTables&)> operation;
        int code;
    };
    // The code belongs to the table whose read failed, not to the operation that was called. The
    // rotor list through the setup types reports 10501 when the rotor table is missing, while a
    // dropped setup-type column read for a configuration reports the configuration code 10105.
    const Case cases[] = {
        {"device types missing", "DROP TABLE DEVICE_TYPES", byName, 10401},
        {"a column the reader needs", "ALTER TABLE DEVICE_TYPES DROP COLUMN WINDOW_STYLE", allDevices, 10405},
        {"the key column", "ALTER TABLE DEVICE_TYPES DROP COLUMN NAME", byName, 10405},
        {"rotor types missing", "DROP TABLE ROTOR_TYPES", rotorByName, 10501},
        {"setup types missing for a list", "DROP TABLE SETUP_TYPES", rotorsOfVelocor, 10301},
        {"rotor types missing behind the setup types", "DROP TABLE ROTOR_TYPES", rotorsOfVelocor, 10501},
        {"emulation types missing", "DROP TABLE EMULATION_TYPES", emulationsOfMeridane, 10601},
        {"bucket types missing", "DROP TABLE BUCKET_TYPES", bucketsOf3149, 10701},
        {"setup types missing for a configuration", "DROP TABLE SETUP_TYPES", configuration, 10301},
        {"configurations missing", "DROP TABLE DEVICE_CONFIGURATIONS", configuration, 10101},
        {"a setup type column", "ALTER TABLE SETUP_TYPES DROP COLUMN DEVICETYPE_ID", configuration, 10105},
        {"settings limits missing", "DROP TABLE SETTINGS_LIMITS", settingsLimits, 10201},
    };
    // Numbering the copies gives each case its own file, damaged1.data, damaged2.data and so on,
    // so no case opens a file that an earlier statement has already changed.
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDatabaseHandler damaged;
        ASSERT_TRUE(damaged.openDatabase(
            files.fromTemplate({c.statement}, QStringLiteral("damaged%1.data").arg(++copy))));
        TCatalogueTables tables(damaged);
        EXPECT_FALSE(c.operation(tables));
        EXPECT_EQ(firstCode(), c.code);
        EXPECT_EQ(ProgramErrorHandler->getErrorCount(), 1);
    }

    // Once the fixture's database is closed, a list call fails with 10004, a code that belongs to
    // no single table, and still leaves the list empty.
    handler.closeDatabase();
    EXPECT_FALSE(allDevices(catalogue));
    EXPECT_EQ(firstCode(), 10004);
}

} // namespace
