// The credential check: lock-out arithmetic, the upgrade of old password hashes, the
// current user and the privilege tests.
#include "tests/data/users/UsersFixture.h"

#include <QCryptographicHash>

namespace {

// Fixture with one PC user whose password was changed ten days before the clock's time; the
// password tests count the days left from that change.
class LogOn : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        // TDateTime counts days, so the "- 10" means ten days back; seconds appear elsewhere as
        // /86400 and minutes as /1440.
        annaId = store(pcUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"), clock.now() - 10));
        load();
    }

    // What the log-on dialog does with the outcome: a failure is recorded under the typed
    // name with the code the check left.  The codes the check left.
    std::vector<int> logOnAsTheDialogDoes(const QString& name, const QString& password)
    {
        // On success the log-on is recorded for the current user's id; on failure it is recorded
        // under the typed name with the last code left, or 0 if none was left.
        if (manager.logOnUser(name, password)) {
            history.logAccessEvent(aeLogOn, 0, manager.getCurrentUserId());
            return {};
        }
        const std::vector<int> codes = collectedErrorCodes();
        history.logAccessEventForName(name, aeLogOnFailed, codes.empty() ? 0 : codes.back());
        return codes;
    }

    qint64 annaId = 0;
};

TEST_F(LogOn, FourWrongPasswordsWithALimitOfThreeLockTheUserUntilTheLockTimeHasPassed)
{
    // A limit of three failures and a timed lock of 30 minutes, written in days as 30/1440.
    settings.access.maxFailedLogOn = 3;
    settings.access.lockUserPermanently = false;
    settings.access.userLockOutTime = 30.0 / 1440;
    const TDateTime start = clock.now();

    // Each attempt comes one second after the previous one; every wrong password counts one on the
    // row, so the count equals the attempt number.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(logOnAsTheDialogDoes(QStringLiteral("anna"), QStringLiteral("wrong")),
                  std::vector<int>{umeWrongPassword});
        EXPECT_EQ(row(annaId).LOGON_ATTEMPTS, attempt);
        clock.advanceSeconds(1);
    }
    // The fourth attempt started the lock-out.
    EXPECT_NEAR(row(annaId).NEXT_LOGON_ATTEMPT, start + 3.0 / 86400 + 30.0 / 1440, 1e-6);
    EXPECT_TRUE(manager.isUserLockedOut(QStringLiteral("anna")));

    // Locked: even the right password is refused, and nothing more is counted.
    clock.advanceMinutes(29);
    // The clock is now at start + 4 s + 29 min, still before the lock ends, so the right password
    // gives umeLogOnLocked and the count stays 4.
    EXPECT_EQ(logOnAsTheDialogDoes(QStringLiteral("anna"), QStringLiteral("Right#Pass1")),
              std::vector<int>{umeLogOnLocked});
    EXPECT_EQ(row(annaId).LOGON_ATTEMPTS, 4);
    EXPECT_FALSE(manager.isUserLoggedOn());

    // Now at start + 4 s + 30 min, past the lock's end: the log-on succeeds, the row's count goes
    // back to 0, and the four failures are still reported through getPreviousFailedLogOns.
    clock.advanceMinutes(1);
    EXPECT_EQ(logOnAsTheDialogDoes(QStringLiteral("anna"), QStringLiteral("Right#Pass1")),
              std::vector<int>{});
    EXPECT_EQ(manager.getCurrentUserId(), annaId);
    EXPECT_EQ(manager.getPreviousFailedLogOns(), 4);
    EXPECT_EQ(row(annaId).LOGON_ATTEMPTS, 0);

    // One pair per dialog call, in order: four wrong passwords share one code, the locked attempt
    // has another, and the success comes last.
    const std::vector<std::pair<qint64, qint64>> expected{{110, 40206}, {110, 40206}, {110, 40206},
                                                          {110, 40206}, {110, 40207}, {100, 0}};
    EXPECT_EQ(accessEvents(QStringLiteral("ERROR_CODE")), expected);
    // Every count was written in place on the one row, which still matches its fingerprint.
    EXPECT_EQ(userRows(), 1);
    EXPECT_NE(row(annaId).FINGERPRINT, QStringLiteral("INVALID"));
}

