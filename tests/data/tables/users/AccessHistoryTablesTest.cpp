// ACCESS_HISTORY: events written as the caller made them and read with the names of
// their users.
#include "tests/support/TablesFixture.h"

namespace {

using AccessHistoryTables = TablesTest;

// The form of the access-history manager's query: every event with its user's names.
const QString withNames = QStringLiteral(
    "SELECT A.ID, A.LOG_ON_NAME, A.USER_ID, A.TIME_STAMP, A.LOGGED_EVENT, A.ERROR_CODE, A.FINGERPRINT, "
    "U.FIRST_NAME, U.LAST_NAME FROM ACCESS_HISTORY A LEFT JOIN USERS U ON A.USER_ID = U.ID ORDER BY A.ID");

TAccessHistoryInformation event(const QString& logOnName, qint64 userId, qint32 code, qint32 error)
{
    TAccessHistoryInformation entry;
    entry.LOG_ON_NAME = logOnName;
    entry.USER_ID = userId;
    // The stamp depends on the event code, so each event gets its own value: code 100 gives
    // 45356.5 + 0.1 = 45356.6 and code 110 gives 45356.61. It is rounded to six decimals before
    // storing because the test compares the stamp read back exactly with this one.
    entry.TIME_STAMP = roundTo6Decimals(45356.5 + code / 1000.0);
    entry.LOGGED_EVENT = code;
    entry.ERROR_CODE = error;
    return entry;
}

TEST_F(AccessHistoryTables, EventsReadBackWithTheirUsersNames)
{
    TUserInformation user;
    user.FIRST_NAME = QStringLiteral("Anna");
    user.LAST_NAME = QStringLiteral("Schr\u00F6der");
    ASSERT_TRUE(handler.addUser(user));

    // The first event points at the new user's ID and has an empty log-on name. The second points
    // at user 0, which no USERS row holds here, so the LEFT JOIN gives it no names.
    TAccessHistoryInformation logOn = event({}, user.ID, 100, 0);
    TAccessHistoryInformation failed = event(QStringLiteral("nobody"), 0, 110, 40202);
    ASSERT_TRUE(handler.addAccessHistoryEntry(logOn));
    ASSERT_TRUE(handler.addAccessHistoryEntry(failed));
    // addAccessHistoryEntry writes the new ID back into the record. Consecutive inserts get
    // consecutive IDs, and the query's ORDER BY A.ID relies on this to put the log-on event at
    // index 0.
    EXPECT_GT(logOn.ID, 0);
    EXPECT_EQ(failed.ID, logOn.ID + 1);

    TAccessHistoryDataArray list;
    ASSERT_TRUE(handler.queryAccessHistory(withNames, {}, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->USER_ID, user.ID);
    EXPECT_EQ(list[0]->LOGGED_EVENT, 100);
    EXPECT_EQ(list[0]->FIRST_NAME, QStringLiteral("Anna"));
    EXPECT_EQ(list[0]->LAST_NAME, QStringLiteral("Schr\u00F6der"));
    // The fingerprint read back equals the one made at insertion, so an unchanged row is not
    // reported as "INVALID".
    EXPECT_EQ(list[0]->FINGERPRINT, logOn.FINGERPRINT);
    // No user matches: the names read empty.
    EXPECT_EQ(list[1]->LOG_ON_NAME, QStringLiteral("nobody"));
    EXPECT_EQ(list[1]->ERROR_CODE, 40202);
    EXPECT_EQ(list[1]->TIME_STAMP, failed.TIME_STAMP) << "the caller's time stamp is kept";
    EXPECT_TRUE(list[1]->FIRST_NAME.isEmpty());
    EXPECT_TRUE(list[1]->LAST_NAME.isEmpty());
    EXPECT_EQ(list[1]->FINGERPRINT, failed.FINGERPRINT);
}

// Neither a changed row nor one whose fingerprint was replaced by the word "INVALID" is
// signed anew when it is read.
TEST_F(AccessHistoryTables, AnEntryChangedOrMarkedOutsideTheProgramReadsAsInvalid)
{
    TAccessHistoryInformation first = event(QStringLiteral("a"), 0, 110, 40206);
    TAccessHistoryInformation second = event(QStringLiteral("b"), 0, 110, 40207);
    ASSERT_TRUE(handler.addAccessHistoryEntry(first));
    ASSERT_TRUE(handler.addAccessHistoryEntry(second));
    // tamper writes straight to the table, outside the handler. The first row's error code
    // therefore changes without its fingerprint being recomputed.
    tamper(QStringLiteral("UPDATE ACCESS_HISTORY SET FINGERPRINT = 'INVALID' WHERE ID = ?"), {second.ID});
    tamper(QStringLiteral("UPDATE ACCESS_HISTORY SET ERROR_CODE = 40205 WHERE ID = ?"), {first.ID});

    TAccessHistoryDataArray list;
    ASSERT_TRUE(handler.queryAccessHistory(withNames, {}, list));
    ASSERT_EQ(list.size(), 2u);
    // The first row's stored fingerprint no longer matches its data, so reading reports it as
    // "INVALID" even though the column still holds the original.
    EXPECT_EQ(list[0]->FINGERPRINT, QStringLiteral("INVALID")) << "changed outside the program";
    EXPECT_EQ(list[1]->FINGERPRINT, QStringLiteral("INVALID")) << "marked outside the program";
    // Reading does not write back: the stored columns keep "INVALID" for the second row and the
    // original fingerprint for the first.
    EXPECT_EQ(storedFingerprint(QStringLiteral("ACCESS_HISTORY"), second.ID), QStringLiteral("INVALID"));
    EXPECT_EQ(storedFingerprint(QStringLiteral("ACCESS_HISTORY"), first.ID), first.FINGERPRINT);
}

TEST_F(AccessHistoryTables, FailuresReportWithTheAccessHistoryCodes)
{
    TAccessHistoryInformation entry = event(QStringLiteral("a"), 0, 110, 40206);
    ASSERT_TRUE(handler.addAccessHistoryEntry(entry));
    struct Case
    {
        const char* name;
        QString sql;
        int code;
    };
    // A SELECT that lacks the two name columns and a statement SQLite rejects both report 12305. A
    // statement that yields no result table reports 12304.
    const Case cases[] = {
        {"the names are not selected", QStringLiteral("SELECT * FROM ACCESS_HISTORY"), 12305},
        {"SQLite refuses the statement", QStringLiteral("SELECT * FROM ACCESS_HISTORY WHERE"), 12305},
        {"the statement yields no table", QStringLiteral("DELETE FROM ACCESS_HISTORY"), 12304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAccessHistoryDataArray list;
        EXPECT_FALSE(handler.queryAccessHistory(c.sql, {}, list));
        // Each case expects exactly one code, so codes from the previous case must not carry over
        // into this one.
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
        EXPECT_TRUE(list.empty());
    }
    // The table still holds its one row after the DELETE case.
    EXPECT_EQ(countRows(QStringLiteral("ACCESS_HISTORY")), 1);

    // The trigger aborts every insert, so addAccessHistoryEntry fails with 12314 and gives lost no
    // ID.
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ACCESS_HISTORY "
                          "BEGIN SELECT RAISE(ABORT, 'full'); END"));
    TAccessHistoryInformation lost = event(QStringLiteral("b"), 0, 200, 0);
    EXPECT_FALSE(handler.addAccessHistoryEntry(lost));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12314});
    EXPECT_EQ(lost.ID, 0);
}

} // namespace
