#pragma once

#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"

#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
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

// A kept file is a line with its seal, then the run as a JSON object.  The seal is the
// fingerprint, made with the database's key as rows are signed, over this prefix and the
// run; a test that seals a file of its own stands for a program that holds the key.
inline const QByteArray keptRunSealPrefix = QByteArrayLiteral("Quorlane kept run\n");

inline QJsonObject keptRunOf(const QByteArray& content)
{
    return QJsonDocument::fromJson(content.mid(content.indexOf('\n') + 1)).object();
}

// Needs the program objects.
inline QByteArray sealedKeptRun(const QJsonObject& kept)
{
    const QByteArray body = QJsonDocument(kept).toJson(QJsonDocument::Compact);
    return RunManager->sealOf(keptRunSealPrefix + body).toLatin1() + '\n' + body;
}
