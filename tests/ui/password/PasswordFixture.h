#pragma once

#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/ScriptedModalDialogs.h"

// The installed program with its administrator logged on (and "hmeier" as the last user
// typed into the dialog), and the modal windows answered by the test.
class TPasswordFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder()))));
        ASSERT_TRUE(
            UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
        ASSERT_TRUE(RegistryHandler->saveLastUser(QStringLiteral("hmeier")));
    }

    TScriptedModalDialogs dialogs;
};
