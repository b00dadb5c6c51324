// The log-on history: events written with the clock's time, loaded by whole days and
// turned into the comma-text lines of the access-history window.
#include "data/AccessHistoryManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "platform/CommaText.h"
#include "tests/support/CollectedErrors.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/StoredAccessEvents.h"
#include "tests/support/TablesFixture.h"

#include <QTemporaryDir>
#include <memory>
#include <tuple>
#include <vector>

namespace {

class AccessHistoryManagerTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        // Kept to six decimals of a day, 09:30:05 lies 0.018 s before itself.
        clock.set(encodeDateTime(2024, 3, 5, 9, 30, 5));
        // The installation's default registry: "dd.mm.yyyy" and "hh:nn:ss".
        ASSERT_TRUE(registry.loadRegistrySettings());
    }

    qint64 storeUser(const QString& firstName, const QString& lastName)
    {
        TUserInformation user;
        user.FIRST_NAME = firstName;
        user.LAST_NAME = lastName;
        EXPECT_TRUE(handler.addUser(user));
        return user.ID;
    }

    // The lines of the day that the clock stands on.
    QStringList linesOfToday()
    {
        EXPECT_TRUE(history.loadAccessHistory(clock.now(), clock.now()));
        QStringList lines;
        history.getAccessHistoryLines(lines);
        return lines;
    }

    // A line as the window splits it.
    static QStringList fieldsOf(const QString& line) { return splitCommaText(line); }

    QTemporaryDir registryDir;
    TRegistryHandler registry{TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)),
                              registryDir.filePath(QStringLiteral("Quorlane Plus.reg"))};
    std::unique_ptr<TManualTimer> ownedTimer = std::make_unique<TManualTimer>();
    TManualTimer& retryTimer = *ownedTimer;
    TAccessHistoryManager history{handler, registry, clock, std::move(ownedTimer)};
};

TEST_F(AccessHistoryManagerTest, EventsAreStampedWithTheClockAndCarryTheirUserOrName)
{
    const qint64 anna = storeUser(QStringLiteral("Anna"), QStringLiteral("Schröder"));
    ASSERT_TRUE(history.logAccessEvent(aeLogOn, 0, anna));
    clock.advanceMinutes(45);
    ASSERT_TRUE(history.logAccessEventForName(QStringLiteral("annna"), aePasswordChangeFailed, 40206));

    QStringList lines = linesOfToday();
    ASSERT_EQ(lines.size(), 2);
    // The rows come in the database's order; the ids put them in the order of writing.
    lines.sort();
    EXPECT_EQ(fieldsOf(lines[0]).mid(1),
              (QStringList{"05.03.2024", "09:30:05", "Anna Schröder", "Erfolgreiche Anmeldung", "-"}));
    EXPECT_EQ(fieldsOf(lines[1]).mid(1),
              (QStringList{"05.03.2024", "10:15:05", "annna",
                           "Kennwortänderung gescheitert (Ungültiges Kennwort)", "+"}));
}

TEST_F(AccessHistoryManagerTest, LinesOfEveryKindOfEvent)
{
    const qint64 anna = storeUser(QStringLiteral("Anna"), QStringLiteral("Berg"));
    struct LineCase
    {
        const char* name;
        qint32 event;
        qint32 error;
        bool byName;
        const char* ending;
    };
    const LineCase cases[] = {
        {"failed log-on of an unknown name", aeLogOnFailed, 40202, true,
         "\"Anmeldung gescheitert (Unbekannter Anwender)\",+"},
        {"no PC access", aeLogOnFailed, 40205, true, "\"Anmeldung gescheitert (Anwender ohne PC Zugang)\",+"},
        {"locked user at a release", aeCentrifugeReleaseFailed, 40207, true,
         "\"Zentrifugenfreigabe gescheitert (Anwender gesperrt)\",+"},
        {"a reason outside the four", aeFindingsReleaseFailed, 12345, true,
         "\"Befundzuweisung gescheitert (12345)\",+"},
        {"log-off", aeLogOff, 0, false, "\"Manuelle Abmeldung\",-"},
        {"time-out", aeLogOffByTimeout, 0, false, "\"Abmeldung durch Timeout\",-"},
        {"program end", aeLogOffAtProgramEnd, 0, false, "\"Abmeldung bei Programmende\",-"},
        {"password change", aePasswordChange, 0, false, "\"Erfolgreiche Kennwortänderung\",-"},
        // Written by another tool: texts exist although nothing here records them.
        {"centrifuge release", aeCentrifugeRelease, 0, false, "\"Erfolgreiche Zentrifugenfreigabe\",-"},
        {"findings release", aeFindingsRelease, 0, false, "\"Erfolgreiche Befundzuweisung\",-"},
        {"unknown event", 999, 0, false, "\"Anna Berg\","},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        tamper(QStringLiteral("DELETE FROM ACCESS_HISTORY"));
        if (c.byName)
            ASSERT_TRUE(history.logAccessEventForName(QStringLiteral("x"), c.event, c.error));
        else
            ASSERT_TRUE(history.logAccessEvent(c.event, c.error, anna));
        const QStringList lines = linesOfToday();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(c.ending))) << lines[0].toStdString();
        EXPECT_EQ(lines[0].endsWith(u'+'), c.byName);
    }
}

