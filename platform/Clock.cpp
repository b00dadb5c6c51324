/*
 * Backs the clock seam with the local wall clock and Qt's monotonic timer, through one
 * process-wide instance.
 */
#include "platform/Clock.h"

#include <QDeadlineTimer>

TDateTime TSystemClock::now() const
{
    return fromQDateTime(QDateTime::currentDateTime());
}

qint64 TSystemClock::elapsedMs() const
{
    return QDeadlineTimer::current().deadline();
}

TClock& systemClock()
{
    static TSystemClock clock;
    return clock;
}
