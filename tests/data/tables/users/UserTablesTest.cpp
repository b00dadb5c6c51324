// USERS: the round trip of every column, the in-place updates that make no new version,
// and the lookup of the version that replaced another.
#include "tests/support/TablesFixture.h"

#include <functional>

namespace {

using UserTables = TablesTest;

// Every field gets a non-default value, so a column that is not written or not read shows up as a
// mismatch. PRIVILEGES 0xF0000001 has its top bit set, which a signed 32-bit value would turn
// negative.
TUserInformation everyFieldSet()
{
    TUserInformation user;
    user.FIRST_NAME = QStringLiteral("J\u00FCrgen");
    user.LAST_NAME = QStringLiteral("M\u00FCller");
    user.setPcAccess(true);
    user.LOG_ON_NAME = QStringLiteral("jm");
    user.PASSWORD_HASH = QString(64, u'a');
    user.setNewPswRequested(true);
    user.LAST_PSW_CHANGE = 45350.25;
    user.NEXT_PSW_CHANGE = 45440.25;
    user.PRIVILEGES = 0xF0000001u; // the high bit survives the INTEGER column
    user.LOGON_ATTEMPTS = 2;
    user.NEXT_LOGON_ATTEMPT = 45351.5;
    user.setOperatesCentrifuge(true);
    user.USER_NAME = QStringLiteral("JuergenM");
    user.PIN_HASH = QString(40, u'b');
    user.LAST_PIN_CHANGE = 45300.125;
    user.ACCESS_LEVEL = 3;
    user.BARCODE = QStringLiteral("USR001");
    user.DEVICE_ACCESS_STATE = 2;
    return user;
}

// The stored data is compared through isEqual with compareStoredData. The bookkeeping fields,
// NEXT_LOGON_ATTEMPT and FINGERPRINT are then checked one by one, so a failure names the field.
void expectSameUser(const TUserInformation& read, const TUserInformation& stored)
{
    EXPECT_EQ(read.ID, stored.ID);
    EXPECT_TRUE(read.isEqual(stored, TUserInformation::compareStoredData));
    EXPECT_EQ(read.NEXT_LOGON_ATTEMPT, stored.NEXT_LOGON_ATTEMPT);
    EXPECT_EQ(read.TIME_CREATED, stored.TIME_CREATED);
    EXPECT_EQ(read.CREATED_BY, stored.CREATED_BY);
    EXPECT_EQ(read.TIME_MODIFIED, stored.TIME_MODIFIED);
    EXPECT_EQ(read.MODIFIED_BY, stored.MODIFIED_BY);
    EXPECT_EQ(read.isActive(), stored.isActive());
    EXPECT_EQ(read.PARENT_DATASET, stored.PARENT_DATASET);
    EXPECT_EQ(read.FINGERPRINT, stored.FINGERPRINT);
}

TEST_F(UserTables, EveryColumnRoundTripsUnderTheAuditUser)
{
    TUserInformation user = everyFieldSet();
    ASSERT_TRUE(handler.addUser(user));
    // Users' own rows are written under the audit user, not the current user.
    EXPECT_EQ(user.CREATED_BY, users.auditUser);

    TUserInformation read;
    read.ID = user.ID;
    ASSERT_TRUE(handler.getUser(read));
    expectSameUser(read, user);
    // The fingerprint checked on reading matches the row, so the record is not marked "INVALID".
    EXPECT_NE(read.FINGERPRINT, QStringLiteral("INVALID"));

    TUserInformation changed(user);
    changed.LAST_NAME = QStringLiteral("Meier");
    // With auditUser at 0, the modify and the later delete record 0 as MODIFIED_BY and DELETED_BY.
    users.auditUser = 0; // the automatic import
    ASSERT_TRUE(handler.modifyUser(user, changed));
    EXPECT_EQ(changed.MODIFIED_BY, 0);
    TUsersDataArray active;
    ASSERT_TRUE(handler.getActiveUsers(active));
    ASSERT_EQ(active.size(), 1u);
    // After modifyUser the only active version is the changed one, read back with every column
    // equal.
    expectSameUser(*active[0], changed);

    ASSERT_TRUE(handler.deleteUser(changed));
    active.clear();
    TUsersDataArray deleted;
    ASSERT_TRUE(handler.getActiveUsers(active));
    ASSERT_TRUE(handler.getDeletedUsers(deleted));
    EXPECT_TRUE(active.empty());
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]->ID, changed.ID);
    EXPECT_EQ(deleted[0]->DELETED_BY, 0);
}

