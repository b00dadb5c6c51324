/*
 * Tests of the fieldbus poll cycle, run against a simulated bus. Each test starts a
 * TSimulatedFieldbus with bus addresses and, where given, a run cycle step, then drives whole
 * cycles with runPollCycle. The simulation records the status requests with their times, the
 * payloads sent to each address, the devices whose run cycle was executed, window refreshes and
 * the interval timer. The tests check these records for grid timing, how often each step is asked
 * through pollCounter, retries and losses of silent or garbled devices, how page answers fill
 * values, and that a failure inside a cycle leaves the timer running.
 */
#include "platform/DayCountDateTime.h"
#include "tests/support/SimulatedFieldbus.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Sets the run cycle step of the device at one bus address; the poll reads it to decide how often
// that device is asked.
void setStep(TSimulatedFieldbus& f, int address, qint32 step)
{
    f.device(address).cycleStep = step;
}

// Keeps the elapsed-ms send times of the status requests to one address, in the order they were
// sent.
std::vector<qint64> statusRequestTimes(const TSimulatedFieldbus& f, int address)
{
    std::vector<qint64> times;
    for (const auto& [to, at] : f.bus.statusRequests) {
        if (to == address)
            times.push_back(at);
    }
    return times;
}

} // namespace

TEST(FieldbusPoll, PollsFallOnTheTwoSecondGrid)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 12}, 3));
    // The first cycle starts one 2000 ms period after the start, and every later cycle must start
    // a whole number of periods after it.
    const qint64 firstCycle = f.clock.elapsedMs() + 2000;

    for (int cycle = 0; cycle < 6; ++cycle) {
        // The third cycle takes 2600 ms and so passes over one grid point.
        f.bus.statusAnswerMs = cycle == 2 ? 1300 : 300;
        f.runPollCycle();
    }

    const std::vector<qint64> starts = statusRequestTimes(f, 3);
    ASSERT_EQ(starts.size(), 6u);
    for (const qint64 start : starts)
        EXPECT_EQ((start - firstCycle) % 2000, 0) << "cycle at " << start - firstCycle;
    EXPECT_EQ(starts[0], firstCycle);
    EXPECT_EQ(starts[2] - starts[1], 2000);
    // The third cycle lasts 2600 ms, two devices at 1300 ms each, so the grid point 2000 ms after
    // its start has passed and the next cycle waits for the one 4000 ms after it.
    EXPECT_EQ(starts[3] - starts[2], 4000);
    // The second device is asked as soon as the first one's answers are in.
    EXPECT_EQ(statusRequestTimes(f, 12)[0], firstCycle + 300);
}

TEST(FieldbusPoll, TheNextIntervalKeepsTheGridAndCountsOverrunPeriods)
{
    struct Case
    {
        const char* name;
        qint64 cycleMs;
        int interval;
        qint32 missedPeriods;
    };
    // The interval is the time left to the next grid point: 600 ms gives 1400, and 4100 gives 100
    // ms into the third period, so 1900 with two periods missed. With 11 ms left, 11 is kept; with
    // 5 ms left, a full 2000 is used and no period counts as missed.
    const Case cases[] = {
        {"a short cycle", 600, 1400, 0},
        {"a cycle of 2.5 s", 2500, 1500, 1},
        {"ending 1995 ms into its period", 1995, 2000, 0},
        {"ending 1989 ms into its period", 1989, 11, 0},
        {"two periods over", 4100, 1900, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimulatedFieldbus f;
        ASSERT_TRUE(f.startWith({3, 12}));
        setStep(f, 3, 3);
        // Asked every fifth cycle: this cycle only counts.
        setStep(f, 12, 8);
        f.device(12).pollCounter = 0;
        f.bus.statusAnswerMs = c.cycleMs;

        f.runPollCycle();

        EXPECT_EQ(f.intervalTimer.interval, c.interval);
        // Every period missed advances the poll counter once more, as if that many cycles had
        // passed.
        EXPECT_EQ(f.device(12).pollCounter, 1 + c.missedPeriods);
        EXPECT_EQ(f.bus.countTo(12, "0CZ0"), 0);
    }
}

TEST(FieldbusPoll, TheRunCycleStepDecidesHowOftenADeviceIsAsked)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 12, 20}));
    setStep(f, 3, 3);
    setStep(f, 12, 8);
    setStep(f, 20, 30);
    for (tZentrifugendaten& device : f.comm.fieldbusDeviceList())
        device.pollCounter = 0;

    for (int cycle = 0; cycle < 10; ++cycle)
        f.runPollCycle();

    // Payloads start with the bus address as two hex digits: 3 is "03", 12 is "0C" and 20 is "14".
    EXPECT_EQ(f.bus.countTo(3, "03Z0"), 10);
    EXPECT_EQ(f.bus.countTo(3, "03W100"), 10) << "every-cycle steps ask for the text input";
    EXPECT_EQ(f.bus.countTo(12, "0CZ0"), 2) << "step 8: the fifth and the tenth cycle";
    EXPECT_EQ(f.bus.countTo(12, "0CW100"), 0);
    // An unknown step is asked at once and becomes the no-recording step, asked every fifth.
    EXPECT_EQ(f.bus.countTo(20, "14Z0"), 2);
    // Starting from step 30, the device is asked in the first cycle, holds step 11 from then on,
    // and is asked again in the sixth cycle, which makes the two requests.
    EXPECT_EQ(f.device(20).cycleStep, 11);
}

