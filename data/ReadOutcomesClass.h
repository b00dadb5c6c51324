#pragma once

#include "data/LockRefusalWatchClass.h"

#include <QtGlobal>

// How a manager's reads of the database fared, counted, so that the window that asked can
// tell whether every answer it got since a mark came from the database ("not found"
// included) and whether another connection's lock refused one: a read that failed is never
// an answer to check or store an entry on.
class TReadOutcomes
{
public:
    struct TMark
    {
        qint64 failed = 0;
        TLockRefusalWatch<TReadOutcomes> lock;
    };

    TMark mark() const { return {failed, TLockRefusalWatch(*this)}; }
    bool answeredSince(const TMark& from) const { return failed == from.failed; }
    bool lockRefusedSince(const TMark& from) const { return from.lock.refused(); }

    // One read: whether the database answered it, and whether another connection's lock
    // refused one of its statements.
    void count(bool answered, bool byLock)
    {
        failed += answered ? 0 : 1;
        refusedByLock += byLock ? 1 : 0;
    }
    // The reads so far that another connection's lock refused.
    qint64 getLockRefusals() const { return refusedByLock; }

private:
    qint64 failed = 0;
    qint64 refusedByLock = 0;
};
