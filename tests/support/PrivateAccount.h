#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>

// A private account below a folder of the test's: the XDG folders that the programs keep
// their settings and data in, so that nothing touches the user's files or another test's.

// Where the account below `home` keeps the XDG folder of that variable.
inline QString xdgFolder(const QString& home, const char* variable)
{
    return home + u'/' + QString::fromLatin1(variable).toLower();
}

// Makes the account's XDG folders, open to their owner only, and hands each to `use` with
// its variable's name.
inline void makeXdgFolders(const QString& home,
                           const std::function<void(const char* variable, const QString& folder)>& use)
{
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        const QString folder = xdgFolder(home, variable);
        QDir().mkpath(folder);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        use(variable, folder);
    }
}
