/*
 * Checks user, instrument and access-history records byte for byte against hand-built fingerprint
 * streams, then tests their comparison modes, change lists, copies and clear. The fixtures give
 * each field a distinct non-default value, so a dropped or misplaced field changes the bytes or
 * the comparison result. ID, FINGERPRINT, previousLogOnAttempts and the access-history names never
 * reach the stream, so the copy tests read them directly. Each test runs a table of cases, and
 * SCOPED_TRACE names the failing row.
 */
#include "data/AccessHistoryInformationClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/UserInformationClass.h"

#include "tests/data/records/RecordStreams.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

// Each stored user field gets a distinct value, so each comparison case can change exactly one
// field. Fields left at their defaults, such as NEXT_LOGON_ATTEMPT and NEW_PSW_REQUESTED, stream
// as zero.
TUserInformation distinctUser()
{
    TUserInformation user;
    user.ID = 77;
    user.FIRST_NAME = "Jörg";
    user.LAST_NAME = "Müller";
    user.setPcAccess(true);
    user.LOG_ON_NAME = "jm";
    user.PASSWORD_HASH = "ab12";
    user.LAST_PSW_CHANGE = 45000.25;
    user.NEXT_PSW_CHANGE = 45090.5;
    // PRIVILEGES is 4 bytes and streams little-endian, so 0x30000071 becomes 71000030.
    user.PRIVILEGES = 0x30000071u;
    user.LOGON_ATTEMPTS = 3;
    user.setOperatesCentrifuge(true);
    user.USER_NAME = "JM";
    user.PIN_HASH = "cd34";
    user.LAST_PIN_CHANGE = 45001.125;
    user.ACCESS_LEVEL = 2;
    // The euro sign is the single byte 80 in Windows-1252, so this barcode streams as 80 31.
    user.BARCODE = "€1";
    user.DEVICE_ACCESS_STATE = 3;
    user.TIME_CREATED = 44000;
    user.CREATED_BY = 4;
    user.TIME_MODIFIED = 44500.75;
    user.MODIFIED_BY = 5;
    user.setActive(true);
    user.PARENT_DATASET = 6;
    user.FINGERPRINT = "0123456789abcdef";
    // previousLogOnAttempts is not in the stream, so only the copy tests can see whether it
    // survives.
    user.previousLogOnAttempts = 9;
    return user;
}

TInstrumentInformation distinctInstrument()
{
    TInstrumentInformation instrument;
    instrument.ID = 55;
    instrument.DEVICETYPE_ID = 3;
    instrument.EMULATIONTYPE_ID = 4;
    instrument.OPERATION_MODE = 2;
    instrument.DESCRIPTION = "Zentrifuge 1";
    instrument.SERIAL_NUMBER = "SN-42";
    // With the fieldbus flag and the user, bag-schedule and device-clock updates set, the fieldbus
    // byte is 01. Among the twelve update flag bytes, the first, fifth and twelfth are 01.
    instrument.setUseFieldbus(true);
    instrument.FIELDBUS_ADDRESS = 17;
    instrument.IP_ADDRESS = "10.0.0.7";
    instrument.setUserUpdate(true);
    instrument.setBagScheduleUpdate(true);
    instrument.setDeviceClockUpdate(true);
    instrument.TIME_CREATED = 45000.5;
    instrument.CREATED_BY = 1;
    instrument.MODIFIED_BY = 2;
    instrument.DELETED_BY = 3;
    instrument.ACTIVATED_BY = 4;
    instrument.PARENT_DATASET = 5;
    instrument.FINGERPRINT = "0123456789abcdef";
    return instrument;
}

} // namespace

