/*
 * Builds, inside a temporary folder, a program folder (bin/), a common data folder (share/) with a
 * local data folder below it, and a registry file. Over them it creates a TRegistryHandler and a
 * TConfigurationHandler driven by a fake clock. startWithRegistry can rebuild both from an edited
 * copy of the default registry template.
 */
#pragma once

#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "tests/support/CollectedErrors.h"
#include "tests/support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A program folder, a common data folder and a registry in a temporary folder, and the
// configuration handler over them.
class ConfigHandlerTest : public ::testing::Test
{
protected:
    // Folder paths end in a slash because callers add file names to them directly.
    QString programDir() const { return dir.filePath("bin") + u'/'; }
    QString commonData() const { return dir.filePath("share") + u'/'; }
    QString localData() const { return commonData() + "Quorlane Plus/"; }

    static void writeFile(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(content);
    }

    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        // A missing file reads as "<missing>", so it cannot compare equal to a file that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The installation's default registry with text replaced, read by a fresh registry.
    void startWithRegistry(const QString& from = QString(), const QString& to = QString())
    {
        // Copies the template into the program folder's DefaultData, after an optional text
        // replacement, and deletes config.reg first so the new registry handler starts without the
        // previous file.
        QFile source(QStringLiteral(QUORLANE_SOURCE_DIR "/data/template/DefaultRegistry.reg"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(source.readAll());
        if (!from.isEmpty())
            text.replace(from, to);
        writeFile(programDir() + "DefaultData/DefaultRegistry.reg", text.toUtf8());
        QFile::remove(dir.filePath("config.reg"));
        // The old handler was built over the registry about to be replaced, so it is destroyed
        // first.
        handler.reset();
        registry =
            std::make_unique<TRegistryHandler>(TProgramFolder(programDir()), dir.filePath("config.reg"));
        ASSERT_TRUE(registry->loadRegistrySettings());
        handler = std::make_unique<TConfigurationHandler>(TProgramFolder(programDir()), *registry,
                                                          commonData(), clock);
    }

    void SetUp() override
    {
        QDir().mkpath(commonData());
        startWithRegistry();
    }

    // A local data folder holding a configuration file and a database file.
    void createLocalData()
    {
        TProgramConfiguration defaults;
        QDir().mkpath(localData());
        // The local folder gets a saved default configuration, which storedConfiguration and the
        // handler's saves then use.
        defaults.saveToFile(localData() + "Quorlane.config");
        writeFile(localData() + "Quorlane.data", "database");
    }

    QTemporaryDir dir;
    TFakeClock clock;
    std::unique_ptr<TRegistryHandler> registry;
    // Declared last, so it is destroyed before the registry and the clock it was built over.
    std::unique_ptr<TConfigurationHandler> handler;
};
