#pragma once

#include <QTimer>
#include <functional>

// A one-shot timer behind a seam: the code arms and stops it, and a test fires it by
// hand instead of waiting for it.
class TOneShotTimer
{
public:
    virtual ~TOneShotTimer() = default;

    // Arms the timer anew, also when it is already running.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Runs once per expiry; the timer is idle again when it runs.
    std::function<void()> OnTimer;
};

class TQtOneShotTimer final : public TOneShotTimer
{
public:
    TQtOneShotTimer();

    void start(int ms) override { timer.start(ms); }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }

private:
    QTimer timer;
};
