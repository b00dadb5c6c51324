#pragma once

#include "platform/LocalMessenger.h"
#include "platform/SingleInstance.h"

#include <functional>
#include <memory>

// One instance of the program per log-on session, and the way a second start reaches the
// one that runs: the running instance listens on a messenger of its own, whose handle it
// leaves in the lock file; a second start asks it there to come to the front.
class TRunningInstance
{
public:
    explicit TRunningInstance(const QString& programName);
    ~TRunningInstance();
    TRunningInstance(const TRunningInstance&) = delete;
    TRunningInstance& operator=(const TRunningInstance&) = delete;

    // True for the only instance, which from now on hands a second start's request to
    // `bringToFront` (on this thread).
    bool tryAcquire(std::function<void()> bringToFront);
    // A second start: asks the running instance to come to the front; false when it could
    // not be reached.
    bool askRunningInstanceToShow() const;

private:
    TSingleInstance lock;
    std::unique_ptr<LocalMessenger> messenger;
};
