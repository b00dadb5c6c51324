#include "data/HeldFileClass.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Hidden, and without the suffix of a kept run, so that no start takes it for one.
const QString unfinishedPrefix = QStringLiteral(".kept-");
// The names tried for a new file or one set aside: far more than the kept runs of one
// centrifuge and process start, or the notes that imports under a long lock leave behind
// until the next clean-up, ever come to.
constexpr int maxCounter = 999;

THeldFile::TLock lockFile = ::flock;

bool writeAll(int descriptor, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Up to one byte more than the limit, so that a file that grew since its size was read is
// still told apart.
bool readUpTo(int descriptor, qint64 limit, QByteArray& content)
{
    content.clear();
    char buffer[65536];
    while (content.size() <= limit) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        content.append(buffer, qsizetype(got));
    }
    return true;
}

// Opens an entry of the folder without following a link and without waiting: a pipe or a
// device opens at once, and only a regular file is kept open.  -1 with errno otherwise
// (ELOOP for a link, EINVAL for any other kind).
int openRegularFile(const QString& path, struct stat& status)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        return descriptor;
    ::close(descriptor);
    errno = EINVAL;
    return -1;
}

bool entryExists(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Whether the name still names the file that is open: a program that stored the run
// removes its file while it holds it, and only then lets it go.
bool isStillNamed(const QString& path, const struct stat& opened)
{
    struct stat named {};
    return ::lstat(QFile::encodeName(path).constData(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

} // namespace

QString THeldFile::reasonOf(TOpening opening)
{
    switch (opening) {
    case TOpening::NotAFile:
        return QStringLiteral("keine gewöhnliche Datei");
    case TOpening::TooLarge:
        return QStringLiteral("Datei zu groß");
    case TOpening::NotLockable:
        return QStringLiteral("Datei nicht sperrbar");
    case TOpening::Unreadable:
        return QStringLiteral("Datei nicht lesbar");
    case TOpening::Held:
    case TOpening::HeldElsewhere:
    case TOpening::Gone:
        break;
    }
    return QString();
}

THeldFile::~THeldFile()
{
    release();
}

THeldFile::THeldFile(THeldFile&& other) noexcept
    : filePath(std::move(other.filePath)), descriptor(std::exchange(other.descriptor, -1))
{}

THeldFile& THeldFile::operator=(THeldFile&& other) noexcept
{
    if (this != &other) {
        release();
        filePath = std::move(other.filePath);
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

// Written whole under a hidden name and locked there, then linked under its own name, which
// a link never takes from another file: the name shows only a whole file that is held.
THeldFile::TCreation THeldFile::create(const QString& folder,
                                             const std::function<QString(int counter)>& nameOf,
                                             const QByteArray& content)
{
    release();
    if (!makeSyncedPrivatePath(folder))
        return TCreation::NotWritten;
    QByteArray unfinished = QFile::encodeName(folder + unfinishedPrefix + QStringLiteral("XXXXXX"));
    // Made for the user alone, as every file of the data folder.
    const int written = ::mkostemp(unfinished.data(), O_CLOEXEC);
    if (written < 0)
        return TCreation::NotWritten;
    // Nobody else knows the file yet: its lock fails only where the folder has no locks.
    const bool locked = lockFile(written, LOCK_EX) == 0;
    bool named = false;
    if (locked && writeAll(written, content) && ::fsync(written) == 0) {
        for (int counter = 1; counter <= maxCounter && !named; ++counter) {
            filePath = folder + nameOf(counter);
            if (::link(unfinished.constData(), QFile::encodeName(filePath).constData()) == 0)
                named = true;
            else if (errno != EEXIST)
                break;
        }
    }
    ::unlink(unfinished.constData());
    if (named && !syncFolder(folder)) {
        ::unlink(QFile::encodeName(filePath).constData());
        named = false;
    }
    if (!named) {
        ::close(written);
        filePath.clear();
        return locked ? TCreation::NotWritten : TCreation::NotLockable;
    }
    descriptor = written;
    return TCreation::Created;
}

THeldFile::TOpening THeldFile::open(const QString& path, QByteArray& content)
{
    release();
    content.clear();
    struct stat opened {};
    const int candidate = openRegularFile(path, opened);
    if (candidate < 0) {
        if (errno == ENOENT)
            return TOpening::Gone;
        return errno == ELOOP || errno == EINVAL ? TOpening::NotAFile : TOpening::Unreadable;
    }
    if (lockFile(candidate, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(candidate);
        return elsewhere ? TOpening::HeldElsewhere : TOpening::NotLockable;
    }
    if (!isStillNamed(path, opened)) {
        ::close(candidate);
        return TOpening::Gone;
    }
    descriptor = candidate;
    filePath = path;
    if (opened.st_size > maxSize)
        return TOpening::TooLarge;
    if (!readUpTo(descriptor, maxSize, content))
        return TOpening::Unreadable;
    return content.size() > maxSize ? TOpening::TooLarge : TOpening::Held;
}

void THeldFile::removeUnfinished(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList({unfinishedPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        struct stat opened {};
        const int candidate = openRegularFile(folder + name, opened);
        if (candidate < 0)
            continue;
        if (lockFile(candidate, LOCK_EX | LOCK_NB) == 0 && isStillNamed(folder + name, opened))
            ::unlink(QFile::encodeName(folder + name).constData());
        ::close(candidate);
    }
}

QStringList THeldFile::entriesIn(const QString& folder, const QString& suffix)
{
    QStringList paths;
    for (const QString& name :
         QDir(folder).entryList({u'*' + suffix}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name))
        paths << folder + name;
    return paths;
}

bool THeldFile::remove()
{
    if (!isHeld())
        return false;
    const bool removed = ::unlink(QFile::encodeName(filePath).constData()) == 0;
    // Should the removal not reach the disk, a file back after a power cut holds a run
    // that a start finds stored.
    if (removed)
        syncFolder(QFileInfo(filePath).path());
    release();
    return removed;
}

void THeldFile::installLock(TLock lock)
{
    lockFile = lock ? lock : ::flock;
}

void THeldFile::release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// Beside an earlier file set aside under the same name, never in its place.
QString THeldFile::setAside(const QString& path)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int counter = 2; entryExists(aside) && counter <= maxCounter; ++counter)
        aside = path + QStringLiteral("-%1.damaged").arg(counter);
    if (entryExists(aside) ||
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return path;
    // Should the rename not reach the disk, the next start sets the file aside again.
    syncFolder(QFileInfo(path).path());
    return aside;
}
