#pragma once

#include "data/ConfigurationHandlerClass.h"
#include "platform/ProgramFolder.h"
#include "platform/RegistryStore.h"

#include <QString>

// Creates the program-wide single objects behind their globals, in the order in which
// they depend on each other, and connects the configuration handler's follow-ups.  The
// locations default to the user's; tests pass folders of their own.
void createProgramObjects(
    const TProgramFolder& programFolder,
    const QString& registryFileName = TRegistryStore::userStoreFileName(),
    const QString& commonAppDataFolder = TConfigurationHandler::getCommonAppDataFolder());

class TRunProcessingWarningDisplay;

// The warning that runs could not be stored, one of the windows made with the single
// objects; nullptr while they do not exist.
TRunProcessingWarningDisplay* runProcessingWarningDisplay();

// What the main window's close handler releases; the error collector and the text
// handlers stay until the process ends.  Safe to call more than once.
void releaseProgramObjects();
