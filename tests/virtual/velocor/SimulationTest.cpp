// The simulated centrifuge: its state machine, speed curves, run time and temperature,
// driven tick by tick.
#include "tests/support/VelocorTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Velocor;

namespace {

// The LED bits of status word 1 that each state shows.
quint16 ledsOf(TState state)
{
    // at() below throws for any state not listed here.
    static const std::map<TState, quint16> leds = {
        {TState::Off, 0},
        {TState::LidOpen, 0},
        {TState::Ready, sfLidLed | sfStartLed},
        {TState::ReadyInhibited, sfLidLed | sfStartLed},
        {TState::Accelerating, sfStopLed},
        {TState::Holding, sfQuickStopLed | sfStopLed},
        {TState::Braking, sfQuickStopLed | sfStartLed},
        {TState::BrakingInhibited, sfQuickStopLed},
        {TState::QuickStop, 0},
    };
    return leds.at(state);
}

// One run tick after another, up to `limit`, while `go_on` holds; every tick's speed and
// LEDs are checked on the way. Returns the number of ticks.
int tickWhile(TZentrifuge& centrifuge, const std::function<bool()>& goOn, int limit = 10000)
{
    int ticks = 0;
    // goOn is asked before every tick, so it sees the state left by the previous tick. The limit
    // ends the loop if the state never changes.
    while (ticks < limit && goOn()) {
        centrifuge.TimerTimer();
        ++ticks;
        // After each tick, the four low bits of status word 1 must equal the LEDs listed for the
        // state just reached.
        EXPECT_EQ(centrifuge.statusWord1() & 0x000F, ledsOf(centrifuge.state()));
    }
    return ticks;
}

int speedOf(const TZentrifuge& centrifuge)
{
    return centrifuge.actualValue(pRevolutions);
}

// Ticks while in `state` and checks that the speed moves only one way, without jumps.
void expectSteadyCurve(TZentrifuge& centrifuge, TState state, int direction)
{
    int previous = speedOf(centrifuge);
    tickWhile(centrifuge, [&] {
        const int speed = speedOf(centrifuge);
        // The telling rows meet their neighbours within 2 rpm.
        EXPECT_GE((speed - previous) * direction, -2) << "from " << previous << " to " << speed;
        EXPECT_LE(std::abs(speed - previous), 40) << "from " << previous << " to " << speed;
        previous = speed;
        // The lambda runs once more after the last tick in the state, so the step into the next
        // state is checked too.
        return centrifuge.state() == state;
    });
}

void editSetpoint(TZentrifuge& centrifuge, int parameter, int value)
{
    centrifuge.beginSetpoints();
    // An empty QString means the entry was taken. A failed ASSERT returns only from this helper,
    // and the caller goes on.
    ASSERT_EQ(centrifuge.enterSetpoint(parameter, QString::number(value)), QString());
    centrifuge.enterSetpoints();
}

} // namespace

TEST(VelocorSimulation, SwitchingOnAndOff)
{
    TZentrifuge centrifuge = centrifugeAt5();
    EXPECT_EQ(centrifuge.state(), TState::Off);
    EXPECT_EQ(centrifuge.statusWord2(), 0x4000);
    // Switching on clears the 0x4000 of status word 2 and leaves the lid open.
    centrifuge.switchOnOff();
    EXPECT_EQ(centrifuge.state(), TState::LidOpen);
    EXPECT_EQ(centrifuge.statusWord2(), 0);
    centrifuge.closeLid();
    EXPECT_EQ(centrifuge.state(), TState::Ready);
    centrifuge.switchOnOff();
    EXPECT_EQ(centrifuge.state(), TState::Off);
    EXPECT_EQ(centrifuge.statusWord2(), 0x4000);
    // Switching off clears the reset and switched-on bits.
    EXPECT_EQ(centrifuge.statusWord1() & (sfReset | sfSwitchedOn), 0);
    // Lid closed and start inhibited while off: on again, it is ready but may not start.
    centrifuge.Freigabetelegramm_bearbeiten('0');
    centrifuge.switchOnOff();
    EXPECT_EQ(centrifuge.state(), TState::ReadyInhibited);
}

