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

    static constexpr std::size_t runStart = 1;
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
        {"released while holding", 5},
        {"released while braking", 8},
        {"released while the lid is still closed", 11},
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

// A lock held from before the product's entry to the run's end leaves the curves unchecked:
// the operator is told so, and nothing is reported missing.
TEST_F(RunUnderHeldLock, CurvesThatCouldNotBeCheckedAreTold)
{
    runWithLock(0, lidOpened + 1);
    EXPECT_TRUE(messagesWith(QStringLiteral("Profildatei <")).isEmpty());
    EXPECT_EQ(
        messagesWith(QStringLiteral("Drehzahlkurven")),
        QStringList{QStringLiteral(
            "Die Drehzahlkurven des Laufs an Busadresse 1 (Prozessstart 05.03.2024 08:01) wurden nicht\r\n"
            "geprüft: Die Datenbank war bis zum Laufende gesperrt, so dass die Profildatei\r\n"
            "nicht bestimmt werden konnte.")});
}

} // namespace
