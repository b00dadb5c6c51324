#pragma once

#include <QDeadlineTimer>
#include <functional>

// Runs the event loop of the calling thread until `done` holds or the deadline passes,
// so that timers and message handlers keep running while a program waits for a partner.
// Handlers may therefore be re-entered during the wait. Returns whether `done` held.
// `done` is tested after every batch of events: it must change only through events of
// this thread (a timer, a delivered message), or the wait sleeps until the deadline.
bool pumpEventsUntil(const std::function<bool()>& done, QDeadlineTimer deadline = QDeadlineTimer::Forever);
