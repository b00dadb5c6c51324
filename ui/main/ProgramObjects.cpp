#include "ui/main/ProgramObjects.h"

#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "ui/main/BootManagerClass.h"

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
    // The user manager connects the password expiry once it exists.
    void updatePasswordExpiry() override {}
};

TProgramFollowUps followUps;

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
    InstrumentManager = new TInstrumentManager(*DatabaseHandler, *SetupManager);
    ResultCodeManager->setInstrumentManager(InstrumentManager);
    ProductManager->setInstrumentManager(InstrumentManager);
    BootManager = new TBootManager();
    ConfigurationHandler = new TConfigurationHandler(programFolder, *RegistryHandler, commonAppDataFolder);
    ConfigurationHandler->setFollowUps(&followUps);
}

void releaseProgramObjects()
{
    // Normally gone with the end of the boot; still here when the program ends before it.
    release(BootManager);
    // The managers query the database handler: they go before it.
    release(InstrumentManager);
    release(ResultCodeManager);
    release(ProductManager);
    release(SetupManager);
    release(DatabaseHandler);
    // The configuration handler reads the registry handler's settings: it goes first.
    release(ConfigurationHandler);
    release(RegistryHandler);
}
