#pragma once

#include "tests/support/VelocorTestKit.h"

#include "comm/LegacyDataProcessing.h"

#include <gtest/gtest.h>
#include <vector>

// A run of the virtual Velocor as the poll sees it: the run tick every 500 ms, and in the
// steps of a run a status and speed page only every fifth 2000 ms cycle, that is every 20th
// tick.  The samples of each phase are taken as the run cycle takes them: acceleration from
// the poll that sees the run start until the one that sees the speed within 5 rpm of the
// product's (which takes none), braking from the poll that sees the run end until the one
// that sees standstill (which takes none).
struct TSpeedSample
{
    quint16 speed = 0;
    quint16 timeStamp = 0;
};

struct TSimulatedRun
{
    int accelerationProfile = 1;
    int brakingProfile = 1;
    int speed = 1100;
    int minutes = 2;
    // Ticks from the start key to the first poll, 1 to 20.
    int firstPollTick = 1;

    std::vector<TSpeedSample> acceleration;
    std::vector<TSpeedSample> braking;
    // Seconds the centrifuge took, by its own ticks.
    double accelerationSeconds = 0;
    double brakingSeconds = 0;

    void run()
    {
        Velocor::TZentrifuge centrifuge = readyCentrifuge();
        enterSetValues(centrifuge);
        centrifuge.startStop();
        enum class Step
        {
            Started,
            Accelerating,
            Holding,
            Braking,
            Stopped
        } step = Step::Started;
        int ticksToPoll = firstPollTick;
        for (int tick = 1; step != Step::Stopped && tick < maxTicks; ++tick) {
            const Velocor::TState before = centrifuge.state();
            centrifuge.TimerTimer();
            noteStateChange(before, centrifuge.state(), tick);
            if (--ticksToPoll > 0)
                continue;
            ticksToPoll = ticksPerPoll;
            const TSpeedSample sample = readSpeedPage(centrifuge);
            const bool runActive = centrifuge.statusWord1() & Velocor::sfStopLed;
            switch (step) {
            case Step::Started:
                if (sample.speed > 0 && runActive) {
                    step = Step::Accelerating;
                    acceleration.push_back(sample);
                }
                break;
            case Step::Accelerating:
                if (sample.speed >= speed - 5 || !runActive)
                    step = Step::Holding;
                else
                    acceleration.push_back(sample);
                break;
            case Step::Holding:
                if (!runActive) {
                    step = Step::Braking;
                    braking.push_back(sample);
                }
                break;
            case Step::Braking:
                if (sample.speed == 0)
                    step = Step::Stopped;
                else
                    braking.push_back(sample);
                break;
            case Step::Stopped:
                break;
            }
        }
        ASSERT_EQ(int(step), int(Step::Stopped)) << "the run did not end";
    }

private:
    static constexpr int ticksPerPoll = 20;
    static constexpr int maxTicks = 20000;
    static constexpr double secondsPerTick = 0.5;

    void enterSetValues(Velocor::TZentrifuge& centrifuge) const
    {
        centrifuge.beginSetpoints();
        for (const auto& [parameter, value] : {std::pair{Velocor::pAccelerationProfile, accelerationProfile},
                                               {Velocor::pBrakingProfile, brakingProfile},
                                               {Velocor::pRevolutions, speed},
                                               {Velocor::pCentrifugationTime, minutes}})
            EXPECT_EQ(centrifuge.enterSetpoint(parameter, QString::number(value)), QString());
        centrifuge.enterSetpoints();
    }

    void noteStateChange(Velocor::TState before, Velocor::TState after, int tick)
    {
        if (before == Velocor::TState::Accelerating && after != before)
            accelerationSeconds = tick * secondsPerTick;
        if (before == Velocor::TState::Braking && after != before)
            brakingSeconds = tick * secondsPerTick - brakingStart;
        if (after == Velocor::TState::Braking && before != after)
            brakingStart = tick * secondsPerTick;
    }

    // The speed page as the data units read it.
    static TSpeedSample readSpeedPage(Velocor::TZentrifuge& centrifuge)
    {
        tZentrifugendaten record;
        record.answerText = centrifuge.Wertetelegramm_bearbeiten("002");
        tValuePage page;
        EXPECT_TRUE(decodeValuePage(record, page));
        return {page.value, page.timeStamp};
    }

    double brakingStart = 0;
};

// The samples into the record, from index 1.
inline void setSpeedSamples(tZentrifugendaten& device, const std::vector<TSpeedSample>& samples)
{
    tRunCheckData& checks = device.checks;
    checks.speedSampleCount = quint8(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        checks.speedSamples[i + 1] = samples[i].speed;
        checks.sampleTimeStamps[i + 1] = samples[i].timeStamp;
    }
}
