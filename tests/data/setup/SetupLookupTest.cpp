// The setup manager's lookups on the generated template: their answers, their empty values
// and the database codes they leave behind.
#include "tests/data/setup/SetupFixture.h"

#include "comm/SetupManagerCatalogueClass.h"
#include "tests/support/HeldDatabaseLock.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace {

// Sorts a copy, for lists whose order the lookups do not fix.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// A lookup's answer as text, so that one table holds them all.
using Answer = std::function<QString(TSetupManager&)>;

// bool must be tested before the integral branch, since bool is integral too and would otherwise
// print as 1 or 0; any other type must already convert to QString.
template <class T>
QString text(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_integral_v<T>)
        return QString::number(value);
    else
        return value;
}

// Wraps a lookup of any result type into an Answer, so one case table can hold lookups that return
// names, IDs and flags.
template <class TLookup>
Answer answer(TLookup lookUp)
{
    return [lookUp](TSetupManager& setups) { return text(lookUp(setups)); };
}

// One lookup, its expected answer as text and the first code it must leave.
struct LookupCase
{
    const char* name;
    Answer answer;
    const char* expected;
    int code; // 0: nothing collected
};

class SetupLookups : public TSetupFixture
{
protected:
    // A stray code goes in first; since firstCode gives 0 for an empty collector, a case expecting
    // 0 shows the lookup cleared the collector and added nothing.
    void check(const LookupCase& c)
    {
        SCOPED_TRACE(c.name);
        leaveStrayCode();
        EXPECT_EQ(c.answer(setups), QString::fromUtf8(c.expected));
        EXPECT_EQ(firstCode(), c.code);
    }
};

TEST_F(SetupLookups, TypeLookupsAnswerOrGiveTheirEmptyValue)
{
    // Names compare exactly, so "tarvex s" and "8215 " with its trailing space both miss; an ID of
    // 0 leaves a different code than an unknown ID, e.g. 10417 against 10406 for the window style;
    // rotor 13 is RX-E5 by ID and also by code 15, so ID and code are separate numbers.
    const LookupCase cases[] = {
        {"device name", answer([](auto& s) { return s.getDeviceTypeName(3); }), "Velocor K4", 0},
        {"device name, unknown id", answer([](auto& s) { return s.getDeviceTypeName(99); }), "", 10406},
        {"device id", answer([](auto& s) { return s.getDeviceTypeId("Tarvex S"); }), "5", 0},
        {"device id, names compare exactly", answer([](auto& s) { return s.getDeviceTypeId("tarvex s"); }),
         "0", 10406},
        {"window style", answer([](auto& s) { return s.getDeviceWindowStyle(9); }), "5", 0},
        {"window style, unknown id", answer([](auto& s) { return s.getDeviceWindowStyle(99); }), "-1", 10406},
        {"window style, id 0", answer([](auto& s) { return s.getDeviceWindowStyle(0); }), "-1", 10417},
        {"fieldbus type", answer([](auto& s) { return s.isFieldbusDeviceType("Velocor K7"); }), "true", 0},
        {"network type", answer([](auto& s) { return s.isFieldbusDeviceType("Orvane 40"); }), "false", 0},
        {"unknown type", answer([](auto& s) { return s.isFieldbusDeviceType("Velocor K9"); }), "false",
         10406},
        {"emulation name", answer([](auto& s) { return s.getEmulationTypeName(3); }), "Tarvex S", 0},
        {"emulation name, id 0", answer([](auto& s) { return s.getEmulationTypeName(0); }), "", 10617},
        {"emulation id", answer([](auto& s) { return s.getEmulationTypeId("Tarvex L"); }), "4", 0},
        {"emulation id, empty name", answer([](auto& s) { return s.getEmulationTypeId(""); }), "0", 10617},
        {"rotor name", answer([](auto& s) { return s.getRotorTypeName(13); }), "RX-E5", 0},
        {"rotor name, unknown id", answer([](auto& s) { return s.getRotorTypeName(99); }), "", 10506},
        {"rotor by code", answer([](auto& s) { return s.getRotorTypeNameByCode(15); }), "RX-E5", 0},
        {"rotor by code 0", answer([](auto& s) { return s.getRotorTypeNameByCode(0); }), "", 10517},
        {"rotor by unknown code", answer([](auto& s) { return s.getRotorTypeNameByCode(99); }), "", 10506},
        {"rotor id", answer([](auto& s) { return s.getRotorTypeId("3163"); }), "8", 0},
        {"rotor id, unknown name", answer([](auto& s) { return s.getRotorTypeId("9999"); }), "0", 10506},
        {"rotor code", answer([](auto& s) { return s.getRotorCode(1); }), "8", 0},
        {"rotor code, unknown id", answer([](auto& s) { return s.getRotorCode(99); }), "-1", 10506},
        {"rotor code, id 0", answer([](auto& s) { return s.getRotorCode(0); }), "-1", 10517},
        // The K7 reports the bucket number + 600 as its identification.
        {"rotor by identifier", answer([](auto& s) { return s.getRotorTypeIdByIdentifier(8805); }), "1", 0},
        {"rotor by network identifier", answer([](auto& s) { return s.getRotorTypeIdByIdentifier(2201); }),
         "13", 0},
        {"rotor by unknown identifier", answer([](auto& s) { return s.getRotorTypeIdByIdentifier(1234); }),
         "0", 10306},
        {"bucket name", answer([](auto& s) { return s.getBucketTypeName(10); }), "8223", 0},
        {"bucket name, id 0", answer([](auto& s) { return s.getBucketTypeName(0); }), "", 10717},
        {"bucket id", answer([](auto& s) { return s.getBucketTypeId("8215"); }), "6", 0},
        {"bucket id, unknown name", answer([](auto& s) { return s.getBucketTypeId("8215 "); }), "0", 10706},
    };
    for (const LookupCase& c : cases)
        check(c);
}

