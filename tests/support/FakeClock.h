/*
 * A test clock whose wall time and elapsed count change only when the test calls set or advance;
 * advancing moves both, while set moves only the wall time.
 */
#pragma once

#include "platform/Clock.h"

// A clock that moves only when the test says so.
class TFakeClock : public TClock
{
public:
    explicit TFakeClock(TDateTime start = encodeDateTime(2024, 3, 5, 8, 0, 0)) : current(start) {}

    TDateTime now() const override { return current; }
    qint64 elapsedMs() const override { return elapsed; }

    void set(TDateTime value) { current = value; }
    void advanceMs(qint64 ms)
    {
        current += ms / msecsPerDay;
        elapsed += ms;
    }
    // The qint64 cast drops fractions of a millisecond, so 0.0015 s advances 1 ms.
    void advanceSeconds(double s) { advanceMs(qint64(s * 1000)); }
    void advanceMinutes(double m) { advanceSeconds(m * 60); }

private:
    TDateTime current;
    qint64 elapsed = 0;
};
