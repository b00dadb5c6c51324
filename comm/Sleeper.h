#pragma once

#include <QTimer>

// A delay that keeps the program's event loop running while it waits, so timers and
// message handlers of the same program run meanwhile.
class TSleeper
{
public:
    TSleeper();

    int Interval() const { return timer.interval(); }
    void setInterval(int ms) { timer.setInterval(ms); }

    void Delay(int ms);
    // Waits one Interval. A wait started while another wait of this sleeper runs shares
    // its timer: the next tick ends both.
    void WaitInterval();

private:
    void TimerTick() { elapsed = true; }

    QTimer timer;
    bool elapsed = false;
};
