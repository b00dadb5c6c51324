#include "comm/Sleeper.h"

#include "platform/EventWait.h"

TSleeper::TSleeper()
{
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, [this] { TimerTick(); });
}

void TSleeper::Delay(int ms)
{
    if (ms != Interval())
        setInterval(ms);
    WaitInterval();
}

void TSleeper::WaitInterval()
{
    // A timer without a positive interval would never end the wait.
    if (Interval() <= 0)
        return;
    elapsed = false;
    if (!timer.isActive())
        timer.start();
    pumpEventsUntil([this] { return elapsed; });
    timer.stop();
}