TEST_F(LogOn, AfterATimedLockOutTheNextWrongPasswordLocksAgainAtOnce)
{
    // With a limit of 1, the second wrong password exceeds it and locks for ten minutes.
    settings.access.maxFailedLogOn = 1;
    settings.access.lockUserPermanently = false;
    settings.access.userLockOutTime = 10.0 / 1440;
    manager.logOnUser(QStringLiteral("anna"), QStringLiteral("x"));
    manager.logOnUser(QStringLiteral("anna"), QStringLiteral("x"));
    clock.advanceMinutes(10);
    // Once the lock has passed, a wrong password is reported as such and counts a third failure;
    // since the count is already past the limit, the lock is on again at once and even the right
    // password is refused.
    EXPECT_FALSE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("x")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeWrongPassword});
    EXPECT_EQ(row(annaId).LOGON_ATTEMPTS, 3);
    EXPECT_FALSE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeLogOnLocked});
}

TEST_F(LogOn, WithoutALimitNothingIsCounted)
{
    // A limit of 0 turns the counting off: six failures leave the count at 0, and the right
    // password still works.
    settings.access.maxFailedLogOn = 0;
    for (int attempt = 0; attempt < 6; ++attempt)
        EXPECT_FALSE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("wrong")));
    EXPECT_EQ(row(annaId).LOGON_ATTEMPTS, 0);
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
}

TEST_F(LogOn, APermanentLockIsOpenedOnlyByTheUserEditor)
{
    settings.access.maxFailedLogOn = 1;
    settings.access.lockUserPermanently = true;
    manager.logOnUser(QStringLiteral("anna"), QStringLiteral("x"));
    manager.logOnUser(QStringLiteral("anna"), QStringLiteral("x"));
    // Thirty days later a permanent lock still holds.
    clock.advanceMinutes(60 * 24 * 30);
    EXPECT_FALSE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeLogOnLocked});

    // Clearing the count through commitChange is what opens the lock.
    commitChange(annaId, [](TUserInformation& user) { user.LOGON_ATTEMPTS = 0; });
    // In place: no new version, and the devices hear nothing of a PC lock.
    EXPECT_EQ(userRows(), 1);
    EXPECT_TRUE(takeRaisedBits().empty());
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
}

TEST_F(LogOn, RefusedChecksLeaveTheirCodeAndTheCurrentUser)
{
    // The first of these users has its PC access taken away; the centrifuge-only user has a
    // barcode but no log-on name.
    TUserInformation noPc = pcUser(QStringLiteral("carl"), QStringLiteral("Pass#word9"), clock.now());
    noPc.setPcAccess(false);
    store(noPc);
    // Users who only operate centrifuges have no log-on name.
    store(centrifugeUser(QStringLiteral("BenB"), QStringLiteral("USR200")));
    load();
    // A user is logged on first, so each refused check below can be shown to leave that user
    // current.
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));

    struct Case
    {
        const char* name;
        QString logOnName;
        QString password;
        int code;
    };
    // Each case yields exactly one code: names match case-sensitively, and an empty name is
    // treated as an unknown one.
    const Case cases[] = {
        {"unknown name", QStringLiteral("bert"), QStringLiteral("Right#Pass1"), umeNoSuchLogOnName},
        {"names are case-sensitive", QStringLiteral("Anna"), QStringLiteral("Right#Pass1"),
         umeNoSuchLogOnName},
        {"no PC access", QStringLiteral("carl"), QStringLiteral("Pass#word9"), umeNoPcAccess},
        {"empty name", QString(), QString(), umeNoSuchLogOnName},
        {"wrong password", QStringLiteral("anna"), QStringLiteral("right#Pass1"), umeWrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(manager.logOnUser(c.logOnName, c.password));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
        EXPECT_EQ(manager.getCurrentUserId(), annaId);
    }
}

// A user whose PC access was taken away keeps his log-on name, which another user may be
// given: the name opens only the account with PC access.
TEST_F(LogOn, ANameAlsoHeldByAFormerPcUserOpensTheAccountWithPcAccess)
{
    // Two rows share one log-on name, and the one without PC access is stored first.
    TUserInformation former = pcUser(QStringLiteral("dora"), QStringLiteral("Alt#Pass11"), clock.now());
    former.setPcAccess(false);
    store(former);
    const qint64 doraId = store(pcUser(QStringLiteral("dora"), QStringLiteral("Neu#Pass22"), clock.now()));
    load();
    // The old account's password is reported as wrong, so the name was matched to the account with
    // PC access.
    EXPECT_FALSE(manager.logOnUser(QStringLiteral("dora"), QStringLiteral("Alt#Pass11")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeWrongPassword});
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("dora"), QStringLiteral("Neu#Pass22")));
    EXPECT_EQ(manager.getCurrentUserId(), doraId);
}

