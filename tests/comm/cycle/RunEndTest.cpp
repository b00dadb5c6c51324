/*
 * Checks how a run ends: whether and when it is stored, what is stored with it, and which step the
 * cycle takes next. Each test starts a run with the fixture's helpers at fixed times on the
 * fixture's day. It then compares the cycle step, display texts and commands, and the new ids from
 * newRunIds. Where a run was stored, the test loads it and checks its final state, result, reviews
 * and errors.
 */
#include "tests/comm/cycle/CycleFixture.h"

#include "comm/RunReviewMessageHandlerClass.h"

namespace {

using RunEnd = CycleFixture;

TEST_F(RunEnd, WithoutUnloadingEntriesTheRunIsStoredWhenTheLidOpens)
{
    // The run is stored in the pass in which the lid opens at 08:13, with no unloading step before
    // it.
    runUntilLidOpens();
    EXPECT_EQ(newRunIds().size(), 1u);
    EXPECT_EQ(device().cycleStep, 2) << "the next run begins with the product";
    EXPECT_EQ(takeDisplayTexts().back(), "Produktcode");
}

// Without the end code in the bag step the bags end when the lid closes: in logging mode by
// the closing lid itself, in monitoring mode by the end code read after it.  Either way the
// run is stored with them.
TEST_F(RunEnd, BagsEndedAfterTheLidClosedAreStoredWithTheRun)
{
    struct Case
    {
        const char* name;
        OperationMode mode;
        std::function<void()> endBags;
    };
    const Case cases[] = {
        {"logging", OperationMode::Logging, [] {}},
        {"monitoring", OperationMode::Monitoring,
         [&] {
             // In monitoring mode the closed lid leads to step 15, which waits for the end code.
             ASSERT_EQ(device().cycleStep, 15);
             device().barcodeText = "ENDE";
             cycle->processDeviceBarcode(device());
             pass();
             // The ready step's block comes before the end-code step's in a pass.
             ASSERT_EQ(device().cycleStep, 5);
             pass();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t storedBefore = newRunIds().size();
        clearRunData(device());
        device().operationMode = c.mode;
        enterProduct(QStringLiteral("PRG002"));
        // The case name goes into the bag, so the two runs stored by this test differ.
        enterBag(QByteArray("BAG-") + c.name);
        device().cycleStep = 3;
        at(8, 0);
        lid(LidState::Closed);
        pass();
        // In logging mode the closed lid already led from step 3 to step 6, as in the bag-step
        // test.
        c.endBags();
        ASSERT_EQ(device().cycleStep, 6);
        at(8, 1);
        turning(800);
        // Speed 800 with the active run starts the run, and the fixture helper takes it on to the
        // lid opening.
        pass();
        turnUntilLidOpens();
        ASSERT_EQ(newRunIds().size(), storedBefore + 1);
        EXPECT_EQ(loadRun(newRunIds().back()).getBagCount(), 1);
    }
}

TEST_F(RunEnd, SwitchedOffDuringTheHoldStoresNothing)
{
    startRun(4000);
    ASSERT_EQ(device().cycleStep, 8);
    takeDisplayTexts();

    at(8, 5);
    device().status.switchedOff = true;
    // The lid state is unknown, as it is for the switched-off device in the setup cases.
    device().lidState = LidState::Unknown;
    pass();
    EXPECT_EQ(device().cycleStep, 0);
    EXPECT_EQ(takeDisplayTexts(), QByteArrayList{"Zentrifuge aus"});
    EXPECT_FALSE(device().prozessdaten.productKnown) << "the run data are cleared";
    EXPECT_TRUE(newRunIds().empty());
}

// The unloading entries of a finished run are missing, but the run itself is complete.
TEST_F(RunEnd, SwitchedOffWithTheLidOpenWhileResultCodesAreAskedStoresTheRun)
{
    // Only the result codes are asked for, so after the lid opens the cycle waits in step 17 and
    // the run is not stored yet.
    configureFlow(false, false, true);
    runUntilLidOpens();
    ASSERT_EQ(device().cycleStep, 17);
    ASSERT_TRUE(newRunIds().empty());

    device().status.switchedOff = true;
    device().lidState = LidState::Unknown;
    pass();
    EXPECT_EQ(device().cycleStep, 0);
    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_EQ(run.RUN_RESULT_ID, 0);
    // The process end stays at the lid opening, not at the switch-off.
    EXPECT_EQ(run.PROCESS_END, timeOfDay(8, 13));
}

TEST_F(RunEnd, ARunThatNeverTurnedIsNotStoredAndInhibitsTheNextStart)
{
    // In monitoring mode, closing the lid with no speed only reaches step 6 and starts nothing.
    device().operationMode = OperationMode::Monitoring;
    prepareRun();
    at(8, 1);
    lid(LidState::Closed);
    pass();
    ASSERT_EQ(device().cycleStep, 6);
    // Takes the earlier commands away, so the check below sees only those of the lid-opening pass.
    takeCommands();

    at(8, 2);
    lid(LidState::Open);
    pass();
    // The lid opens without the run ever turning, so the cycle returns to step 2 and discards the
    // run.
    EXPECT_EQ(device().cycleStep, 2);
    EXPECT_TRUE(takeCommands().contains("01F0"));
    EXPECT_TRUE(newRunIds().empty());
    EXPECT_EQ(device().processStart, 0) << "the abandoned run's data are cleared";
}

TEST_F(RunEnd, AQcRunIsFollowedButNeverStored)
{
    // Unloading user and result codes are both logged, so the QC run passes through steps 16 and
    // 17 like a stored run before returning to step 2.
    configureFlow(false, true, true);
    device().cycleStep = 2;
    device().status.qcRun = true;
    struct Step
    {
        const char* name;
        std::function<void()> act;
        qint32 step;
    };
    // Each row needs only its own change, because the earlier rows' lid and speed stay in the
    // record.
    const Step steps[] = {
        {"reported by the device", [] {}, 20},
        {"lid closed", [&] { lid(LidState::Closed); }, 21},
        {"turning", [&] { turning(3000); }, 22},
        {"stopped", [&] { turning(0, false); }, 23},
        {"lid opened", [&] { lid(LidState::Open); }, 16},
        {"unloading user", [&] { enterUnloadingUser(QStringLiteral("USR002")); }, 17},
        {"run result", [&] { giveRunResult(QStringLiteral("RRC001")); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        pass();
        EXPECT_EQ(device().cycleStep, step.step);
    }
    EXPECT_TRUE(newRunIds().empty());
}

TEST_F(RunEnd, StopDuringTheHoldEndsInStateThreeWithTheOperatorsReview)
{
    startRun(4000);
    ASSERT_EQ(device().cycleStep, 8);

    // STOP pressed after two minutes: the hold had eight more to go.
    device().istwerte.centrifugationTime = 8;
    at(8, 3);
    endHold(3800);
    // holdEndB stays set for this pass and the two braking passes at 08:03:10 and 08:03:20, yet
    // only one stop review, at 08:03:10, is expected.
    device().status.holdEndB = true;
    pass();
    ASSERT_EQ(device().cycleStep, 9);
    at(8, 3, 10);
    turning(2500, false);
    pass();
    at(8, 3, 20);
    turning(1000, false);
    pass();
    device().status.holdEndB = false;
    stopAndOpenLid(4);

    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_EQ(run.FINAL_STATE, 3);
    // Review index 7 gives the code of the stop review that the loop below counts.
    const qint32 stopCode = RunReviewMessageHandler->getReviewCode(7);
    std::vector<TDateTime> stopTimes;
    for (int i = 0; i < run.getRunReviewCount(); ++i) {
        if (run.getRunReview(i)->REVIEW_CODE == stopCode)
            stopTimes.push_back(run.getRunReview(i)->REVIEW_TIME);
    }
    EXPECT_EQ(stopTimes, std::vector<TDateTime>{timeOfDay(8, 3, 10)})
        << "the second hold-end B tells of the stop";
}

TEST_F(RunEnd, ADeviceErrorGivesStateTwoAndItsErrorsBecomeRunErrors)
{
    startRun(4000);
    at(8, 2);
    device().status.deviceError = true;
    // The error number and the system error kind are both raised at 08:02, before the hold ends at
    // 08:03.
    device().istwerte.systemCheckErrorNumber = 7;
    raiseSystemErrorKind(*context, device(), 51);
    at(8, 3);
    endHold(2000);
    pass();
    stopAndOpenLid(4);
    EXPECT_TRUE(takeDisplayTexts().contains("festgestellt!")) << "Lauffehler festgestellt!";

    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_EQ(run.FINAL_STATE, 2);
    ASSERT_EQ(run.getRunErrorCount(), 1);
    EXPECT_EQ(run.getRunError(0)->ERROR_CODE, 7);
    EXPECT_EQ(run.getRunError(0)->ERROR_VALUE, 0);
    // The run error keeps the time it was raised, not the time of the hold end or the lid opening.
    EXPECT_EQ(run.getRunError(0)->ERROR_TIME, timeOfDay(8, 2));
}

TEST_F(RunEnd, ALockEventLocksTheCentrifugeUntilItIsReleased)
{
    // Lock events are switched on, and review event 2 counts as one of them.
    configureWith([](TProgramConfiguration& configuration) {
        configuration.flowControlConfig.lockAfterError = true;
        configuration.flowControlConfig.lockEventsForReview[2] = true;
    });
    device().operationMode = OperationMode::Monitoring;
    runUntilLidOpens();
    ASSERT_EQ(device().cycleStep, 2) << "no lock event yet";

    // Setting limit flag 2, at the index configured as a lock event, makes the second run end in
    // the lock.
    device().checks.limitFlags[2] = true;
    startRun(800);
    numberRun(2);
    turnUntilLidOpens();
    EXPECT_EQ(device().cycleStep, 19);
    const QByteArrayList texts = takeDisplayTexts();
    ASSERT_GE(texts.size(), 2);
    // The lock message fills the last two display texts of the lid-opening pass.
    EXPECT_EQ(texts.sliced(texts.size() - 2), QByteArrayList({"Zentrifuge", "gesperrt!"}));
    pass();
    // Without the release the cycle stays locked in step 19, pass after pass.
    EXPECT_EQ(device().cycleStep, 19);
    device().checks.released = true;
    pass();
    EXPECT_EQ(device().cycleStep, 2);
    // The locked run was stored too, so both runs are there.
    EXPECT_EQ(newRunIds().size(), 2u);
}

} // namespace
