#pragma once

// Users who log on at the computer, for tests that need someone logged on or someone to
// give a release.
#include "tests/support/PcUsers.h"

#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

// The installation's first administrator, who holds every right.
inline void logOnAdministrator(const QString& programFolder)
{
    TInstallationSettings settings;
    ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder))));
    ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
}

// A user who may log on here with these rights; the user manager knows them at once.
inline void storeLogOnUser(const QString& logOnName, const QString& password, quint32 privileges)
{
    TUserInformation user = pcUser(logOnName, password, systemClock().now());
    user.PRIVILEGES = privileges;
    ASSERT_TRUE(DatabaseHandler->addUser(user));
    ASSERT_TRUE(UserManager->loadUsers());
}
