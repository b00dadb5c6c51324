// The access history of the real program while another program holds the database's lock,
// as a person at the desktop meets it with the real helper programs: what is done under the
// lock is in the history once the lock goes, each entry with the time it happened, and the
// "Anmeldehistorie" shows it so.  The windows are read as a screen reader reads them;
// pictures of the screen go to the build tree.
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/LoggedOnDesktopFixture.h"
#include "tests/support/ScreenPictures.h"

#include "data/AccessHistoryManagerClass.h"
#include "platform/Clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <vector>

namespace {

// The set-up (the data folder, the administrator's own password) and a minute's work on two
// loaded cores, 10 s of it under the lock; the rest is for inputs given again.
constexpr int historyBudgetMs = 300000;
// How long the other program holds its lock.
constexpr qint64 lockHeldMs = 10000;
// A stored time stands within a tenth of a second of the time it stands for.
constexpr TDateTime storedTimeTolerance = 0.1 / 86400.0;

struct TStoredEntry
{
    qint64 event = 0;
    TDateTime time = 0;
};

// One log-on and log-off of the person, with the moments the test saw around them.
struct TRound
{
    TDateTime begun = 0;
    TDateTime loggedOn = 0;
    TDateTime loggedOff = 0;
};

class AccessHistoryUnderLock : public TLoggedOnDesktopFixture
{
protected:
    AccessHistoryUnderLock() : TLoggedOnDesktopFixture(historyBudgetMs) {}

    // The access history as the database holds it, in the order of its rows.  Another
    // program's write lock lets it be read.
    std::vector<TStoredEntry> storedEntries() const
    {
        TSqliteConnection db;
        TResultTable rows;
        std::vector<TStoredEntry> entries;
        if (!db.open(databaseFile(), TSqliteConnection::OpenMode::ReadOnly) ||
            !db.query(QStringLiteral("SELECT LOGGED_EVENT, TIME_STAMP FROM ACCESS_HISTORY ORDER BY ID"), {},
                      rows))
            return entries;
        for (rows.moveFirst(); !rows.eof(); rows.next())
            entries.push_back({rows.fieldAsInteger(QStringLiteral("LOGGED_EVENT")),
                               rows.fieldAsDouble(QStringLiteral("TIME_STAMP"))});
        return entries;
    }

    // The log-on dialog (opened with Strg+I unless it is open), the password typed, and
    // Strg+O once the log-off command is offered.
    void logOnAndOff(const QString& main, std::vector<TRound>& rounds)
    {
        TRound round;
        round.begun = now();
        if (xServer().windowsNamed(logOnTitle).isEmpty()) {
            ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+i")); },
                                    [&] { return !xServer().windowsNamed(logOnTitle).isEmpty(); },
                                    desktop.deadline(), 4000));
        }
        ASSERT_NO_FATAL_FAILURE(typeInto(logOnTitle, {ownPassword}));
        ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return toolButtonEnabled(QStringLiteral("Abmelden")); }),
                              effectMs, 100))
            << "nobody was logged on";
        round.loggedOn = now();
        ASSERT_NO_FATAL_FAILURE(logOffWithKeys(main));
        round.loggedOff = now();
        rounds.push_back(round);
    }

    // The rows of the window's list as a screen reader reads them, their cells joined by "|".
    QStringList historyRows() const
    {
        const std::optional<TAccessibleObject> table =
            findShowing(accessHistoryTitle, {}, QStringLiteral("table"));
        if (!table)
            return {};
        qsizetype columns = 0;
        QStringList cells;
        for (const TAccessibleObject& part : reader->children(*table)) {
            if (part.role == QStringLiteral("column header"))
                ++columns;
            else if (part.role == QStringLiteral("cell"))
                cells << part.name;
        }
        QStringList rows;
        for (qsizetype first = 0; columns > 0 && first + columns <= cells.size(); first += columns)
            rows << cells.mid(first, columns).join(u'|');
        return rows;
    }

    // Whether one of the list's rows tells the entry at the time the database holds.
    static bool tells(const QStringList& rows, const TStoredEntry& entry)
    {
        const QString message = entry.event == aeLogOn ? QStringLiteral("|Erfolgreiche Anmeldung")
                                                       : QStringLiteral("|Manuelle Abmeldung");
        const QString shownTime = u'|' + formatDateTime(u"hh:nn:ss", roundToSecond(entry.time)) + u'|';
        return std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
            return row.contains(shownTime) && row.contains(message);
        });
    }

    // The time now, as the program stamps its entries.
    static TDateTime now() { return systemClock().now(); }

    // The entries the program keeps on the disk until the database takes them.
    QStringList keptEntryFiles() const
    {
        return QDir(desktop.folder("XDG_DATA_HOME") +
                    QStringLiteral("/Kestrova/Quorlane Plus/KeptAccessEntries/"))
            .entryList({QStringLiteral("*.entry")});
    }
};

