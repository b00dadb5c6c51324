#include "ui/main/ProgramObjects.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/AsciiImportHandlerClass.h"
#include "comm/CommunicationHandlerClass.h"
#include "comm/ProgramDeviceDataClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/AccessHistoryManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "data/UserSettingsSourceClass.h"
#include "ui/evaluation/AccessHistoryPrinterHandlerClass.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/ProgramRunReferencesClass.h"
#include "ui/main/RunProcessingWarningWindow.h"

#include <memory>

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
// What the network devices send, from the managers; lives as long as the handler.
std::unique_ptr<TProgramDeviceData> deviceData;
// One of the forms created at start, hidden until the real-time data manager shows it.
std::unique_ptr<TWndRunProcessingWarning> runProcessingWarning;

template <typename T>
void release(T*& object)
{
    delete object;
    object = nullptr;
}

// The real-time data manager and the communication handler, which the instrument manager
// raises its device requests on; downloaded runs go through the run manager and the exports.
void createNetworkRoad(const TInstallationSettings& settings)
{
    RealtimeDataManager = new TRealtimeDataManager(*UserManager, *InstrumentManager);
    deviceData = std::make_unique<TProgramDeviceData>(TProgramDeviceParts{
        *ConfigurationHandler, *UserManager, *ProductManager, *ResultCodeManager, *BagScheduleManager,
        *InstrumentManager});
    CommunicationHandler = new TCommunicationHandler(*deviceData, *RealtimeDataManager, settings.signingConstant());
    RealtimeDataManager->setDeviceRequestTarget(CommunicationHandler);
    InstrumentManager->setDeviceRequestTarget(CommunicationHandler);
    runProcessingWarning = std::make_unique<TWndRunProcessingWarning>();
    RealtimeDataManager->setWarningDisplay(runProcessingWarning.get());
    RealtimeDataManager->setRunLinks(TNetworkRunLinks{*RunManager, *SetupManager, *ConfigurationHandler,
                                                      *AsciiExportHandler, *RunReviewMessageHandler});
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
    delete AccessHistoryPrinterHandler;
    AccessHistoryPrinterHandler = new TAccessHistoryPrinterHandler(*RegistryHandler);
    UserManager = new TUserManager(*DatabaseHandler);
    UserManager->setInstrumentManager(InstrumentManager);
    UserManager->setAccessHistoryManager(AccessHistoryManager);
    UserManager->setSettings(&userSettings);
    UserManager->setInitialPassword(settings.initialUserPassword());
    DatabaseHandler->setAuditUserSource(UserManager);
    ResultCodeManager->setInstrumentManager(InstrumentManager);
    BagScheduleManager->setInstrumentManager(InstrumentManager);
    ProductManager->setInstrumentManager(InstrumentManager);
    MasterData = new TMasterData(*DatabaseHandler, {*SetupManager, *InstrumentManager, *UserManager, *ProductManager,
                                                    *ResultCodeManager, *BagScheduleManager, *AccessHistoryManager});
    // The runs the fieldbus road keeps, and the import's earlier tries, belong to the file
    // before.
    MasterData->OnClosingForAnotherFile = [] {
        if (ProgramFieldbus)
            ProgramFieldbus->runCycle().keptRuns().leaveToTheFileBefore();
        if (AsciiImportHandler)
            AsciiImportHandler->letGoOfEarlierTries();
    };
    RunManager->setMasterData(MasterData);
    BootManager = new TBootManager();
    ConfigurationHandler = new TConfigurationHandler(programFolder, *RegistryHandler, commonAppDataFolder);
    AccessHistoryManager->setKeptEntryFolder(ConfigurationHandler->getKeptAccessEntryDirectory());
    ConfigurationHandler->setFollowUps(&followUps);
    BagScheduleManager->setConfigurationHandler(ConfigurationHandler);
    AsciiExportHandler = new TAsciiExportHandler(runReferences, *ConfigurationHandler, *RegistryHandler);
    AsciiImportHandler = new TAsciiImportHandler(
        TRunImportLinks{*RunManager, *InstrumentManager, *ConfigurationHandler, *UserManager},
        settings.runFilePassPhrase());
    createNetworkRoad(settings);
}

TRunProcessingWarningDisplay* runProcessingWarningDisplay()
{
    return runProcessingWarning.get();
}

void releaseProgramObjects()
{
    // Its run cycle reads the managers and may still store a run.
    releaseProgramFieldbus();
    if (InstrumentManager)
        InstrumentManager->setDeviceRequestTarget(nullptr);
    // Normally gone with the end of the boot; still here when the program ends before it.
    release(BootManager);
    // Looks runs up through the run manager and reads the configuration handler.
    release(AsciiExportHandler);
    // Stores runs through the run manager and looks instruments up.
    release(AsciiImportHandler);
    release(RealtimeDataManager);
    // The managers query the database handler: they go before it.
    release(RunManager);
    if (DatabaseHandler)
        DatabaseHandler->setAuditUserSource(nullptr);
    release(MasterData);
    release(UserManager);
    release(InstrumentManager);
    release(BagScheduleManager);
    release(ResultCodeManager);
    release(ProductManager);
    release(SetupManager);
    // Its devices, stopped by then, call nothing any more; each waits for its worker.
    release(CommunicationHandler);
    deviceData.reset();
    // It stays, but nothing asks it to write after this point: what it still keeps stays in
    // its files for the next start.
    if (AccessHistoryManager)
        AccessHistoryManager->letGoOfKeptEntries();
    release(DatabaseHandler);
    // The configuration handler reads the registry handler's settings: it goes first.
    release(ConfigurationHandler);
    release(RegistryHandler);
    runProcessingWarning.reset();
}