// A bus scan reports the device type as one hexadecimal digit.
TEST_F(SetupLookups, DeviceTypeByScanDigit)
{
    // The inserted type 17 has INTERFACE_CONFIG 10, which the hexadecimal digits 'a' and 'A' both
    // stand for, and a name outside ASCII.
    open({QStringLiteral("INSERT INTO DEVICE_TYPES (ID, NAME, INTERFACE_CONFIG, WINDOW_STYLE, PICTURE) "
                         "VALUES (17, 'Prüfgerät', 10, 1, '')")});
    // 'k' is no hexadecimal digit and U+0661 lies outside Latin-1; both are refused with the same
    // code as the digit 0.
    const LookupCase cases[] = {
        {"digit 6", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'6'); }), "Velocor K4",
         0},
        {"digit 1", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'1'); }), "Velocor K2",
         0},
        {"lower-case digit", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'a'); }),
         "Prüfgerät", 0},
        {"upper-case digit", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'A'); }),
         "Prüfgerät", 0},
        {"digit without type", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'4'); }), "",
         10406},
        // 0 marks the network types: it names none of them.
        {"digit 0", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'0'); }), "", 10417},
        {"no digit", answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(u'k'); }), "", 10417},
        {"no Latin-1 character",
         answer([](auto& s) { return s.getDeviceTypeNameByInterfaceCode(QChar(0x0661)); }), "", 10417},
    };
    for (const LookupCase& c : cases)
        check(c);
}