// A lid closed while off keeps reporting "open" until the centrifuge is on; it can then
// be closed once more instead of being stuck open.
TEST(VelocorSimulation, LidClosedWhileOffCanBeClosedAgainWhenOn)
{
    TZentrifuge centrifuge = centrifugeAt5();
    // Closed while off, the state already reads Ready. But the lid-open and switched-off flags
    // remain, and the lid cannot be closed.
    centrifuge.closeLid();
    EXPECT_EQ(centrifuge.state(), TState::Ready);
    EXPECT_TRUE(centrifuge.StatusFlagSet(sfLidOpen | sfSwitchedOff));
    EXPECT_FALSE(centrifuge.lidClosable());
    centrifuge.switchOnOff();
    EXPECT_EQ(centrifuge.state(), TState::LidOpen);
    EXPECT_TRUE(centrifuge.lidClosable());
    centrifuge.closeLid();
    EXPECT_EQ(centrifuge.state(), TState::Ready);
    EXPECT_FALSE(centrifuge.StatusFlagSet(sfLidOpen));
}

// Set time 2 minutes, 1100 rpm, acceleration profile 8, braking profile 4: start,
// accelerate, hold, brake, stand, open.
TEST(VelocorSimulation, RunThroughAllPhases)
{
    TZentrifuge centrifuge = readyCentrifuge();
    // startStop from Ready starts accelerating and the run tick.
    centrifuge.startStop();
    EXPECT_EQ(centrifuge.state(), TState::Accelerating);
    EXPECT_TRUE(centrifuge.runTickActive());
    // The remaining time shows the set 2 minutes.
    EXPECT_EQ(centrifuge.actualValue(pCentrifugationTime), 2);

    expectSteadyCurve(centrifuge, TState::Accelerating, +1);
    ASSERT_EQ(centrifuge.state(), TState::Holding);
    EXPECT_EQ(speedOf(centrifuge), 1100);
    // Reaching the set speed marks the actual speed as changed.
    EXPECT_NE(centrifuge.changeMask(actualGroup) & (1 << pRevolutions), 0);

    tickWhile(centrifuge, [&] { return centrifuge.state() == TState::Holding; });
    EXPECT_EQ(speedOf(centrifuge), 1100);
    ASSERT_EQ(centrifuge.state(), TState::Braking);
    // The hold ends when the remaining time reaches 0.
    EXPECT_EQ(centrifuge.actualValue(pCentrifugationTime), 0);

    expectSteadyCurve(centrifuge, TState::Braking, -1);
    EXPECT_EQ(centrifuge.state(), TState::Ready);
    EXPECT_EQ(speedOf(centrifuge), 0);
    // The run tick stops once the drum stands still.
    EXPECT_FALSE(centrifuge.runTickActive());

    centrifuge.openLid();
    EXPECT_EQ(centrifuge.state(), TState::LidOpen);
    // Opening the lid sets the lid-moved bit and turns all four LED bits off.
    EXPECT_TRUE(centrifuge.StatusFlagSet(sfLidOpen | sfLidMoved));
    EXPECT_EQ(centrifuge.statusWord1() & 0x000F, 0);
}

// Two minutes of run seconds (accelerating and holding), not a rounded minute and a half.
TEST(VelocorSimulation, TwoMinuteProgramBrakesAfterTwoMinutes)
{
    TZentrifuge centrifuge = readyCentrifuge();
    centrifuge.startStop();
    // The first tick starts the curve; each later one adds half a second.
    int tick = 0;
    // remainingAt[t] is recorded before tick t, that is, after t ticks. Tick 0 only starts the
    // curve, so after t ticks the run has lasted (t - 1) × 0.5 s: t = 121 gives 60 s and t = 241
    // gives 120 s.
    std::map<int, int> remainingAt;
    tickWhile(centrifuge, [&] {
        remainingAt[tick++] = centrifuge.actualValue(pCentrifugationTime);
        return centrifuge.state() != TState::Braking;
    });
    // The lambda was called 242 times: after 241 ticks, the last call found Braking.
    EXPECT_EQ(tick, 242);           // the 241st tick, at 120 s, brakes
    // Remaining minutes round up: 60.5 s left shows 2, 60 s left shows 1, and even 0.5 s left
    // shows 1.
    EXPECT_EQ(remainingAt[120], 2); // 59.5 s
    EXPECT_EQ(remainingAt[121], 1); // 60 s
    EXPECT_EQ(remainingAt[181], 1); // 90 s
    EXPECT_EQ(remainingAt[240], 1); // 119.5 s
    EXPECT_EQ(remainingAt[241], 0);
}

