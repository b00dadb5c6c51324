#pragma once

#include <QtGlobal>

// Whether another connection's lock refused one of the owner's statements while it lives:
// what was refused so says nothing about what the file holds, and is worth asking again once
// the other program lets go.  Every question of that kind is asked through it.  The owner is
// whatever counts the statements that such a lock refused (getLockRefusals()): the database
// handler, the run manager over it, or the setup manager's read outcomes.
template <class TOwner>
class TLockRefusalWatch
{
public:
    explicit TLockRefusalWatch(const TOwner& owner) : owner(&owner), refusalsBefore(owner.getLockRefusals())
    {}
    bool refused() const { return owner->getLockRefusals() != refusalsBefore; }

private:
    const TOwner* owner;
    qint64 refusalsBefore;
};
