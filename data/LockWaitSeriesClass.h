#pragma once

#include "data/LockRefusalWatchClass.h"

#include <QScopeGuard>

// How long the program waits for a lock that another connection holds on the database.  An
// owner is whatever counts the statements that such a lock refused (TLockRefusalWatch) and
// sets how long its statements wait for it (getLockWait(), setLockWait()): the database
// handler or the run manager over it.

// For callers that must not stall (the poll, the network tick, the access history's entries):
// while it lives, the statements of the owner wait that many ms for a lock that another
// connection holds on the database (0: they fail at once); afterwards they wait as before
// it, so that a scope within another leaves the outer one's choice in force.
template <class TOwner>
class TLockWaitScope
{
public:
    TLockWaitScope(TOwner& owner, int waitMs) : owner(owner), waitBefore(owner.getLockWait())
    {
        owner.setLockWait(waitMs);
    }
    ~TLockWaitScope() { owner.setLockWait(waitBefore); }
    TLockWaitScope(const TLockWaitScope&) = delete;
    TLockWaitScope& operator=(const TLockWaitScope&) = delete;

private:
    TOwner& owner;
    const int waitBefore;
};

// For the steps of one action that another connection's lock may hold up (a start's lookups,
// an import's stores, a clean-up's removals, a poll cycle's stores): the first step waits as
// long as given, and once a step was refused, the others do not wait, since whatever held
// the lock then holds it for them too.  So the action costs one wait, however many steps it
// has.
template <class TOwner>
class TLockWaitSeries
{
public:
    TLockWaitSeries(TOwner& owner, int firstWaitMs) : owner(owner), waitMs(firstWaitMs) {}

    // Runs the step under the series' wait and gives what it gave.
    template <class TStep>
    auto operator()(TStep&& step)
    {
        const TLockWaitScope<TOwner> wait(owner, waitMs);
        const TLockRefusalWatch<TOwner> lock(owner);
        const auto noteRefusal = qScopeGuard([&] {
            lastRefused = lock.refused();
            if (lastRefused)
                waitMs = 0;
        });
        return step();
    }
    // Whether another connection's lock refused something in the last step.
    bool wasLastRefused() const { return lastRefused; }

private:
    TOwner& owner;
    int waitMs;
    bool lastRefused = false;
};