TEST(VelocorSimulation, SetTimeZeroCountsUp)
{
    TZentrifuge centrifuge = readyCentrifuge();
    editSetpoint(centrifuge, pCentrifugationTime, 0);
    centrifuge.startStop();
    tickWhile(
        centrifuge, [] { return true; }, 1 + 2 * 150);
    EXPECT_EQ(centrifuge.state(), TState::Holding);
    EXPECT_EQ(centrifuge.actualValue(pCentrifugationTime), 2);
}

TEST(VelocorSimulation, QuickStopDuringAcceleration)
{
    TZentrifuge centrifuge = readyCentrifuge();
    centrifuge.startStop();
    tickWhile(
        centrifuge, [] { return true; }, 100);
    // Reading the actual braking profile clears its change bit first, so the bit seen after
    // quickStop comes only from the quick stop.
    centrifuge.Wertetelegramm_bearbeiten("001"); // reads the braking profile
    ASSERT_EQ(centrifuge.changeMask(actualGroup) & (1 << pBrakingProfile), 0);

    centrifuge.quickStop();
    EXPECT_EQ(centrifuge.state(), TState::QuickStop);
    // A quick stop switches to quickStopProfile and brakes on it.
    EXPECT_EQ(centrifuge.actualValue(pBrakingProfile), quickStopProfile);
    EXPECT_NE(centrifuge.changeMask(actualGroup) & (1 << pBrakingProfile), 0);
    expectSteadyCurve(centrifuge, TState::QuickStop, -1);
    EXPECT_EQ(centrifuge.state(), TState::Ready);
    EXPECT_EQ(speedOf(centrifuge), 0);

    // The next start brakes with the set profile again.
    centrifuge.startStop();
    // Starting again brings back the set braking profile 4.
    EXPECT_EQ(centrifuge.actualValue(pBrakingProfile), 4);
}

// A new speed during the hold is approached on the braking or acceleration curve from
// the current speed, with no jump, and held.
TEST(VelocorSimulation, NewSetSpeedDuringHold)
{
    TZentrifuge centrifuge = readyCentrifuge();
    // A set time of 30 keeps the hold going through the speed changes below.
    editSetpoint(centrifuge, pCentrifugationTime, 30);
    centrifuge.startStop();
    tickWhile(centrifuge, [&] { return centrifuge.state() != TState::Holding; });

    editSetpoint(centrifuge, pRevolutions, 800);
    EXPECT_EQ(centrifuge.state(), TState::Braking);
    // A lower speed during the hold brakes down along the curve and marks set-page bit 2 (the set
    // speed, read as W012). The drum then holds at 800.
    EXPECT_NE(centrifuge.changeMask(setGroup) & (1 << 2), 0);
    expectSteadyCurve(centrifuge, TState::Braking, -1);
    EXPECT_EQ(centrifuge.state(), TState::Holding);
    EXPECT_EQ(speedOf(centrifuge), 800);
    // Twenty more ticks show that 800 is kept.
    tickWhile(
        centrifuge, [] { return true; }, 20);
    EXPECT_EQ(speedOf(centrifuge), 800);

    // A higher speed switches to Accelerating and climbs to 1500.
    editSetpoint(centrifuge, pRevolutions, 1500);
    EXPECT_EQ(centrifuge.state(), TState::Accelerating);
    expectSteadyCurve(centrifuge, TState::Accelerating, +1);
    EXPECT_EQ(centrifuge.state(), TState::Holding);
    EXPECT_EQ(speedOf(centrifuge), 1500);
}

