#include "tests/comm/cycle/CycleFixture.h"
#include "tests/support/HeldDatabaseLock.h"

#include "comm/KeptRunStoreClass.h"
#include "data/DatabaseHandlerClass.h"

#include <optional>

namespace {

using TLockKind = THeldDatabaseLock::TKind;

// What the checks made of a run, as the run end takes it.
struct TRunVerdict
{
    std::vector<std::tuple<bool, qint32, TDateTime>> kinds;
    std::array<bool, limitFlagCount> limitFlags{};
    std::array<qint32, 4> expectedTimes{};

    bool operator==(const TRunVerdict&) const = default;
};

// A run of product PRG002 (acceleration profile 9, braking profile 4, 4000 rpm) whose
// acceleration is far steeper than its profile: the acceleration check raises kind 2.  While
// another connection holds the lock that keeps readers out too (the sqlite3 tool's BEGIN
// EXCLUSIVE, a second installation in the middle of its commit) over some of its passes.
class RunUnderHeldLock : public CycleFixture
{
protected:
    struct TStage
    {
        const char* name;
        std::function<void()> act;
    };

    // The stages up to the one before the lid opens, then the lid's opening.
    std::vector<TStage> stages()
    {
        const auto sample = [this](int hour, int minute, int second, quint16 speed, quint16 stamp,
                                   bool runActive) {
            at(hour, minute, second);
            turning(speed, runActive);
            device().istwerte.deviceTimeStamp = stamp;
        };
        return {
            {"product and bags entered", [] {}},
            {"run start",
             [=, this] {
                 lid(LidState::Closed);
                 sample(8, 1, 0, 800, 0, true);
             }},
            {"accelerating", [=] { sample(8, 1, 10, 2000, 100, true); }},
            {"still accelerating", [=] { sample(8, 1, 20, 3500, 200, true); }},
            {"at the product's speed", [=] { sample(8, 1, 30, 4000, 300, true); }},
            {"holding", [=] { sample(8, 6, 0, 4000, 2700, true); }},
            {"hold ended",
             [this] {
                 at(8, 11);
                 endHold(4000);
             }},
            {"braking", [=] { sample(8, 11, 10, 3000, 5800, false); }},
            {"still braking", [=] { sample(8, 11, 20, 1500, 5900, false); }},
            {"nearly stopped", [=] { sample(8, 11, 30, 500, 6000, false); }},
            {"stand-still", [=] { sample(8, 12, 0, 0, 6300, false); }},
            {"stopped, lid still closed", [this] { at(8, 12, 30); }},
            {"lid opened",
             [this] {
                 at(8, 13);
                 lid(LidState::Open);
             }},
        };
    }

    // Runs the stages, with the lock held over those from `lockFrom` to before `lockUntil`,
    // and gives what the checks made of the run before its lid opened.  No pass may wait for
    // the lock longer than the run end's store does, well under the poll's grid.  `afterPass` looks at the record after each stage's pass.
    TRunVerdict runWithLock(std::size_t lockFrom, std::size_t lockUntil,
                            const std::function<void(std::size_t stage)>& afterPass = {})
    {
        const std::vector<TStage> run = stages();
        prepareRun();
        if (onEntry)
            onEntry(device());
        std::optional<THeldDatabaseLock> lock;
        TRunVerdict verdict;
        for (std::size_t index = 0; index < run.size(); ++index) {
            SCOPED_TRACE(run[index].name);
            if (index == lockFrom) {
                lock.emplace(databaseFile(), TLockKind::Exclusive);
                EXPECT_TRUE(lock->isHeld());
            }
            if (index == lockUntil)
                lock.reset();
            if (index == run.size() - 1)
                verdict = verdictOf(device());
            run[index].act();
            const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
            pass();
            EXPECT_LE(DatabaseHandler->getLockWaitedMs() - waitedBefore, TKeptRunStore::briefLockWaitMs)
                << "the pass waited for the lock";
            if (afterPass)
                afterPass(index);
        }
        return verdict;
    }

