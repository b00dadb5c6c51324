#include "tests/comm/cycle/CycleFixture.h"

namespace {

class RunStorage : public CycleFixture
{
protected:
    void refuseRuns()
    {
        alterDatabase(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUNS "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    void acceptRuns() { alterDatabase(QStringLiteral("DROP TRIGGER refuse")); }
};

TEST_F(RunStorage, AnActualValueFileThatCannotBeWrittenLeavesTheRunWithoutOne)
{
    // A file where the month's folder belongs.
    ASSERT_TRUE(QDir().mkpath(runDataFolder()));
    QFile blocker(runDataFolder() + QStringLiteral("2024-03"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    runUntilLidOpens();
    ASSERT_EQ(newRunIds().size(), 1u);
    EXPECT_EQ(loadRun(newRunIds().front()).LOGFILE, QString());
    EXPECT_TRUE(device().samples.empty());
    EXPECT_EQ(device().cycleStep, 2);
}

// A run the database refuses stays with the cycle and is stored again at the next poll
// cycle; the operator is told once in the warning window, not at every try.
TEST_F(RunStorage, ARefusedRunIsKeptAndStoredAtALaterPollCycle)
{
    refuseRuns();
    runUntilLidOpens();
    EXPECT_EQ(cycle->getUnstoredRunCount(), 1);
    ASSERT_EQ(windows.warnings.size(), 1);
    EXPECT_TRUE(
        windows.warnings.front().startsWith(QStringLiteral("Fehler bei der Speicherung von Laufdaten!\r\n\r\n"
                                                           "Der Lauf der Zentrifuge mit der Busadresse 1 "
                                                           "(Prozessstart 05.03.2024 08:01) ")));
    EXPECT_TRUE(windows.warnings.front().contains(QStringLiteral("gespeichert werden (Fehlercode ")));
    EXPECT_TRUE(windows.messages.isEmpty());
    EXPECT_EQ(device().cycleStep, 2) << "the centrifuge goes on with the next run";

    pass();
    at(8, 15);
    pass();
    EXPECT_EQ(cycle->getUnstoredRunCount(), 1);
    runUntilLidOpens();
    EXPECT_EQ(cycle->getUnstoredRunCount(), 2);
    EXPECT_EQ(windows.warnings.size(), 1) << "told once";
    EXPECT_TRUE(newRunIds().empty());

    acceptRuns();
    pass();
    EXPECT_EQ(cycle->getUnstoredRunCount(), 2) << "the same poll cycle does not try again";
    at(8, 16);
    pass();
    EXPECT_EQ(cycle->getUnstoredRunCount(), 0);
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 2u);
    const TRunInformation& first = loadRun(ids.front());
    EXPECT_EQ(first.getBagCount(), 2);
    EXPECT_EQ(first.LOGFILE, QStringLiteral("F0001C01D20240305080100.log"));
    EXPECT_EQ(loadRun(ids.back()).LOGFILE, QStringLiteral("F0001C02D20240305080100.log"));
    for (qint64 key : {qint64(-1), qint64(-2)})
        EXPECT_EQ(RunManager->findRun(key), nullptr) << "released once stored";

    // A new failure after everything was stored is told again.
    refuseRuns();
    runUntilLidOpens();
    EXPECT_EQ(windows.warnings.size(), 2);
}

// The database refuses the run at the poll that sees the lid open; the next device's pass
// in the same poll cycle leaves it for the next cycle.
TEST_F(RunStorage, ARefusedRunIsNotTriedAgainInTheSamePollCycle)
{
    tZentrifugendaten& second = addDevice(2);
    refuseRuns();
    runUntilLidOpens();
    ASSERT_EQ(cycle->getUnstoredRunCount(), 1);

    acceptRuns();
    cycle->executeInstrumentCycle(second);
    EXPECT_EQ(cycle->getUnstoredRunCount(), 1);
    EXPECT_TRUE(newRunIds().empty());
    at(8, 14);
    cycle->executeInstrumentCycle(second);
    EXPECT_EQ(cycle->getUnstoredRunCount(), 0);
    EXPECT_EQ(newRunIds().size(), 1u);
}

} // namespace

// A run interrupted while the database is read-only is kept and shown, and stored at the
// next try once the database takes writes again; at the program's end a last try tells
// whether anything would be lost.
TEST_F(RunStorage, ARunRefusedByAReadOnlyDatabaseIsStoredAtTheNextTry)
{
    tZentrifugendaten& second = addDevice(2);
    startRun(800);
    setDatabaseReadOnly(true);
    at(8, 4);
    cycle->interruptInstrumentCycle(device());
    EXPECT_EQ(cycle->getUnstoredRunCount(), 1);
    ASSERT_EQ(windows.warnings.size(), 1);
    EXPECT_TRUE(windows.warnings.front().contains(QStringLiteral("Busadresse 1 (Prozessstart 05.03.2024 08:01)")));
    EXPECT_FALSE(cycle->storeKeptRuns()) << "still read-only";
    EXPECT_TRUE(newRunIds().empty());

    // The next poll cycle, at whichever device it hands on first.
    setDatabaseReadOnly(false);
    at(8, 5);
    cycle->executeInstrumentCycle(second);
    EXPECT_EQ(cycle->getUnstoredRunCount(), 0);
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 1u);
    const TRunInformation& run = loadRun(ids.front());
    EXPECT_EQ(run.getBagCount(), 2);
    EXPECT_FALSE(run.LOGFILE.isEmpty());
    EXPECT_TRUE(cycle->storeKeptRuns());
}