TEST(VelocorSimulation, StopAndStartAgainWhileBraking)
{
    TZentrifuge centrifuge = readyCentrifuge();
    centrifuge.startStop();
    // The loop stops at the first tick that reaches 900 rpm or more.
    tickWhile(centrifuge, [&] { return speedOf(centrifuge) < 900; });
    centrifuge.startStop();
    EXPECT_EQ(centrifuge.state(), TState::Braking);
    tickWhile(
        centrifuge, [] { return true; }, 20);
    const int braked = speedOf(centrifuge);
    EXPECT_LT(braked, 900);
    // Starting again while braking accelerates from the current speed. One tick later the speed is
    // within 2 rpm of where braking left it.
    centrifuge.startStop();
    EXPECT_EQ(centrifuge.state(), TState::Accelerating);
    centrifuge.TimerTimer();
    EXPECT_NEAR(speedOf(centrifuge), braked, 2);
    expectSteadyCurve(centrifuge, TState::Accelerating, +1);
    EXPECT_EQ(speedOf(centrifuge), 1100);
}

TEST(VelocorSimulation, KeysThatDoNothingInTheirState)
{
    TZentrifuge centrifuge = readyCentrifuge();
    // After F0, startStop starts neither the run nor its tick, and quickStop changes nothing.
    centrifuge.Freigabetelegramm_bearbeiten('0');
    centrifuge.startStop();
    EXPECT_EQ(centrifuge.state(), TState::ReadyInhibited);
    EXPECT_FALSE(centrifuge.runTickActive());
    centrifuge.quickStop();
    EXPECT_EQ(centrifuge.state(), TState::ReadyInhibited);

    TZentrifuge off = centrifugeAt5();
    // While off, opening the lid, starting and entering setpoint mode are all ignored.
    off.openLid();
    off.startStop();
    off.beginSetpoints();
    EXPECT_EQ(off.state(), TState::Off);
    EXPECT_FALSE(off.setpointMode());
}

TEST(VelocorSimulation, TemperatureRampsSlowlyToTheSetTemperature)
{
    TZentrifuge centrifuge = centrifugeAt5();
    centrifuge.switchOnOff();
    editSetpoint(centrifuge, pTemperature, 4);
    // Reading W007 clears the temperature's change bit, so the bit seen after the ramp is newly
    // set.
    centrifuge.Wertetelegramm_bearbeiten("007");
    centrifuge.closeLid();
    int seconds = 0;
    int previous = 20;
    while (seconds < 1000 && centrifuge.actualValue(pTemperature) != 4) {
        centrifuge.TempTimerTimer();
        ++seconds;
        // The temperature may only fall on its way from 20 to 4, which takes about 700 calls.
        EXPECT_LE(centrifuge.actualValue(pTemperature), previous);
        previous = centrifuge.actualValue(pTemperature);
    }
    EXPECT_NEAR(seconds, 700, 20);
    EXPECT_NE(centrifuge.changeMask(actualGroup) & (1 << pTemperature), 0);
    // One more call leaves it at 4, so the set value is not overshot.
    centrifuge.TempTimerTimer();
    EXPECT_EQ(centrifuge.actualValue(pTemperature), 4);

    // Opened, it warms up to room temperature.
    centrifuge.openLid();
    // With the lid open, 1000 calls bring it back to 20.
    for (int second = 0; second < 1000; ++second)
        centrifuge.TempTimerTimer();
    EXPECT_EQ(centrifuge.actualValue(pTemperature), 20);
}

