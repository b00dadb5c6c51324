/*
 * A user settings source whose access, import and separator values are public fields the test sets
 * directly; deactivating the import clears only the import's activated flag, leaving its other
 * settings.
 */
#pragma once

#include "data/ProgramConfigurationClass.h"
#include "data/UserSettingsSourceClass.h"

#include <QChar>

// The user manager's settings as the test sets them.
class TTestUserSettings : public TUserSettingsSource
{
public:
    TUserAccessConfig getUserAccessConfig() const override { return access; }
    TUserImportConfig getUserImportConfig() const override { return import; }
    QChar getListSeparator() const override { return separator; }
    void deactivateUserImport() override { import.activated = false; }

    TUserAccessConfig access;
    TUserImportConfig import;
    QChar separator = u';';
};
