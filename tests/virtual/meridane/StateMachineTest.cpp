// The touch screen's state machine without a window: its transitions, the time-outs it
// starts, the sample list and the device options.
#include "virtual/meridane/MeridaneStateMachineClass.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Meridane;

namespace {

// Records each action the machine asks for instead of driving a window. samplesEnabled starts
// true, so a disable call shows up as false.
class TRecordedActions final : public TScreenActions
{
public:
    void setNewCentrifugeState(int state) override { states.push_back(state); }
    void startTimeout(int ms) override { timeouts.push_back(ms); }
    void stopTimeout() override { ++timeoutStops; }
    void startRunTimer() override { ++runTimerStarts; }
    void stopRunTimer() override { ++runTimerStops; }
    void disableSampleMenuItems() override { samplesEnabled = false; }
    void enableSampleMenuItems() override { samplesEnabled = true; }

    std::vector<int> states;
    std::vector<int> timeouts;
    int timeoutStops = 0;
    int runTimerStarts = 0;
    int runTimerStops = 0;
    bool samplesEnabled = true;
};

// One expected step: from a state, an event leads to a state and starts at most one time-out.
struct TTransition
{
    int from;
    int event;
    int to;
    int timeoutMs; // 0: none started
};

class ScreenStates : public ::testing::Test
{
protected:
    TRecordedActions actions;
    TScreenStateMachine machine{actions};

    // setState may itself ask for actions, and assigning a fresh record afterwards drops them.
    // Assignment keeps the object, so the machine still reports to this same one.
    void put(int state)
    {
        machine.setState(state);
        actions = TRecordedActions();
    }

