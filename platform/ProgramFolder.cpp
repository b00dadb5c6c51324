/*
 * Builds installation paths by appending fixed relative names to one folder, which the constructor
 * normalizes once.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString withTrailingSlash(const QString& folder)
{
    // An empty folder stays empty, so every path built from it is relative, for example
    // "Profiles/".
    if (folder.isEmpty())
        return folder;
    // cleanPath drops trailing slashes except on the root, so "/opt/q//" gives "/opt/q/" and "/"
    // stays "/".
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

TProgramFolder::TProgramFolder(const QString& directory) : folder(withTrailingSlash(directory)) {}

TProgramFolder TProgramFolder::ofRunningProgram()
{
    return TProgramFolder(QCoreApplication::applicationDirPath());
}

QString TProgramFolder::programFileName() const
{
    return folder + QStringLiteral("quorlane-plus");
}

QString TProgramFolder::profilesDirectory() const
{
    return folder + QStringLiteral("Profiles/");
}

QString TProgramFolder::helpDirectory() const
{
    return folder + QStringLiteral("Help/");
}

QString TProgramFolder::processFlowPictureFileName() const
{
    return folder + QStringLiteral("Pictures/ProcessFlow.png");
}

QString TProgramFolder::installationDataDirectory() const
{
    return folder + QStringLiteral("DefaultData/");
}

QString TProgramFolder::defaultRegistryFileName() const
{
    // The three default files sit in installationDataDirectory(), so they follow any change to
    // that name.
    return installationDataDirectory() + QStringLiteral("DefaultRegistry.reg");
}

QString TProgramFolder::defaultConfigurationFileName() const
{
    return installationDataDirectory() + QStringLiteral("Quorlane.config");
}

QString TProgramFolder::defaultDatabaseFileName() const
{
    return installationDataDirectory() + QStringLiteral("Quorlane.data");
}

