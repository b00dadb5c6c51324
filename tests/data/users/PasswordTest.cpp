// The password rules, the change with its calendar expiry, and the hashes.
#include "tests/data/users/UsersFixture.h"

namespace {

// A password counts as complex when it has at least three of the four classes: lower case, upper
// case, digit and special character.
TEST(PasswordRules, ComplexMeansThreeOfTheFourCharacterClasses)
{
    struct Case
    {
        const char16_t* password;
        bool complex;
    };
    // Traced: "abc#1" has lower case, special and digit, which makes three; "abc123" has two;
    // "a1~" has three, since ~ counts as special.
    const Case cases[] = {
        {u"abcDEF123", true},
        {u"abc#1", true},
        {u"abc123", false},
        {u"ABC#", false},
        // The double quote, apostrophe, caret, grave accent and blank are not special, nor
        // letters outside A-Z.
        {u"abcD\"'^` ", false},
        {u"abc\u00C4\u00E41", false},
        {u"a1~", true},
        {u"a1\\", true},
        {u"", false},
    };
    for (const Case& c : cases) {
        // The literals are UTF-16, so the non-ASCII letters reach the check unchanged.
        const QString password = QString::fromUtf16(c.password);
        EXPECT_EQ(TUserManager::isPasswordComplex(password), c.complex) << password.toStdString();
    }
}

TEST(PasswordRules, OldFormsAreTheirPlainDigests)
{
    // Both forms are unsalted: each expected value is the plain digest of the three letters, in
    // lower-case hex.
    EXPECT_EQ(TUserManager::hashPasswordMd5(QStringLiteral("abc")),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(TUserManager::hashPinSha1(QStringLiteral("abc")),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

class Passwords : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        annaId = store(pcUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"), clock.now() - 10));
        load();
    }

    void logOn() { ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"))); }

    qint64 annaId = 0;
};

TEST_F(Passwords, TheFirstFailingRuleIsReported)
{
    // The rules are a minimum of 8 characters and complexity on.
    settings.access.minPasswordLength = 8;
    settings.access.complexPassword = true;
    struct Case
    {
        const char* password;
        const char* repetition;
        int code; // 0: accepted
    };
    // The rules are checked in order: repetition, then length, then complexity. "short" with a
    // differing repetition fails on the repetition, though it is also too short.
    const Case cases[] = {
        {"short", "other", umePasswordRepetition},
        {"short", "short", umePasswordTooShort},
        {"longenough", "longenough", umePasswordNotComplex},
        {"Long#enough", "Long#enough", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(
            manager.checkNewPassword(QString::fromLatin1(c.password), QString::fromLatin1(c.repetition)),
            c.code == 0);
        // An accepted password leaves no code.
        EXPECT_EQ(collectedErrorCodes(), c.code == 0 ? std::vector<int>{} : std::vector<int>{c.code});
    }
    // With complexity off, the password that failed only that rule is accepted.
    settings.access.complexPassword = false;
    EXPECT_TRUE(manager.checkNewPassword(QStringLiteral("longenough"), QStringLiteral("longenough")));
}

TEST_F(Passwords, AChangeIsWrittenInPlaceAndExpiresInCalendarMonths)
{
    // Changing needs a logged-on user.
    EXPECT_FALSE(manager.changePassword(QStringLiteral("New#Pass2")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNobodyLoggedOn});
    logOn();
    // The current password counts as reused, and the check returns false.
    EXPECT_FALSE(manager.checkPasswordReused(QStringLiteral("Right#Pass1")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umePasswordReused});
    EXPECT_TRUE(manager.checkPasswordReused(QStringLiteral("New#Pass2")));

    settings.access.passwordValidMonths = 3;
    // Worked: 2024-01-31 14:30 plus 3 months would fall on April 31, so it clamps to the last day,
    // 2024-04-30 14:30.
    clock.set(encodeDateTime(2024, 1, 31, 14, 30, 0));
    ASSERT_TRUE(manager.changePassword(QStringLiteral("New#Pass2")));
    const TUserInformation changed = row(annaId);
    // The change time is stored rounded to six decimals.
    EXPECT_EQ(changed.LAST_PSW_CHANGE, roundTo6Decimals(encodeDateTime(2024, 1, 31, 14, 30, 0)));
    EXPECT_NEAR(changed.NEXT_PSW_CHANGE, encodeDateTime(2024, 4, 30, 14, 30, 0), 1e-6);
    EXPECT_FALSE(changed.isNewPswRequested());
    EXPECT_EQ(userRows(), 1);

    // The stored salt is the stored time: the new password works after a reload.
    manager.logOffUser();
    load();
    EXPECT_FALSE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("New#Pass2")));
    // 90 days: 29 to February 29, 31 to March 31 and 30 to April 30, since the clock has not moved
    // since the change.
    EXPECT_EQ(manager.getDaysUntilPasswordChange(), 90);
}

TEST_F(Passwords, DaysUntilTheChangeCountWholeDays)
{
    // With nobody logged on, the call returns the largest qint32 and leaves umeNobodyLoggedOn.
    EXPECT_EQ(manager.getDaysUntilPasswordChange(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNobodyLoggedOn});
    logOn();
    // Stored 365 days after a change ten days ago, at the same time of day.
    EXPECT_EQ(manager.getDaysUntilPasswordChange(), 355);
    clock.advanceMinutes(60 * 24 * 400);
    // Four hundred days on, the expiry has passed, and the count stops at 0 rather than going
    // negative.
    EXPECT_EQ(manager.getDaysUntilPasswordChange(), 0);
}

TEST_F(Passwords, ARequestedChangeMeansNoDaysLeft)
{
    TUserInformation forced = pcUser(QStringLiteral("neu"), QStringLiteral("Start#123"), clock.now());
    forced.setNewPswRequested(true);
    store(forced);
    load();
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("neu"), QStringLiteral("Start#123")));
    // A requested change counts as no days left, though the expiry is far off.
    EXPECT_EQ(manager.getDaysUntilPasswordChange(), 0);
}

TEST_F(Passwords, ANewValidityMovesEveryExpiryFromItsLastChange)
{
    const TDateTime changed = encodeDateTime(2023, 8, 31, 9, 0, 0);
    const qint64 bertId = store(pcUser(QStringLiteral("bert"), QStringLiteral("Bert#Pass2"), changed));
    load();
    // 2023-08-31 plus 6 months clamps to February 29, since 2024 is a leap year.
    settings.access.passwordValidMonths = 6;
    manager.updatePasswordExpiry();
    EXPECT_NEAR(row(bertId).NEXT_PSW_CHANGE, encodeDateTime(2024, 2, 29, 9, 0, 0), 1e-6);
    // 1200 months is 100 years, so the expiry lands on 2123-08-31 at the same time of day.
    settings.access.passwordValidMonths = 1200;
    manager.updatePasswordExpiry();
    EXPECT_NEAR(row(bertId).NEXT_PSW_CHANGE, encodeDateTime(2123, 8, 31, 9, 0, 0), 1e-6);
    EXPECT_EQ(userRows(), 2);
    // The hash stays valid: the change time it is salted with did not move.
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("bert"), QStringLiteral("Bert#Pass2")));
}