// Without a key these answer empty before the database is asked: on a handler without an
// open file they leave no code at all.
TEST_F(SetupLookups, NothingToLookForAsksNoDatabase)
{
    // This handler is never opened; the last case shows that a lookup which does reach the
    // database fails with dbNotOpen.
    TDatabaseHandler closed;
    TSetupManager unopened(closed);
    TDeviceConfigInformation configuration;
    const LookupCase cases[] = {
        {"device name of id 0", answer([](auto& s) { return s.getDeviceTypeName(0); }), "", 0},
        {"device id of no name", answer([](auto& s) { return s.getDeviceTypeId(""); }), "0", 0},
        {"fieldbus type of no name", answer([](auto& s) { return s.isFieldbusDeviceType(""); }), "false", 0},
        {"rotor name of id 0", answer([](auto& s) { return s.getRotorTypeName(0); }), "", 0},
        {"configuration without device type",
         answer([&](auto& s) { return s.getDeviceConfiguration(setup(0, 2, 1, 1), configuration); }), "false",
         0},
        {"a real lookup does ask", answer([](auto& s) { return s.getDeviceTypeName(3); }), "", dbNotOpen},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared rather than seeded with a stray code: these cases expect an empty collector, and
        // only the last one adds a code.
        ProgramErrorHandler->clearErrors();
        EXPECT_EQ(c.answer(unopened), QString::fromUtf8(c.expected));
        EXPECT_EQ(firstCode(), c.code);
    }
}

// A setup and what each setup-type lookup must give for it; a null configuration marks a setup
// that matches no setup type, whose other fields are then the empty values.
struct SetupCase
{
    const char* name;
    TSetupInformation setup;
    qint32 radius; // 0: no setup type matches
    const char* profile;
    qint32 identifier;
    const char* configuration;
    qint64 limits;
};

TEST_F(SetupLookups, SetupsMatchTheFirstSetupTypeOfWhatTheyName)
{
    // Device 3 alone picks its first setup type, the one with bucket 8205; rotor 8 of device 1 is
    // 3163, hence VK2_3163.prf; the last two name parts that no setup type combines.
    const SetupCase cases[] = {
        {"device type alone: its first setup type", setup(3), 297, "VK4_3149_8205.prf", 8205,
         "Velocor K4/Velocor K7", 2},
        {"rotor and bucket", setup(3, 0, 1, 9), 297, "VK4_3149_8221.prf", 8221, "Velocor K4/Velocor K7", 2},
        {"rotor without bucket", setup(1, 0, 8), 280, "VK2_3163.prf", 2110, "Velocor K2/Tarvex M", 1},
        {"emulation type", setup(9, 3), 240, "ME200_E3_5204_8504.json", 5103, "Meridane Tarvex-Emulation", 5},
        {"all four", setup(16, 2, 19, 17), 300, "ME600R_E2_5208_8508.json", 5122,
         "Meridane Velocor-Emulation", 5},
        {"a rotor the device does not carry", setup(3, 0, 13), 0, "", 0, nullptr, 0},
        {"a bucket the rotor does not carry", setup(1, 0, 6, 1), 0, "", 0, nullptr, 0},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case matches exactly when it names a configuration.
        const bool matches = c.configuration != nullptr;
        leaveStrayCode();
        EXPECT_EQ(setups.getRotorRadius(c.setup), c.radius);
        // The radius lookup clears the stray code; a setup without setup type leaves 10306, the
        // same code an unknown rotor identifier leaves.
        EXPECT_EQ(firstCode(), matches ? 0 : 10306);
        EXPECT_EQ(setups.getProfileFileName(c.setup), QString::fromUtf8(c.profile));
        EXPECT_EQ(setups.getRotorIdentifier(c.setup), c.identifier);

        TDeviceConfigInformation configuration;
        EXPECT_EQ(setups.getDeviceConfiguration(c.setup, configuration), matches);
        // Configuration and limits each leave their own code when nothing matches: 10106 and
        // 10206.
        EXPECT_EQ(firstCode(), matches ? 0 : 10106);
        EXPECT_EQ(configuration.NAME, QString::fromUtf8(matches ? c.configuration : ""));

        TSettingsLimitsInformation limits;
        EXPECT_EQ(setups.getSettingsLimits(c.setup, limits), matches);
        EXPECT_EQ(firstCode(), matches ? 0 : 10206);
        EXPECT_EQ(limits.ID, c.limits);
    }
}

// The set-value limits have no guard for a missing device type: the database answers.
TEST_F(SetupLookups, SettingsLimitsOfASetupWithoutDeviceType)
{
    TSettingsLimitsInformation limits;
    // getDeviceConfiguration answers false for device type 0 without a read, but this lookup
    // reaches the database and leaves 10206.
    EXPECT_FALSE(setups.getSettingsLimits(setup(0), limits));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10206});
}

