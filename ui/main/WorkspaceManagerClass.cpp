#include "ui/main/WorkspaceManagerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/SqliteConnectionClass.h"
#include "platform/DayCountDateTime.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

// The rows of every table the file has (-1 for a table it lacks), in table order; none
// when the file cannot be read.
std::optional<std::vector<qint64>> tableRowCounts(TSqliteConnection& database)
{
    std::vector<qint64> counts;
    for (int i = 0; i < databaseTableCount; ++i) {
        const QString name = tableName(DatabaseTable(i));
        bool exists = false;
        if (!database.tableExists(name, exists))
            return std::nullopt;
        TResultTable rows;
        // The name is one of the program's own table names, never outside input.
        if (exists && !database.query(QStringLiteral("SELECT COUNT(*) AS N FROM ") + name, {}, rows))
            return std::nullopt;
        counts.push_back(exists ? rows.fieldAsInteger("N") : -1);
    }
    return counts;
}

bool isWhole(TSqliteConnection& database)
{
    TResultTable check;
    return database.query(QStringLiteral("PRAGMA integrity_check"), {}, check) && check.rowCount() == 1 &&
           check.fieldAsString("integrity_check") == QStringLiteral("ok");
}

QString withoutTrailingSlash(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

bool TWorkspaceManager::isInsideLocalData(const QString& localDataFolder, const QString& chosenFolder)
{
    return chosenFolder.toUpper().contains(localDataFolder.toUpper());
}

QString TWorkspaceManager::databaseIn(const QString& folder) const
{
    return QDir(folder).filePath(QFileInfo(folders.getDatabaseFileName()).fileName());
}

bool TWorkspaceManager::verifyLocalCopy(const QString& workspaceFolder) const
{
    TSqliteConnection copy;
    TSqliteConnection original;
    if (!copy.open(databaseIn(folders.getLocalDataDirectory()), TSqliteConnection::OpenMode::ReadOnly) ||
        !original.open(databaseIn(workspaceFolder), TSqliteConnection::OpenMode::ReadOnly) || !isWhole(copy))
        return false;
    const std::optional<std::vector<qint64>> copied = tableRowCounts(copy);
    return copied && copied == tableRowCounts(original);
}

QString TWorkspaceManager::freeBackupFolder(const QString& workspaceFolder) const
{
    const QString base = withoutTrailingSlash(workspaceFolder) + QStringLiteral("_Sicherung_") +
                         formatDateTime(u"yyyymmdd", clock.now());
    QString folder = base;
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
        moved = QDir().mkpath(QFileInfo(target).path()) && QDir().rename(source, target) && moved;
    }
    return moved;
}