TEST(VelocorSimulation, SetpointEntries)
{
    struct Case
    {
        const char* name;
        int parameter;
        QString text;
        QString refusal;
        int speed;
        int rcf;
    };
    const QString notANumber = QStringLiteral("Entered string is not a plain number !");
    const QString outOfRange = QStringLiteral("Entered value not in allowed range !");
    const Case cases[] = {
        {"speed", pRevolutions, "1500", "", 1500, 8},
        {"lowest speed", pRevolutions, "300", "", 300, 8},
        {"speed below the range", pRevolutions, "299", outOfRange, 1100, 8},
        {"speed above the range", pRevolutions, "5051", outOfRange, 1100, 8},
        {"fraction", pRevolutions, "1200.5", notANumber, 1100, 8},
        {"letters", pRevolutions, "fast", notANumber, 1100, 8},
        {"empty", pRevolutions, "", notANumber, 1100, 8},
        {"RCF resets the speed", pRcfValue, "500", "", 300, 500},
        {"lowest temperature", pTemperature, "-20", "", 1100, 8},
        {"temperature below the range", pTemperature, "-21", outOfRange, 1100, 8},
        {"profile 0", pAccelerationProfile, "0", outOfRange, 1100, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh centrifuge, switched on and in setpoint mode.
        TZentrifuge centrifuge = centrifugeAt5();
        centrifuge.switchOnOff();
        centrifuge.beginSetpoints();
        ASSERT_TRUE(centrifuge.acceptsSetpointEntry());
        const int before = centrifuge.editValue(c.parameter);
        EXPECT_EQ(centrifuge.enterSetpoint(c.parameter, c.text), c.refusal);
        // The edit value takes the entry only when it is accepted. For example, "1500" becomes
        // 1500, while refused text leaves the old value.
        EXPECT_EQ(centrifuge.editValue(c.parameter), c.refusal.isEmpty() ? c.text.toInt() : before);
        // An RCF entry of 500 sets the edited speed to 300, the lowest allowed. Every other case
        // leaves speed 1100 and RCF 8.
        EXPECT_EQ(centrifuge.editValue(pRevolutions), c.speed);
        EXPECT_EQ(centrifuge.editValue(pRcfValue), c.rcf);
        // Nothing is set before Enter.
        EXPECT_EQ(centrifuge.setValue(pRevolutions), 1100);
    }
}

TEST(VelocorSimulation, EnterMarksWhatChanged)
{
    TZentrifuge centrifuge = centrifugeAt5();
    centrifuge.switchOnOff();
    // Every value of both pages is read, as "0" plus the group digit plus an index digit, so all
    // change bits are clear before Enter. The digits come from "0123456789ABCD", so valuesPerGroup
    // can be at most 14.
    for (int group : {actualGroup, setGroup}) {
        for (int index = 0; index < valuesPerGroup; ++index)
            centrifuge.Wertetelegramm_bearbeiten(QByteArray("0") + char('0' + group) +
                                                 "0123456789ABCD"[index]);
    }
    centrifuge.beginSetpoints();
    centrifuge.enterSetpoint(pAccelerationProfile, QStringLiteral("3"));
    centrifuge.enterSetpoint(pCentrifugationTime, QStringLiteral("10"));
    // chooseBucket takes the bucket identification as text.
    centrifuge.chooseBucket(QStringLiteral("8206"));
    centrifuge.enterSetpoints();
    EXPECT_EQ(centrifuge.setValue(pAccelerationProfile), 3);
    EXPECT_EQ(centrifuge.actualValue(pAccelerationProfile), 3);
    EXPECT_EQ(centrifuge.setValue(pBucketIdentification), 8206);
    EXPECT_EQ(centrifuge.setValue(pRotorRadius), rotorRadius);
    // Set page: profile 0, bucket 3, radius 4, time 5; actual page: profile 0.
    EXPECT_EQ(centrifuge.changeMask(setGroup), 0x0039);
    EXPECT_EQ(centrifuge.changeMask(actualGroup), 0x0001);
}

TEST(VelocorSimulation, PanelTexts)
{
    using Texts = std::array<QString, 5>;
    TZentrifuge centrifuge = centrifugeAt5();
    // While off, all five panel texts are empty.
    EXPECT_EQ(centrifuge.BuildPanelTexts(), Texts{});
    centrifuge.switchOnOff();
    // The texts are acceleration profile, braking profile, speed, time and temperature. With the
    // lid open, the speed reads "OPEN" and the temperature "--".
    EXPECT_EQ(centrifuge.BuildPanelTexts(), (Texts{"8", "4", "OPEN", "0:00", "--"}));
    centrifuge.closeLid();
    EXPECT_EQ(centrifuge.BuildPanelTexts(), (Texts{"8", "4", "0000", "0:00", "20"}));
    centrifuge.chooseSpeedDisplay(pRcfValue);
    // When showing RCF at standstill, the speed panel reads "----".
    EXPECT_EQ(centrifuge.BuildPanelTexts()[2], "----");
    centrifuge.chooseSpeedDisplay(pRevolutions);
    centrifuge.beginSetpoints();
    // In setpoint mode the panels show the set values: 1100, and the time 2 as "0:02".
    EXPECT_EQ(centrifuge.BuildPanelTexts(), (Texts{"8", "4", "1100", "0:02", "20"}));
    centrifuge.enterSetpoint(pCentrifugationTime, QStringLiteral("0"));
    centrifuge.enterSetpoint(pTemperature, QStringLiteral("-5"));
    // A time of 0 shows "hld", and -5 is padded to "-05".
    EXPECT_EQ(centrifuge.BuildPanelTexts(), (Texts{"8", "4", "1100", "hld", "-05"}));
}

TEST(VelocorSimulation, RunTimeFormat)
{
    // Below 600, a value prints as v / 60, a colon and v % 60 in two digits (61 gives "1:01").
    // From 600 on, the text stays four characters wide, so one digit follows the colon: 600 gives
    // "10:0", and 615 and 625 both give "10:2".
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"},   {2, "0:02"},   {59, "0:59"},  {61, "1:01"},   {599, "9:59"},
        {600, "10:0"}, {615, "10:2"}, {625, "10:2"}, {5940, "99:0"},
    };
    const TZentrifuge centrifuge;
    for (const auto& [value, text] : cases)
        EXPECT_EQ(centrifuge.FormatRunTime(value), QString::fromLatin1(text)) << value;
}

