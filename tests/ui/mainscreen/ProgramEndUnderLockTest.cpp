#include "tests/support/DatabaseFiles.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/HeldFieldbusRun.h"
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "comm/KeptRunStoreClass.h"
#include "comm/LegacyInstrumentCycle.h"
#include "data/InstrumentManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/ProgramFieldbusClass.h"

#include <QDir>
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
        // The program stamps its entries with the wall clock, stored to 86 ms, and a start
        // takes an entry alike a row in every column for one written already: the boot's
        // rows, made within those 86 ms on a fast machine, must not stand for the log-on under
        // test.
        alterDatabase(QStringLiteral("DELETE FROM ACCESS_HISTORY"));
        eventsBefore = accessEvents().size();
        lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock->isHeld());
    }

    // "Es ist noch ein Anwender angemeldet ...": Yes.
    void confirmTheEnd() { boxes.answer(TMessageAnswer::Yes); }

    // The administrator logs off and, when asked, on again while the lock is held: both
    // entries are kept, and neither waited for the lock.
    void logOffAndOnUnderTheLock(bool onAgain)
    {
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        window->FmLogOffUserClick();
        if (onAgain) {
            answerLogOn(QStringLiteral("Administrator"), newPassword);
            window->FmLogOnUserClick();
            ASSERT_TRUE(UserManager->isUserLoggedOn());
        }
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs(), waitedBefore) << "an entry waited for the lock";
        EXPECT_EQ(AccessHistoryManager->keptEntryCount(), onAgain ? 2 : 1);
        dialogs.shown.clear();
    }

    // The end's wait, whose text begins so, until the lock goes and the next try ends it.
    void answerTheWaitOnceTheLockGoes(const QString& textStart)
    {
        dialogs.answer([this, textStart](QDialog& shown) {
            auto& wait = static_cast<TWndProgramEndWait&>(shown);
            EXPECT_TRUE(wait.LabWaiting->text().startsWith(textStart))
                << wait.LabWaiting->text().toStdString();
            lock.reset();
            nextTry();
            EXPECT_FALSE(wait.isVisible());
        });
    }

    // The access history's next try, as its half-second timer makes it: the end's window
    // follows it.
    static void nextTry() { AccessHistoryManager->writeKeptEntries(); }

    // The entries of logOffAndOnUnderTheLock(true) and the end's log-off, written in the
    // order they happened.
    void expectTheLogOffTheLogOnAndTheEndsLogOff() const
    {
        const std::vector<TAccessEvent> events = accessEvents();
        ASSERT_EQ(events.size(), eventsBefore + 3);
        EXPECT_EQ(std::vector<TAccessEvent>(events.end() - 3, events.end()),
                  (std::vector<TAccessEvent>{{aeLogOff, 0, "Administrator"},
                                             {aeLogOn, 0, "Administrator"},
                                             {aeLogOffAtProgramEnd, 0, "Administrator"}}));
    }

    QStringList keptEntryFiles() const
    {
        return QDir(commonData() + QStringLiteral("Kestrova/Quorlane Plus/KeptAccessEntries/"))
            .entryList({QStringLiteral("*.entry")});
    }

    std::optional<THeldDatabaseLock> lock;
    std::size_t eventsBefore = 0;
};

// The end does not freeze on the lock: it says that it waits for the database, and ends once
// the database has taken the entry.
TEST_F(ProgramEndUnderLock, TheEndWaitsVisiblyUntilItsLogOffIsWritten)
{
    confirmTheEnd();
    dialogs.answer([&](QDialog& shown) {
        auto& wait = static_cast<TWndProgramEndWait&>(shown);
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs(), 0) << "the end waited for the lock";
        EXPECT_TRUE(wait.LabWaiting->text().startsWith(QStringLiteral("Die Abmeldung bei Programmende")));
        nextTry();
        EXPECT_TRUE(wait.isVisible()) << "the lock is still held";
        lock.reset();
        nextTry();
        EXPECT_FALSE(wait.isVisible());
    });
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("WndProgramEndWait")});
    const std::vector<TAccessEvent> events = accessEvents();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(), TAccessEvent(aeLogOffAtProgramEnd, 0, "Administrator"));
}

// A log-off and a log-on the lock refused wait for it together with the end's log-off: the
// end says how many entries it waits for and writes them in the order they happened.
TEST_F(ProgramEndUnderLock, EntriesKeptBeforeTheEndAreWrittenBeforeItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(logOffAndOnUnderTheLock(true));
    confirmTheEnd();
    answerTheWaitOnceTheLockGoes(
        QStringLiteral("3 Einträge der Anmeldehistorie sind noch nicht gespeichert:"));
    EXPECT_TRUE(window->close());
    expectTheLogOffTheLogOnAndTheEndsLogOff();
}

