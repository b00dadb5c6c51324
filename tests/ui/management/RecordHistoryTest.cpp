/*
 * Tests TRecordHistory. It turns record versions, newest first, into the text lines of a history
 * and names creators and modifiers through the user manager. Each version carries its creation
 * time and creator id, its modification time and modifier id, and change strings of the form
 * "field","new","old", which are shown as field: "old" zu "new". A user id that names no user is
 * shown as the system task, unless the lookup itself cannot be read. versionsOf builds versions
 * from stored user rows, and the last test checks it against a real commit.
 */
#include "data/DatabaseHandlerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/InstalledProgramFixture.h"
#include "ui/management/RecordHistoryClass.h"

#include <optional>

namespace {

// Histories over the installed users, who name the creators and modifiers.
class RecordHistoryTest : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        // The history is built after the base set-up, because it needs the installed user manager;
        // the formats use nn for minutes.
        history.emplace(*UserManager, QStringLiteral("dd.mm.yyyy"), QStringLiteral("hh:nn:ss"));
    }

    static qint64 userId(const QString& barcode) { return UserManager->getUserIdByBarcode(barcode); }

    // Held in an optional so it can be built only once the user manager exists.
    std::optional<TRecordHistory> history;
};

} // namespace

TEST_F(RecordHistoryTest, OneVersionTellsWhoCreatedIt)
{
    const std::vector<THistoryVersion> versions{
        {encodeDateTime(2024, 3, 5, 8, 15, 30), userId(QStringLiteral("USR001")), 0, 0, {}}};
    // A single version with no modifier is shown with its creation time and creator, followed by
    // the note that no earlier versions exist.
    EXPECT_EQ(history->buildLines(QStringLiteral("Lena Albrecht"), versions),
              QStringList({"Datensatzhistorie für: Lena Albrecht", "",
                           "Aktueller Datensatz vom 05.03.2024 um 08:15:30", "Angelegt von: Jonas Becker", "",
                           "Keine früheren Versionen in der Datenbank!"}));
    // An empty version list gives no lines at all, not even the heading.
    EXPECT_TRUE(history->buildLines(QStringLiteral("x"), {}).isEmpty());
}

TEST_F(RecordHistoryTest, SeveralVersionsListTheirChangesFromTheNewestDown)
{
    const qint64 becker = userId(QStringLiteral("USR001"));
    const std::vector<THistoryVersion> versions{
        {encodeDateTime(2024, 3, 7, 9, 0, 0),
         0,
         encodeDateTime(2024, 3, 7, 9, 0, 0),
         becker,
         {QStringLiteral("\"barcode\",\"B2\",\"B1\""), QStringLiteral("\"lastName\",\"Neu\",\"Alt\"")}},
        {encodeDateTime(2024, 3, 6, 9, 0, 0), 0, encodeDateTime(2024, 3, 6, 10, 30, 0), 0, {}},
        {encodeDateTime(2024, 3, 5, 9, 0, 0),
         987654,
         encodeDateTime(2024, 3, 5, 9, 0, 0),
         0,
         {QStringLiteral("\"userName\",\"x\",\"y\"")}},
    };
    // The newest version is shown by its modification time and modifier, with its changes; the
    // middle one by its 10:30 modification time, with modifier id 0 shown as Systemtask. The
    // oldest is shown as the first version with its creator, and its change strings are not
    // printed. Its unknown creator id also comes out as Systemtask.
    EXPECT_EQ(history->buildLines(QStringLiteral("Nina Neu"), versions),
              QStringList(
                  {"Datensatzhistorie für: Nina Neu", "", "Aktueller Datensatz vom 07.03.2024 um 09:00:00",
                   "Modifiziert von: Jonas Becker", "",
                   "Änderungen am Datensatz:", "barcode: \"B1\" zu \"B2\"", "lastName: \"Alt\" zu \"Neu\"",
                   "", "Vorheriger Datensatz vom 06.03.2024 um 10:30:00", "Modifiziert von: Systemtask", "",
                   "Erste Version des Datensatzes vom 05.03.2024 um 09:00:00", "Angelegt von: Systemtask"}));
}

// A creator the user list does not hold (an older version of a user's row) is read from the
// database; while another connection's lock refuses that read the history says so, and never
// names the system task in its place.
TEST_F(RecordHistoryTest, ACreatorTheLockKeepsFromBeingReadIsNotTheSystemTask)
{
    const std::vector<THistoryVersion> versions{{encodeDateTime(2024, 3, 5, 8, 15, 30), 987654, 0, 0, {}}};
    // An exclusive lock from another connection blocks the database read of the creator, and the
    // brief wait scope keeps the refused read from waiting long.
    const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
    ASSERT_TRUE(lock.isHeld());
    const TLockWaitScope briefWait(*DatabaseHandler, 250);
    EXPECT_EQ(history->buildLines(QStringLiteral("x"), versions)[3], QStringLiteral("Angelegt von: (nicht lesbar)"));
}

TEST_F(RecordHistoryTest, VersionsOfStoredRecordsAreComparedWithTheNextOlderOne)
{
    // A committed change to a user's last name leaves a stored history of two rows to compare.
    UserManager->startEditing();
    TUserInformation user;
    user.ID = userId(QStringLiteral("USR002"));
    ASSERT_TRUE(UserManager->readEditUser(user));
    user.LAST_NAME = QStringLiteral("Conrad-Weiß");
    ASSERT_TRUE(UserManager->updateEditUser(user));
    ASSERT_TRUE(UserManager->commitEditing());
    // The id is read again by barcode after the commit, before the history is fetched.
    user.ID = userId(QStringLiteral("USR002"));
    TUsersDataArray stored;
    ASSERT_TRUE(UserManager->getUserHistory(user, stored));
    const std::vector<THistoryVersion> versions = TRecordHistory::versionsOf(stored);
    ASSERT_EQ(versions.size(), 2u);
    // Only the newer version carries a change, written as "field","new","old"; the oldest has
    // nothing older to compare with.
    EXPECT_EQ(versions[0].changes, QStringList{"\"lastName\",\"Conrad-Weiß\",\"Conrad\""});
    EXPECT_TRUE(versions[1].changes.isEmpty());
    EXPECT_EQ(TRecordHistory::changeLine(versions[0].changes.front()),
              "lastName: \"Conrad\" zu \"Conrad-Weiß\"");
}
