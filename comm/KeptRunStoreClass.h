#pragma once

#include "comm/ActualValueFileClass.h"
#include "comm/RunStoreWarningClass.h"
#include "data/HeldFileClass.h"
#include "data/LockWaitSeriesClass.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <list>

struct TFieldbusRunLinks;
class TRunManager;

// Stores the finished runs of the fieldbus road with their actual values, and keeps a run
// that cannot be stored yet (the database refuses it, or its value file cannot be written)
// until a later try stores it: in memory, and in a file of its own in the installation's
// folder under KeptRuns/ beside the database, so that neither the end of the program nor a
// crash loses it.
//
// Stored once, with one value file: the value file is on the disk before the row that names
// it is committed, and whether the run is stored already is asked inside the store's own
// write transaction (first store, retry and restore alike), so that of two programs storing
// one run, one stores it and the other finds it and removes the value file it wrote.  The
// exports follow the store, and the run's own file goes only once the pending flags of the
// exports written are: a run that a start finds stored gets the exports its flags still ask
// for, and a flag whose write failed is written again at the next try, not exported again.
//
// A program holds the lock of each kept file while it keeps the run (THeldFile).  A
// start takes up the kept runs of every installation on the workspace that no running
// program holds, and those that versions before the installations' folders left in the
// folder itself, and removes the value files that a crash left only for runs it holds.
// Only files this program wrote are taken up: a kept file carries a seal made as rows are
// signed, and its every value must be one the program records; anything else is set aside
// for a person to look at, told in the warning by its place, and never read again.  A record
// that the run names counts as gone only when the database answered so.  A file whose lock,
// read or lookups fail for another cause is nothing wrong with the file: it stays, and is
// read again at every try.
//
// Another installation's file may hold other records under the ids a run names: a kept file
// names each record by its row (the id, when its entity was created, when the row was written
// and the row it replaced, none of which a write changes in place), and is stored only into
// a file that holds those very rows, older versions included; into any other it is not, but
// set aside and told.  Files of versions before carry no rows and are checked by their ids.
//
// A refusal is told in the warning only when it lasts: when the next poll cycle tries the
// run again, once that try fails too.
class TKeptRunStore
{
public:
    // How a store meets a lock that another connection holds on the database.
    enum class TLockWait
    {
        // As long as windows wait for it.
        Wait,
        // Briefly, for a caller that must not hang.
        Brief,
    };
    // The waits of one action's stores: each run's try and each kept file's check is a step
    // of the series, so that after a refusal by the lock the others do not wait for it.
    using TStoreWaits = TLockWaitSeries<TRunManager>;
    // Well under the poll's 2000 ms grid, and long enough for another program's read to end.
    static constexpr int briefLockWaitMs = 300;

    // Whether a poll cycle tries a refused run again soon.
    enum class TNextTry
    {
        NextCycle,
        // Communication stops: the refusal is told at once.
        None,
    };

    explicit TKeptRunStore(TFieldbusRunLinks& links);
    TKeptRunStore(const TKeptRunStore&) = delete;
    TKeptRunStore& operator=(const TKeptRunStore&) = delete;

    // Takes the run assembled under the temporary key, with its samples and its centrifuge's
    // bus address, and stores it, or keeps it.  True when it is stored.
    [[nodiscard]] bool storeRun(qint64 key, qint32 busAddress, TActualValueSamples samples,
                                TStoreWaits& waits, TNextTry next);
    // Tries every kept run again, in the order they were kept, and reads again the kept files
    // that could not be read or checked before; true when none is left.  After a refusal the
    // rest do not wait for a lock: whatever held the first holds them too.
    [[nodiscard]] bool storeKeptRuns(TLockWait wait);
    // The same as steps of a series that other stores share.
    [[nodiscard]] bool storeKeptRuns(TStoreWaits& waits);
    // Takes up the kept runs that no running program holds, of every installation and of the
    // earlier layout, then tries every kept run, waiting for a lock; true when none is left.
    [[nodiscard]] bool restoreKeptRuns();

    // Before the database is closed for another file, whose rows may carry the ids the kept
    // runs name as other records: a run kept with its file stays in it, in the data folder
    // before, for a start that takes it up, and is let go, as are the files to read again there.
    // A run no file keeps gets one there now if it can; otherwise it stays in memory, never
    // to be stored into another file, and the end of the program asks about it.
    void leaveToTheFileBefore();

    // The runs kept beside the database in use that it has not stored: in memory, and in the
    // kept files of every installation and of the earlier layout that no run in memory holds.
    int countUnstoredRuns() const;
    // Once the database is closed for another file: the files of those runs, there now.
    QStringList listUnstoredFiles() const;
    // A workspace import replaced the file that those files were kept beside: they go beside
    // the database open now and are taken up against it as a start takes up what it finds,
    // so that each is stored where that file holds the rows its run ran with and is otherwise
    // set aside and told.  Until its lists are read from it they wait, told, for the next try.
    void takeUpAgainstTheFileNow(const QStringList& files);

