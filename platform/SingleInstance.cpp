#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString lockFileIn(const QString& programName)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(programName + QStringLiteral(".lock"));
}

} // namespace

TSingleInstance::TSingleInstance(const QString& programName)
    : fileName(lockFileIn(programName)), lock(fileName)
{
    // Only a dead owner makes the lock stale, however long the first instance runs.
    lock.setStaleLockTime(0);
}

bool TSingleInstance::tryAcquire()
{
    return lock.isLocked() || lock.tryLock(0);
}
