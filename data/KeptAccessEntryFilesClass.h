#pragma once

#include "data/AccessHistoryInformationClass.h"
#include "data/FileSealClass.h"
#include "data/HeldFileClass.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TDatabaseHandler;

// The user row that an entry's user id named when the entry was made.  Every installation
// made from one template holds its first users under the same ids, times and names; the
// row's fingerprint, which changes with every change of the row (in place too: a password, a
// PIN, a failed log-on), tells that very row from another file's row under the same id.
struct TKeptUserRow
{
    QString logOnName;
    QString fingerprint;
};

// An access-history entry that the database has not taken yet.
struct TKeptAccessEntry
{
    TAccessHistoryInformation entry;
    // The database file it belongs to, as the database handler names the file open.  Empty
    // for the file that a workspace change opens and has not named yet: the file of the data
    // folder in use at the next open, which is the file a start after a crash opens.
    QString databaseFile;
    // The row its user id named; none for an entry by name, or one whose id named no row of
    // the user list then.
    std::optional<TKeptUserRow> userRow;
    // Held while the entry is kept; none while its file could not be written.
    THeldFile file;
};

// Keeps access-history entries on the disk until the database takes them, each in a file of
// its own in the installation's folder (TConfigurationHandler::getKeptAccessEntryDirectory),
// named after the time it happened.  A file is written whole and synced before it has its
// name, held with its lock while the program keeps the entry (THeldFile), and removed once
// the entry's row is in.  It names the database file the entry belongs to, and carries a seal
// made as rows are signed (TFileSeal): only what this program wrote is ever written into a
// database, and only into the file it names.
class TKeptAccessEntryFiles
{
public:
    explicit TKeptAccessEntryFiles(const TDatabaseHandler& database);

    // Empty: nothing is kept on the disk.
    void setFolder(const QString& folder);

    // Writes the entry's file and holds it, in place of the one it had, which goes once the
    // new one is on the disk; false, with the file it had kept, when it cannot be written.
    bool write(TKeptAccessEntry& kept) const;

    // The entries of the files that no running program holds and that belong to this
    // database file, or to the file a change opened without naming it, in the order they
    // happened, each held.  The files of other database files stay as they are, for a start
    // on theirs; one that cannot be locked or read now stays for the next start.  A file that
    // is not such an entry (not a regular file, too large, not sealed by this program, changed
    // or cut off since, values that no entry has) is set aside: renamed with ".damaged"
    // appended and never read again.  Each of both is told (OnFileTold).
    std::vector<TKeptAccessEntry> takeUp(const QString& databaseFile);

    // A file among the kept ones that was set aside, or that stays unread: where it is now,
    // and why.
    struct TFileNote
    {
        QString place;
        QString reason;
        bool setAside = false;
    };
    std::function<void(const TFileNote& note)> OnFileTold;

private:
    // Held and read; nothing when it is not taken up (told where that is due).
    std::optional<TKeptAccessEntry> takeUpFile(const QString& path, const QString& databaseFile);
    void tell(const QString& path, const QString& reason, bool setAside) const;

    TFileSeal seal;
    QString folder;
};