TEST(UserInstrumentRecords, StreamsMatchTheirLayoutByteForByte)
{
    // The access-history stream is USER_ID (8 bytes, 0C), LOGGED_EVENT 110 as 6E000000 and
    // ERROR_CODE 40206 as 0E9D0000. The log-on name follows in Windows-1252, then TIME_STAMP with
    // six decimals. ID, FINGERPRINT and both names are left out.
    TAccessHistoryInformation event;
    event.ID = 8;
    event.LOG_ON_NAME = "jörg";
    event.USER_ID = 12;
    event.TIME_STAMP = 45123.456789;
    event.LOGGED_EVENT = 110;
    event.ERROR_CODE = 40206;
    event.FINGERPRINT = "0123456789abcdef";
    event.FIRST_NAME = "Jörg";
    event.LAST_NAME = "Müller";

    // The user's texts stream in this order: FIRST_NAME, LAST_NAME, LOG_ON_NAME, PASSWORD_HASH,
    // USER_NAME, PIN_HASH and BARCODE, with ö as F6 and ü as FC.
    const QByteArray userTexts = QByteArray("J\xF6"
                                            "rg") +
                                 "M\xFC"
                                 "ller" +
                                 "jm" + "ab12" + "JM" + "cd34" +
                                 "\x80"
                                 "1";

    struct Case
    {
        const char* name;
        QByteArray stream;
        QByteArray expected;
    };
    // A user streams as its two flag bytes, PRIVILEGES, LOGON_ATTEMPTS, the centrifuge flag,
    // ACCESS_LEVEL and DEVICE_ACCESS_STATE, then CREATED_BY, MODIFIED_BY, two zero 8-byte values,
    // the active byte and PARENT_DATASET, then the texts and eight times. For users, dropping the
    // listed columns removes DEVICE_ACCESS_STATE, the last 8-byte value and three times,
    // LAST_PIN_CHANGE among them. For instruments it removes the last four update flags, the last
    // 8-byte value and one time.
    const Case cases[] = {
        {"user", streamOf(distinctUser()),
         hexBytes("01 00 71000030 03000000 01 02000000 03000000 0400000000000000 0500000000000000"
                  "0000000000000000 0000000000000000 01 0600000000000000") +
             userTexts + "45000.250000" + "45090.500000" + "0.000000" + "45001.125000" + "44000.000000" +
             "44500.750000" + "0.000000" + "0.000000"},
        {"instrument", streamOf(distinctInstrument()),
         hexBytes("0300000000000000 0400000000000000 02000000 01 11000000 01 00 00 00 01 00 00 00 00 00 00 01"
                  "0100000000000000 0200000000000000 0300000000000000 0400000000000000 00 0500000000000000") +
             "Zentrifuge 1" + "SN-42" + "10.0.0.7" + "45000.500000" + "0.000000" + "0.000000" + "0.000000"},
        // A file of an older schema lacks the columns that later ones added, and its rows
        // were signed without their fields.
        {"user without its later columns",
         streamOf(distinctUser(), {"NEXT_LOGON_ATTEMPT", "LAST_PIN_CHANGE", "DEVICE_ACCESS_STATE",
                                   "TIME_ACTIVATED", "ACTIVATED_BY"}),
         hexBytes("01 00 71000030 03000000 01 02000000 0400000000000000 0500000000000000 0000000000000000"
                  "01 0600000000000000") +
             userTexts + "45000.250000" + "45090.500000" + "44000.000000" + "44500.750000" + "0.000000"},
        {"instrument without its later columns",
         streamOf(distinctInstrument(), {"PIN_SETUP_UPDATE", "USER_LOCKOUT_UPDATE", "USER_UNLOCK_UPDATE",
                                         "DEVICE_CLOCK_UPDATE", "TIME_ACTIVATED", "ACTIVATED_BY"}),
         hexBytes("0300000000000000 0400000000000000 02000000 01 11000000 01 00 00 00 01 00 00 00"
                  "0100000000000000 0200000000000000 0300000000000000 00 0500000000000000") +
             "Zentrifuge 1" + "SN-42" + "10.0.0.7" + "45000.500000" + "0.000000" + "0.000000"},
        {"access history", streamOf(event),
         hexBytes("0C00000000000000 6E000000 0E9D0000") +
             "j\xF6"
             "rg" +
             "45123.456789"},
        // An empty log-on name contributes no bytes at all.
        {"access history without name", streamOf(TAccessHistoryInformation()),
         hexBytes("0000000000000000 00000000 00000000") + "0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stream.toHex(' '), c.expected.toHex(' '));
    }
    // A default user is 19 bytes of flags and counters, four 8-byte IDs, one active byte and
    // PARENT_DATASET, 60 in all. Empty texts add nothing, and eight zero times follow.
    EXPECT_EQ(streamOf(TUserInformation()).size(), 60 + 8 * 8);
    // 78 is DEVICETYPE_ID and EMULATIONTYPE_ID (16), OPERATION_MODE, the fieldbus flag and address
    // (9), twelve update flags, four 8-byte IDs, the active byte and PARENT_DATASET.
    EXPECT_EQ(streamOf(TInstrumentInformation()).size(), 78 + 4 * 8);
    // USER_ID, LOGGED_EVENT and ERROR_CODE make 16 bytes, and the empty name adds none.
    EXPECT_EQ(streamOf(TAccessHistoryInformation()).size(), 16 + 8);
}

// The mode chooses which field groups isEqual compares. Identity fields differ in modes 2 and 3,
// password fields in 0 and 2, PIN fields in 1 and 2, LOGON_ATTEMPTS in 2 and 4, and
// DEVICE_ACCESS_STATE in 2 and 5. So mode 2 covers every group, modes 6 and 7 cover none, and
// NEXT_LOGON_ATTEMPT and the audit block are compared in no mode.
TEST(UserInstrumentRecords, UserComparisonModesCompareTheirFieldsOnly)
{
    struct Case
    {
        const char* name;
        std::function<void(TUserInformation&)> edit;
        std::set<unsigned> unequalModes;
    };
    const Case cases[] = {
        {"FIRST_NAME", [](auto& u) { u.FIRST_NAME = "Jorg"; }, {2, 3}},
        {"LAST_NAME", [](auto& u) { u.LAST_NAME.clear(); }, {2, 3}},
        {"HAS_PC_ACCESS", [](auto& u) { u.setPcAccess(false); }, {2, 3}},
        {"LOG_ON_NAME case", [](auto& u) { u.LOG_ON_NAME = "JM"; }, {2, 3}},
        {"PASSWORD_HASH", [](auto& u) { u.PASSWORD_HASH = "ab13"; }, {0, 2}},
        {"NEW_PSW_REQUESTED", [](auto& u) { u.setNewPswRequested(true); }, {0, 2}},
        {"LAST_PSW_CHANGE", [](auto& u) { u.LAST_PSW_CHANGE += 1e-6; }, {0, 2}},
        {"NEXT_PSW_CHANGE", [](auto& u) { u.NEXT_PSW_CHANGE = 0; }, {0, 2}},
        {"PRIVILEGES", [](auto& u) { u.PRIVILEGES ^= 0x80000000u; }, {2, 3}},
        {"LOGON_ATTEMPTS", [](auto& u) { u.LOGON_ATTEMPTS = 0; }, {2, 4}},
        {"NEXT_LOGON_ATTEMPT", [](auto& u) { u.NEXT_LOGON_ATTEMPT = 45000; }, {}},
        {"OPERATES_CENTRIFUGE", [](auto& u) { u.setOperatesCentrifuge(false); }, {2, 3}},
        {"USER_NAME", [](auto& u) { u.USER_NAME = "jm"; }, {2, 3}},
        {"PIN_HASH", [](auto& u) { u.PIN_HASH.clear(); }, {1, 2}},
        {"LAST_PIN_CHANGE", [](auto& u) { u.LAST_PIN_CHANGE = 0; }, {1, 2}},
        {"ACCESS_LEVEL", [](auto& u) { u.ACCESS_LEVEL = 1; }, {2, 3}},
        {"BARCODE", [](auto& u) { u.BARCODE = "€2"; }, {2, 3}},
        {"DEVICE_ACCESS_STATE", [](auto& u) { u.DEVICE_ACCESS_STATE = 0; }, {2, 5}},
        {"audit block and the rest",
         [](auto& u) {
             u.ID = 1;
             u.TIME_MODIFIED = 1;
             u.DELETED_BY = 1;
             u.setActive(false);
             u.PARENT_DATASET = 0;
             u.FINGERPRINT = "INVALID";
             u.previousLogOnAttempts = 0;
         },
         {}},
    };
    // The cases also show that comparisons are case-sensitive (jm against JM) and that a
    // LAST_PSW_CHANGE shift of 1e-6 already counts as a difference.
    const TUserInformation original = distinctUser();
    for (const auto& c : cases) {
        TUserInformation edited = original;
        c.edit(edited);
        // All eight modes run for each edit, so a field compared in an extra mode fails as surely
        // as one left out.
        for (unsigned mode = 0; mode <= 7; ++mode) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            EXPECT_EQ(edited.isEqual(original, mode), !c.unequalModes.contains(mode));
        }
    }
}