// Rows changed outside the program (with the sqlite3 tool, say) read as "INVALID": what the
// change gave the user counts for nothing.
TEST_F(LogOn, AUserWhoseRowWasChangedOutsideTheProgramCannotLogOnAndHoldsNoRight)
{
    // A limit is set so that failures would be counted if the check got that far.
    settings.access.maxFailedLogOn = 3;
    store(pcUser(QStringLiteral("bert"), QStringLiteral("Bert#Pass2"), clock.now() - 3));
    const qint64 carlId =
        store(pcUser(QStringLiteral("carl"), QStringLiteral("Carl#Pass3"), clock.now() - 2));
    tamper(QStringLiteral("UPDATE USERS SET PRIVILEGES = -1 WHERE ID = ?"), {annaId});
    // The password hash is copied together with the change time, because the stored change time is
    // what the hash is salted with.
    tamper(QStringLiteral("UPDATE USERS SET (PASSWORD_HASH, LAST_PSW_CHANGE) = (SELECT PASSWORD_HASH, "
                          "LAST_PSW_CHANGE FROM USERS WHERE LOG_ON_NAME = 'bert') WHERE ID = ?"),
           {carlId});
    load();
    // Taken after the reload, to show that the failed attempts do not sign the row anew.
    const QString annaFingerprint = storedFingerprint(QStringLiteral("USERS"), annaId);

    struct Case
    {
        const char* name;
        QString logOnName;
        QString password;
    };
    const Case cases[] = {
        {"raised privileges, own password", QStringLiteral("anna"), QStringLiteral("Right#Pass1")},
        {"raised privileges, wrong password", QStringLiteral("anna"), QStringLiteral("wrong")},
        {"another user's password hash", QStringLiteral("carl"), QStringLiteral("Bert#Pass2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even a wrong password gives umeUserDataInvalid, so the row's check comes before the
        // password check.
        EXPECT_EQ(logOnAsTheDialogDoes(c.logOnName, c.password), std::vector<int>{umeUserDataInvalid});
        EXPECT_FALSE(manager.isUserLoggedOn());
    }
    EXPECT_FALSE(manager.userHasRight(QStringLiteral("anna"), 0x20));
    // Nothing was counted on the row, so nothing signed it anew: it still reads as changed.
    EXPECT_EQ(storedFingerprint(QStringLiteral("USERS"), annaId), annaFingerprint);
    // No failure was counted, though a limit of 3 was set.
    EXPECT_EQ(row(annaId).LOGON_ATTEMPTS, 0);
    EXPECT_EQ(row(annaId).FINGERPRINT, QStringLiteral("INVALID"));

    // Three identical pairs, one for each refused dialog call.
    const std::vector<std::pair<qint64, qint64>> expected(3, {110, 40209});
    EXPECT_EQ(accessEvents(QStringLiteral("ERROR_CODE")), expected);
    ASSERT_TRUE(history.loadAccessHistory(clock.now(), clock.now()));
    // The entry read first carries the text for umeUserDataInvalid.
    EXPECT_EQ(history.getFailureReasonText(0), QStringLiteral(" (Anwenderdaten ungültig)"));
    // The row the hash was copied from was not changed, so its own user still logs on.
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("bert"), QStringLiteral("Bert#Pass2")));
}

TEST_F(LogOn, ARightIsLostWhenTheLoggedOnUsersRowTurnsOutChanged)
{
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    ASSERT_TRUE(manager.hasRight(0x20));
    tamper(QStringLiteral("UPDATE USERS SET PRIVILEGES = -1 WHERE ID = ?"), {annaId});
    load();
    // After the reload the changed row gives no right, whatever mask is asked.
    EXPECT_FALSE(manager.hasRight(0x20));
    EXPECT_FALSE(manager.hasRight(0x1));
}

// The upgrade signs the rows itself; the word it once left in their place, written by hand,
// is a change like any other.
TEST_F(LogOn, TheMarkerOfAnUpgradeWrittenByHandGivesNoRight)
{
    // 2147483647 is the largest qint32, and the fingerprint is set to the literal word.
    tamper(QStringLiteral("UPDATE USERS SET PRIVILEGES = 2147483647, FINGERPRINT = 'INVALID' WHERE ID = ?"),
           {annaId});
    // Two reloads, to show that the first one does not accept the row and sign it: the stored
    // fingerprint is still the word after both.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        load();
        EXPECT_EQ(logOnAsTheDialogDoes(QStringLiteral("anna"), QStringLiteral("Right#Pass1")),
                  std::vector<int>{umeUserDataInvalid});
        EXPECT_FALSE(manager.isUserLoggedOn());
        EXPECT_FALSE(manager.userHasRight(QStringLiteral("anna"), 0x20));
        EXPECT_EQ(storedFingerprint(QStringLiteral("USERS"), annaId), QStringLiteral("INVALID"));
    }
}