TEST_F(AccessHistoryManagerTest, UnknownEventLineHasFourItemsEndingInAComma)
{
    ASSERT_TRUE(history.logAccessEventForName(QStringLiteral("x"), 999, 0));
    const QStringList lines = linesOfToday();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\"x\",")));
    const QStringList fields = fieldsOf(lines[0]);
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[3], QStringLiteral("x"));
    EXPECT_TRUE(fields[4].isEmpty());
}

TEST_F(AccessHistoryManagerTest, UserWithoutUsersRowShowsABlank)
{
    ASSERT_TRUE(history.logAccessEvent(aeLogOff, 0, 4711));
    EXPECT_EQ(fieldsOf(linesOfToday().value(0)).value(3), QStringLiteral(" "));
}

// A name typed at the log-on dialog stays one field, whatever it holds.
TEST_F(AccessHistoryManagerTest, TypedNamesCannotAddOrShiftFields)
{
    const QString names[] = {
        QStringLiteral("a\",\"b\",\"c"),
        QStringLiteral("x\",+"),
        QStringLiteral("Müller, Hans"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("\""),
        QStringLiteral("\"\""),
        QStringLiteral("line\r\nbreak"),
        QStringLiteral("+"),
        QString(),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        tamper(QStringLiteral("DELETE FROM ACCESS_HISTORY"));
        ASSERT_TRUE(history.logAccessEventForName(name, aeLogOnFailed, 40202));
        const QStringList lines = linesOfToday();
        ASSERT_EQ(lines.size(), 1);
        const QStringList fields = fieldsOf(lines[0]);
        ASSERT_EQ(fields.size(), 6) << lines[0].toStdString();
        EXPECT_EQ(fields[1], QStringLiteral("05.03.2024"));
        EXPECT_EQ(fields[3], name);
        EXPECT_EQ(fields[4], QStringLiteral("Anmeldung gescheitert (Unbekannter Anwender)"));
        EXPECT_EQ(fields[5], QStringLiteral("+"));
    }
}

TEST_F(AccessHistoryManagerTest, UsersNamesAreQuotedLikeTypedNames)
{
    const qint64 id = storeUser(QStringLiteral("Jo \"JJ\""), QStringLiteral("Doe, Jr."));
    ASSERT_TRUE(history.logAccessEvent(aeLogOn, 0, id));
    const QStringList fields = fieldsOf(linesOfToday().value(0));
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[3], QStringLiteral("Jo \"JJ\" Doe, Jr."));
    EXPECT_EQ(fields[5], QStringLiteral("-"));
}