TEST(UserInstrumentRecords, UserChangeListLeavesSecretsAndCountersOut)
{
    const TUserInformation older = distinctUser();
    TUserInformation newer;
    // Against distinctUser, a default user lists only these nine fields, in this order. PRIVILEGES
    // prints as unsigned decimal (0x80000000 is 2147483648) and booleans as 0 or 1. Hashes,
    // password and PIN times, attempt counters and DEVICE_ACCESS_STATE differ as well but are
    // never listed.
    newer.PRIVILEGES = 0x80000000u;
    newer.ACCESS_LEVEL = -1;
    QStringList list{"stale line"};
    // getChanges answers false when it lists anything, and it replaces the stale line.
    EXPECT_FALSE(newer.getChanges(older, list));
    EXPECT_EQ(list,
              (QStringList{R"("firstName","","Jörg")", R"("lastName","","Müller")",
                           R"("hasPcAccess","0","1")", R"("logOnName","","jm")",
                           R"("privileges","2147483648","805306481")", R"("operatesCentrifuge","0","1")",
                           R"("userName","","JM")", R"("accessLevel","-1","2")", R"("barcode","","€1")"}));

    // A password change is a real difference, but not one the history shows.
    TUserInformation changedPassword = older;
    // Every field edited here lies outside the change list. isEqual still sees the password
    // difference, while getChanges reports none and empties the list left by the first call.
    changedPassword.PASSWORD_HASH = "ef56";
    changedPassword.setNewPswRequested(true);
    changedPassword.LAST_PSW_CHANGE = 45100;
    changedPassword.PIN_HASH = "0000";
    changedPassword.LOGON_ATTEMPTS = 0;
    changedPassword.NEXT_LOGON_ATTEMPT = 45100;
    changedPassword.DEVICE_ACCESS_STATE = 0;
    EXPECT_FALSE(changedPassword.isEqual(older, TUserInformation::comparePassword));
    EXPECT_TRUE(changedPassword.getChanges(older, list));
    EXPECT_TRUE(list.isEmpty());
}

