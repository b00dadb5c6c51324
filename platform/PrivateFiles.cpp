#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions privateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// `syncNames`: the name of each folder made is written through to the disk in its parent.
bool makeFolders(const QString& folder, bool syncNames)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makeFolders(parent, syncNames))
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0)
        return errno == EEXIST && QFileInfo(path).isDir();
    // mkdir() leaves out what the umask takes away; the mode is set exactly.
    return ::chmod(name.constData(), 0700) == 0 && (!syncNames || syncFolder(parent));
}

} // namespace

bool makePrivatePath(const QString& folder)
{
    return makeFolders(folder, false);
}

bool makeSyncedPrivatePath(const QString& folder)
{
    return makeFolders(folder, true);
}

bool openPrivate(QFileDevice& file, QIODevice::OpenMode mode)
{
    auto* saveFile = qobject_cast<QSaveFile*>(&file);
    const bool created = saveFile || !QFileInfo::exists(file.fileName());
    if (!file.open(mode))
        return false;
    if (!created || file.setPermissions(privateFileMode))
        return true;
    if (saveFile) {
        saveFile->cancelWriting();
    } else {
        file.close();
        QFile::remove(file.fileName());
    }
    return false;
}

// The explicit flush matters: commit() does not notice when writing out its buffer fails
// (a full disk), and would keep a cut file.
bool savePrivateFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return openPrivate(file, QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.commit();
}

bool syncFile(QFileDevice& file)
{
    return file.flush() && file.handle() >= 0 && ::fsync(file.handle()) == 0;
}

bool syncFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Some file systems (network shares among them) cannot write a folder through at all:
    // that is no refused write, and the folder is as safe as they make it.
    const bool done = ::fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
    return ::close(descriptor) == 0 && done;
}
