#include "ui/main/ProgramObjects.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/RunManagerClass.h"
#include "data/AccessHistoryManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "data/UserSettingsSourceClass.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/ProgramRunReferencesClass.h"

namespace {

// What a changed configuration sets off elsewhere.
class TProgramFollowUps : public TConfigurationFollowUps
{
public:
    // For every network instrument.
    void requestGmpConfigUpdate() override { InstrumentManager->requestGmpConfigUpdate(0); }
    void requestBcrOptionsUpdate() override { InstrumentManager->requestBcrOptionsUpdate(0); }
    void requestPinSetupUpdate() override { InstrumentManager->requestPinSetupUpdate(0); }
    void requestLockEventUpdate() override { InstrumentManager->requestLockEventUpdate(0); }
    void initializeBarcodeLengthCheck() override { TBootManager::initializeBarcodeLengthCheck(); }
    void initializeBarcodeRegExCheck() override { TBootManager::initializeBarcodeRegExCheck(); }
    void updatePasswordExpiry() override { UserManager->updatePasswordExpiry(); }
};

// The user manager's settings, read from the configuration in memory when asked.
class TProgramUserSettings : public TUserSettingsSource
{
public:
    TUserAccessConfig getUserAccessConfig() const override
    {
        return ConfigurationHandler->getConfiguration().userAccessConfig;
    }
    TUserImportConfig getUserImportConfig() const override
    {
        return ConfigurationHandler->getConfiguration().userImportConfig;
    }
    QChar getListSeparator() const override { return ConfigurationHandler->getListSeparator(); }
    // Runs from the clock tick, where nothing may escape: a configuration file that cannot
    // be written leaves the import switched off in memory.
    void deactivateUserImport() override
    {
        try {
            ConfigurationHandler->deactivateUserImport();
        } catch (const EConfigurationFileError&) {
        }
    }
};

TProgramFollowUps followUps;
TProgramUserSettings userSettings;
TProgramRunReferences runReferences;

template <typename T>
void release(T*& object)
{
    delete object;
    object = nullptr;
}

} // namespace

void createProgramObjects(const TProgramFolder& programFolder, const QString& registryFileName,
                          const QString& commonAppDataFolder)
{
    releaseProgramObjects();
    RegistryHandler = new TRegistryHandler(programFolder, registryFileName);
    DatabaseHandler = new TDatabaseHandler();
    // Without the installation's constant every fingerprinted table refuses to work, which
    // the boot reports through the database codes.
    TInstallationSettings settings;
    if (settings.load(TInstallationSettings::fileName(programFolder)))
        DatabaseHandler->setFingerprintConstant(settings.fingerprintConstant());
    SetupManager = new TSetupManager(*DatabaseHandler);
    ProductManager = new TProductManager(*DatabaseHandler, *SetupManager);
    ResultCodeManager = new TResultCodeManager(*DatabaseHandler);
    BagScheduleManager = new TBagScheduleManager(*DatabaseHandler, *ProductManager);
    RunManager = new TRunManager(*DatabaseHandler, runReferences);
    InstrumentManager = new TInstrumentManager(*DatabaseHandler, *SetupManager);
    // Outlives the close handler's releases, which may still log the user off; replaced
    // only here, together with the handlers it refers to.
    delete AccessHistoryManager;
    AccessHistoryManager = new TAccessHistoryManager(*DatabaseHandler, *RegistryHandler);
    UserManager = new TUserManager(*DatabaseHandler);
    UserManager->setInstrumentManager(InstrumentManager);
    UserManager->setAccessHistoryManager(AccessHistoryManager);
    UserManager->setSettings(&userSettings);
    DatabaseHandler->setAuditUserSource(UserManager);
    ResultCodeManager->setInstrumentManager(InstrumentManager);
    BagScheduleManager->setInstrumentManager(InstrumentManager);
    ProductManager->setInstrumentManager(InstrumentManager);
    BootManager = new TBootManager();
    ConfigurationHandler = new TConfigurationHandler(programFolder, *RegistryHandler, commonAppDataFolder);
    ConfigurationHandler->setFollowUps(&followUps);
    BagScheduleManager->setConfigurationHandler(ConfigurationHandler);
    AsciiExportHandler = new TAsciiExportHandler(runReferences, *ConfigurationHandler, *RegistryHandler);
}

void releaseProgramObjects()
{
    // Normally gone with the end of the boot; still here when the program ends before it.
    release(BootManager);
    // Looks runs up through the run manager and reads the configuration handler.
    release(AsciiExportHandler);
    // The managers query the database handler: they go before it.
    release(RunManager);
    if (DatabaseHandler)
        DatabaseHandler->setAuditUserSource(nullptr);
    release(UserManager);
    release(InstrumentManager);
    release(BagScheduleManager);
    release(ResultCodeManager);
    release(ProductManager);
    release(SetupManager);
    release(DatabaseHandler);
    // The configuration handler reads the registry handler's settings: it goes first.
    release(ConfigurationHandler);
    release(RegistryHandler);
}