TEST(FieldbusPoll, ASilentDeviceIsLostAfterThreeTriesWhileTheOtherIsPolled)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 12}, 3));
    f.bus.centrifuges[3].silent = true;

    f.runPollCycle();

    // Three tries within the one cycle, after which the device is lost and no request is left
    // pending for it.
    EXPECT_EQ(f.bus.countTo(3, "03Z0"), 3);
    EXPECT_TRUE(f.device(3).lost);
    EXPECT_EQ(f.device(3).pendingRequest, PendingRequest::None);
    EXPECT_EQ(f.bus.payloadsTo(12), (QByteArrayList{"0CZ0", "0CW100"}));
    EXPECT_FALSE(f.device(12).lost);
    // Only the device that answered has its run cycle executed; the window refresh still comes
    // once.
    EXPECT_EQ(f.runCycle.executed, std::vector<int>{12});
    EXPECT_EQ(f.windows.panelRefreshes, 1);
    EXPECT_TRUE(f.intervalTimer.isActive());

    // Asked again in the next cycle, and no longer lost once it answers.
    f.bus.centrifuges[3].silent = false;
    f.runPollCycle();
    EXPECT_FALSE(f.device(3).lost);
    // Once it answers again, the device executes its run cycle before device 12, in the order of
    // addresses.
    EXPECT_EQ(f.runCycle.executed, (std::vector<int>{12, 3, 12}));
}

// The operator hears once that a device stopped answering; its run waits for it, and once
// it has answered again a new loss is told again.
TEST(FieldbusPoll, ALostDeviceIsToldOnceUntilItAnswersAgain)
{
    TSimulatedFieldbus f;
    // Holding: asked every fifth cycle, the next cycle included.
    ASSERT_TRUE(f.startWith({3, 12}, 8));
    // With the counter at 4, the next cycle is the fifth, so both devices are asked in it.
    for (const int address : {3, 12})
        f.device(address).pollCounter = 4;
    f.bus.centrifuges[3].silent = true;
    const auto runFiveCycles = [&] {
        for (int cycle = 0; cycle < 5; ++cycle)
            f.runPollCycle();
    };

    f.runPollCycle();
    EXPECT_TRUE(f.device(3).lost);
    const TDateTime lostAt = f.comm.pollCycle().getCycleStartTime();
    EXPECT_EQ(f.device(3).lostSince, lostAt);
    EXPECT_EQ(f.windows.lostMessages, QStringList{"Bei der Abfrage der Geräte traten Probleme auf.\r\n"
                                                  "Dieses Problem betrifft das Gerät: 3."});
    EXPECT_EQ(f.runCycle.executed, std::vector<int>{12});

    runFiveCycles();
    // Three tries in the first cycle and three more at its next turn, five cycles later, give 6
    // requests.
    EXPECT_EQ(f.bus.countTo(3, "03Z0"), 6) << "asked again at its next turn";
    EXPECT_EQ(f.device(3).lostSince, lostAt);
    EXPECT_EQ(f.windows.lostMessages.size(), 1);

    f.bus.centrifuges[3].silent = false;
    runFiveCycles();
    EXPECT_FALSE(f.device(3).lost);
    EXPECT_EQ(f.device(3).lostSince, 0.0);
    // Device 3 executes its run cycle only in the cycle where it answered again.
    EXPECT_EQ(f.runCycle.executed, (std::vector<int>{12, 12, 3, 12}));

    f.bus.centrifuges[3].silent = true;
    runFiveCycles();
    EXPECT_EQ(f.windows.lostMessages.size(), 2);
}