TEST_F(LogOn, AUserOfAnUpgradedFileLogsOnAsBefore)
{
    handler.closeDatabase();
    // The database is closed, treated by signAsAnOlderSchema with DEVICE_ACCESS_STATE named,
    // updated and reopened; the user must then still log on and keep right 0x20.
    signAsAnOlderSchema<TUserInformation>(database, {"DEVICE_ACCESS_STATE"});
    ASSERT_TRUE(handler.updateDatabase(database));
    ASSERT_TRUE(handler.openDatabase(database));
    load();
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    EXPECT_TRUE(manager.hasRight(0x20));
}

TEST_F(LogOn, AnEmptyUserListIsItsOwnCode)
{
    // A manager that never loaded users gives umeListEmpty rather than umeNoSuchLogOnName.
    TUserManager empty(handler, clock, std::make_unique<TManualTimer>());
    EXPECT_FALSE(empty.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeListEmpty});
}

TEST_F(LogOn, AnOldMd5HashLogsOnOnceAndIsReplacedByTheSaltedForm)
{
    // The change time 45123.512346 matters, because the upgrade salts with the stored change time.
    TUserInformation old = pcUser(QStringLiteral("otto"), QString(), 45123.512346);
    // Worked out apart from the code: MD5 over the bytes of "Alt-Kennwort1".
    old.PASSWORD_HASH =
        QString::fromLatin1(QCryptographicHash::hash("Alt-Kennwort1", QCryptographicHash::Md5).toHex());
    const qint64 ottoId = store(old);
    load();

    ASSERT_TRUE(manager.logOnUser(QStringLiteral("otto"), QStringLiteral("Alt-Kennwort1")));
    const TUserInformation upgraded = row(ottoId);
    // 64 hex characters is the length of a SHA-256 digest.
    EXPECT_EQ(upgraded.PASSWORD_HASH.size(), 64);
    // The expected input is the fixed string written here followed by the password; among its
    // dot-separated numbers is the stored change time 45123.512346.
    const QByteArray salted =
        "+402617.35908.612093.45123.512346.30528.853160.82036.460219+" + QByteArray("Alt-Kennwort1");
    EXPECT_EQ(upgraded.PASSWORD_HASH,
              QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toHex()));
    // The expiry is unchanged, and no new version was made.
    EXPECT_EQ(upgraded.LAST_PSW_CHANGE, 45123.512346);
    // Two rows, one per stored user, so the upgrade wrote the new hash in place.
    EXPECT_EQ(userRows(), 2);

    manager.logOffUser();
    load();
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("otto"), QStringLiteral("Alt-Kennwort1")));
    // The stored hash typed as a password is refused.
    EXPECT_FALSE(manager.logOnUser(QStringLiteral("otto"), upgraded.PASSWORD_HASH));
}

TEST_F(LogOn, TheCurrentUserCarriesTheRightsAndIsTheAuditUser)
{
    // Before any log-on no right is held and the name is empty.
    EXPECT_FALSE(manager.hasRight(0x20));
    EXPECT_EQ(manager.getCurrentUserName(), QString());
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    EXPECT_TRUE(manager.isUserLoggedOn());
    EXPECT_EQ(manager.getCurrentUserName(), QStringLiteral("Anna anna"));
    EXPECT_TRUE(manager.hasRight(0x20));
    // A mask passes when at least one of its bits is held, as 0x1000 is here, though 0x1 alone is
    // not.
    EXPECT_TRUE(manager.hasRight(0x1 | 0x1000));
    EXPECT_FALSE(manager.hasRight(0x1));
    EXPECT_TRUE(manager.userHasRight(QStringLiteral("anna"), 0x1000));
    EXPECT_FALSE(manager.userHasRight(QStringLiteral("nobody"), 0x1000));
    EXPECT_EQ(manager.getAuditUserId(), annaId);

    // Another user's release check makes that user the current one.
    const qint64 bertId = store(pcUser(QStringLiteral("bert"), QStringLiteral("Bert#Pass2"), clock.now()));
    load();
    // Storing and reloading leave the current user as it was.
    EXPECT_EQ(manager.getCurrentUserId(), annaId);
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("bert"), QStringLiteral("Bert#Pass2")));
    EXPECT_EQ(manager.getCurrentUserId(), bertId);

    manager.logOffUser();
    EXPECT_FALSE(manager.isUserLoggedOn());
    // After the log-off the current id is 0.
    EXPECT_EQ(manager.getCurrentUserId(), 0);
}

} // namespace
