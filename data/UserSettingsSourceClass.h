#pragma once

#include "data/ProgramConfigurationClass.h"

#include <QChar>

// What the user manager reads from the program configuration and the one change it makes
// to it.  The program body answers from the configuration handler; tests set values
// directly.
class TUserSettingsSource
{
public:
    virtual ~TUserSettingsSource() = default;

    virtual TUserAccessConfig getUserAccessConfig() const = 0;
    virtual TUserImportConfig getUserImportConfig() const = 0;
    // The separator of the user CSV file.
    virtual QChar getListSeparator() const = 0;
    // Switches the automatic user import off and saves the configuration.
    virtual void deactivateUserImport() = 0;
};