// Nobody is logged on at the end, but the log-off before it is not written yet: the end
// asks nothing and waits for that entry as for its own.
TEST_F(ProgramEndUnderLock, TheEndWaitsForAnEarlierEntryWithNobodyLoggedOn)
{
    ASSERT_NO_FATAL_FAILURE(logOffAndOnUnderTheLock(false));
    answerTheWaitOnceTheLockGoes(
        QStringLiteral("Ein Eintrag der Anmeldehistorie ist noch nicht gespeichert:"));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("WndProgramEndWait")});
    const std::vector<TAccessEvent> events = accessEvents();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(), TAccessEvent(aeLogOff, 0, "Administrator"));
}

// The automatic log-off comes while the end waits for its entry: there is nobody left to log
// off at the end, which goes no further, and nothing is written for the logged-off user.
TEST_F(ProgramEndUnderLock, TheAutomaticLogOffWhileTheEndWaitsEndsTheWait)
{
    confirmTheEnd();
    dialogs.answer([&](QDialog& shown) {
        AccessHistoryManager->logAccessEvent(aeLogOffByTimeout, 0, UserManager->getCurrentUserId());
        UserManager->logOffUser();
        lock.reset();
        nextTry();
        EXPECT_FALSE(shown.isVisible());
    });
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(AccessHistoryManager->writeKeptEntries());
    const std::vector<TAccessEvent> events = accessEvents();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(), TAccessEvent(aeLogOffByTimeout, 0, "Administrator"));
}

// The person may not end and stay logged on: the end's log-off is taken back and the
// entries kept before it stay kept.  Or the person ends at once, which the window says loses
// nothing: each entry stays in its file, and the next start, once the lock is gone, writes
// them in the order they happened.
TEST_F(ProgramEndUnderLock, ThePersonMayEndAtOnceAndTheNextStartWritesTheEntries)
{
    ASSERT_NO_FATAL_FAILURE(logOffAndOnUnderTheLock(true));
    const qint64 administrator = UserManager->getCurrentUserId();
    const auto press = [this](QPushButton* TWndProgramEndWait::*button) {
        confirmTheEnd();
        dialogs.answer([button](QDialog& shown) {
            auto& wait = static_cast<TWndProgramEndWait&>(shown);
            EXPECT_TRUE(wait.LabWaiting->text().endsWith(
                QStringLiteral("Sie sind gesichert: Beenden Sie jetzt, werden sie beim nächsten "
                               "Programmstart gespeichert.")))
                << wait.LabWaiting->text().toStdString();
            (wait.*button)->click();
        });
    };
    press(&TWndProgramEndWait::BtnCancel);
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(AccessHistoryManager->isEntryKept(aeLogOffAtProgramEnd, administrator));
    EXPECT_EQ(AccessHistoryManager->keptEntryCount(), 2);
    EXPECT_EQ(keptEntryFiles().size(), 2);

    press(&TWndProgramEndWait::BtnEndNow);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(RegistryHandler, nullptr);
    EXPECT_EQ(keptEntryFiles().size(), 3);
    lock.reset();
    EXPECT_EQ(accessEvents().size(), eventsBefore);

    reconfigure([](TProgramConfiguration&) {});
    expectTheLogOffTheLogOnAndTheEndsLogOff();
    EXPECT_TRUE(keptEntryFiles().isEmpty());
    // The file holds the very row they named, whose password the first log-on changed.
    EXPECT_EQ(
        DatabaseFiles::select(databaseFile(),
                              QStringLiteral("SELECT COUNT(*) AS N FROM ACCESS_HISTORY WHERE USER_ID = ?"),
                              {administrator})
            .fieldAsInteger(QStringLiteral("N")),
        3);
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
    dialogs.answer([&](QDialog&) {
        EXPECT_LE(DatabaseHandler->getLockWaitedMs() - waitedBefore, TKeptRunStore::briefLockWaitMs)
            << "the end waited for the lock";
        lock.reset();
        nextTry();
    });
    EXPECT_TRUE(window->close());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown.back().text.startsWith(
        QStringLiteral("Nicht alle Laufdaten konnten in der Datenbank gespeichert werden.")));
    EXPECT_EQ(accessEvents().back(), TAccessEvent(aeLogOffAtProgramEnd, 0, "Administrator"));
}

} // namespace
