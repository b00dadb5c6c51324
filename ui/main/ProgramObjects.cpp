#include "ui/main/ProgramObjects.h"

#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "ui/main/BootManagerClass.h"

namespace {

// What a changed configuration sets off elsewhere.
class TProgramFollowUps : public TConfigurationFollowUps
{
public:
    // The instrument manager connects the four device updates once it exists.
    void requestGmpConfigUpdate() override {}
    void requestBcrOptionsUpdate() override {}
    void requestPinSetupUpdate() override {}
    void requestLockEventUpdate() override {}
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
    BootManager = new TBootManager();
    ConfigurationHandler = new TConfigurationHandler(programFolder, *RegistryHandler, commonAppDataFolder);
    ConfigurationHandler->setFollowUps(&followUps);
}

void releaseProgramObjects()
{
    // Normally gone with the end of the boot; still here when the program ends before it.
    release(BootManager);
    // The managers query the database handler: they go before it.
    release(SetupManager);
    release(DatabaseHandler);
    // The configuration handler reads the registry handler's settings: it goes first.
    release(ConfigurationHandler);
    release(RegistryHandler);
}