    int getKeptRunCount() const { return int(keptRuns.size() + filesToReadAgain.size()); }
    // Whether every kept run has its file beside the database, so that the end of the program
    // loses none.
    bool areKeptRunsSaved() const;

private:
    enum class TOutcome
    {
        Stored,
        Refused,
        // Its value file could not be written.
        NoValueFile,
        // Its value file was removed or written over before the store.
        ValueFileLost,
    };

    struct TKeptRun
    {
        qint64 key = 0;
        TRunStoreWarning::TRun identity;
        TActualValueSamples samples;
        // Held while the run is kept; none until it could be written.
        THeldFile file;
        // Once written; it stays while the run is kept.
        QString valueFile;
        // Taken up at a start: a crash may have left value files of it.
        bool restored = false;
        // Once stored, or found stored: then only its exports' flags are left to write.
        qint64 storedId = 0;
        bool exported = false;
        // Its entry in the warning, once told, and why its last try failed.
        int warningId = 0;
        QString lastReason;
        // Its last try was refused while the lists were not the open file's: it names records
        // by the ids of the file before.
        bool awaitsLists = false;
        // Kept when the database was closed for another file, without a file of its own.
        bool ofFileBefore = false;
    };

    static int lockWaitMsOf(TLockWait wait);
    [[nodiscard]] TOutcome tryStore(TKeptRun& run);
    [[nodiscard]] TOutcome storeOnce(TKeptRun& run);
    [[nodiscard]] TOutcome settleExports(TKeptRun& run);
    bool removeLeftoverValueFiles(const TKeptRun& run);
    [[nodiscard]] bool writeValueFile(TKeptRun& run);
    void dropValueFile(TKeptRun& run);
    void dropUnnamedValueFile(TKeptRun& run);
    void forget(TKeptRun& run);
    void tellFailure(TKeptRun& run);
    // Why a try failed, for the warning; a refusal by what it collected.
    static QString refusalReason(bool refusedByLock);
    static QString reasonOf(TOutcome outcome, bool refusedByLock);
    QStringList keptValueFileNames() const;

    void writeKeptFile(TKeptRun& run);
    [[nodiscard]] bool storeEveryKeptRun(TStoreWaits& waits);
    // After its try; the next kept run.
    std::list<TKeptRun>::iterator readAgainIfItAwaitsLists(std::list<TKeptRun>::iterator run);
    // A kept file to take up, with its entry in the warning when it has one.
    struct TFileToTakeUp
    {
        QString path;
        int warningId = 0;
    };
    // This installation's folder first, then those of the others, then the earlier layout's.
    QStringList keptRunFolders() const;
    QString moveBesideTheFileNow(const QString& path);
    void takeUpFiles(const std::vector<TFileToTakeUp>& files, TStoreWaits& waits);
    // `warningId`: the warning's entry of a file taken up again, which keeps telling of it.
    void takeUp(const QString& path, int warningId);
    // The warning's entry of the file.
    int readAgainLater(const QString& path, int warningId);
    enum class TReading
    {
        Read,
        // Not a run this program kept: `fault` says why.
        Faulty,
        // A lookup of what the run refers to failed (another connection's lock, an I/O
        // error): the database did not say that a record is gone.
        LookupFailed,
    };
    TReading readKeptRun(const QByteArray& content, TKeptRun& run, QString& fault);
    // `rows`: the rows it names, undefined in a file of a version before.
    bool readBody(const QByteArray& body, TKeptRun& run, QJsonValue* rows = nullptr);
    TReading checkRecords(const TKeptRun& run, const QJsonValue& rows, QString& fault) const;
    void releaseBody(TKeptRun& run);
    QString placeOf(const QString& path) const;
    void setAside(const QString& path, const QString& reason, int warningId);

    TFieldbusRunLinks& links;
    // Stable addresses: a run is kept while others are tried and forgotten.
    std::list<TKeptRun> keptRuns;
    TRunStoreWarning warning;
    int lastWarningId = 0;
    // Of the kept files that other programs held at the start, and of those to read again: no
    // value file of their centrifuges and process starts is removed.
    QStringList heldElsewhere;
    // Files that could not be locked or read, or whose checks a lock refused: read again at
    // every try.
    std::vector<TFileToTakeUp> filesToReadAgain;
    // The files of the runs left at the last close for another file, with their entries in
    // the warning: those not stored, and those a stored run left for its exports' flags.
    std::vector<TFileToTakeUp> leftUnstored;
    QStringList leftStored;
};
