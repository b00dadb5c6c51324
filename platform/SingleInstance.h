#pragma once

#include "platform/LocalMessenger.h"

#include <QString>

// Keeps a second instance of a program from running in the same log-on session: a lock
// held by the kernel on a file in the user's runtime folder.  The kernel lets go of it
// when its owner ends, however it ends, so a crashed instance leaves nothing stale; and
// no disk write stands between the start and the first window.
class TSingleInstance
{
public:
    explicit TSingleInstance(const QString& programName);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True for the only instance: the lock is held until this object is destroyed.
    bool tryAcquire();
    QString lockFileName() const { return fileName; }

    // The holder of the lock writes where a second start reaches it into the lock file;
    // a second start reads it there (0 when the holder has written nothing yet).
    bool publishMessenger(MessageHandle handle);
    MessageHandle publishedMessenger() const;

private:
    QString fileName;
    int descriptor = -1;
};