// Events at the borders of the period 4.3. to 5.3. (from and to with a time of day).
TEST_F(AccessHistoryManagerTest, PeriodRunsFromMidnightOfTheFirstDayToMidnightAfterTheLast)
{
    struct Stamp
    {
        const char* name;
        TDateTime time;
        bool loaded;
    };
    const Stamp stamps[] = {
        {"last moment before the period", encodeDateTime(2024, 3, 3, 23, 59, 59), false},
        {"midnight at the start of the first day", encodeDate(2024, 3, 4), true},
        {"inside the first day", encodeDateTime(2024, 3, 4, 12, 0, 0), true},
        {"last second of the last day", encodeDateTime(2024, 3, 5, 23, 59, 59), true},
        {"midnight at the end of the last day", encodeDate(2024, 3, 6), false},
    };
    QStringList expected;
    for (const Stamp& s : stamps) {
        clock.set(s.time);
        ASSERT_TRUE(history.logAccessEventForName(QString::fromUtf8(s.name), aeLogOnFailed, 40202));
        if (s.loaded)
            expected << QString::fromUtf8(s.name);
    }
    ASSERT_TRUE(
        history.loadAccessHistory(encodeDateTime(2024, 3, 4, 17, 0, 0), encodeDateTime(2024, 3, 5, 6, 0, 0)));
    QStringList lines;
    history.getAccessHistoryLines(lines);
    QStringList names;
    for (const QString& line : lines)
        names << fieldsOf(line).value(3);
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);

    // One day alone: its midnight belongs to it, the next midnight does not.
    ASSERT_TRUE(history.loadAccessHistory(encodeDate(2024, 3, 4), encodeDate(2024, 3, 4)));
    history.getAccessHistoryLines(lines);
    EXPECT_EQ(lines.size(), 2);
}

// An empty period leaves nothing loaded; a query that failed says nothing of the period and
// leaves what was loaded before.
TEST_F(AccessHistoryManagerTest, AnEmptyPeriodLeavesNothingLoadedAFailedQueryChangesNothing)
{
    ASSERT_TRUE(history.logAccessEventForName(QStringLiteral("x"), aeLogOnFailed, 40202));
    ASSERT_TRUE(history.loadAccessHistory(clock.now(), clock.now()));
    EXPECT_TRUE(history.hasAccessHistory());

    EXPECT_FALSE(history.loadAccessHistory(clock.now() + 1, clock.now() + 2));
    EXPECT_TRUE(ProgramErrorHandler->succeeded()) << "an empty period is no error";
    EXPECT_FALSE(history.hasAccessHistory());
    QStringList lines{QStringLiteral("stale")};
    history.getAccessHistoryLines(lines);
    EXPECT_TRUE(lines.isEmpty());

    ASSERT_TRUE(history.loadAccessHistory(clock.now(), clock.now()));
    openWithout({QStringLiteral("ACCESS_HISTORY")});
    EXPECT_FALSE(history.loadAccessHistory(clock.now() + 1, clock.now() + 2));
    EXPECT_FALSE(ProgramErrorHandler->succeeded());
    history.getAccessHistoryLines(lines);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(history.getFailureReasonText(0), QStringLiteral(" (Unbekannter Anwender)"));
}

// Another connection's lock refuses every event at once, whichever lock it holds: each is
// kept with the time it happened and written, in the order they happened and each once,
// with the next event or at the timer's next try, once the database takes it.
TEST_F(AccessHistoryManagerTest, EventsRefusedUnderALockAreKeptAndWrittenInOrderWithTheirTimes)
{
    const struct
    {
        const char* name;
        THeldDatabaseLock::TKind lock;
    } locks[] = {
        {"a writer's lock", THeldDatabaseLock::TKind::Write},
        {"the lock that keeps readers out", THeldDatabaseLock::TKind::Exclusive},
        // The insert goes in, but its commit is refused and takes it back.
        {"a reader's lock at the commit", THeldDatabaseLock::TKind::Read},
    };
    for (const auto& c : locks) {
        SCOPED_TRACE(c.name);
        tamper(QStringLiteral("DELETE FROM ACCESS_HISTORY"));
        clock.set(encodeDateTime(2024, 3, 5, 9, 30, 5));
        {
            const THeldDatabaseLock lock(database, c.lock);
            ASSERT_TRUE(lock.isHeld());
            EXPECT_FALSE(history.logAccessEvent(aeLogOn, 0, 7));
            clock.advanceMinutes(2);
            EXPECT_FALSE(history.logAccessEventForName(QStringLiteral("annna"), aeLogOnFailed, 40206));
            clock.advanceMinutes(2);
            EXPECT_FALSE(history.logAccessEvent(aeLogOff, 0, 7));
            EXPECT_FALSE(ProgramErrorHandler->succeeded()) << "a refused event tells why";
            EXPECT_EQ(handler.getLockWaitedMs(), 0) << "an event waited for the lock";
            EXPECT_EQ(handler.getLockWait(), TSqliteConnection::defaultBusyTimeoutMs)
                << "other writes stopped waiting";
            EXPECT_EQ(history.keptEntryCount(), 3);
            EXPECT_TRUE(retryTimer.isActive());
            EXPECT_EQ(retryTimer.interval, TAccessHistoryManager::retryIntervalMs);
            // A try while the lock is held changes nothing.
            retryTimer.fire();
            EXPECT_EQ(history.keptEntryCount(), 3);
            EXPECT_TRUE(retryTimer.isActive()) << "no further try";
        }
        clock.advanceMinutes(10);
        retryTimer.fire();
        EXPECT_EQ(history.keptEntryCount(), 0);
        EXPECT_FALSE(retryTimer.isActive());
        // A later event is written once, behind them; nothing is written twice.
        ASSERT_TRUE(history.logAccessEvent(aeLogOn, 0, 8));
        retryTimer.fire();
        EXPECT_EQ(storedEvents(database), (std::vector<TStoredEvent>{{aeLogOn, "09:30:05", "7"},
                                                                     {aeLogOnFailed, "09:32:05", "annna"},
                                                                     {aeLogOff, "09:34:05", "7"},
                                                                     {aeLogOn, "09:44:05", "8"}}));
    }
}

