#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// A file that stands for a run or an entry while a program works on it, held open with an
// exclusive lock (flock) from before the file has its name until it is removed: a run kept
// until it can be stored (KeptRuns/ beside the database), the note of a run whose value file
// an import wrote and has not stored yet (RunData/RunImport-NN.pending), or an access-history
// entry that the database has not taken yet (TKeptAccessEntryFiles).  Another program leaves
// a held file alone, and takes up only one whose program has ended.
// Whatever else lies in the folder is read as a stranger's: no link is followed, nothing
// but a regular file is read, nothing larger than a kept run can be, and nothing waits.
// A lock or a read that fails for a cause outside the file says nothing against it.
class THeldFile
{
public:
    // Far beyond what a run of 65,536 samples takes.
    static constexpr qint64 maxSize = 16 * 1024 * 1024;

    enum class TOpening
    {
        Held,
        // Another program holds it: it keeps that run.
        HeldElsewhere,
        // Removed since it was listed: its run is stored.
        Gone,
        // A link, a pipe, a device, a folder: nothing a program writes here.
        NotAFile,
        TooLarge,
        // Not now: its lock failed for another cause than another program's (a network
        // share's lock service, ENOLCK), or it could not be opened or read.
        NotLockable,
        Unreadable,
    };

    // What the opening says of the file, in the words a person is told; empty for Held,
    // HeldElsewhere and Gone, which say nothing of it.
    static QString reasonOf(TOpening opening);

    THeldFile() = default;
    ~THeldFile();
    THeldFile(THeldFile&& other) noexcept;
    THeldFile& operator=(THeldFile&& other) noexcept;
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    enum class TCreation
    {
        Created,
        // The folder's locks fail (a network share without a lock service, ENOLCK).
        NotLockable,
        // The folder or the file cannot be written, or every name is taken.
        NotWritten,
    };
    // Writes the content under the first name that `nameOf` gives for a counter from 1 and
    // that is free, and holds it.  The file is on the disk, with its name, once Created;
    // anything else leaves nothing behind.
    [[nodiscard]] TCreation create(const QString& folder, const std::function<QString(int counter)>& nameOf,
                                   const QByteArray& content);
    // Opens the entry and takes its lock, then reads it whole; held only when Held.
    TOpening open(const QString& path, QByteArray& content);
    // Removes what earlier writes that ended halfway (a crash) left in the folder, unless
    // a program still writes it.
    static void removeUnfinished(const QString& folder);
    // Every entry of the folder whose name ends in the suffix, whatever it is, in the order
    // of their names; nothing is waited for.
    static QStringList entriesIn(const QString& folder, const QString& suffix);

    bool isHeld() const { return descriptor >= 0; }
    // Where it is held; empty when it is not.
    QString path() const { return isHeld() ? filePath : QString(); }
    // Removes the file, then lets it go: no other program finds it between the two.
    bool remove();
    // Lets it go as it is, for the next start to take up.
    void release();
    // Renamed so that no start reads it again, for a person to look at; where the rename
    // fails it stays as it is.  The path it has now.
    static QString setAside(const QString& path);

    // How the files are locked: flock(2), unless a test puts in a lock that fails as a
    // network share's lock service can; null puts flock back.
    using TLock = int (*)(int descriptor, int operation);
    static void installLock(TLock lock);

private:
    QString filePath;
    int descriptor = -1;
};
