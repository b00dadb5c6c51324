#pragma once

#include "data/ProgramErrorHandlerClass.h"

#include <QString>

// What the walk over the start-up errors asks of the boot: the repairs that a Yes
// allows, running the stages again, and whether the database stage failed only because
// another program holds the file.
class TBootRepairs
{
public:
    virtual ~TBootRepairs() = default;
    virtual void executeBootSequence() = 0;
    virtual void deleteProductKey() = 0;
    virtual bool createLocalDataDirectory() = 0;
    virtual bool restoreDefaultConfiguration() = 0;
    virtual bool restoreDefaultDatabase() = 0;
    // The upgrade refuses to run without a backup, and signs the rows anew itself.
    virtual bool backupDatabase() = 0;
    virtual bool updateDatabase() = 0;
    virtual QString workspacePath() const = 0;
    // Another program's lock refused the last run of the database stage: its code then says
    // nothing about the file, and a start in a moment may open it.
    virtual bool isDatabaseHeldElsewhere() const = 0;
};

// Walks the collected start-up errors in the order of collection, shows each by its code
// range, repairs what the user allows and reruns the stages, until the boot succeeds or
// has to end.
class TBootErrorWalk
{
public:
    explicit TBootErrorWalk(TBootRepairs& repairs) : repairs(repairs) {}

    // False when the program has to end; the closing message has then been shown.
    bool run();

    void handleDatabaseError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleDeviceConfigError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleInstrumentError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleUserError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleProductError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleResultCodeError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleRunError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleRegistryError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleConfigurationError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleBootError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleBagScheduleError(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void handleUnhandledError(TProgramErrorObject& entry, bool& rerun, bool& fatal);

private:
    void handle(TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void askRegistryRepair(const QStringList& lines, int code, bool& rerun, bool& fatal);
    void askFolderRepair(const QStringList& question, bool (TBootRepairs::*repair)(),
                         TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void upgradeDatabase(const TProgramErrorObject& entry, bool& rerun, bool& fatal);
    void reportRepairFailure(TProgramErrorObject& entry);

    TBootRepairs& repairs;
};