// Another program on the shared workspace holds the database's write lock for 10 s, while
// the administrator logs on and off, again and again: the program answers at once and
// writes no entry while the lock lasts, and all of them once it is gone, in their order,
// each with the time it happened.  The "Anmeldehistorie" then shows them so.
TEST_F(AccessHistoryUnderLock, LogOnsAndLogOffsUnderAnotherProgramsLockKeepTheirTimes)
{
    QProcess& program = startProgram();
    ASSERT_FALSE(waitForWindow(bridgmarTitle).isEmpty()) << "Bridgmar did not come up";
    ASSERT_FALSE(waitForWindow(logOnTitle).isEmpty()) << "no log-on dialog";
    const QString main = waitForWindow(mainTitle);
    const std::size_t before = storedEntries().size();

    std::optional<THeldDatabaseLock> lock(std::in_place, databaseFile());
    ASSERT_TRUE(lock->isHeld());
    QElapsedTimer underLock;
    underLock.start();
    std::vector<TRound> rounds;
    // The person works on while the other program's lock lasts.
    do {
        ASSERT_NO_FATAL_FAILURE(logOnAndOff(main, rounds));
    } while (underLock.elapsed() < lockHeldMs);
    saveScreenPicture(xServer(), QStringLiteral("under-the-lock"));
    EXPECT_EQ(storedEntries().size(), before) << "written under the lock";
    lock.reset();
    const TDateTime released = now();
    std::cout << "Under the lock for " << underLock.elapsed() << " ms: " << rounds.size()
              << " log-ons and log-offs\n";

    const std::size_t expected = before + 2 * rounds.size();
    std::vector<TStoredEntry> entries;
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return (entries = storedEntries()).size() >= expected; }),
                          effectMs, 100))
        << "the entries made under the lock are not in the access history";
    ASSERT_EQ(entries.size(), expected);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i);
        const TStoredEntry& logOn = entries[before + 2 * i];
        const TStoredEntry& logOff = entries[before + 2 * i + 1];
        EXPECT_EQ(logOn.event, aeLogOn);
        EXPECT_EQ(logOff.event, aeLogOff);
        // Each between the moments the test saw around it, not when the lock went.
        EXPECT_GE(logOn.time, rounds[i].begun - storedTimeTolerance);
        EXPECT_LE(logOn.time, rounds[i].loggedOn + storedTimeTolerance);
        EXPECT_GE(logOff.time, rounds[i].loggedOn - storedTimeTolerance);
        EXPECT_LE(logOff.time, rounds[i].loggedOff + storedTimeTolerance);
        EXPECT_LT(logOff.time, released);
    }

    // As the person then reads it in the "Anmeldehistorie".
    ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+i")); },
                            [&] { return !xServer().windowsNamed(logOnTitle).isEmpty(); }, desktop.deadline(),
                            4000));
    ASSERT_NO_FATAL_FAILURE(typeInto(logOnTitle, {ownPassword}));
    ASSERT_TRUE(repeatUntil([&] { pressInWindow(main, QStringLiteral("ctrl+m")); },
                            [&] { return !xServer().windowsNamed(accessHistoryTitle).isEmpty(); },
                            desktop.deadline(), 4000));
    const auto tellsAll = [&](const QStringList& rows) {
        return std::all_of(entries.begin() + std::ptrdiff_t(before), entries.end(),
                           [&](const TStoredEntry& entry) { return tells(rows, entry); });
    };
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(clickUntil(accessHistoryTitle, QStringLiteral("Suchen"), toolButton, [&] {
        return tellsAll(rows = historyRows());
    })) << rows.join(u'\n').toStdString();
    saveScreenPicture(xServer(), QStringLiteral("access-history"));
    ASSERT_TRUE(desktop.pressUntilGone(waitForWindow(accessHistoryTitle), QStringLiteral("Escape")));
    ASSERT_NO_FATAL_FAILURE(endLoggedOnProgram(program));
}

} // namespace

namespace {

// The administrator logs off while another program holds the lock that keeps every other
// connection out of the database (the sqlite3 tool's BEGIN EXCLUSIVE), and the program is
// killed before the lock ends: the log-off is on the disk, and the next start, once the lock
// has ended, writes it with the time it happened.
TEST_F(AccessHistoryUnderLock, ALogOffUnderALockOutlivesTheProgramKilled)
{
    QProcess& killed = startProgram();
    ASSERT_FALSE(waitForWindow(bridgmarTitle).isEmpty()) << "Bridgmar did not come up";
    ASSERT_NO_FATAL_FAILURE(typeInto(logOnTitle, {ownPassword}));
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return toolButtonEnabled(QStringLiteral("Abmelden")); }),
                          effectMs, 100))
        << "nobody was logged on";
    const std::size_t before = storedEntries().size();

    std::optional<THeldDatabaseLock> lock(std::in_place, databaseFile(), THeldDatabaseLock::TKind::Exclusive);
    ASSERT_TRUE(lock->isHeld());
    const TDateTime begun = now();
    ASSERT_NO_FATAL_FAILURE(logOffWithKeys(waitForWindow(mainTitle)));
    const TDateTime loggedOff = now();
    ASSERT_TRUE(waitUntil(atMostEvery(100, [&] { return keptEntryFiles().size() == 1; }), effectMs, 100))
        << "the log-off is not on the disk";
    ASSERT_EQ(::kill(pid_t(killed.processId()), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return killed.state() == QProcess::NotRunning; }, effectMs));
    lock.reset();
    EXPECT_EQ(storedEntries().size(), before) << "written under the lock";

    QProcess& next = startProgram();
    std::vector<TStoredEntry> entries;
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return (entries = storedEntries()).size() > before; }),
                          effectMs, 100))
        << "the next start did not write the log-off";
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().event, aeLogOff);
    EXPECT_GE(entries.back().time, begun - storedTimeTolerance);
    EXPECT_LE(entries.back().time, loggedOff + storedTimeTolerance);
    EXPECT_TRUE(keptEntryFiles().isEmpty());
    std::cout << "Logged off under the lock between " << formatDateTime(u"hh:nn:ss.zzz", begun).toStdString()
              << " and " << formatDateTime(u"hh:nn:ss.zzz", loggedOff).toStdString()
              << ", killed; the rows from the log-on on after the next start:\n";
    for (std::size_t i = before - 1; i < entries.size(); ++i)
        std::cout << "  event " << entries[i].event << " at "
                  << formatDateTime(u"hh:nn:ss.zzz", entries[i].time).toStdString() << '\n';
    ASSERT_NO_FATAL_FAILURE(endProgram(next));
}

} // namespace