TEST(FieldbusPoll, AStatusAnswerLeadsToTheTextInputAndTheChangedPages)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({5}, 3));
    TSimulatedCentrifuge& centrifuge = f.bus.centrifuges[5];
    centrifuge.typedText = "4711";
    // Bit 0x0004 of the actual values leads to page W002, whose value 1234 becomes the speed. Bit
    // 0x0001 of the set values leads to page W010, and the value 7 of page 16 becomes the
    // acceleration profile.
    centrifuge.changedActualValues = 0x0004; // speed
    centrifuge.changedSetValues = 0x0001;    // acceleration profile
    centrifuge.pages[2] = 1234;
    centrifuge.pages[16] = 7;

    f.runPollCycle();

    EXPECT_EQ(f.bus.payloadsTo(5), (QByteArrayList{"05Z0", "05W100", "05W002", "05W010"}));
    ASSERT_EQ(f.runCycle.barcodes.size(), 1u);
    EXPECT_EQ(f.runCycle.barcodes[0].second, "4711");
    const tZentrifugendaten& device = f.device(5);
    EXPECT_EQ(device.barcodeSource, BarcodeSource::Centrifuge);
    EXPECT_EQ(device.istwerte.speed, 1234);
    EXPECT_EQ(device.sollwerte.accelerationProfile, 7);
    EXPECT_TRUE(device.pageQueue.isEmpty());
    EXPECT_TRUE(device.refreshMark);
    EXPECT_EQ(f.runCycle.executed, std::vector<int>{5});
}

TEST(FieldbusPoll, AnUnreadableStatusIsRepeatedOrPassedOverByStep)
{
    struct Case
    {
        const char* name;
        qint32 step;
        int sends;
        bool lost;
        // A device given up told nothing new: its run cycle waits for it.
        std::vector<int> executed;
    };
    const Case cases[] = {
        {"an entry step asks again next cycle", 3, 1, false, {7}},
        {"the hold asks again until the device is lost", 8, 3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimulatedFieldbus f;
        ASSERT_TRUE(f.startWith({7}, c.step));
        // The counter at 4 makes this cycle the asked one for step 8 as well as for step 3; the
        // queued page must be dropped with the unreadable status.
        f.device(7).pollCounter = 4;
        f.device(7).pageQueue = {"aaW002"};
        f.bus.centrifuges[7].garbledStatus = true;

        f.runPollCycle();

        EXPECT_EQ(f.bus.countTo(7, "07Z0"), c.sends);
        EXPECT_EQ(f.device(7).lost, c.lost);
        EXPECT_TRUE(f.device(7).pageQueue.isEmpty());
        // However many sends there are, the comPort sees one stop frame for the request.
        EXPECT_EQ(f.comPort.written, QByteArrayList{framed(7, TelegramClass::Interface, "SB")})
            << "the bus is stopped once per request";
        EXPECT_EQ(f.runCycle.executed, c.executed);
        EXPECT_TRUE(f.intervalTimer.isActive());
    }
}

TEST(FieldbusPoll, AWrongValuePageIsDroppedAfterThreeAnswers)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({5}, 3));
    f.bus.centrifuges[5].changedActualValues = 0x0006;
    f.bus.centrifuges[5].wrongPageIndex = true;

    f.runPollCycle();

    // Bits 0x0006 ask for pages 1 and 2; each answer names a wrong page, so each page is asked
    // three times and then dropped, and the device is not lost.
    EXPECT_EQ(f.bus.payloadsTo(5),
              (QByteArrayList{"05Z0", "05W100", "05W001", "05W001", "05W001", "05W002", "05W002", "05W002"}));
    EXPECT_FALSE(f.device(5).lost);
    EXPECT_EQ(f.runCycle.executed, std::vector<int>{5});
}

