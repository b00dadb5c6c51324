/*
 * Checks single transitions of the run cycle on the fixture's device. It covers the step and
 * display texts that setUpInstrumentCycle picks, the reader commands each step sends, the wait
 * after a bag schedule failure, how the bag step ends by operation mode, the start condition,
 * speed sampling and barcode handling. Cases share one device record, so the table tests clear the
 * run data before each case, and SCOPED_TRACE names the case that failed.
 */
#include "tests/comm/cycle/CycleFixture.h"

namespace {

using CycleSteps = CycleFixture;

// Only the switched-off flag, the mode and the lid vary between cases. The two cases that land in
// step 11 are the only ones expected to raise run error kind 20.
TEST_F(CycleSteps, SetUpByWhatTheStartSequenceRead)
{
    struct Case
    {
        const char* name;
        bool switchedOff;
        OperationMode mode;
        LidState lid;
        qint32 step;
        QByteArrayList texts;
        bool undocumented;
    };
    const Case cases[] = {
        {"switched off", true, OperationMode::Logging, LidState::Unknown, 0, {"Zentrifuge aus"}, false},
        {"logging, lid open", false, OperationMode::Logging, LidState::Open, 2, {"Produktcode"}, false},
        {"monitoring, lid unknown",
         false,
         OperationMode::Monitoring,
         LidState::Unknown,
         2,
         {"Produktcode"},
         false},
        {"logging, lid closed",
         false,
         OperationMode::Logging,
         LidState::Closed,
         11,
         {"Kein Protokoll!"},
         true},
        {"data display", false, OperationMode::DataDisplay, LidState::Open, 11, {"Lauf bereit"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the step and flags of the previous case would carry into this setup.
        clearRunData(device());
        device().status.switchedOff = c.switchedOff;
        device().operationMode = c.mode;
        device().lidState = c.lid;
        cycle->setUpInstrumentCycle(device());
        EXPECT_EQ(device().cycleStep, c.step);
        EXPECT_EQ(takeDisplayTexts(), c.texts);
        EXPECT_EQ(device().runErrorKinds[20].active, c.undocumented)
            << "Undokumentierter Zentrifugationslauf";
    }
}

// The reader takes barcodes only while the run cycle waits for one.
TEST_F(CycleSteps, TheReaderIsUnlockedOnlyInTheEntrySteps)
{
    struct Case
    {
        qint32 step;
        bool locked;
        QByteArrayList commands;
    };
    // Steps 24 and 14 send "01S1" only to a locked reader, and steps 19 and 11 send "01S0" only to
    // an unlocked one. A reader already in the state its step wants gets no command.
    const Case cases[] = {
        {24, true, {"01S1"}},  {24, false, {}}, {14, true, {"01S1"}},
        {19, false, {"01S0"}}, {19, true, {}},  {11, false, {"01S0"}},
    };
    lid(LidState::Closed);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.locked ? " locked" : " unlocked"));
        device().cycleStep = c.step;
        device().status.readerLocked = c.locked;
        pass();
        // Commands are taken after every pass, so each case sees only those of its own pass,
        // including the empty ones.
        EXPECT_EQ(takeCommands(), c.commands);
    }
}

// From the bag step, a schedule failure parks the cycle in step 24 for as many passes as it takes.
// Only the acknowledge returns it to step 3.
TEST_F(CycleSteps, ABagScheduleFailureWaitsForTheAcknowledgeCode)
{
    device().cycleStep = 3;
    enterBag("BAG-0001");
    // With the change flag cleared, the pass reacts to the schedule failure alone and not to the
    // bag just entered.
    device().bagListChanged = false;
    device().prozessdaten.bagNotScheduled = true;
    pass();
    EXPECT_EQ(device().cycleStep, 24);
    pass();
    EXPECT_EQ(device().cycleStep, 24);
    // Drops the texts shown while waiting, so only those of the return are compared.
    takeDisplayTexts();

    device().prozessdaten.acknowledge = true;
    pass();
    EXPECT_EQ(device().cycleStep, 3);
    // One bag is entered, so the prompt asks for bag 2.
    EXPECT_EQ(takeDisplayTexts(), QByteArrayList{"Beutel Nr. 2"});
    EXPECT_FALSE(device().prozessdaten.bagNotScheduled);
    EXPECT_FALSE(device().prozessdaten.acknowledge);
}