TEST(UserInstrumentRecords, UserCopiesCarryTheUnstoredCounter)
{
    const TUserInformation original = distinctUser();
    TUserInformation assigned;
    assigned.assign(original);
    const auto clone = original.clone();
    // assign and clone must both carry previousLogOnAttempts, ID and FINGERPRINT, which the stream
    // comparison cannot see.
    for (const TUserInformation* copy : {&assigned, clone.get()}) {
        EXPECT_EQ(copy->previousLogOnAttempts, 9);
        EXPECT_EQ(copy->ID, 77);
        EXPECT_EQ(copy->FINGERPRINT, "0123456789abcdef");
        EXPECT_EQ(streamOf(*copy), streamOf(original));
    }

    // clear must reset the unstored counter too, not only the streamed fields.
    assigned.clear();
    EXPECT_EQ(assigned.previousLogOnAttempts, 0);
    EXPECT_EQ(streamOf(assigned), streamOf(TUserInformation()));
    EXPECT_EQ(assigned.ID, 0);
    EXPECT_TRUE(assigned.FINGERPRINT.isEmpty());
}

// isEqual covers the eight fields from DEVICETYPE_ID to IP_ADDRESS and the twelve update flags,
// but not the audit block. getChanges lists only those eight fields, so a flag edit makes isEqual
// false while getChanges returns true with an empty list. DEVICETYPE_ID set to 2^32 prints as
// 4294967296, so it is compared and printed at full 64-bit width.
TEST(UserInstrumentRecords, InstrumentComparisonIncludesUpdateFlagsButChangeListDoesNot)
{
    struct Case
    {
        const char* name;
        std::function<void(TInstrumentInformation&)> edit;
        bool equal;
        QStringList changes;
    };
    const Case cases[] = {
        {"DEVICETYPE_ID",
         [](auto& i) { i.DEVICETYPE_ID = 0x100000000; },
         false,
         {R"("deviceTypeId","4294967296","3")"}},
        {"EMULATIONTYPE_ID",
         [](auto& i) { i.EMULATIONTYPE_ID = 0; },
         false,
         {R"("emulationTypeId","0","4")"}},
        {"OPERATION_MODE", [](auto& i) { i.OPERATION_MODE = 1; }, false, {R"("operationMode","1","2")"}},
        {"DESCRIPTION",
         [](auto& i) { i.DESCRIPTION = "Überwachung"; },
         false,
         {R"("description","Überwachung","Zentrifuge 1")"}},
        {"SERIAL_NUMBER",
         [](auto& i) { i.SERIAL_NUMBER = "sn-42"; },
         false,
         {R"("serialNumber","sn-42","SN-42")"}},
        {"USE_FIELDBUS", [](auto& i) { i.setUseFieldbus(false); }, false, {R"("useFieldbus","0","1")"}},
        {"FIELDBUS_ADDRESS",
         [](auto& i) { i.FIELDBUS_ADDRESS = 30; },
         false,
         {R"("fieldbusAddress","30","17")"}},
        {"IP_ADDRESS", [](auto& i) { i.IP_ADDRESS.clear(); }, false, {R"("ipAddress","","10.0.0.7")"}},
        {"USER_UPDATE", [](auto& i) { i.setUserUpdate(false); }, false, {}},
        {"PROGRAM_UPDATE", [](auto& i) { i.setProgramUpdate(true); }, false, {}},
        {"BAG_RESULT_UPDATE", [](auto& i) { i.setBagResultUpdate(true); }, false, {}},
        {"RUN_RESULT_UPDATE", [](auto& i) { i.setRunResultUpdate(true); }, false, {}},
        {"BAG_SCHEDULE_UPDATE", [](auto& i) { i.setBagScheduleUpdate(false); }, false, {}},
        {"BCR_OPTIONS_UPDATE", [](auto& i) { i.setBcrOptionsUpdate(true); }, false, {}},
        {"GMP_CONFIG_UPDATE", [](auto& i) { i.setGmpConfigUpdate(true); }, false, {}},
        {"LOCK_EVENT_UPDATE", [](auto& i) { i.setLockEventUpdate(true); }, false, {}},
        {"PIN_SETUP_UPDATE", [](auto& i) { i.setPinSetupUpdate(true); }, false, {}},
        {"USER_LOCKOUT_UPDATE", [](auto& i) { i.setUserLockoutUpdate(true); }, false, {}},
        {"USER_UNLOCK_UPDATE", [](auto& i) { i.setUserUnlockUpdate(true); }, false, {}},
        {"DEVICE_CLOCK_UPDATE", [](auto& i) { i.setDeviceClockUpdate(false); }, false, {}},
        {"audit block",
         [](auto& i) {
             i.ID = 1;
             i.TIME_CREATED = 1;
             i.MODIFIED_BY = 9;
             i.setActive(true);
             i.PARENT_DATASET = 0;
             i.FINGERPRINT = "INVALID";
         },
         true,
         {}},
    };
    const TInstrumentInformation older = distinctInstrument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TInstrumentInformation newer = older;
        c.edit(newer);
        EXPECT_EQ(newer.isEqual(older), c.equal);
        QStringList list{"stale line"};
        EXPECT_EQ(newer.getChanges(older, list), c.changes.isEmpty());
        EXPECT_EQ(list, c.changes);
    }
}

