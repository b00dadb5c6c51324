#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second instance of a program from running in the same log-on session: a lock
// file in the user's runtime folder.  The lock of an instance that died is stale and is
// taken over.
class TSingleInstance
{
public:
    explicit TSingleInstance(const QString& programName);

    // True for the only instance: the lock is held until this object is destroyed.
    bool tryAcquire();
    QString lockFileName() const { return fileName; }

private:
    QString fileName;
    QLockFile lock;
};