    // Each transition starts from its own state, so the steps do not depend on each other. The
    // recorded time-outs must be exactly the one expected, or none when timeoutMs is 0.
    void check(const std::vector<TTransition>& transitions)
    {
        for (const TTransition& t : transitions) {
            SCOPED_TRACE(::testing::Message() << "state " << t.from << ", event " << t.event);
            put(t.from);
            machine.executeStateMachine(t.event);
            EXPECT_EQ(machine.state(), t.to);
            EXPECT_EQ(actions.timeouts, t.timeoutMs ? std::vector<int>{t.timeoutMs} : std::vector<int>{});
        }
    }
};

TEST_F(ScreenStates, SwitchingOnBootsAndLoadingBeginsWithTheUser)
{
    // Read {0, evMainsOn, 1, 4000} as: in state 0, switching on leads to state 1 and starts a 4000
    // ms time-out. An event a state does not take leaves it where it is, as a time-out in 0 or an
    // abort in 8 does.
    check({
        {0, evMainsOn, 1, 4000},
        {0, evTimeout, 0, 0},
        {1, evTimeout, 2, 0},
        {2, evStartProcess, 3, 0},
        {3, evUserKnown, 5, 0},
        {3, evUserOther, 4, 0},
        {4, evUserKnown, 5, 0},
        {4, evUserOther, 4, 0},
        {5, evProgramKnown, 9, 0},
        {5, evProgramOther, 7, 0},
        {5, evAbort, 3, 0},
        {7, evProgramKnown, 9, 0},
        {7, evProgramOther, 7, 0},
        {7, evAbort, 3, 0},
        {6, evProgramKnown, 9, 0},
        {6, evProgramOther, 8, 0},
        {8, evProgramKnown, 9, 0},
        {8, evAbort, 8, 0},
    });
}

TEST_F(ScreenStates, TheLoadingScreensGoBackOrToTheAdministrator)
{
    // From each of the four loading screens, quit or back goes to 2, the administrator key goes to
    // 38 with a 20000 ms time-out, and a sample barcode is ignored.
    for (int from : {3, 4, 6, 8}) {
        check({
            {from, evQuit, 2, 0},
            {from, evBack, 2, 0},
            {from, evAdministrator, 38, 20000},
            {from, evSample, from, 0},
        });
    }
}

TEST_F(ScreenStates, WithoutTheLoadingUserLoadingBeginsWithTheProgram)
{
    // With the loading user off, the start and the returns to loading lead to state 6 instead of
    // 3.
    machine.toggleOption(TScreenStateMachine::optUserLoading);
    check({
        {2, evStartProcess, 6, 0},
        {9, evAbort, 6, 0},
        {22, evTimeout, 6, 0},
        {42, evLogOut, 6, 0},
        // Back from the program after a known user stays the user screen.
        {5, evAbort, 3, 0},
    });
}

TEST_F(ScreenStates, DoorAndRun)
{
    check({
        {16, evBack, 17, 0},
        {17, evCloseDoor, 18, 2500},
        {17, evCloseDoorAndStart, 18, 2500},
        {18, evDoorStop, 20, 0},
        {19, evDoorStop, 20, 0},
        {19, evTimeout, 17, 0},
        {20, evCloseDoor, 18, 1500},
        {20, evStart, 19, 1500},
        {21, evStart, 22, 2500},
        {22, evDoorStop, 3, 0},
        {22, evTimeout, 3, 0},
        {23, evTimeout, 23, 0},
    });
    // Stopping the door in 18 stops the running time-out exactly once.
    put(18);
    machine.executeStateMachine(evDoorStop);
    EXPECT_EQ(actions.timeoutStops, 1);

    // The door closes without a start, then the start key runs.
    put(17);
    machine.executeStateMachine(evCloseDoor);
    // The time-out in 18 ends the closing in 21 because no start was asked for; only
    // close-and-start in 21 starts the run timer.
    machine.executeStateMachine(evTimeout);
    EXPECT_EQ(machine.state(), 21);
    EXPECT_EQ(actions.runTimerStarts, 0);
    machine.executeStateMachine(evCloseDoorAndStart);
    EXPECT_EQ(machine.state(), 23);
    EXPECT_EQ(actions.runTimerStarts, 1);

    // Closed with the start: the run follows the door at once.
    put(17);
    machine.executeStateMachine(evCloseDoorAndStart);
    // Close-and-start from 17 sets the run flag, so the closing time-out leads straight to state
    // 23 and starts the run timer once.
    EXPECT_TRUE(machine.runFlag());
    machine.executeStateMachine(evTimeout);
    EXPECT_EQ(machine.state(), 23);
    EXPECT_EQ(actions.runTimerStarts, 1);
}

TEST_F(ScreenStates, TheRunEndsOnTheEleventhTickOfItsTimer)
{
    // Each tick adds 10 to the progress: tick 10 gives 100 and still leaves the run in 23. Only
    // the eleventh tick moves to 24 and stops the run timer.
    put(21);
    machine.executeStateMachine(evCloseDoorAndStart);
    for (int tick = 1; tick <= 10; ++tick) {
        machine.runTimerTick();
        EXPECT_EQ(machine.runProgress(), tick * 10);
    }
    EXPECT_EQ(machine.state(), 23);
    machine.runTimerTick();
    EXPECT_EQ(machine.state(), 24);
    EXPECT_EQ(actions.runTimerStops, 1);
}

TEST_F(ScreenStates, UnloadingWithUserAndPin)
{
    // With the PIN on, a known user leads to the PIN screen 27 instead of 30. An entered PIN gives
    // 28, and confirming in 28 gives 29. Confirming in 27 goes on to 30 with 2500 ms.
    machine.toggleOption(TScreenStateMachine::optPin);
    ASSERT_TRUE(machine.options().additionalPin);
    check({
        {24, evStart, 25, 0},
        {25, evUserKnown, 27, 20000},
        {25, evUserOther, 26, 0},
        {26, evUserKnown, 27, 20000},
        {26, evUserOther, 26, 0},
        {27, evPinEntered, 28, 20000},
        {27, evCancel, 25, 0},
        {27, evTimeout, 25, 0},
        {27, evConfirm, 30, 2500},
        {28, evCancel, 25, 0},
        {28, evTimeout, 25, 0},
        {28, evConfirm, 29, 20000},
        {28, evPinEntered, 28, 0},
        {29, evBack, 27, 20000},
        {29, evTimeout, 27, 20000},
    });
}

TEST_F(ScreenStates, UnloadingWithoutPinOrWithoutUser)
{
    // Without the PIN, a known user goes straight to state 30 with a 2500 ms time-out.
    check({
        {25, evUserKnown, 30, 2500},
        {26, evUserKnown, 30, 2500},
    });
    // With the unloading user off, the start skips the user and goes to 30 at once. Turning it off
    // also turns the result codes off, so 30 ends in loading.
    machine.toggleOption(TScreenStateMachine::optUserUnloading);
    check({
        {24, evStart, 30, 2500},
        // Without result codes the walk ends in loading.
        {30, evTimeout, 3, 0},
        {30, evDoorStop, 3, 0},
    });
}

TEST_F(ScreenStates, ResultCodes)
{
    // A known run result ends in 37 with a 5000 ms time-out. A run result in 33 is ignored until a
    // sample result is given, and a sample barcode in 35 is ignored.
    check({
        {30, evTimeout, 31, 0},
        {30, evDoorStop, 31, 0},
        {31, evSample, 33, 0},
        {31, evRunResultKnown, 37, 5000},
        {31, evRunResultOther, 32, 0},
        {32, evSample, 33, 0},
        {32, evRunResultKnown, 37, 5000},
        {32, evRunResultOther, 32, 0},
        {33, evSampleResultKnown, 34, 0},
        {33, evSampleResultOther, 35, 0},
        {33, evRunResultKnown, 33, 0},
        {34, evSample, 33, 0},
        {34, evRunResultKnown, 37, 5000},
        {34, evRunResultOther, 36, 0},
        {35, evRunResultKnown, 37, 5000},
        {35, evSampleResultKnown, 34, 0},
        {35, evSample, 35, 0},
        {36, evSample, 33, 0},
        {36, evRunResultKnown, 37, 5000},
        {37, evBack, 3, 0},
        {37, evTimeout, 3, 0},
    });
    // The samples can be chosen again only once the results are complete.
    put(30);
    // Entering the result codes disables the sample items. Leaving 37 enables them again, which is
    // checked after forcing them off.
    machine.executeStateMachine(evTimeout);
    EXPECT_FALSE(actions.samplesEnabled);
    put(37);
    actions.samplesEnabled = false;
    machine.executeStateMachine(evTimeout);
    EXPECT_TRUE(actions.samplesEnabled);
}

TEST_F(ScreenStates, Administrator)
{
    check({
        {38, evPinEntered, 39, 20000},
        {38, evCancel, 3, 0},
        {38, evTimeout, 3, 0},
        {38, evConfirm, 41, 0},
        {39, evCancel, 3, 0},
        {39, evTimeout, 3, 0},
        {39, evConfirm, 40, 20000},
        {40, evBack, 38, 0},
        {40, evTimeout, 3, 0},
        {41, evAdminLogOut, 42, 0},
        {41, evTimeout, 41, 0},
        {42, evLogOutCancel, 41, 0},
        {42, evLogOut, 3, 0},
    });
}

TEST_F(ScreenStates, SwitchingOffLeavesEveryStateForTheSwitchedOffScreen)
{
    // For every state from 0 to stateCount - 1, switching off goes to 0, stops the time-out and
    // the run timer once each, and enables the sample items even when they were off.
    for (int from = 0; from < TScreenStateMachine::stateCount; ++from) {
        SCOPED_TRACE(from);
        put(from);
        actions.samplesEnabled = false;
        machine.executeStateMachine(evMainsOff);
        EXPECT_EQ(machine.state(), 0);
        // Nothing of the interrupted walk runs on: no time-out, no run, no menu left off.
        EXPECT_EQ(actions.timeoutStops, 1);
        EXPECT_EQ(actions.runTimerStops, 1);
        EXPECT_TRUE(actions.samplesEnabled);
    }
}

// --- Samples ---

class Samples : public ScreenStates
{
protected:
    // The barcode is set before the sample event, which acts on the last barcode given.
    void choose(const QString& barcode)
    {
        machine.setLastBarcode(barcode);
        machine.executeStateMachine(evSample);
    }
    // Barcodes differ only in their last character; an n from 1 to 9 gives 16 characters.
    static QString sample(int n) { return QStringLiteral("375204437584570%1").arg(n); }
};

TEST_F(Samples, TheSixthDifferentSampleCompletesTheLoading)
{
    // Samples 1 to 5 lead to states 10 to 14, one state per sample, and the sixth completes the
    // loading in 16.
    put(9);
    for (int n = 1; n <= 5; ++n) {
        choose(sample(n));
        EXPECT_EQ(machine.state(), 9 + n);
    }
    choose(sample(6));
    EXPECT_EQ(machine.state(), 16);
    EXPECT_EQ(machine.samples().size(), 6);
    // A seventh has no sample screen to go to.
    choose(QStringLiteral("3752044375845707"));
    EXPECT_EQ(machine.state(), 16);
    EXPECT_EQ(machine.samples().size(), 6);
}

TEST_F(Samples, ASampleListedTwiceIsShownAndTheNextNewOneGoesOnByTheCount)
{
    // The screen follows the count of listed samples: after samples 1 and 2 and a repeat of 1 in
    // 15, the new sample 3 gives 9 + 3 = 12.
    put(9);
    choose(sample(1));
    choose(sample(2));
    choose(sample(1));
    EXPECT_EQ(machine.state(), 15);
    EXPECT_EQ(machine.lastChosenBarcode(), sample(1));
    // Still listed: nothing changes.
    choose(sample(2));
    EXPECT_EQ(machine.state(), 15);
    choose(sample(3));
    EXPECT_EQ(machine.state(), 12);
    EXPECT_EQ(machine.samples(), QStringList({sample(1), sample(2), sample(3)}));
}

TEST_F(Samples, TheFirstSampleStartsANewListAndEndOrAbortLeaveTheSampleScreens)
{
    put(9);
    choose(sample(1));
    choose(sample(2));
    // Starting again from 9 and choosing sample 4 leaves only sample 4 listed; samples 1 and 2 of
    // the earlier walk are gone.
    put(9);
    choose(sample(4));
    EXPECT_EQ(machine.samples(), QStringList{sample(4)});
    // From the sample screens 9, 10, 14 and 15, end completes the loading in 16 and abort returns
    // to loading, state 3.
    for (int from : {9, 10, 14, 15}) {
        check({{from, evEnd, 16, 0}, {from, evAbort, 3, 0}});
    }
    // Five listed and a sixth new one in the repeat screen: complete.
    put(9);
    for (int n = 1; n <= 5; ++n)
        choose(sample(n));
    choose(sample(5));
    ASSERT_EQ(machine.state(), 15);
    choose(sample(6));
    EXPECT_EQ(machine.state(), 16);
}

// --- Device options ---

TEST(DeviceOptions, PinAndResultCodesGoOnlyWithTheUnloadingUser)
{
    // By default, user identification for loading and for unloading and the result codes are on,
    // and the PIN is off.
    TRecordedActions actions;
    TScreenStateMachine machine(actions);
    const TDeviceOptions defaults;
    EXPECT_TRUE(defaults.userIdentificationWhenLoading);
    EXPECT_TRUE(defaults.userIdentificationWhenUnloading);
    EXPECT_FALSE(defaults.additionalPin);
    EXPECT_TRUE(defaults.resultCodesWhenUnloading);

    // Turning the unloading user off also turns the PIN and result codes off and disables their
    // options, so toggling them afterwards changes nothing.
    machine.toggleOption(TScreenStateMachine::optPin);
    machine.toggleOption(TScreenStateMachine::optUserUnloading);
    EXPECT_FALSE(machine.options().additionalPin);
    EXPECT_FALSE(machine.options().resultCodesWhenUnloading);
    EXPECT_FALSE(machine.optionEnabled(TScreenStateMachine::optPin));
    EXPECT_FALSE(machine.optionEnabled(TScreenStateMachine::optResultCodes));
    EXPECT_TRUE(machine.optionEnabled(TScreenStateMachine::optUserLoading));
    machine.toggleOption(TScreenStateMachine::optPin);
    machine.toggleOption(TScreenStateMachine::optResultCodes);
    EXPECT_FALSE(machine.options().additionalPin);
    EXPECT_FALSE(machine.options().resultCodesWhenUnloading);

    // Back on, the two stay off until switched on themselves.
    machine.toggleOption(TScreenStateMachine::optUserUnloading);
    EXPECT_TRUE(machine.optionEnabled(TScreenStateMachine::optPin));
    EXPECT_FALSE(machine.options().additionalPin);
}

} // namespace