TEST(UserInstrumentRecords, CopiesOfInstrumentsAndEventsAreComplete)
{
    const TInstrumentInformation instrument = distinctInstrument();
    TInstrumentInformation assigned;
    assigned.assign(instrument);
    const auto clone = instrument.clone();
    for (const TInstrumentInformation* copy : {&assigned, clone.get()}) {
        EXPECT_EQ(streamOf(*copy), streamOf(instrument));
        EXPECT_EQ(copy->ID, 55);
        EXPECT_EQ(copy->FINGERPRINT, instrument.FINGERPRINT);
    }
    // After clear an instrument streams like a default one.
    assigned.clear();
    EXPECT_EQ(streamOf(assigned), streamOf(TInstrumentInformation()));

    // The clone must carry ID, FINGERPRINT and both names, none of which the stream holds, so each
    // is checked directly. clear empties FIRST_NAME and resets the streamed fields.
    TAccessHistoryInformation event;
    event.ID = 3;
    event.LOG_ON_NAME = "anna";
    event.FINGERPRINT = "INVALID";
    event.FIRST_NAME = "Anna";
    event.LAST_NAME = "Schmidt";
    const auto eventClone = event.clone();
    EXPECT_EQ(eventClone->ID, 3);
    EXPECT_EQ(eventClone->FINGERPRINT, "INVALID");
    EXPECT_EQ(eventClone->FIRST_NAME, "Anna");
    EXPECT_EQ(eventClone->LAST_NAME, "Schmidt");
    EXPECT_EQ(streamOf(*eventClone), streamOf(event));
    event.clear();
    EXPECT_TRUE(event.FIRST_NAME.isEmpty());
    EXPECT_EQ(streamOf(event), streamOf(TAccessHistoryInformation()));
}