TEST_F(SetupLookups, FieldbusAndNetworkListsPartitionTheDeviceTypesInTableOrder)
{
    // Prefilled lists must come back holding only device type names.
    QStringList fieldbus{"left over"};
    QStringList network{"left over"};
    setups.getFieldbusDeviceTypeNames(fieldbus);
    setups.getNetworkDeviceTypeNames(network);
    // Each list keeps the table's order, not the alphabet's: "Tarvex X" sits between "Velocor K2"
    // and "Velocor K4".
    EXPECT_EQ(fieldbus,
              QStringList({"Velocor K2", "Tarvex X", "Velocor K4", "Velocor K7", "Tarvex S", "Tarvex L"}));
    EXPECT_EQ(network,
              QStringList({"Orvane 40", "Orvane 60", "Meridane 200", "Meridane 200R", "Meridane 400",
                           "Meridane 400R", "Orvane K4", "Orvane K7", "Meridane 600", "Meridane 600R"}));
    // For every name of either list, isFieldbusDeviceType must tell whether the fieldbus list
    // holds it.
    for (const QString& name : fieldbus + network)
        EXPECT_EQ(setups.isFieldbusDeviceType(name), fieldbus.contains(name)) << name.toStdString();
}

TEST_F(SetupLookups, CombinationListsHoldEachTypeOnce)
{
    QStringList names{"left over"};
    // Device 9 offers four emulations; device 3 offers none, so its list is emptied and
    // hasEmulationTypes agrees.
    setups.getEmulationTypeNames(names, 9);
    EXPECT_EQ(sorted(names), sorted({"Velocor K2", "Velocor K4", "Tarvex S", "Tarvex L"}));
    EXPECT_TRUE(setups.hasEmulationTypes(9));
    setups.getEmulationTypeNames(names, 3);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(setups.hasEmulationTypes(3));

    // Seven setup types of the K4 all carry the same rotor.
    setups.getRotorTypeNames(names, 3);
    EXPECT_EQ(names, QStringList({"3149"}));
    setups.getRotorTypeNames(names, 1);
    EXPECT_EQ(sorted(names), QStringList({"3151", "3153", "3155", "3157", "3159", "3161", "3163"}));

    // The buckets of rotor 3149 on the K4 and the K7, once each.
    setups.getBucketTypeNames(names, 1);
    // Legacy codes 11 to 24 give 14 combinations of rotor 3149 with buckets on the K4 and K7, yet
    // each of the 7 bucket names appears once.
    EXPECT_EQ(sorted(names), QStringList({"8205", "8213", "8215", "8217", "8219", "8221", "8223"}));
    setups.getBucketTypeNames(names, 6);
    EXPECT_EQ(sorted(names), QStringList({"8207", "8209", "8211"}));
    // A rotor without buckets: an empty list is no failure.
    leaveStrayCode();
    setups.getBucketTypeNames(names, 2);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
}

TEST_F(SetupLookups, AFailedListReadLeavesTheListEmpty)
{
    // Through another connection: the device-type list now lacks a column, and every list drawn
    // from SETUP_TYPES lacks its table.
    change(QStringLiteral("ALTER TABLE DEVICE_TYPES DROP COLUMN WINDOW_STYLE"));
    change(QStringLiteral("DROP TABLE SETUP_TYPES"));
    QStringList names{"left over"};
    setups.getFieldbusDeviceTypeNames(names);
    EXPECT_TRUE(names.isEmpty());
    // The failed read empties the prefilled list and leaves its code.
    EXPECT_EQ(firstCode(), 10405);

    const std::function<void(QStringList&)> viaSetupTypes[] = {
        [this](QStringList& list) { setups.getEmulationTypeNames(list, 9); },
        [this](QStringList& list) { setups.getRotorTypeNames(list, 3); },
        [this](QStringList& list) { setups.getBucketTypeNames(list, 1); },
    };
    // Each list built from SETUP_TYPES fails alike, leaves only 10301 and empties the prefilled
    // list.
    for (const auto& list : viaSetupTypes) {
        names = QStringList{"left over"};
        list(names);
        EXPECT_TRUE(names.isEmpty());
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10301});
    }
    // A failed read answers that there are no emulations.
    EXPECT_FALSE(setups.hasEmulationTypes(9));
}

