/*
 * Runs this thread's event loop in blocking batches until the condition holds, and returns false
 * once the deadline expires first.
 */
#include "platform/EventWait.h"

#include <QEventLoop>
#include <QTimer>

bool pumpEventsUntil(const std::function<bool()>& done, QDeadlineTimer deadline)
{
    // The deadline must wake the loop even when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Re-armed only after it has fired, so later batches of events do not keep restarting it.
        if (!deadline.isForever() && !wake.isActive())
            wake.start(std::chrono::milliseconds(deadline.remainingTime()));
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
