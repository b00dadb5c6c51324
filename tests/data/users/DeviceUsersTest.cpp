// What network centrifuges report about users and the bodies sent to them.
#include "tests/data/users/UsersFixture.h"
#include "tests/support/TablesFixture.h"

#include <set>

namespace {

// Fixture with two users: one who only operates centrifuges, with barcode USR200 and a pin changed
// on 2024-03-01 at 12:00, and one PC user; both ids are kept for the tests.
class DeviceUsers : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        TUserInformation ben = centrifugeUser(QStringLiteral("BenB"), QStringLiteral("USR200"));
        // The stored pin change time is what device reports are compared with: a report dated
        // 2024-02-01 is older and is ignored, while one dated 2024-03-02 is newer and is taken
        // over.
        ben.LAST_PIN_CHANGE = encodeDateTime(2024, 3, 1, 12, 0, 0);
        benId = store(ben);
        annaId = store(pcUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"), clock.now()));
        // Runs after both stores, as in every test here that writes rows directly, so the manager
        // works on the rows just written.
        load();
    }

    qint64 benId = 0;
    qint64 annaId = 0;
};

TEST_F(DeviceUsers, OnlyANewerPinChangeIsTakenOverAndSentToAllDevices)
{
    const QString pin = TUserManager::hashPinSha1(QStringLiteral("1111"));
    // An older report still returns true, but it changes nothing: no bit is raised and the stored
    // hash stays as it was.
    EXPECT_TRUE(manager.applyDevicePinChange(pin, encodeDateTime(2024, 2, 1, 0, 0, 0), benId));
    EXPECT_TRUE(takeRaisedBits().empty());
    EXPECT_NE(row(benId).PIN_HASH, pin);

    EXPECT_TRUE(manager.applyDevicePinChange(pin, encodeDateTime(2024, 3, 2, 0, 0, 0), benId));
    EXPECT_EQ(row(benId).PIN_HASH, pin);
    // The newer change is sent on by raising the drbUsers bit once.
    EXPECT_EQ(takeRaisedBits(), std::vector<quint32>{drbUsers});
    // Still two rows, so the pin change was written on the existing row and made no new version.
    EXPECT_EQ(userRows(), 2);

    // An id with no row is refused with umeNoSuchId.
    EXPECT_FALSE(manager.applyDevicePinChange(pin, encodeDateTime(2024, 3, 3, 0, 0, 0), 999));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNoSuchId});
}

TEST_F(DeviceUsers, AUserWhoOperatesNoCentrifugeIsNoneOfTheDevices)
{
    // Snapshot of the PC user's row, so the later checks can show that neither refused call wrote
    // to it.
    const TUserInformation before = row(annaId);
    EXPECT_FALSE(manager.applyDevicePinChange(TUserManager::hashPinSha1(QStringLiteral("2222")),
                                              encodeDateTime(2024, 3, 2, 0, 0, 0), annaId));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNoSuchId});
    // A lock report for a user without a centrifuge role is refused with the same code as an
    // unknown id.
    EXPECT_FALSE(manager.setDeviceLockedUser(true, annaId));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNoSuchId});
    EXPECT_EQ(row(annaId).PIN_HASH, before.PIN_HASH);
    EXPECT_EQ(row(annaId).DEVICE_ACCESS_STATE, before.DEVICE_ACCESS_STATE);
    EXPECT_TRUE(takeRaisedBits().empty());
}

TEST_F(DeviceUsers, AReportForAnOlderVersionReachesItsSuccessor)
{
    // Changing the level makes a new version of the user, so benId now names the older one; the
    // bits raised by that change are discarded.
    commitChange(benId, [](TUserInformation& user) { user.ACCESS_LEVEL = 300; });
    takeRaisedBits();

    // The call reports umeOlderVersionId, yet the lock lands on the successor, found by its
    // barcode: its state becomes 2 and drbUserLockout is raised.
    EXPECT_FALSE(manager.setDeviceLockedUser(true, benId));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeOlderVersionId});
    EXPECT_EQ(row(manager.getUserIdByBarcode(QStringLiteral("USR200"))).DEVICE_ACCESS_STATE, 2);
    EXPECT_EQ(takeRaisedBits(), std::vector<quint32>{drbUserLockout});
}

TEST_F(DeviceUsers, ALockReportChangesOnlyAnUnlockedUserOrAnUnlockAlreadySent)
{
    struct Case
    {
        qint32 state;
        bool noUnlockPending;
        qint32 expected;
    };
    // Traced through the table: states 0 and 3 become 2, except state 3 with noUnlockPending
    // false, which stays 3; state 2 stays 2.
    const Case cases[] = {{0, true, 2}, {0, false, 2}, {3, true, 2}, {3, false, 3}, {2, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.noUnlockPending);
        TUserInformation ben;
        ben.ID = benId;
        ASSERT_TRUE(manager.getUser(ben));
        ben.DEVICE_ACCESS_STATE = c.state;
        // The state is written through the handler, then reloaded, and earlier bits are discarded,
        // so each case starts from its own state.
        ASSERT_TRUE(handler.updateUserDeviceAccessState(ben));
        load();
        takeRaisedBits();
        EXPECT_TRUE(manager.setDeviceLockedUser(c.noUnlockPending, benId));
        EXPECT_EQ(row(benId).DEVICE_ACCESS_STATE, c.expected);
        // Exactly one bit is raised when the state changed (0 to 2, for example), and none is
        // raised for 2 to 2 or 3 to 3.
        EXPECT_EQ(takeRaisedBits().size(), c.state != c.expected ? 1u : 0u);
    }
}

