#include "tests/support/SimulatedFieldbus.h"

#include <gtest/gtest.h>

namespace {

const std::vector<QString> stopStart = {
    "progress Bussystem wird angehalten! / Deaktiviere Teilnehmer ...",
    "progress shown",
};

// The gauge shows what the deactivation of the devices has filled.
std::vector<QString> stopEnd(int gaugeBefore)
{
    return {"pause 2000", "send 111", QStringLiteral("progress 100 from %1").arg(gaugeBefore), "pause 1000",
            "progress hidden"};
}

} // namespace

TEST(FieldbusStop, RunsInOrderAtTheTickAfterTheRunningCycle)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 12}, 3));
    f.runCycle.onExecute = [&](tZentrifugendaten& device) {
        if (device.busAddress == 3)
            f.comm.stopBusCommunication();
    };

    f.runPollCycle();

    // The cycle that was running when the stop came finishes as usual.
    EXPECT_EQ(f.runCycle.executed, (std::vector<int>{3, 12}));
    EXPECT_EQ(std::vector<QString>(f.events.begin() + 2, f.events.begin() + 4), stopStart);
    EXPECT_EQ(f.comm.fieldbusDeviceList().size(), 2u);
    ASSERT_TRUE(f.intervalTimer.isActive());

    f.runCycle.onExecute = nullptr;
    f.events.clear();
    f.runPollCycle();

    std::vector<QString> expected = {
        "telegram 03A1DSystem Offline", "telegram 03F1", "telegram 03S0",
        "telegram 0CA1DSystem Offline", "telegram 0CF1", "telegram 0CS0",
    };
    const std::vector<QString> end = stopEnd(100);
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(f.events, expected);
    EXPECT_EQ(f.runCycle.executed, (std::vector<int>{3, 12})) << "no cycle ran at the stop's tick";
    EXPECT_EQ(f.runCycle.interrupted, (std::vector<int>{3, 12})) << "their runs in progress end";
    EXPECT_EQ(f.runCycle.interruptionCauses, std::vector<TBusStopCause>(2, TBusStopCause::Requested));
    EXPECT_TRUE(f.comm.fieldbusDeviceList().empty());
    EXPECT_FALSE(f.intervalTimer.isActive());
    EXPECT_FALSE(f.comm.pollCycle().isPolling());
    EXPECT_FALSE(f.comm.pollCycle().isStopRequested());
    EXPECT_TRUE(f.layer.isPollingMode());
    EXPECT_FALSE(f.layer.isBusInterfaceFound());
    EXPECT_TRUE(f.layer.answers().isEmpty());
}

// After a failed start nothing polls, so no tick would ever run the stop.
TEST(FieldbusStop, WithoutPollingTheStopRunsAtOnce)
{
    TSimulatedFieldbus f;
    f.addCentrifuge(4);
    f.bus.centrifuges[4].unanswered = {"V"};
    f.boxes.answer(TMessageAnswer::Cancel);
    f.comm.startBusCommunication();
    ASSERT_FALSE(f.intervalTimer.isActive());
    f.events.clear();

    f.comm.stopBusCommunication();

    std::vector<QString> expected = stopStart;
    const std::vector<QString> end = stopEnd(0);
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(f.events, expected);
}

TEST(FieldbusStop, TheInterfaceProgramIsEndedOnlyOnceItHasGreeted)
{
    TSimulatedFieldbus f;
    f.comm.endInterfaceProgram();
    EXPECT_TRUE(f.bus.sent.empty()) << "no partner: the message would reach every program";

    ASSERT_TRUE(f.startWith({3}));
    f.comm.endInterfaceProgram();
    ASSERT_EQ(f.bus.sent.size(), 1u);
    EXPECT_EQ(f.bus.sent[0].target, TSimulatedInterface::handle);
    EXPECT_EQ(f.bus.sent[0].key, BroadcastKey::EndInterface);
}

// The interface program ends in the middle of a cycle: the devices still to be asked fail
// without counting as lost, the stop runs at the next tick, and the next start starts the
// program again.
TEST(FieldbusStop, TheEndOfTheInterfaceProgramStopsTheBusAndTheNextStartStartsItAgain)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.startWith({3, 12}, 3));
    int told = 0;
    f.comm.OnInterfaceEnded = [&] { ++told; };
    f.runCycle.onExecute = [&](tZentrifugendaten& device) {
        if (device.busAddress == 3)
            f.interfaceEnded();
    };

    f.runPollCycle();
    EXPECT_FALSE(f.comm.isInterfaceStarted());
    EXPECT_EQ(f.layer.interfaceHandle(), 0u);
    EXPECT_TRUE(f.comm.pollCycle().isStopRequested());
    // Address 12's request finds no interface: its tries run out on the answer time.
    for (int tries = 0; tries < TFieldbusTelegramLayer::triesPerTelegram; ++tries)
        f.answerTimer.fire();
    EXPECT_TRUE(f.device(12).lost);
    EXPECT_EQ(f.device(12).lostSince, 0.0) << "nothing answers without the interface";
    EXPECT_TRUE(f.windows.lostMessages.isEmpty());
    EXPECT_EQ(f.runCycle.executed, std::vector<int>{3});
    EXPECT_EQ(told, 0);

    f.runCycle.onExecute = nullptr;
    f.events.clear();
    f.runPollCycle();
    EXPECT_EQ(f.runCycle.interrupted, (std::vector<int>{3, 12}));
    EXPECT_EQ(f.runCycle.interruptionCauses, std::vector<TBusStopCause>(2, TBusStopCause::InterfaceEnded))
        << "their runs tell that the interface ended, not that a user stopped";
    EXPECT_TRUE(f.comm.fieldbusDeviceList().empty());
    EXPECT_FALSE(f.comm.pollCycle().isPolling());
    EXPECT_FALSE(f.bus.sentKey(BroadcastKey::EndCentrifuges)) << "nobody is there to end them";
    EXPECT_EQ(f.events.back(), "progress hidden");
    EXPECT_EQ(told, 1);

    f.comm.startBusCommunication();
    EXPECT_EQ(f.launchedWith.size(), 2u);
    EXPECT_TRUE(f.intervalTimer.isActive());
    EXPECT_TRUE(f.boxes.shown.empty());
}

// Ended while nothing is polled, the program is only forgotten: nobody is told.
TEST(FieldbusStop, AnInterfaceProgramEndedBetweenTwoStartsIsOnlyForgotten)
{
    TSimulatedFieldbus f;
    int told = 0;
    f.comm.OnInterfaceEnded = [&] { ++told; };
    ASSERT_TRUE(f.comm.startInterfaceProgram());
    f.settle();
    f.forgetHistory();
    f.interfaceEnded();
    EXPECT_FALSE(f.comm.isInterfaceStarted());
    EXPECT_EQ(f.layer.interfaceHandle(), 0u);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(told, 0);
}

// An end heard late, of a program ended on purpose before, leaves the one started since
// alone, even when that one took over the ended one's process id.
TEST(FieldbusStop, ALateEndOfAnEarlierInterfaceProgramLeavesTheRunningOneAlone)
{
    TSimulatedFieldbus f;
    ASSERT_TRUE(f.comm.startInterfaceProgram());
    const std::function<void()> earlierEnded = f.interfaceEnded;
    f.comm.endInterfaceProgram();
    ASSERT_TRUE(f.startWith({3}, 3));
    ASSERT_EQ(f.launchedWith.size(), 2u) << "the same process id, as the stand-in gives";

    earlierEnded();
    EXPECT_TRUE(f.comm.isInterfaceStarted());
    EXPECT_FALSE(f.comm.pollCycle().isStopRequested());
}
