/*
 * Helps the workspace manager with a chosen workspace folder: whether it lies in the local data
 * folder, whether its database is a whole copy of the local one, and moving its data entries into
 * a free backup folder beside it. That folder is named only when the first entry is found, so it
 * stays empty when there was nothing to move.
 */
#include "ui/main/WorkspaceManagerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "platform/DayCountDateTime.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withoutTrailingSlash(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

bool TWorkspaceManager::isInsideLocalData(const QString& localDataFolder, const QString& chosenFolder)
{
    // A case-insensitive substring test: any chosen path that contains the local data folder's
    // path counts as inside.
    return chosenFolder.toUpper().contains(localDataFolder.toUpper());
}

QString TWorkspaceManager::databaseIn(const QString& folder) const
{
    return QDir(folder).filePath(QFileInfo(folders.getDatabaseFileName()).fileName());
}

bool TWorkspaceManager::verifyLocalCopy(const QString& workspaceFolder) const
{
    return database.isWholeCopy(databaseIn(folders.getLocalDataDirectory()), databaseIn(workspaceFolder));
}

QString TWorkspaceManager::freeBackupFolder(const QString& workspaceFolder) const
{
    const QString base = withoutTrailingSlash(workspaceFolder) + QStringLiteral("_Sicherung_") +
                         formatDateTime(u"yyyymmdd", clock.now());
    QString folder = base;
    // Counts from 2 until a name is free: with the base and base_2 taken, the folder is base_3.
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = base + u'_' + QString::number(n);
    return folder;
}

bool TWorkspaceManager::moveToBackup(const QString& workspaceFolder, QString& backupFolder) const
{
    backupFolder.clear();
    bool moved = true;
    for (const QString& entry : TConfigurationHandler::dataFolderEntries()) {
        const QString source = withoutTrailingSlash(QDir(workspaceFolder).filePath(entry));
        // A subfolder may have gone with its parent already.
        if (!QFileInfo(source).exists() && !QFileInfo(source).isSymLink())
            continue;
        if (backupFolder.isEmpty())
            backupFolder = freeBackupFolder(workspaceFolder);
        const QString target = withoutTrailingSlash(QDir(backupFolder).filePath(entry));
        // Every entry is still tried after a failure; moved stays false once any mkpath or rename
        // has failed.
        moved = QDir().mkpath(QFileInfo(target).path()) && QDir().rename(source, target) && moved;
    }
    return moved;
}