TEST_F(CycleSteps, WithTheLidClosedTheBagStepEndsByTheOperationMode)
{
    struct Case
    {
        const char* name;
        OperationMode mode;
        bool withBag;
        qint32 step;
        QByteArray firstText;
    };
    // With a bag in logging mode the run begins at once: the lid is already closed.
    const Case cases[] = {
        {"logging with a bag", OperationMode::Logging, true, 6, "  "},
        {"logging without bags", OperationMode::Logging, false, 11, "Kein Protokoll!"},
        {"monitoring", OperationMode::Monitoring, true, 15, "Ende lesen!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRunData(device());
        device().operationMode = c.mode;
        device().cycleStep = 3;
        lid(LidState::Open);
        if (c.withBag)
            enterBag("BAG-0001");
        device().bagListChanged = false;
        lid(LidState::Closed);
        pass();
        EXPECT_EQ(device().cycleStep, c.step);
        // value(0) gives an empty array when nothing was shown, so a missing text fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(takeDisplayTexts().value(0), c.firstText);
    }
}

// A run that only waits for the lid and the start: the waiting step holds until the device
// reports speed and the active run.
TEST_F(CycleSteps, TheStartIsTakenOnlyWithSpeedAndTheActiveRun)
{
    prepareRun();
    lid(LidState::Closed);
    turning(0, true);
    pass();
    EXPECT_EQ(device().cycleStep, 6);
    // The process start is taken in the first pass with the lid closed, before any speed.
    EXPECT_EQ(device().processStart, now());
    // Speed alone, without the active run, does not leave step 6.
    turning(300, false);
    pass();
    EXPECT_EQ(device().cycleStep, 6);
    turning(300, true);
    pass();
    EXPECT_EQ(device().cycleStep, 7);
    EXPECT_EQ(device().runStart, now());
}

TEST_F(CycleSteps, SpeedSamplesAreCollectedWhileAcceleratingAndBraking)
{
    prepareRun();
    lid(LidState::Closed);
    turning(500);
    device().istwerte.deviceTimeStamp = 40;
    pass();
    ASSERT_EQ(device().cycleStep, 7);
    // The first sample goes to index 1, not 0.
    EXPECT_EQ(device().checks.speedSampleCount, 1);
    EXPECT_EQ(device().checks.speedSamples[1], 500);
    EXPECT_EQ(device().checks.sampleTimeStamps[1], 40);
    EXPECT_FALSE(device().istwerte.speedUpdated) << "taken by the pass";

    pass();
    EXPECT_EQ(device().checks.speedSampleCount, 1) << "no fresh speed";
    // At a count of 255, a pass with fresh speed must neither add a sample nor overwrite the
    // stored ones.
    device().checks.speedSampleCount = 255;
    turning(600);
    pass();
    EXPECT_EQ(device().checks.speedSampleCount, 255) << "a full count keeps its samples";
}

TEST_F(CycleSteps, AScannedBarcodeIsHandedToTheBarcodeProcessing)
{
    // The cycle is rebuilt with loading-user logging, so its first step is 1, and the abort has to
    // return there.
    configureFlow(true, false, false);
    device().cycleStep = 1;
    device().barcodeText = "ABBR";
    cycle->processDeviceBarcode(device());
    EXPECT_TRUE(device().prozessdaten.abort);
    pass();
    EXPECT_EQ(device().cycleStep, 1) << "the abort restarts the cycle";
    EXPECT_FALSE(device().prozessdaten.abort);
}

} // namespace