TEST_F(DeviceUsers, TheBodiesListTheCentrifugeUsersAndTheLockStates)
{
    QByteArray text;
    // Only the centrifuge user is listed, and the PC user is left out; the stored change time is
    // written as 2024-03-01T12:00:00Z.
    manager.buildUsersJson(text);
    EXPECT_EQ(text, QByteArray(R"([{"id":)") + QByteArray::number(benId) +
                        R"(,"name":"BenB","pinHash":"7110eda4d09e062aa5e4a390b0a572ac0d2c0220",)"
                        R"("pinChangedDate":"2024-03-01T12:00:00Z","level":110,"barcode":"USR200"}])");

    // The same buffer is reused, and each build replaces its contents, as the equality checks
    // show.
    manager.buildLockUsersJson(text);
    EXPECT_EQ(text, QByteArray(R"({"userIds":[]})"));
    manager.setDeviceLockedUser(true, benId);
    manager.buildLockUsersJson(text);
    EXPECT_EQ(text, QByteArray(R"({"userIds":[)") + QByteArray::number(benId) + "]}");

    // State 3 puts the user in the unlock body; clearSentUnlocks sets the state back to 0, so the
    // next unlock body is empty.
    commitChange(benId, [](TUserInformation& user) { user.DEVICE_ACCESS_STATE = 3; });
    manager.buildUnlockUsersJson(text);
    EXPECT_EQ(text, QByteArray(R"({"userIds":[)") + QByteArray::number(benId) + "]}");
    manager.clearSentUnlocks();
    EXPECT_EQ(row(benId).DEVICE_ACCESS_STATE, 0);
    manager.buildUnlockUsersJson(text);
    EXPECT_EQ(text, QByteArray(R"({"userIds":[]})"));

    // A manager that never loaded users builds an empty array.
    TUserManager empty(handler, clock, std::make_unique<TManualTimer>());
    empty.buildUsersJson(text);
    EXPECT_EQ(text, QByteArray("[]"));
}

// A row changed outside the program reads as "INVALID": the centrifuges hear nothing of its
// user, and nothing a device reports about that user is written to it.
TEST_F(DeviceUsers, AUserWhoseRowWasChangedOutsideTheProgramIsSentToNoCentrifuge)
{
    // The user is locked first, so the empty lock body below shows that the changed row is left
    // out, not that it was never locked.
    ASSERT_TRUE(manager.setDeviceLockedUser(true, benId));
    tamper(QStringLiteral("UPDATE USERS SET ACCESS_LEVEL = 900 WHERE ID = ?"), {benId});
    load();
    QByteArray text;
    manager.buildUsersJson(text);
    EXPECT_EQ(text, QByteArray("[]"));
    manager.buildLockUsersJson(text);
    EXPECT_EQ(text, QByteArray(R"({"userIds":[]})"));

    // Taken before the pin report, to show that the refused report did not sign the row anew.
    const QString fingerprint = storedFingerprint(QStringLiteral("USERS"), benId);
    EXPECT_FALSE(manager.applyDevicePinChange(TUserManager::hashPinSha1(QStringLiteral("1111")),
                                              encodeDateTime(2024, 3, 2, 0, 0, 0), benId));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10916});
    EXPECT_EQ(storedFingerprint(QStringLiteral("USERS"), benId), fingerprint);
}

using DemoUsers = SeededTemplateTest;

TEST_F(DemoUsers, TheVirtualCentrifugesUserBarcodesBelongToCentrifugeUsers)
{
    TUserManager users(handler, clock, std::make_unique<TManualTimer>());
    ASSERT_TRUE(users.loadUsers());
    const qint32 levels[] = {110, 120, 200, 300};
    std::set<QString> userNames;
    // n runs from 0 to 8, giving barcodes USR000 through USR008; nine distinct names at the end
    // show that each barcode belongs to a different user.
    for (int n = 0; n <= 8; ++n) {
        const QString barcode = QStringLiteral("USR00%1").arg(n);
        SCOPED_TRACE(barcode.toStdString());
        TUserInformation user;
        user.ID = users.getUserIdByBarcode(barcode);
        ASSERT_TRUE(users.getUser(user));
        EXPECT_TRUE(user.operatesCentrifuge());
        EXPECT_FALSE(user.hasPcAccess());
        EXPECT_EQ(user.PIN_HASH, TUserManager::hashPinSha1(TUserImportConfig().defaultPin));
        EXPECT_NE(std::find(std::begin(levels), std::end(levels), user.ACCESS_LEVEL), std::end(levels));
        userNames.insert(user.USER_NAME);
    }
    EXPECT_EQ(userNames.size(), 9u);
}

} // namespace
