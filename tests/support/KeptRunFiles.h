#pragma once

#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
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

// Files that anyone with access to the data folder may put among the kept runs: named as kept
// runs of the centrifuges at bus addresses from 10 on are, holding no run.  Their names, none
// when one could not be written.
inline QStringList plantKeptRunLookalikes(const QString& folder, int count = 30)
{
    QStringList names;
    for (int address = 10; address < 10 + count; ++address) {
        const QString name = QStringLiteral("F%1D20261216100000-01.run").arg(address, 4, 10, QLatin1Char('0'));
        QFile planted(folder + name);
        if (!QDir().mkpath(folder) || !planted.open(QIODevice::WriteOnly) || planted.write("kein Lauf") != 9)
            return {};
        names << name;
    }
    return names;
}
