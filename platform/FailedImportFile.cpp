#include "platform/FailedImportFile.h"

#include <QFile>

bool setAsideFailedFile(const QString& fileName)
{
    // A file gone meanwhile costs the older failed file nothing.
    if (!QFile::exists(fileName))
        return true;
    const QString failedName = fileName + QStringLiteral(".fehler");
    QFile::remove(failedName);
    return QFile::rename(fileName, failedName) || !QFile::exists(fileName);
}
