#pragma once

#include "comm/ActualValueFileClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

struct TFieldbusRunLinks;

// Stores the finished runs of the fieldbus road with their actual values, and keeps a run
// that cannot be stored yet (the database refuses it, or its value file cannot be written)
// until a later try stores it: in memory, and in a file of its own beside the database, so
// that neither the end of the program nor a crash loses it; each installation keeps its files
// in a folder of its own, as installations may share a workspace.  A run and its values are
// stored together or kept together: the value file is on the disk before the row that names
// it is committed, the exports follow the store, and the run's own file goes only once the
// row is committed.  A run taken up again at a start is looked for among the stored runs
// first, since a crash may have come between the commit and the removal of its file, and
// value files of it that no stored run names are removed before it is tried.
class TKeptRunStore
{
public:
    // How a store meets a lock that another connection holds on the database.
    enum class TLockWait
    {
        // The boot and the program's end wait for it, as windows do.
        Wait,
        // The poll must keep its grid: the store fails at once, and the next cycle tries again.
        FailAtOnce,
    };

    explicit TKeptRunStore(TFieldbusRunLinks& links);
    TKeptRunStore(const TKeptRunStore&) = delete;
    TKeptRunStore& operator=(const TKeptRunStore&) = delete;

    // Takes the run assembled under the temporary key, with its samples and its centrifuge's
    // bus address, and stores it, or keeps it and warns (once, until no run is kept).  True
    // when it is stored.
    bool storeRun(qint64 key, qint32 busAddress, TActualValueSamples samples, TLockWait wait);
    // Tries every kept run again, oldest first; true when none is left.  After a refusal the
    // rest do not wait for a lock: whatever held the first holds them too.
    bool storeKeptRuns(TLockWait wait);
    // Takes up the runs that an earlier run of the program kept for this installation, then
    // tries every kept run, waiting for a lock; true when none is left.  A file that holds no
    // run it can read is renamed aside, kept for a person, and told.
    bool restoreKeptRuns();

    int getKeptRunCount() const { return int(keptRuns.size()); }
    // Whether every kept run has its file beside the database, so that the end of the program
    // loses none.
    bool areKeptRunsSaved() const;

private:
    enum class TOutcome
    {
        Stored,
        Refused,
        NoValueFile,
    };

    struct TKeptRun
    {
        qint64 key = 0;
        qint32 busAddress = 0;
        TActualValueSamples samples;
        // Beside the database; empty until it could be written.
        QString keptFile;
        // Once written; it stays while the run is kept.
        QString valueFile;
        // Taken up at a start: it may be stored already, and may have left value files.
        bool restored = false;
        // Once tried, a run with its file may have been taken up by another program.
        bool tried = false;
        TOutcome lastOutcome = TOutcome::Stored;
    };

    // Also writes the run's file beside the database where that is still missing, and
    // forgets a run that is stored.
    TOutcome tryStore(TKeptRun& run, TLockWait wait);
    TOutcome storeOnce(TKeptRun& run);
    // For a run that may have been stored since it was kept: false when the database cannot
    // tell whether it is; `stored` when it is.
    bool settleEarlierStore(TKeptRun& run, bool& stored);
    bool writeValueFile(TKeptRun& run);
    void dropValueFile(TKeptRun& run);
    void dropUnnamedValueFile(TKeptRun& run);
    void forget(const TKeptRun& run);
    void reportFailure(const TKeptRun& run);
    QString failureWarning(const TKeptRun& run) const;
    void reportDamagedFiles(const QStringList& paths);
    QStringList keptValueFileNames() const;

    QString writeKeptFile(const TKeptRun& run) const;
    bool readKeptFile(const QString& path, TKeptRun& run);
    void takeOverSharedKeptFiles(const QString& folder) const;
    QString setAside(const QString& path) const;

    TFieldbusRunLinks& links;
    std::vector<TKeptRun> keptRuns;
    // Told once until every kept run is stored.
    bool failureReported = false;
};