    static TRunVerdict verdictOf(const tZentrifugendaten& record)
    {
        TRunVerdict verdict;
        for (const tRunErrorKind& kind : record.runErrorKinds)
            verdict.kinds.emplace_back(kind.active, kind.value, kind.time);
        verdict.limitFlags = record.checks.limitFlags;
        const tRunCheckData& checks = record.checks;
        verdict.expectedTimes = {checks.expectedAccelerationTime, checks.holdEnd, checks.holdTime,
                                 checks.brakingTime};
        return verdict;
    }

    // The same run with the lock never held, as a program that starts communication anew
    // would make it.
    TRunVerdict referenceRun()
    {
        const TRunVerdict verdict = runWithLock(stages().size(), stages().size());
        context->forgetAnswers();
        windows.messages.clear();
        return verdict;
    }

    QStringList messagesWith(const QString& part) const { return windows.messages.filter(part); }

    // What the test changes in the record, or asks of the catalogue, once the product and the
    // bags are entered and before the lock is taken.
    std::function<void(tZentrifugendaten&)> onEntry;

    static constexpr std::size_t runStart = 1;
    static constexpr std::size_t holding = 5;
    static constexpr std::size_t braking = 8;
    static constexpr std::size_t stoppedWithTheLidClosed = 11;
    static constexpr std::size_t lidOpened = 12;
};

// Taken after the product's entry, the lock finds what the run start and the checks read
// from the catalogue already read: nothing waits for it and nothing is missing.
TEST_F(RunUnderHeldLock, ALockTakenAfterTheProductsEntryFindsTheSetupRead)
{
    const TRunVerdict reference = referenceRun();
    ASSERT_TRUE(reference.limitFlags[RunErrorKind::speed]) << "the acceleration is steeper than its profile";

    const TRunVerdict verdict = runWithLock(runStart, lidOpened, [this](std::size_t stage) {
        if (stage != runStart)
            return;
        EXPECT_EQ(device().cycleStep, CycleStep::accelerating);
        EXPECT_TRUE(device().checks.accelerationProfileLoaded);
        EXPECT_TRUE(device().checks.brakingProfileLoaded);
        EXPECT_TRUE(device().rotorChecked);
    });
    EXPECT_EQ(verdict, reference);
    EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(u'\n').toStdString();
}

// Held from before the product's entry, the lock leaves the profile file unnamed at the run
// start.  Nothing is reported missing: the profiles are loaded at the first pass after the
// lock, and the curve checks that came due meanwhile are made then, on the samples of their
// phases, with the result the run has without the lock.
TEST_F(RunUnderHeldLock, ChecksThatCameDueUnderTheLockAreMadeOnceItIsGone)
{
    const TRunVerdict reference = referenceRun();
    const struct
    {
        const char* name;
        std::size_t released;
    } cases[] = {
        {"released while accelerating", 2},
        {"released while holding", holding},
        {"released while braking", braking},
        {"released while the lid is still closed", stoppedWithTheLidClosed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runWithLock(0, c.released), reference);
        EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(u'\n').toStdString();
        // The run is stored; the next one begins as after a new start of communication.
        context->forgetAnswers();
        windows.messages.clear();
    }
}

// A lock held from before the product's entry to the run's end leaves unmade the checks
// whose catalogue answers the program did not have yet: the operator is told which, in one
// message, and nothing is reported missing.  One read of the product's setup type answers
// both the profile file and the rotor: known before the lock, both checks are made.
TEST_F(RunUnderHeldLock, ChecksThatCouldNotBeMadeAreTold)
{
    const struct
    {
        const char* name;
        std::function<void(const TSetupInformation&)> known;
        QStringList messages;
    } cases[] = {
        {"nothing known",
         [](const TSetupInformation&) {},
         {QStringLiteral("Die Drehzahlkurven sowie Rotor und Becher des Laufs an Busadresse 1\r\n"
                         "(Prozessstart 05.03.2024 08:01) wurden nicht geprüft: Die Datenbank war bis zum\r\n"
                         "Laufende gesperrt oder nicht lesbar, so dass weder die Profildatei noch\r\n"
                         "Rotor und Becher des Produkts bestimmt werden konnten.")}},
        {"the rotor known",
         [this](const TSetupInformation& setup) { context->getRotorIdentifier(setup); },
         {}},
        {"the profile file known",
         [this](const TSetupInformation& setup) { context->getProfileFileName(setup); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onEntry = [&](tZentrifugendaten& record) { c.known(record.product->getSetup()); };
        runWithLock(0, lidOpened + 1);
        EXPECT_TRUE(messagesWith(QStringLiteral("Profildatei <")).isEmpty());
        EXPECT_EQ(windows.messages, c.messages);
        context->forgetAnswers();
        windows.messages.clear();
    }
}

// The centrifuge holds another bucket than the product's.  Without the lock its display says
// so while the run accelerates, and shows the run's error at the stop.  A lock held from
// before the product's entry through the acceleration keeps the check from being made then:
// it is made at the first pass after the lock, and while the run still turns the centrifuge
// shows what it shows without the lock.  Held up to the run's end, the lock leaves the check
// unmade, and the operator is told so.
TEST_F(RunUnderHeldLock, ARotorCheckTheLockKeptFromBeingMadeIsMadeAtTheFirstPassAfterIt)
{
    onEntry = [](tZentrifugendaten& record) { record.sollwerte.bucketIdentification = 8213; };
    takeDisplayTexts();
    referenceRun();
    const QByteArrayList reference = takeDisplayTexts();
    ASSERT_TRUE(reference.contains("nicht erlaubt!")) << reference.join('|').toStdString();
    const struct
    {
        const char* name;
        std::size_t released;
        bool asWithoutTheLock;
    } cases[] = {
        {"released while holding", holding, true},
        {"released while braking", braking, true},
        {"released with the lid still closed", stoppedWithTheLidClosed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRunVerdict verdict = runWithLock(0, c.released);
        const QByteArrayList shown = takeDisplayTexts();
        EXPECT_TRUE(std::get<0>(verdict.kinds[RunErrorKind::rotorNotAllowed]));
        if (c.asWithoutTheLock)
            EXPECT_EQ(shown, reference);
        else
            EXPECT_EQ(shown.mid(shown.indexOf("Rotor/Becher"), 2),
                      (QByteArrayList{"Rotor/Becher", "nicht erlaubt!"}))
                << shown.join('|').toStdString();
        EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(u'\n').toStdString();
        context->forgetAnswers();
    }

    runWithLock(0, lidOpened + 1);
    EXPECT_FALSE(takeDisplayTexts().contains("nicht erlaubt!"));
    EXPECT_EQ(messagesWith(QStringLiteral("Rotor und Becher")).size(), 1)
        << windows.messages.join(u'\n').toStdString();
}

// The same bucket, with a lock held from before the product's entry until after the lid
// opened, while the unloading user is asked for.  The check is made once the lock is gone:
// during the unloading entries, or at the run's end with the entry's pass.  The display then
// asks for the entries or the next run, so the misfit is told in the message window, once.
TEST_F(RunUnderHeldLock, ARotorMisfitFoundAfterTheLidOpenedIsTold)
{
    configureFlow(false, true, false);
    onEntry = [](tZentrifugendaten& record) { record.sollwerte.bucketIdentification = 8213; };
    const QString told = QStringLiteral(
        "Rotor und Becher des Laufs an Busadresse 1 (Prozessstart 05.03.2024 08:01) sind für das\r\n"
        "Produkt nicht erlaubt (Rotor/Becher nicht erlaubt!). Die Prüfung war erst nach dem\r\n"
        "Öffnen des Deckels möglich: Die Datenbank war bis dahin gesperrt oder nicht lesbar.");
    const struct
    {
        const char* name;
        bool passBeforeTheEntry;
    } cases[] = {{"during the unloading entries", true}, {"at the run's end", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRunVerdict verdict = runWithLock(0, lidOpened + 1);
        EXPECT_FALSE(std::get<0>(verdict.kinds[RunErrorKind::rotorNotAllowed]));
        ASSERT_EQ(device().cycleStep, CycleStep::unloadingUser);
        EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(u'\n').toStdString();
        if (c.passBeforeTheEntry) {
            at(8, 14);
            pass();
            EXPECT_EQ(windows.messages, QStringList{told});
        }
        enterUnloadingUser(QStringLiteral("USR002"));
        at(8, 15);
        pass();
        EXPECT_NE(device().cycleStep, CycleStep::unloadingUser) << "the run did not end";
        EXPECT_EQ(windows.messages, QStringList{told});
        context->forgetAnswers();
        windows.messages.clear();
    }
}

} // namespace
