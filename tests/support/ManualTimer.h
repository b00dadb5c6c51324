#pragma once

#include "platform/OneShotTimer.h"

// A timer that expires only when the test says so.
class TManualTimer final : public TOneShotTimer
{
public:
    void start(int ms) override
    {
        active = true;
        interval = ms;
        ++starts;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    // Its time has passed.
    void fire()
    {
        if (!active)
            return;
        active = false;
        if (OnTimer)
            OnTimer();
    }

    int interval = 0;
    int starts = 0;

private:
    bool active = false;
};
