#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString lockFileIn(const QString& programName)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(programName + QStringLiteral(".lock"));
}

} // namespace

TSingleInstance::TSingleInstance(const QString& programName) : fileName(lockFileIn(programName)) {}

TSingleInstance::~TSingleInstance()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool TSingleInstance::tryAcquire()
{
    if (descriptor >= 0)
        return true;
    const int candidate = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (candidate < 0)
        return false;
    // Each object opens the file on its own: a second object in the same process is
    // refused as a second process would be.
    if (::flock(candidate, LOCK_EX | LOCK_NB) != 0) {
        ::close(candidate);
        return false;
    }
    descriptor = candidate;
    return true;
}

bool TSingleInstance::publishMessenger(MessageHandle handle)
{
    if (descriptor < 0)
        return false;
    const QByteArray text = QByteArray::number(handle);
    return ::ftruncate(descriptor, 0) == 0 &&
           ::pwrite(descriptor, text.constData(), size_t(text.size()), 0) == text.size();
}

MessageHandle TSingleInstance::publishedMessenger() const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A handle is at most ten digits; anything else in the file is no handle.
    bool ok = false;
    const MessageHandle handle = file.read(16).trimmed().toUInt(&ok);
    return ok ? handle : 0;
}
