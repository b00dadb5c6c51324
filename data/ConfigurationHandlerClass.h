#pragma once

#include "data/ProgramConfigurationClass.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <bitset>

class TRegistryHandler;

// What applying an edited configuration sets off in other parts: device updates on the
// instrument manager, the start-up's bag-code checks, the users' password expiry.  The
// program body connects it once those parts exist.
class TConfigurationFollowUps
{
public:
    virtual ~TConfigurationFollowUps() = default;
    virtual void requestGmpConfigUpdate() = 0;
    virtual void requestBcrOptionsUpdate() = 0;
    virtual void requestPinSetupUpdate() = 0;
    virtual void requestLockEventUpdate() = 0;
    virtual void initializeBarcodeLengthCheck() = 0;
    virtual void initializeBarcodeRegExCheck() = 0;
    virtual void updatePasswordExpiry() = 0;
};

// Knows where the main program's files lie and owns the one program configuration in
// memory.  The data folder in use is the local data folder, or the exported workspace
// that the registry names; both hold "Quorlane.config", "Quorlane.data" and the six data
// subfolders.  Folder names end with '/'.  Failures are codes in the error collector
// (90000 range); a configuration file that cannot be read or written raises
// EConfigurationFileError to the caller.
class TConfigurationHandler
{
public:
    TConfigurationHandler(const TProgramFolder& programFolder, const TRegistryHandler& registry,
                          const QString& commonAppDataFolder = getCommonAppDataFolder(),
                          const TClock& clock = systemClock());
    TConfigurationHandler(const TConfigurationHandler&) = delete;
    TConfigurationHandler& operator=(const TConfigurationHandler&) = delete;

    // The configuration in memory; it changes only through this handler.
    const TProgramConfiguration& getConfiguration() const { return configuration; }
    void setFollowUps(TConfigurationFollowUps* target) { followUps = target; }

    // Empty when the system does not tell.
    static QString getCommonAppDataFolder();
    const TProgramFolder& getProgramFolder() const { return programFolder; }
    const QString& getLocalDataDirectory() const { return localDataDirectory; }
    QString getDataDirectory() const;
    QString getRunDataDirectory() const;
    QString getRunLogDirectory() const;
    QString getRunLogImportDirectory() const;
    QString getExportDirectory() const;
    QString getDatabaseFileName() const;
    // Runs of the fieldbus road that are not stored yet (TKeptRunStore), in a folder of
    // each installation's own: installations that share a workspace keep their runs apart.
    QString getKeptRunDirectory() const;
    // Empty until the installation id is built.
    QString getInstallationKeptRunDirectory() const;
    // Access-history entries that the database has not taken yet (TKeptAccessEntryFiles), each
    // naming its database file: outside every data folder, so that a start finds them
    // whichever folder was in use, on the disk of this computer even when that folder was on
    // a share, and no export, import or disconnection copies them along.  Empty when the
    // system names no folder for the user's data.
    QString getKeptAccessEntryDirectory() const;
    QString getRunLogTargetDirectory() const;
    QString getRunLogTargetFileName() const;
    QString getExportTargetDirectory() const;
    QString getExportTargetFileName() const;
    // The help file of the selected language; empty without a help file or a language, and
    // when either is more than a plain name.
    QString getHelpFileName() const;

    // Start-up stage and its repairs.
    bool initializeDataDirectories();
    bool createLocalDataDirectory();
    bool restoreDefaultConfiguration();
    bool restoreDefaultDatabase();

    [[nodiscard]] bool exportDataToWorkspace(const QString& target);
    [[nodiscard]] bool importWorkspaceToLocalData(const QString& source);
    // Never follows a symbolic link, and refuses an empty path, "/", the home folder and
    // the program folder.
    bool deleteDirectoryTree(const QString& folder);

    // What a data folder's layout consists of, relative to the folder: the configuration
    // file, the database file and the six subfolders (these end with '/').
    static QStringList dataFolderEntries();
    bool isValidDataDirectory(const QString& folder) const;
    bool createDataSubdirectories(const QString& folder) const;
    void collectSubdirectories(const QString& folder, QStringList& list) const;
    // Copies the plain files of a folder, overwriting; false when any of them failed.
    bool copyDirectoryFiles(const QString& source, const QString& target) const;

    // Of the computer the program runs on, unless another is named.
    void buildInstallationId(const QString& computerName = QSysInfo::machineHostName());
    static QString installationIdOf(const QString& computerName);
    const QString& getInstallationId() const { return installationId; }

    void setDisplayStyle(std::int32_t value);
    void setLastDstInformation(std::int32_t value);
    void deactivateUserImport();
    void setUserImportConfig(const TUserImportConfig& value);
    // Takes an edited configuration over and saves it; a file that cannot be written
    // raises EConfigurationFileError before anything has changed.
    void applyConfiguration(const TProgramConfiguration& edited);

    void updateFirstDocumentationState();
    std::int32_t getFirstDocumentationState() const { return firstDocumentationState; }
    QChar getListSeparator() const;
    QChar getAlternativeSeparator() const;

    void disableBagCodeChecks();
    // False (and an empty set) when a piece of the list is not a number.
    bool buildBagCodeSizeSet(const QString& text);
    bool isBagCodeSizeAllowed(int length) const;
    QString buildBagCodeSizeRegex() const;
    bool isLegacyLockEvent(std::int32_t code) const;
    bool getReviewLockEvent(int reviewIndex) const;

    // Bodies of the network-device requests, compact JSON.
    QByteArray buildBarcodeCheckJson() const;
    QByteArray buildFlowControlJson() const;
    QByteArray buildPinPolicyJson() const;
    QByteArray buildDateTimeJson() const;
    QByteArray buildErrorCodesJson() const;

private:
    void initializeDataDirectory(const QString& folder, int missingFolder, int missingConfiguration,
                                 int missingDatabase, int failedFolders);
    bool restoreDefaultFile(const QString& source, const QString& fileName, int missing, int failed);
    bool copyDataTree(const QString& source, const QString& target) const;
    bool copyDataFolder(const QString& source, const QString& target, int failed, int missingConfiguration,
                        int missingDatabase);
    bool isProtectedFolder(const QString& folder) const;
    QString dataFile(const QString& folder, const QString& name) const;
    void saveConfiguration() const;

    TProgramFolder programFolder;
    const TRegistryHandler& registry;
    const TClock& clock;
    QString commonAppDataDirectory;
    QString localDataDirectory;
    QString installationId;
    TProgramConfiguration configuration;
    std::bitset<256> bagCodeSizeSet;
    std::int32_t firstDocumentationState = 2;
    TConfigurationFollowUps* followUps = nullptr;
};

// Created and released by the program body.
extern TConfigurationHandler* ConfigurationHandler;