// Times that no calendar holds, stored before import files were checked: the expiry is
// never computed from them and no day count overflows.
TEST_F(Passwords, TimesBeyondTheCalendarAreNeverComputedWith)
{
    TUserInformation far = pcUser(QStringLiteral("fern"), QStringLiteral("Fern#Pass3"), 1e300);
    far.NEXT_PSW_CHANGE = 1e300;
    const qint64 farId = store(far);
    load();
    settings.access.passwordValidMonths = 6;
    manager.updatePasswordExpiry();
    // The expiry from a time beyond the calendar is left untouched.
    EXPECT_EQ(row(farId).NEXT_PSW_CHANGE, 1e300);
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("fern"), QStringLiteral("Fern#Pass3")));
    // The largest qint32 is returned instead of a day count that would overflow.
    EXPECT_EQ(manager.getDaysUntilPasswordChange(), std::numeric_limits<qint32>::max());
}

// Before 1899-12-30 the time of day counts from the negative day: months move the day only.
TEST_F(Passwords, AnExpiryFromAChangeBeforeTheEpochKeepsTheTimeOfDay)
{
    // -1.25 is 1899-12-29 at 06:00: day -1, with the quarter day counted forward from it; one
    // month later is 1900-01-29 at 06:00.
    const qint64 oldId = store(pcUser(QStringLiteral("alt"), QStringLiteral("Alt#Pass4"), -1.25));
    load();
    settings.access.passwordValidMonths = 1;
    manager.updatePasswordExpiry();
    EXPECT_DOUBLE_EQ(row(oldId).NEXT_PSW_CHANGE, encodeDateTime(1900, 1, 29, 6, 0, 0));
}

} // namespace
