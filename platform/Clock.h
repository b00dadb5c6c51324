#pragma once

#include "platform/DayCountDateTime.h"

// Time reaches the code through this seam, so that lock-outs, timers and the poll grid
// are tested without waiting.
class TClock
{
public:
    virtual ~TClock() = default;
    virtual TDateTime now() const = 0;
    // Monotonic milliseconds for intervals; unrelated to now().
    virtual qint64 elapsedMs() const = 0;
};

class TSystemClock : public TClock
{
public:
    TDateTime now() const override;
    qint64 elapsedMs() const override;
};

TClock& systemClock();