TEST_F(UserTables, InPlaceUpdatesWriteTheirColumnsWithoutANewVersion)
{
    struct Case
    {
        const char* name;
        std::function<void(TUserInformation&)> change;
        bool (TDatabaseHandler::*update)(TUserInformation&);
    };
    // Each case changes only the fields its update method is meant to write; the rest keep the
    // values from everyFieldSet. A method that misses one of its columns makes expectSameUser
    // fail.
    const Case cases[] = {
        {"a wrong password counts", [](TUserInformation& u) { u.LOGON_ATTEMPTS = 4; },
         &TDatabaseHandler::updateUserLogonAttempts},
        {"a lock-out starts", [](TUserInformation& u) { u.NEXT_LOGON_ATTEMPT = 45352.75; },
         &TDatabaseHandler::updateUserNextLogonAttempt},
        {"the password changes",
         [](TUserInformation& u) {
             u.PASSWORD_HASH = QString(64, u'c');
             u.setNewPswRequested(false);
             u.LAST_PSW_CHANGE = 45360.5;
             u.NEXT_PSW_CHANGE = 45450.5;
         },
         &TDatabaseHandler::updateUserPassword},
        {"a device reports a new PIN",
         [](TUserInformation& u) {
             u.PIN_HASH = QString(40, u'd');
             u.LAST_PIN_CHANGE = 45361.0;
         },
         &TDatabaseHandler::updateUserPin},
        {"an unlock is requested", [](TUserInformation& u) { u.DEVICE_ACCESS_STATE = 3; },
         &TDatabaseHandler::updateUserDeviceAccessState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh user per case means each starts with a one-version chain, and the table ends
        // with one row per case.
        TUserInformation user = everyFieldSet();
        ASSERT_TRUE(handler.addUser(user));
        const QString before = user.FINGERPRINT;
        c.change(user);
        // The member pointer is called on the fixture's handler; each update recomputes the
        // fingerprint into the record.
        ASSERT_TRUE((handler.*c.update)(user));
        EXPECT_NE(user.FINGERPRINT, before);

        TUsersDataArray history;
        ASSERT_TRUE(handler.getUserHistory(user, history));
        ASSERT_EQ(history.size(), 1u) << "the version chain does not grow";
        // The row now holds every changed field and the new fingerprint: it reads valid.
        expectSameUser(*history[0], user);
    }
    // Five cases give five rows, so none of the in-place updates inserted a version.
    EXPECT_EQ(countRows(QStringLiteral("USERS")), qint64(std::size(cases)));
}

TEST_F(UserTables, AFailedInPlaceUpdateKeepsTheRowButNotTheRecord)
{
    TUserInformation user = everyFieldSet();
    ASSERT_TRUE(handler.addUser(user));
    const QString stored = user.FINGERPRINT;
    tamper(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON USERS BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    user.LOGON_ATTEMPTS = 3;
    EXPECT_FALSE(handler.updateUserLogonAttempts(user));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10916});
    // After the failure the record keeps the new count and a new fingerprint. The row keeps the
    // old fingerprint, so the record and the row no longer agree.
    EXPECT_EQ(user.LOGON_ATTEMPTS, 3);
    EXPECT_NE(user.FINGERPRINT, stored);
    EXPECT_EQ(storedFingerprint(QStringLiteral("USERS"), user.ID), stored);
}

TEST_F(UserTables, TheSuccessorIsOnlyTheDirectlyNewerVersion)
{
    // The chain runs first, second, third, with an unrelated user added last. The successor of
    // first must be second, not the later third and not other.
    TUserInformation first = everyFieldSet();
    ASSERT_TRUE(handler.addUser(first));
    TUserInformation second(first);
    second.BARCODE = QStringLiteral("USR002");
    ASSERT_TRUE(handler.modifyUser(first, second));
    TUserInformation third(second);
    third.BARCODE = QStringLiteral("USR003");
    ASSERT_TRUE(handler.modifyUser(second, third));
    TUserInformation other = everyFieldSet();
    ASSERT_TRUE(handler.addUser(other));

    TUserInformation found;
    ASSERT_TRUE(handler.getUserSuccessor(found, first.ID));
    expectSameUser(found, second);

    // Nothing replaced the current version, and "no version" has none either (every
    // first version points back to 0).
    for (const qint64 id : {third.ID, qint64(0), qint64(4711)}) {
        SCOPED_TRACE(id);
        // found is preloaded with third, and an error is queued before the call. This shows the
        // call resets the record, and that the queued code is not among the collected codes
        // afterwards.
        found = third;
        ProgramErrorHandler->addError(4711);
        ASSERT_TRUE(handler.getUserSuccessor(found, id));
        // With no successor the call still succeeds, leaving an empty record with ID 0 and an
        // empty barcode.
        EXPECT_EQ(found.ID, 0);
        EXPECT_TRUE(found.BARCODE.isEmpty());
        EXPECT_TRUE(collectedErrorCodes().empty());
    }

    // After openWithout for USERS, the successor lookup fails with 10901.
    openWithout({QStringLiteral("USERS")});
    EXPECT_FALSE(handler.getUserSuccessor(found, first.ID));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10901});
}

TEST_F(UserTables, EachOperationReportsWithTheUsersCodes)
{
    TUserInformation user = everyFieldSet();
    ASSERT_TRUE(handler.addUser(user));
    TUsersDataArray list;

    TUserInformation missing;
    // Only one user exists, so ID + 100 matches no row. Both getUser and getUserHistory report
    // 10906.
    missing.ID = user.ID + 100;
    EXPECT_FALSE(handler.getUser(missing));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10906});
    EXPECT_FALSE(handler.getUserHistory(missing, list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10906});
    // A SELECT that returns only ID reports 10905. A statement that yields no result table reports
    // 10904.
    EXPECT_FALSE(handler.queryUsers(QStringLiteral("SELECT ID FROM USERS"), {}, list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10905});
    EXPECT_FALSE(
        handler.queryUsers(QStringLiteral("UPDATE USERS SET BARCODE = ?"), {QStringLiteral("x")}, list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10904});

    tamper(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON USERS BEGIN SELECT RAISE(ABORT, 'full'); END"));
    TUserInformation next(user);
    EXPECT_FALSE(handler.modifyUser(user, next));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10914});
    EXPECT_EQ(countRows(QStringLiteral("USERS WHERE DATASET_ACTIVE = 1")), 1) << "rolled back";

    openWithout({QStringLiteral("USERS")});
    EXPECT_FALSE(handler.deleteUser(user));
    // deleteUser reports 10901 twice.
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{10901, 10901}));
}

} // namespace
