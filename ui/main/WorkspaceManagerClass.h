#pragma once

#include "platform/Clock.h"

#include <QString>

class TConfigurationHandler;
class TDatabaseHandler;

// What the workspace window needs beyond the configuration handler's copies, so that
// disconnecting a workspace never loses the only copy of the data: a check that the local
// copy of the database is whole and holds what the workspace's holds, and a move of the
// workspace's system files into a dated backup folder beside the workspace, where they
// stay instead of being deleted.
class TWorkspaceManager
{
public:
    TWorkspaceManager(const TConfigurationHandler& handler, TDatabaseHandler& database,
                      const TClock& time = systemClock())
        : folders(handler), database(database), clock(time)
    {}

    // The chosen folder lies in the local data folder (or is it): its path holds the local
    // data folder's path, compared in upper case.
    static bool isInsideLocalData(const QString& localDataFolder, const QString& chosenFolder);

    // The local data folder's database opens, passes SQLite's integrity check and has the
    // same tables with the same row counts as the workspace's (the database handler reads
    // both).
    bool verifyLocalCopy(const QString& workspaceFolder) const;

    // Moves the configuration file, the database file and the data subfolders that the
    // workspace holds into "<workspace>_Sicherung_yyyymmdd" beside it (with "_2", "_3" ...
    // when that exists); other files and the workspace folder itself stay.  False when
    // something could not be moved (it then stays where it was).  `backupFolder` is the
    // folder used, empty when there was nothing to move.
    bool moveToBackup(const QString& workspaceFolder, QString& backupFolder) const;

private:
    QString freeBackupFolder(const QString& workspaceFolder) const;
    QString databaseIn(const QString& folder) const;

    const TConfigurationHandler& folders;
    TDatabaseHandler& database;
    const TClock& clock;
};
