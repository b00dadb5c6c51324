#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/HeldFieldbusRun.h"
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "comm/KeptRunStoreClass.h"
#include "comm/LegacyInstrumentCycle.h"
#include "data/InstrumentManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/ProgramFieldbusClass.h"

#include <optional>

namespace {

// The program ends with the administrator logged on while another connection holds the
// lock that keeps every other connection out of the database (the sqlite3 tool's BEGIN
// EXCLUSIVE, a second installation in the middle of its commit).
class ProgramEndUnderLock : public TMainScreenFixture
{
protected:
    void SetUp() override
    {
        TMainScreenFixture::SetUp();
        bootWithoutLogOn();
        logOnAdministrator();
        eventsBefore = accessEvents().size();
        lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock->isHeld());
    }

    // "Es ist noch ein Anwender angemeldet ...": Yes.
    void confirmTheEnd() { boxes.answer(TMessageAnswer::Yes); }

    // The time stamp of the last access-history entry, as the database holds it.
    TDateTime lastEntryTime() const
    {
        TSqliteConnection db;
        TResultTable rows;
        EXPECT_TRUE(db.open(databaseFile(), TSqliteConnection::OpenMode::ReadOnly));
        EXPECT_TRUE(db.query(QStringLiteral("SELECT MAX(ID), TIME_STAMP FROM ACCESS_HISTORY"), {}, rows));
        return rows.fieldAsDouble(QStringLiteral("TIME_STAMP"));
    }

    std::optional<THeldDatabaseLock> lock;
    std::size_t eventsBefore = 0;
};

// The end does not freeze on the lock: it says that it waits for the database, and ends once
// the database has taken the entry, which keeps the time the end was confirmed.
TEST_F(ProgramEndUnderLock, TheEndWaitsVisiblyUntilItsLogOffIsWritten)
{
    const TDateTime endConfirmed = clock.now();
    confirmTheEnd();
    dialogs.answer([&](QDialog& shown) {
        auto& wait = static_cast<TWndProgramEndWait&>(shown);
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs(), 0) << "the end waited for the lock";
        clock.advanceMinutes(1);
        wait.retryTimerEvent();
        EXPECT_TRUE(wait.isVisible()) << "the lock is still held";
        lock.reset();
        wait.retryTimerEvent();
        EXPECT_FALSE(wait.isVisible());
    });
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("WndProgramEndWait")});
    const std::vector<TAccessEvent> events = accessEvents();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(), TAccessEvent(aeLogOffAtProgramEnd, 0, "Administrator"));
    EXPECT_EQ(lastEntryTime(), roundTo6Decimals(endConfirmed));
}

// The automatic log-off comes while the end waits for its entry: there is nobody left to log
// off at the end, which goes no further, and nothing is written for the logged-off user.
TEST_F(ProgramEndUnderLock, TheAutomaticLogOffWhileTheEndWaitsEndsTheWait)
{
    confirmTheEnd();
    dialogs.answer([&](QDialog& shown) {
        UserManager->logOffUser();
        lock.reset();
        static_cast<TWndProgramEndWait&>(shown).retryTimerEvent();
        EXPECT_FALSE(shown.isVisible());
    });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(accessEvents().size(), eventsBefore);
}

// The person may end without the entry, which the window says is then missing, or not end
// and stay logged on; nothing is written in either case.
TEST_F(ProgramEndUnderLock, ThePersonChoosesToEndWithoutTheEntryOrNotToEnd)
{
    const struct
    {
        const char* name;
        std::function<void(TWndProgramEndWait&)> press;
        bool ended;
    } cases[] = {
        {"not to end", [](TWndProgramEndWait& wait) { wait.BtnCancel->click(); }, false},
        {"to end without the entry", [](TWndProgramEndWait& wait) { wait.BtnEndWithoutEntry->click(); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        confirmTheEnd();
        dialogs.answer([&](QDialog& shown) {
            auto& wait = static_cast<TWndProgramEndWait&>(shown);
            EXPECT_TRUE(wait.LabWaiting->text().contains(QStringLiteral("Ohne Eintrag fehlt die Abmeldung")));
            c.press(wait);
        });
        EXPECT_EQ(window->close(), c.ended);
        EXPECT_EQ(RegistryHandler == nullptr, c.ended);
    }
    lock.reset();
    EXPECT_EQ(accessEvents().size(), eventsBefore);
}

// A run the lock refused is safe in its file beside the database and is stored at the next
// start: the end tries it no longer than the poll would and tells so.
TEST_F(ProgramEndUnderLock, NoStepOfTheEndWaitsForTheLock)
{
    tZentrifugendaten device;
    device.instrumentId = InstrumentManager->getInstrumentIdByBusAddress(1);
    holdFieldbusRun(device, 3);
    ProgramFieldbus->runCycle().finishFieldbusRun(device);
    ASSERT_EQ(ProgramFieldbus->runCycle().keptRuns().getKeptRunCount(), 1);
    ASSERT_TRUE(ProgramFieldbus->runCycle().keptRuns().areKeptRunsSaved());

    boxes.shown.clear();
    confirmTheEnd();
    boxes.answer(TMessageAnswer::Ok);
    const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
    dialogs.answer([&](QDialog& shown) {
        EXPECT_LE(DatabaseHandler->getLockWaitedMs() - waitedBefore, TKeptRunStore::briefLockWaitMs)
            << "the end waited for the lock";
        lock.reset();
        static_cast<TWndProgramEndWait&>(shown).retryTimerEvent();
    });
    EXPECT_TRUE(window->close());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown.back().text.startsWith(
        QStringLiteral("Nicht alle Laufdaten konnten in der Datenbank gespeichert werden.")));
    EXPECT_EQ(accessEvents().back(), TAccessEvent(aeLogOffAtProgramEnd, 0, "Administrator"));
}

} // namespace