TEST(FieldbusPoll, ADeviceGivenUpInsideItsRunCycleIsLeftOnce)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 12}, 3));
    f.runCycle.onExecute = [&](tZentrifugendaten& device) {
        if (device.busAddress != 3)
            return;
        // The centrifuge stops answering a command of its run cycle.
        f.bus.centrifuges[3].silent = true;
        // The command is expected to fail, since the centrifuge has just been made silent.
        EXPECT_FALSE(f.layer.sendRunRelease(device, true));
    };

    f.runPollCycle();

    EXPECT_TRUE(f.device(3).lost);
    EXPECT_EQ(f.bus.payloadsTo(12), (QByteArrayList{"0CZ0", "0CW100"}));
    // Device 3 is given up during its own run cycle yet executed only once, and device 12 is still
    // polled and executed after it.
    EXPECT_EQ(f.runCycle.executed, (std::vector<int>{3, 12}));
    EXPECT_EQ(f.windows.panelRefreshes, 1);
    EXPECT_TRUE(f.intervalTimer.isActive());
}

TEST(FieldbusPoll, FailuresInsideTheCycleNeverStopIt)
{
    struct Case
    {
        const char* name;
        bool runCycleThrows;
        bool refreshThrows;
    };
    const Case cases[] = {
        {"the run cycle of the first device throws", true, false},
        {"the window refresh throws", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimulatedFieldbus f;
        ASSERT_TRUE(f.startWith({3, 12}, 3));
        if (c.runCycleThrows) {
            f.runCycle.onExecute = [](tZentrifugendaten& device) {
                if (device.busAddress == 3)
                    throw std::runtime_error("run cycle");
            };
        }
        if (c.refreshThrows)
            f.windows.onRefresh = [] { throw std::runtime_error("window"); };

        // Both cycles must leave the timer running, and each cycle still executes the run cycle of
        // both devices.
        for (int cycle = 0; cycle < 2; ++cycle) {
            f.runPollCycle();
            ASSERT_TRUE(f.intervalTimer.isActive());
        }
        EXPECT_EQ(f.runCycle.executed, (std::vector<int>{3, 12, 3, 12}));
    }
}

TEST(FieldbusPoll, RepeatRunDataExpireBeforeTheStatusRequest)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 4}));
    // The cycle starts one period after now, rounded to six decimals of a day; one device's repeat
    // data ran out a second before it, the other's a second after.
    const TDateTime cycleStart = roundTo6Decimals(f.clock.now() + 2000 / msecsPerDay);
    f.device(3).wdhldaten.valid = true;
    f.device(3).wdhldaten.validUntil = cycleStart - 1000 / msecsPerDay;
    f.device(4).wdhldaten.valid = true;
    f.device(4).wdhldaten.validUntil = cycleStart + 1000 / msecsPerDay;

    f.runPollCycle();

    EXPECT_DOUBLE_EQ(f.comm.pollCycle().getCycleStartTime(), cycleStart);
    EXPECT_FALSE(f.device(3).wdhldaten.valid);
    EXPECT_TRUE(f.device(4).wdhldaten.valid);
}

// A run that starts a moment before midnight at a month's end: its stored start must still
// name its files and their month folder, so the cycle's time is kept as the database keeps it.
TEST(FieldbusPoll, TheCycleTimeIsTheTimeAsStored)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3}));
    // The clock is set so that the cycle starts 20 ms before midnight at the end of March.
    // Rounding to six decimals of a day, steps of 86.4 ms, carries that start into April, and the
    // test expects the kept time to already be rounded and to fall in April.
    f.clock.set(encodeDateTime(2024, 3, 31, 23, 59, 59) + 980 / msecsPerDay - 2000 / msecsPerDay);

    f.runPollCycle();

    const TDateTime cycleStart = f.comm.pollCycle().getCycleStartTime();
    EXPECT_EQ(cycleStart, roundTo6Decimals(cycleStart));
    EXPECT_EQ(formatDateTime(u"yyyy-mm", cycleStart), QStringLiteral("2024-04"));
}

TEST(FieldbusPoll, TheDisplayStyleChoosesTheWindowsToRefresh)
{
    for (const int style : {0, 1}) {
        SCOPED_TRACE(style);
        TSimulatedFieldbus f;
        ASSERT_TRUE(f.startWith({3}, 3));
        f.configuration.systemConfig.displayStyle = style;
        f.runPollCycle();
        // Style 0 refreshes only the panel window, style 1 only the detail window.
        EXPECT_EQ(f.windows.panelRefreshes, style == 0 ? 1 : 0);
        EXPECT_EQ(f.windows.detailRefreshes, style == 1 ? 1 : 0);
    }
}
