#pragma once

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "tests/support/CollectedErrors.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/ProgramObjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A program folder with the build's installation data, help pages and pictures, a registry
// file and a common data folder, all in a temporary folder, and the program's single
// objects on them: a user's first start, until the test changes something.
class TBootFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"DefaultData", "Help", "Pictures"})
            ASSERT_NO_FATAL_FAILURE(copyFromBuild(sub));
        QDir().mkpath(commonData());
        createObjects();
    }

    void TearDown() override { releaseProgramObjects(); }

    // A fresh start on the same files.
    void createObjects()
    {
        createProgramObjects(TProgramFolder(programFolder()), registryFile(), commonData());
    }

    QString programFolder() const { return dir.filePath(QStringLiteral("bin/")); }
    QString registryFile() const { return dir.filePath(QStringLiteral("config/Kestrova/Quorlane Plus.reg")); }
    QString commonData() const { return dir.filePath(QStringLiteral("share/")); }
    QString dataFolder() const { return commonData() + QStringLiteral("Quorlane Plus/"); }
    QString configFile() const { return dataFolder() + QStringLiteral("Quorlane.config"); }
    QString databaseFile() const { return dataFolder() + QStringLiteral("Quorlane.data"); }

    // The first start's pass, with the data folder created from the installation data as
    // the user's Yes would.
    void installDataFolder()
    {
        BootManager->executeBootSequence();
        ASSERT_EQ(collectedErrorCodes(), std::vector<int>{90001});
        ASSERT_TRUE(BootManager->createLocalDataDirectory());
        BootManager->executeBootSequence();
        ASSERT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
    }

    // An installed data folder and registry, and a new start on them.
    void restartInstalled()
    {
        installDataFolder();
        createObjects();
    }

    // Writes the configuration file with the barcode settings changed.
    void configureBarcodes(const TBarcodeConfig& codes)
    {
        TProgramConfiguration configuration;
        configuration.loadFromFile(configFile());
        configuration.barcodeConfig = codes;
        configuration.saveToFile(configFile());
    }

    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        file.write(content);
    }

    // A folder of the build's program folder, copied into the test's.
    void copyFromBuild(const char* sub)
    {
        const QDir source(QStringLiteral(QUORLANE_BIN_DIR "/") + QLatin1String(sub));
        ASSERT_TRUE(QDir().mkpath(programFolder() + QLatin1String(sub)));
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), programFolder() + sub + u'/' + name))
                << sub << '/' << name.toStdString();
    }

    // Runs the walk over what the stages collected, on the real boot manager.
    bool walk() { return TBootErrorWalk(*BootManager).run(); }

    QTemporaryDir dir;
    TScriptedMessageBoxes boxes;
};
