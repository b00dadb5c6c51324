#pragma once

#include "data/InstallationSettingsClass.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

// What the build wrote into the installation settings of the program folder it made.
inline TInstallationSettings installedSettings()
{
    TInstallationSettings settings;
    EXPECT_TRUE(
        settings.load(TInstallationSettings::fileName(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)))));
    return settings;
}