// The catalogue is read-only: what the database answered stays until the catalogue is
// loaded anew, at the next start.
TEST_F(SetupLookups, AChangedCatalogueIsSeenAfterTheNextLoad)
{
    QStringList before;
    // Read before the load and kept to count the fieldbus types afterwards.
    setups.getFieldbusDeviceTypeNames(before);
    ASSERT_TRUE(setups.loadTypeTables());
    change(QStringLiteral("UPDATE DEVICE_TYPES SET NAME = 'Velocor K4 neu' WHERE ID = 3"));
    // Device 7 gets a nonzero interface code and, by the checks below, is Orvane 40, which joins
    // the fieldbus list after the next load: 6 names become 7.
    change(QStringLiteral("UPDATE DEVICE_TYPES SET INTERFACE_CONFIG = 2 WHERE ID = 7"));
    // The kept answer: the rename made through another connection is not seen yet.
    EXPECT_EQ(setups.getDeviceTypeName(3), QStringLiteral("Velocor K4"));

    ASSERT_TRUE(setups.loadTypeTables());
    EXPECT_EQ(setups.getDeviceTypeName(3), QStringLiteral("Velocor K4 neu"));
    // The old name is gone after the new load, so looking it up gives 0.
    EXPECT_EQ(setups.getDeviceTypeId(QStringLiteral("Velocor K4")), 0);
    QStringList after;
    setups.getFieldbusDeviceTypeNames(after);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("Orvane 40")));
    EXPECT_TRUE(after.contains(QStringLiteral("Velocor K4 neu")));
}

TEST_F(SetupLookups, LoadingTheTypeTablesStopsAtTheFirstFailedRead)
{
    struct Case
    {
        const char* name;
        QStringList statements;
        int code;
    };
    // A fresh copy with one table broken per case; the load reads emulation types before rotor
    // types and bucket types last.
    const Case cases[] = {
        {"template", {}, 0},
        {"emulation types missing", {"DROP TABLE EMULATION_TYPES"}, 10601},
        {"rotor types lack a column", {"ALTER TABLE ROTOR_TYPES DROP COLUMN CONTAINER_COUNT"}, 10505},
        // The emulation types come first; the broken rotors are never read.
        {"both",
         {"DROP TABLE EMULATION_TYPES", "ALTER TABLE ROTOR_TYPES DROP COLUMN CONTAINER_COUNT"},
         10601},
        {"bucket types last", {"DROP TABLE BUCKET_TYPES"}, 10701},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.statements);
        leaveStrayCode();
        EXPECT_EQ(setups.loadTypeTables(), c.code == 0);
        // At most one code: the load stops at the first failed read, and a successful one leaves
        // none, stray code included.
        EXPECT_EQ(collectedErrorCodes(), c.code == 0 ? std::vector<int>{} : std::vector<int>{c.code});
    }
}

// What the virtual Velocor reports for the default setup of old product files.
TEST_F(SetupLookups, FieldbusContextAnswersForTheVelocorK4DefaultSetup)
{
    // The catalogue answers through setups with optional results, where no value means no answer.
    TSetupManagerCatalogue catalogue(setups);
    TSetupInformation defaulted;
    setups.setDefaultLegacySetup(defaulted);
    // For the K4 default setup the rotor identifier is the bucket number 8205, and it leads back
    // to the same rotor type.
    EXPECT_EQ(catalogue.getRotorIdentifier(defaulted), 8205);
    EXPECT_EQ(catalogue.getRotorTypeIdByIdentifier(8205), defaulted.ROTORTYPE_ID);
    EXPECT_EQ(catalogue.getRotorTypeName(defaulted.ROTORTYPE_ID), QStringLiteral("3149"));
    // Rotor ID to code and back to the name must return to 3149.
    const std::optional<qint32> code = catalogue.getRotorCode(defaulted.ROTORTYPE_ID);
    ASSERT_TRUE(code);
    EXPECT_EQ(catalogue.getRotorTypeNameByCode(*code), QStringLiteral("3149"));
    EXPECT_EQ(catalogue.getProfileFileName(defaulted), QStringLiteral("VK4_3149_8205.prf"));
    const std::optional<TSettingsLimitsInformation> limits = catalogue.getSettingsLimits(defaulted);
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->MAX_RPM, 5050);
}