// The timer's tries run between other operations: a caller that has not read its codes yet
// finds them as it left them, whatever the try met.
TEST_F(AccessHistoryManagerTest, TheTimersTriesLeaveTheCollectorAsItWas)
{
    {
        const THeldDatabaseLock lock(database);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_FALSE(history.logAccessEvent(aeLogOn, 0, 7));
        ProgramErrorHandler->clearErrors();
        ProgramErrorHandler->addError(40206);
        retryTimer.fire();
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{40206});
    }
    retryTimer.fire();
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{40206});
    EXPECT_EQ(history.keptEntryCount(), 0);
}

// An event the database refuses for another cause than a lock (a constraint, a read-only
// database) would be refused at every try: it is given up at once and told once, with its
// code, and holds back neither a later event nor the end.  The telling (a message the
// person answers) meets a database that waits for a lock as it always does.
TEST_F(AccessHistoryManagerTest, AnEventRefusedForAnotherCauseIsToldOnceAndHoldsBackNoLaterOne)
{
    std::vector<std::pair<qint32, int>> told;
    const int usualWait = handler.getLockWait();
    history.OnGivenUp = [&](const TAccessHistoryInformation& entry, int code) {
        told.emplace_back(entry.LOGGED_EVENT, code);
        EXPECT_EQ(handler.getLockWait(), usualWait);
    };
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ACCESS_HISTORY WHEN NEW.LOGGED_EVENT = 200 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_TRUE(history.logAccessEvent(aeLogOn, 0, 7));
    clock.advanceMinutes(1);
    EXPECT_FALSE(history.logAccessEvent(aeLogOff, 0, 7));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{12314});
    EXPECT_EQ(history.keptEntryCount(), 0);
    EXPECT_FALSE(retryTimer.isActive());
    clock.advanceMinutes(1);
    EXPECT_TRUE(history.logAccessEvent(aeLogOn, 0, 8));
    EXPECT_EQ(told, (std::vector<std::pair<qint32, int>>{{aeLogOff, 12314}}));
    EXPECT_EQ(storedEvents(database),
              (std::vector<TStoredEvent>{{aeLogOn, "09:30:05", "7"}, {aeLogOn, "09:32:05", "8"}}));
}

// A database that cannot take the event at all (a table it lacks) gives it up with the
// code of the refusal, for every event alike.
TEST_F(AccessHistoryManagerTest, AnEventTheDatabaseCannotTakeIsGivenUpWithTheCode)
{
    openWithout({QStringLiteral("ACCESS_HISTORY")});
    EXPECT_FALSE(history.logAccessEventForName(QStringLiteral("x"), aeLogOnFailed, 40202));
    EXPECT_FALSE(ProgramErrorHandler->succeeded());
    EXPECT_EQ(history.keptEntryCount(), 0);
    EXPECT_FALSE(history.logAccessEvent(aeLogOn, 0, 7));
    EXPECT_EQ(history.keptEntryCount(), 0);
}

} // namespace
