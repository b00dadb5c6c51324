#include "tests/comm/cycle/CycleFixture.h"

#include "comm/ActualValueFileClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/RunReviewMessageHandlerClass.h"

#include <QFileInfo>

namespace {

class InterruptedRun : public CycleFixture
{
protected:
    static qint32 reviewCode(int index) { return RunReviewMessageHandler->getReviewCode(quint8(index)); }

    // The only run this test stored.
    const TRunInformation* storedRun()
    {
        const std::vector<qint64> ids = newRunIds();
        EXPECT_EQ(ids.size(), 1u);
        return ids.size() == 1 ? &loadRun(ids.front()) : nullptr;
    }

    QString valueFile(const TRunInformation& run) const
    {
        return runDataFolder() + QStringLiteral("2024-03/") + run.LOGFILE;
    }
};

// Communication stops during the hold, by the user's command or since the interface
// program ended, or its centrifuge was lost during the hold and never came back: the run is
// stored with its bags and the values so far in its file, and a review tells why and since
// when it is incomplete.
TEST_F(InterruptedRun, ARunInTheHoldIsStoredIncompleteWithWhyItEnded)
{
    struct Case
    {
        const char* name;
        bool lost;
        TBusStopCause cause;
        int review;
        TDateTime end;
    };
    const Case cases[] = {
        {"communication stopped", false, TBusStopCause::Requested, RunReviewIndex::busStopWhileRecording,
         timeOfDay(8, 5)},
        {"interface program ended", false, TBusStopCause::InterfaceEnded,
         RunReviewIndex::interfaceEndedWhileRecording, timeOfDay(8, 5)},
        {"centrifuge lost", true, TBusStopCause::Requested, RunReviewIndex::centrifugeLostWhileRecording,
         timeOfDay(8, 3)},
        {"centrifuge lost before the interface ended", true, TBusStopCause::InterfaceEnded,
         RunReviewIndex::centrifugeLostWhileRecording, timeOfDay(8, 3)},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> before = newRunIds();
        startRun(800);
        numberRun(++number);
        at(8, 1, 30);
        turning(4000);
        pass();
        ASSERT_EQ(device().cycleStep, CycleStep::holding);
        if (c.lost)
            device().lostSince = timeOfDay(8, 3);
        at(8, 5);

        cycle->interruptInstrumentCycle(device(), c.cause);

        std::vector<qint64> ids = newRunIds();
        ASSERT_EQ(ids.size(), before.size() + 1);
        const TRunInformation& run = loadRun(ids.back());
        EXPECT_EQ(run.getBagCount(), 2);
        EXPECT_EQ(run.PROCESS_START, timeOfDay(8, 1));
        EXPECT_EQ(run.RUN_START, timeOfDay(8, 1));
        EXPECT_EQ(run.PROCESS_END, c.end);
        ASSERT_EQ(run.getRunReviewCount(), 1);
        EXPECT_EQ(run.getRunReview(0)->REVIEW_CODE, reviewCode(c.review));
        EXPECT_EQ(run.getRunReview(0)->REVIEW_TIME, c.end);
        ASSERT_FALSE(run.LOGFILE.isEmpty());
        EXPECT_TRUE(QFileInfo(valueFile(run)).isFile());
        EXPECT_TRUE(windows.warnings.isEmpty());

        // Its data are gone with it: nothing is stored twice.
        cycle->interruptInstrumentCycle(device(), TBusStopCause::Requested);
        EXPECT_EQ(newRunIds().size(), ids.size());
        device().lostSince = 0;
    }
}

// Only a run that is recorded is stored: one that waits for its lid to close has not begun,
// and one whose unloading is asked for is stored with the values up to its lid's opening,
// which wait with the run for its store.
TEST_F(InterruptedRun, OnlyARecordedRunIsStored)
{
    configureFlow(false, true, false);
    prepareRun();
    cycle->interruptInstrumentCycle(device(), TBusStopCause::Requested);
    EXPECT_TRUE(newRunIds().empty()) << "ready, not started";

    runUntilLidOpens();
    ASSERT_EQ(device().cycleStep, CycleStep::unloadingUser);
    EXPECT_FALSE(QFileInfo::exists(runDataFolder() + QStringLiteral("2024-03"))) << "a file without its run";
    ASSERT_GT(device().lastSampleIndex, 0) << "the values do not wait with the run";
    const TDateTime lastSample = device().samples[device().lastSampleIndex].time;
    at(8, 20);
    cycle->interruptInstrumentCycle(device(), TBusStopCause::Requested);
    const TRunInformation* run = storedRun();
    ASSERT_NE(run, nullptr);
    TActualValueSamples samples;
    ASSERT_TRUE(TActualValueFile::read(valueFile(*run), samples));
    EXPECT_DOUBLE_EQ(samples.back().time, lastSample) << "up to the lid's opening";
    EXPECT_EQ(run->PROCESS_END, timeOfDay(8, 13)) << "the lid's opening ended the process";
    ASSERT_EQ(run->getRunReviewCount(), 1);
    EXPECT_EQ(run->getRunReview(0)->REVIEW_CODE, reviewCode(RunReviewIndex::busStopWhileRecording));
}

} // namespace
