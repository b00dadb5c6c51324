#pragma once

#include "data/ConfigurationHandlerClass.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QSysInfo>

// Where the program keeps the fieldbus runs it could not store yet: beside the database in
// the data folder, in a folder of each installation's own.  Without the program objects, so
// that a test also looks after the program has ended.
inline QString sharedKeptRunFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("KeptRuns/");
}

// This computer's installation's.
inline QString keptRunFolder(const QString& dataFolder)
{
    return sharedKeptRunFolder(dataFolder) +
           TConfigurationHandler::installationIdOf(QSysInfo::machineHostName()) + u'/';
}

inline QStringList keptFiles(const QString& dataFolder)
{
    return QDir(keptRunFolder(dataFolder)).entryList(QDir::Files);
}
