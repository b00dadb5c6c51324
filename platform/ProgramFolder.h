#pragma once

#include <QString>

// The program folder (the folder of the executables) and what the installation puts
// beside them.  Folder names end with '/'.
class TProgramFolder
{
public:
    explicit TProgramFolder(const QString& directory);
    static TProgramFolder ofRunningProgram();

    QString directory() const { return folder; }
    // The main program's executable; the language override is stored under its name.
    QString programFileName() const;
    QString profilesDirectory() const;
    QString helpDirectory() const;
    // The configuration window's picture of a run's process flow.
    QString processFlowPictureFileName() const;
    QString installationDataDirectory() const;
    QString defaultRegistryFileName() const;
    QString defaultConfigurationFileName() const;
    QString defaultDatabaseFileName() const;

private:
    QString folder;
};

// A folder path with exactly one trailing '/' (empty stays empty).
QString withTrailingSlash(const QString& folder);