// The speed curves are continuous and monotone, and a higher profile number is harder.
TEST(VelocorProfiles, CurvesAreContinuousAndMonotone)
{
    // Each segment gives speed = slope × time + offset and holds until its timeBound or
    // speedBound. check walks the segments, carrying the end time and speed of the last one.
    const auto check = [](const tProfil& curve, float startSpeed, int direction) {
        float time = 0;
        float speed = startSpeed;
        int used = 0;
        for (const tProfilSegment& s : curve) {
            if (s.slope == 0) {
                EXPECT_EQ(s.speedBound + s.timeBound + s.offset, 0) << "unused segments are zero";
                continue;
            }
            // The pointer difference is this segment's index, so a used segment after an unused
            // one fails.
            EXPECT_EQ(used, &s - curve.data()) << "used segments come first";
            ++used;
            EXPECT_GT(s.slope * direction, 0);
            // A used segment must start within 2 rpm of where the previous one ended.
            EXPECT_NEAR(s.slope * time + s.offset, speed, 2.0) << "segment " << used << " starts apart";
            EXPECT_GT(s.timeBound, time);
            EXPECT_GT((s.speedBound - speed) * direction, 0);
            time = s.timeBound;
            speed = s.slope * time + s.offset;
            // A time bound of 99999 or more marks the open-ended last segment. Only bounded
            // segments must end within 3.5 rpm of their speed bound.
            if (time < 99999) {
                EXPECT_NEAR(speed, s.speedBound, 3.5) << "segment " << used << " ends apart";
            }
        }
        EXPECT_GE(time, 99999);
        EXPECT_GE(used, 2);
    };
    // timeTo takes the first segment whose speed bound reaches the target and solves t = (speed -
    // offset) / slope. If none does, it returns 1e9.
    const auto timeTo = [](const tProfil& curve, float speed) {
        for (const tProfilSegment& s : curve) {
            if ((s.slope > 0 && s.speedBound >= speed) || (s.slope < 0 && s.speedBound <= speed))
                return (speed - s.offset) / s.slope;
        }
        return 1e9f;
    };
    for (int n = 0; n < profileCount; ++n) {
        // Profiles are traced as numbered from 1.
        SCOPED_TRACE(n + 1);
        check(Beschleunigungsprofile[n], 0, +1);
        check(Bremsprofile[n], 5500, -1);
        // Every braking curve begins with the same slope, -2.667.
        EXPECT_EQ(Bremsprofile[n][0].slope, -2.667f);
        if (n > 0) {
            // A higher profile reaches 1000 rpm sooner and stands still sooner.
            EXPECT_LT(timeTo(Beschleunigungsprofile[n], 1000), timeTo(Beschleunigungsprofile[n - 1], 1000));
            EXPECT_LT(timeTo(Bremsprofile[n], 0), timeTo(Bremsprofile[n - 1], 0));
        }
        // All end with 4 rpm per tenth of a second above about 1000 rpm.
        EXPECT_FLOAT_EQ(timeTo(Beschleunigungsprofile[n], 1500) - timeTo(Beschleunigungsprofile[n], 1100),
                        100);
    }
}