// The poll and the run cycle must not stall: a question that another connection's lock
// refuses gets no answer, at once, and is asked again; what the database answered, "not
// found" too, is kept until the catalogue is loaded anew.
TEST_F(SetupLookups, FieldbusContextKeepsWhatWasReadAndNeverWaitsForALock)
{
    TSetupManagerCatalogue catalogue(setups);
    TSetupInformation defaulted;
    setups.setDefaultLegacySetup(defaulted);
    // Rotor 999 is carried by no setup type, so this setup's answer is "not found".
    const TSetupInformation unmatched = setup(defaulted.DEVICETYPE_ID, 0, 999);
    const QString database = files.path(QStringLiteral("Quorlane.data"));
    {
        // Another connection holds an exclusive lock on the file for this scope.
        const THeldDatabaseLock lock(database, THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        // nullopt, not an empty name: the refused read gives no answer and nothing is kept.
        EXPECT_EQ(catalogue.getProfileFileName(defaulted), std::nullopt);
        EXPECT_EQ(catalogue.getRotorCode(defaulted.ROTORTYPE_ID), std::nullopt);
        EXPECT_EQ(handler.getLockWaitedMs(), 0) << "a question waited for the lock";
        // The catalogue's reads do not wait, and the handler's wait must be back at the connection
        // default afterwards for every other caller.
        EXPECT_EQ(handler.getLockWait(), TSqliteConnection::defaultBusyTimeoutMs) << "other callers stopped waiting";
    }
    // With the lock gone the question is asked again and answered; the unmatched setup gets an
    // empty string, the "not found" answer, which is kept.
    EXPECT_EQ(catalogue.getProfileFileName(defaulted), QStringLiteral("VK4_3149_8205.prf"));
    EXPECT_EQ(catalogue.getProfileFileName(unmatched), QString());

    // Every profile changes on the file, but under the lock both kept answers, found and not
    // found, come back without a read.
    change(QStringLiteral("UPDATE SETUP_TYPES SET PROFILE_DATA = 'anders.prf'"));
    {
        const THeldDatabaseLock lock(database, THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_EQ(catalogue.getProfileFileName(defaulted), QStringLiteral("VK4_3149_8205.prf"));
        EXPECT_EQ(catalogue.getProfileFileName(unmatched), QString());
    }
    ASSERT_TRUE(setups.loadTypeTables());
    // Only a new load of the type tables makes the catalogue read the changed profile.
    EXPECT_EQ(catalogue.getProfileFileName(defaulted), QStringLiteral("anders.prf"));
    EXPECT_EQ(handler.getLockWaitedMs(), 0);
}

// What a window asks before it checks or stores an entry on the manager's answers: whether
// they came from the database, kept ones and "not found" included, and whether another
// program's lock refused one or the read failed otherwise.
TEST_F(SetupLookups, ReadOutcomesTellAnswersFromRefusedAndFailedReads)
{
    // A mark notes the outcomes so far; the Since checks tell what happened to reads after it.
    const TReadOutcomes& reads = setups.readOutcomes();
    TReadOutcomes::TMark mark = reads.mark();
    EXPECT_NE(setups.getDeviceTypeId(QStringLiteral("Velocor K4")), 0);
    // An unknown name is still an answer from the database.
    EXPECT_EQ(setups.getRotorTypeId(QStringLiteral("unbekannt")), 0);
    EXPECT_TRUE(reads.answeredSince(mark));
    EXPECT_FALSE(reads.lockRefusedSince(mark));
    {
        const THeldDatabaseLock lock(files.path(QStringLiteral("Quorlane.data")),
                                     THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        mark = reads.mark();
        EXPECT_EQ(setups.getRotorTypeId(QStringLiteral("nicht gefragt")), 0);
        EXPECT_FALSE(reads.answeredSince(mark));
        EXPECT_TRUE(reads.lockRefusedSince(mark));
        mark = reads.mark();
        // "unbekannt" was answered earlier and kept, so under the lock it counts as answered
        // without a read.
        EXPECT_EQ(setups.getRotorTypeId(QStringLiteral("unbekannt")), 0);
        EXPECT_TRUE(reads.answeredSince(mark)) << "a kept answer needs no read";
    }
    // A read that fails on a missing column counts neither as answered nor as refused by a lock.
    change(QStringLiteral("ALTER TABLE ROTOR_TYPES RENAME COLUMN ROTOR_CODE TO BROKEN"));
    mark = reads.mark();
    EXPECT_EQ(setups.getRotorTypeId(QStringLiteral("3149")), 0);
    EXPECT_FALSE(reads.answeredSince(mark));
    EXPECT_FALSE(reads.lockRefusedSince(mark));
}

// A read that fails for another reason than the lock (a table the file lacks a column of
// fails as an I/O error on a shared workspace does) is no answer: it is not kept as "not
// found", and the question is asked again, this time with the database's answer.
TEST_F(SetupLookups, FieldbusContextAsksAgainAfterAFailedRead)
{
    TSetupInformation defaulted;
    setups.setDefaultLegacySetup(defaulted);
    using Ask = std::function<std::optional<QString>(TSetupManagerCatalogue&)>;
    // Maps an optional result to optional text so all three cases compare alike.
    const auto asText = [](const auto& value) -> std::optional<QString> {
        if (!value)
            return std::nullopt;
        return text(*value);
    };
    const struct
    {
        const char* table;
        const char* column;
        Ask ask;
        const char* expected;
    } cases[] = {
        {"SETUP_TYPES", "PROFILE_DATA", [&](auto& c) { return c.getProfileFileName(defaulted); },
         "VK4_3149_8205.prf"},
        {"ROTOR_TYPES", "ROTOR_CODE", [&](auto& c) { return asText(c.getRotorCode(defaulted.ROTORTYPE_ID)); },
         "8"},
        {"SETTINGS_LIMITS", "MAX_RPM",
         [&](auto& c) {
             const std::optional<TSettingsLimitsInformation> limits = c.getSettingsLimits(defaulted);
             return limits ? std::optional(text(limits->MAX_RPM)) : std::nullopt;
         },
         "5050"},
    };
    // A fresh catalogue per case, so no answer kept from an earlier case can answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        TSetupManagerCatalogue catalogue(setups);
        const QString column = QString::fromUtf8(c.column);
        // %1 is filled now; the two placeholders left take the column names below, first to break
        // the column and then to restore it.
        const QString rename =
            QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(QString::fromUtf8(c.table));
        change(rename.arg(column, QStringLiteral("BROKEN")));
        // The broken column gives no answer.
        EXPECT_EQ(c.ask(catalogue), std::nullopt);
        change(rename.arg(QStringLiteral("BROKEN"), column));
        // Restored, the same catalogue now answers, so the failed read was not kept as "not
        // found".
        EXPECT_EQ(c.ask(catalogue), QString::fromUtf8(c.expected));
    }
}

// Once loaded, the catalogue answers what the windows' lists and entry checks and the runs
// ask without a read, so another connection's lock that keeps readers out changes nothing.
// A question the load did not answer is refused at once, told as a failed read (not as "not
// found"), kept as nothing, and answered once the lock is gone.
TEST_F(SetupLookups, AfterTheLoadTheLockChangesNoAnswer)
{
    using Ask = std::function<QString()>;
    TDeviceConfigInformation configuration;
    TSettingsLimitsInformation limits;
    // Questions the load answers, across device and emulation lookups, lists, configurations,
    // limits and profiles.
    const struct
    {
        const char* name;
        Ask ask;
    } prepared[] = {
        {"device name", [&] { return setups.getDeviceTypeName(9); }},
        {"device id", [&] { return text(setups.getDeviceTypeId(QStringLiteral("Meridane 200"))); }},
        {"fieldbus type", [&] { return text(setups.isFieldbusDeviceType(QStringLiteral("Velocor K4"))); }},
        {"emulations", [&] { return text(setups.hasEmulationTypes(9)); }},
        {"emulation id", [&] { return text(setups.getEmulationTypeId(QStringLiteral("Tarvex S"))); }},
        {"emulation names",
         [&] {
             QStringList names;
             setups.getEmulationTypeNames(names, 9);
             return names.join(u',');
         }},
        {"rotor names",
         [&] {
             QStringList names;
             setups.getRotorTypeNames(names, 1);
             return names.join(u',');
         }},
        {"bucket names",
         [&] {
             QStringList names;
             setups.getBucketTypeNames(names, 1);
             return names.join(u',');
         }},
        {"rotor by code", [&] { return setups.getRotorTypeNameByCode(15); }},
        {"rotor by identifier", [&] { return text(setups.getRotorTypeIdByIdentifier(8805)); }},
        {"configuration of a device",
         [&] {
             return setups.getDeviceConfiguration(setup(3), configuration) ? configuration.NAME : QString();
         }},
        {"configuration of an emulation",
         [&] {
             return setups.getDeviceConfiguration(setup(9, 3), configuration) ? configuration.NAME
                                                                              : QString();
         }},
        {"limits",
         [&] { return text(setups.getSettingsLimits(setup(16, 2, 19, 17), limits) ? limits.ID : -1); }},
        {"profile", [&] { return setups.getProfileFileName(setup(3, 0, 1, 9)); }},
    };
    // Load first, then record each answer with the file unlocked to compare against under the
    // lock.
    ASSERT_TRUE(setups.loadTypeTables());
    std::vector<QString> unlocked;
    for (const auto& c : prepared)
        unlocked.push_back(c.ask());
    // Counted to show below that no prepared question tried a read.
    const qint64 refusalsBefore = handler.getLockRefusals();
    {
        const THeldDatabaseLock lock(files.path(QStringLiteral("Quorlane.data")),
                                     THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        for (std::size_t i = 0; i < std::size(prepared); ++i) {
            SCOPED_TRACE(prepared[i].name);
            // Each prepared question must clear a stray code and give the same answer without
            // touching the locked file.
            leaveStrayCode();
            EXPECT_EQ(prepared[i].ask(), unlocked[i]);
            EXPECT_TRUE(ProgramErrorHandler->succeeded());
        }
        EXPECT_EQ(handler.getLockRefusals(), refusalsBefore) << "a prepared question was read";

        // Questions the load did not cover: Velocor K9 is no device name and setup(3, 0, 1) names
        // no bucket, so each is refused and nothing counts as answered.
        EXPECT_EQ(setups.getDeviceTypeId(QStringLiteral("Velocor K9")), 0);
        EXPECT_FALSE(databaseAnswered());
        EXPECT_FALSE(setups.getSettingsLimits(setup(3, 0, 1), limits));
        EXPECT_FALSE(databaseAnswered());
        EXPECT_EQ(handler.getLockWaitedMs(), 0) << "a question waited for the lock";
    }
    // Asked again once the lock is gone: the database now answers "not found" with 10406, so the
    // refusal was not kept.
    EXPECT_EQ(setups.getDeviceTypeId(QStringLiteral("Velocor K9")), 0);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10406});
    // The limits question is answered now too, with limits row 2, the same row the K4 setups get
    // above.
    EXPECT_TRUE(setups.getSettingsLimits(setup(3, 0, 1), limits));
    EXPECT_EQ(limits.ID, 2);
}

} // namespace
