#pragma once

#include "ui/main/BootErrorWalkClass.h"

#include <QString>
#include <cstddef>

// The configuration file exists but cannot be read: not repairable by restoring it, which
// would replace the user's configuration.
constexpr int bootConfigurationUnreadable = 90007;

// Runs the start-up stages in their fixed order, each once: a stage that is done is skipped
// when the walk over the start-up errors runs them again after a repair.  Failures are
// codes in the error collector; the walk turns them into messages.  The stages reach the
// program-wide single objects through their globals.
class TBootManager : public TBootRepairs
{
public:
    // The user's locale for every format the program shows.
    static void setUserLocale();

    // Clears the collector, then runs the stages that are not done yet until one fails or
    // leaves a code behind.
    void executeBootSequence() override;
    // The same for the registry stage alone, the first: what the main window shows before
    // it is on the screen comes from the registry; the stages after it may follow.
    void executeRegistryStage();
    bool isRegistryReady() const { return registryDone; }

    // The checks of the configuration stage.  The two bag-code checks also run when the
    // configuration changes, long after the boot manager is gone: they use no object of it.
    // A failed one switches every bag-code check off in memory.
    static void initializeBarcodeLengthCheck();
    static void initializeBarcodeRegExCheck();
    static void checkOnlineHelpFile();

    void deleteProductKey() override;
    bool createLocalDataDirectory() override;
    bool restoreDefaultConfiguration() override;
    bool restoreDefaultDatabase() override;
    bool backupDatabase() override;
    bool updateDatabase() override;
    QString workspacePath() const override;
    bool isDatabaseHeldElsewhere() const override;

private:
    // The first `count` stages.
    void runStages(std::size_t count);
    static bool runConfigurationStage();
    bool runDatabaseStage();

    bool registryDone = false;
    bool configurationDone = false;
    bool databaseDone = false;
    bool setupDone = false;
    bool instrumentsDone = false;
    bool usersDone = false;
    bool productsDone = false;
    bool resultCodesDone = false;
    bool bagSchedulesDone = false;
    // Whether another program's lock refused the last run of the database stage.
    bool databaseHeldElsewhere = false;
};

// Created with the program's single objects, released by the walk over the start-up errors.
extern TBootManager* BootManager;
