#pragma once

#include "platform/DayCountDateTime.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <stdexcept>

// Raised when the configuration file cannot be opened, read or written; the caller of the
// handler operation that loads or saves the file catches it.
class EConfigurationFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Log-on and password rules.
struct TUserAccessConfig
{
    std::int32_t minPasswordLength = 8;
    // 1200 stands for unlimited.
    std::int32_t passwordValidMonths = 1200;
    bool complexPassword = false;
    // 0: no limit.
    std::int32_t maxFailedLogOn = 0;
    bool autoLogOffEnabled = false;
    // Five minutes, as the stored files have it.
    TDateTime autoLogOffDelay = 0.003472222;
    bool autoLogOffWarning = false;
    bool findigsPassword = false;
    bool reportFailedLogOn = false;
    bool showLastUserName = true;
    bool lockUserPermanently = true;
    // Just under 30 minutes; it is written as 00:29:59.
    TDateTime userLockOutTime = 0.020833;
};

// The automatic user import.
struct TUserImportConfig
{
    bool initialized = false;
    bool activated = false;
    QString directory;
    QString fileName = QStringLiteral("UserImport.csv");
    TDateTime lastImport = 0;
    // The PIN that imported users are given.
    QString defaultPin = QStringLiteral("7391");
    std::int32_t defaultAccessLevel = 110;
};

struct TSystemConfig
{
    QStringList portNames;
    // Parallel to portNames.
    QList<std::int32_t> portNumbers;
    // -1: no serial port chosen.
    std::int32_t activePort = -1;
    bool comAutostart = false;
    std::int32_t displayStyle = 0;
    std::int8_t deviceNameStyle = 0;
    TDateTime shiftChange = 0;
    bool useWinSeparator = true;
    QChar decimalSeparator = u',';
    QChar listSeparator = u';';
    bool autoTimeAdjustment = false;
    // 0 none noted yet, 1 standard time, 2 daylight-saving time.
    std::int32_t lastDstInformation = 0;
};

constexpr int runReviewCount = 19;

// How runs are documented and which events lock a centrifuge.
struct TFlowControlConfig
{
    bool logLoadingUser = false;
    bool logUnloadingUser = false;
    bool logStatusInfo = false;
    bool requestUserPin = false;
    bool checkTemperature = false;
    bool restartEnabled = false;
    TDateTime restartTimeout = 0.003472222;
    bool lockAfterError = false;
    QList<std::int32_t> lockEventsForLegacy;
    QList<std::int32_t> lockEventsForDevice;
    // Indexed by the run review index.
    std::array<bool, runReviewCount> lockEventsForReview{};
};

// Centrifuge PINs.
struct TDeviceAccessConfig
{
    std::int32_t minUserPinLength = 4;
    std::int32_t userPinValidMonths = 0;
    std::int32_t maxAllowedPinEntries = 0;
};

constexpr int specialCodeCount = 11;

struct TBarcodeConfig
{
    bool hideUserBarcode = false;
    bool dontCheckBagCode = true;
    bool checkBagCodeSize = false;
    QString bagCodeSizeEntry;
    bool checkBagCodeISBT128 = false;
    bool checkBagCodeRegEx = false;
    QString bagCodeRegExEntry;
    bool checkBagSchedule = false;
    bool bagScheduleSetUp = false;
    QString bagScheduleDirectory;
    QString bagScheduleFileName;
    std::array<QString, specialCodeCount> specialCodeText;
};

// The run protocol export.
struct TRunLogFileConfig
{
    bool createFile = false;
    QString directory;
    QString fileName = QStringLiteral(R"(yyyymmdd"_"hhnnss"_"zz".QXP")");
    bool useSubDirectory = false;
    std::int8_t subDirectoryPattern = 2;
    std::int8_t timeStampStyle = 0;
    std::int8_t actualValuesLog = 0;
};

// The run table export; the five field arrays are parallel, one element per column.
struct TExportFileConfig
{
    bool createFile = false;
    QString directory;
    QString fileName = QStringLiteral(R"("Export.txt")");
    QList<std::int32_t> fieldIndex;
    QStringList fieldHeader;
    QStringList fieldAddon1;
    QStringList fieldAddon2;
    QList<bool> fieldActive;
};

// The program options, held in memory and in the file "Quorlane.config".  Other parts
// read the fields directly; a copy for editing is made with assign, never by copying.
class TProgramConfiguration
{
public:
    TProgramConfiguration();
    TProgramConfiguration(const TProgramConfiguration&) = delete;
    TProgramConfiguration& operator=(const TProgramConfiguration&) = delete;

    // Parallel arrays are cut to the length of the array they belong to.
    void assign(const TProgramConfiguration& other);
    void resetPortLists();

    // The configuration window works with list indexes.
    int getMinPasswordLengthIndex() const;
    void setMinPasswordLengthIndex(int index);
    int getPasswordValidMonthsIndex() const;
    void setPasswordValidMonthsIndex(int index);
    int getMaxFailedLogOnIndex() const;
    void setMaxFailedLogOnIndex(int index);
    int getMinUserPinLengthIndex() const;
    void setMinUserPinLengthIndex(int index);
    int getUserPinValidMonthsIndex() const;
    void setUserPinValidMonthsIndex(int index);
    int getMaxAllowedPinEntriesIndex() const;
    void setMaxAllowedPinEntriesIndex(int index);
    int getAutoLogOffDelayMinutes() const;
    void setAutoLogOffDelayMinutes(int minutes);
    int getRestartTimeoutMinutes() const;
    void setRestartTimeoutMinutes(int minutes);
    std::int8_t getDeviceNameStyle() const { return systemConfig.deviceNameStyle; }
    void setDeviceNameStyle(std::int8_t value) { systemConfig.deviceNameStyle = value; }
    std::int8_t getSubDirectoryPattern() const { return runLogFileConfig.subDirectoryPattern; }
    void setSubDirectoryPattern(std::int8_t value) { runLogFileConfig.subDirectoryPattern = value; }
    std::int8_t getTimeStampStyle() const { return runLogFileConfig.timeStampStyle; }
    void setTimeStampStyle(std::int8_t value) { runLogFileConfig.timeStampStyle = value; }
    std::int8_t getActualValuesLog() const { return runLogFileConfig.actualValuesLog; }
    void setActualValuesLog(std::int8_t value) { runLogFileConfig.actualValuesLog = value; }

    // A file that is not valid JSON changes nothing; a value that cannot be read ends
    // only the reading of its section.  Raises EConfigurationFileError when the file
    // cannot be opened.
    void loadFromFile(const QString& fileName);
    // Replaces the file as a whole or not at all.  Raises EConfigurationFileError.
    void saveToFile(const QString& fileName) const;

    TUserAccessConfig userAccessConfig;
    TUserImportConfig userImportConfig;
    TSystemConfig systemConfig;
    TFlowControlConfig flowControlConfig;
    TDeviceAccessConfig deviceAccessConfig;
    TBarcodeConfig barcodeConfig;
    TRunLogFileConfig runLogFileConfig;
    TExportFileConfig exportFileConfig;
};
