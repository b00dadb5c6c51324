/*
 * Resolves the paths of the data folder in use, which is the local data folder or the workspace
 * the registry names, and sets up, repairs, copies and deletes such folders. The operations that
 * report failures clear the error collector first, add codes with the folder or file as detail,
 * and return whether the collector stayed empty. The configuration in memory changes through
 * setters that save at once, and through applyConfiguration, which saves, compares old and edited
 * sections and tells the follow-up target what changed. The rest turns the configuration into
 * bag-code length checks and compact JSON request bodies.
 */
#include "data/ConfigurationHandlerClass.h"

#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/CommaText.h"
#include "platform/PlainFileName.h"
#include "platform/PrivateFiles.h"
#include "platform/Windows1252.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

TConfigurationHandler* ConfigurationHandler = nullptr;

namespace {

const QString configurationFileName = QStringLiteral("Quorlane.config");
const QString databaseFileName = QStringLiteral("Quorlane.data");
// The getters pick entries by position (0 run data, 3 run logs, 4 run log imports, 5 export), so
// reordering this list changes the folder each of them returns.
const QStringList dataSubdirectories = {QStringLiteral("RunData/"),
                                        QStringLiteral("Logging/"),
                                        QStringLiteral("Queries/"),
                                        QStringLiteral("Reports/RunLogs/"),
                                        QStringLiteral("Reports/RunLogs/Imports/"),
                                        QStringLiteral("Reports/Export/")};
// Made when first needed, beside the database whose rows its files are waiting to become.
const QString keptRunSubdirectory = QStringLiteral("KeptRuns/");
// Beside the local data folder, not in it: the local data folder is copied whole.
const QString keptAccessEntrySubdirectory = QStringLiteral("Kestrova/Quorlane Plus/KeptAccessEntries/");

// Every code of this file goes to the collector under the class name as context; the detail is
// empty unless given.
void addError(int code, const QString& detail = QString())
{
    ProgramErrorHandler->addError(QStringLiteral("TConfigurationHandler"), code, detail);
}

// Replaces the target as a whole or not at all, and tells whether every byte arrived.
bool copyFileReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so every early
    // return leaves an existing target untouched.
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !openPrivate(out, QIODevice::WriteOnly))
        return false;
    // Copies in 1 MiB pieces so that a large database file never has to sit in memory whole.
    constexpr qint64 chunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        // An empty read before the end means a read error; without this test the loop could keep
        // reading nothing.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    // Commits only when the source reported no error, so a short read never replaces the target.
    return in.error() == QFileDevice::NoError && out.commit();
}

std::uint8_t flag(bool value)
{
    return value ? 1 : 0;
}

QString canonicalOrClean(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // stands in, so such a path can still be compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// A decimal number of a bag-code length list; blanks around it are allowed.
bool readLength(const QString& text, int& number)
{
    bool ok = false;
    // Blanks are trimmed first: " 12 " gives 12, while an empty piece or "1 2" fails.
    number = text.trimmed().toInt(&ok, 10);
    return ok;
}

// Exactly the five flow-control fields that buildFlowControlJson sends; a difference sets off
// requestGmpConfigUpdate.
bool sameFlowControl(const TFlowControlConfig& a, const TFlowControlConfig& b)
{
    return a.logLoadingUser == b.logLoadingUser && a.logUnloadingUser == b.logUnloadingUser &&
           a.logStatusInfo == b.logStatusInfo && a.requestUserPin == b.requestUserPin &&
           a.checkTemperature == b.checkTemperature;
}

// The fields that decide buildBarcodeCheckJson, plus dontCheckBagCode.
bool sameBarcodeOptions(const TBarcodeConfig& a, const TBarcodeConfig& b)
{
    return a.dontCheckBagCode == b.dontCheckBagCode && a.checkBagCodeSize == b.checkBagCodeSize &&
           a.bagCodeSizeEntry == b.bagCodeSizeEntry && a.checkBagCodeRegEx == b.checkBagCodeRegEx &&
           a.bagCodeRegExEntry == b.bagCodeRegExEntry && a.checkBagCodeISBT128 == b.checkBagCodeISBT128 &&
           a.checkBagSchedule == b.checkBagSchedule;
}

// The three values buildPinPolicyJson sends.
bool samePinSettings(const TDeviceAccessConfig& a, const TDeviceAccessConfig& b)
{
    return a.minUserPinLength == b.minUserPinLength && a.userPinValidMonths == b.userPinValidMonths &&
           a.maxAllowedPinEntries == b.maxAllowedPinEntries;
}

// The two values buildErrorCodesJson depends on.
bool sameLockEvents(const TFlowControlConfig& a, const TFlowControlConfig& b)
{
    return a.lockAfterError == b.lockAfterError && a.lockEventsForDevice == b.lockEventsForDevice;
}

} // namespace

// The local data folder is the "Quorlane Plus" folder inside the given common folder, whatever
// workspace is enabled; the common folder itself is kept for the kept access entries.
TConfigurationHandler::TConfigurationHandler(const TProgramFolder& programFolder,
                                             const TRegistryHandler& registry,
                                             const QString& commonAppDataFolder, const TClock& clock)
    : programFolder(programFolder), registry(registry), clock(clock),
      commonAppDataDirectory(withTrailingSlash(commonAppDataFolder)),
      localDataDirectory(
          withTrailingSlash(QDir(commonAppDataFolder).filePath(QStringLiteral("Quorlane Plus"))))
{}

QString TConfigurationHandler::getCommonAppDataFolder()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString TConfigurationHandler::getDataDirectory() const
{
    // The registry is asked on each call, so every derived path follows a workspace switch without
    // rebuilding the handler.
    return registry.isWorkspaceEnabled() ? withTrailingSlash(registry.getWorkspacePath())
                                         : localDataDirectory;
}

QString TConfigurationHandler::getRunDataDirectory() const
{
    return getDataDirectory() + dataSubdirectories[0];
}

QString TConfigurationHandler::getRunLogDirectory() const
{
    return getDataDirectory() + dataSubdirectories[3];
}

QString TConfigurationHandler::getRunLogImportDirectory() const
{
    return getDataDirectory() + dataSubdirectories[4];
}

QString TConfigurationHandler::getExportDirectory() const
{
    return getDataDirectory() + dataSubdirectories[5];
}

QString TConfigurationHandler::getDatabaseFileName() const
{
    return dataFile(getDataDirectory(), databaseFileName);
}

QString TConfigurationHandler::getKeptRunDirectory() const
{
    return getDataDirectory() + keptRunSubdirectory;
}

QString TConfigurationHandler::getInstallationKeptRunDirectory() const
{
    // Once the id is built, each installation gets KeptRuns/<installation id>/ under the data
    // folder in use.
    return installationId.isEmpty() ? QString() : getKeptRunDirectory() + installationId + u'/';
}

QString TConfigurationHandler::getKeptAccessEntryDirectory() const
{
    // Built on the common folder from the constructor, not on the data folder in use, so a
    // workspace switch does not move it.
    return commonAppDataDirectory.isEmpty() ? QString()
                                            : commonAppDataDirectory + keptAccessEntrySubdirectory;
}

QString TConfigurationHandler::getRunLogTargetDirectory() const
{
    return configuration.runLogFileConfig.directory;
}

QString TConfigurationHandler::getRunLogTargetFileName() const
{
    return configuration.runLogFileConfig.fileName;
}

QString TConfigurationHandler::getExportTargetDirectory() const
{
    return configuration.exportFileConfig.directory;
}

QString TConfigurationHandler::getExportTargetFileName() const
{
    return configuration.exportFileConfig.fileName;
}

QString TConfigurationHandler::getHelpFileName() const
{
    const QString& file = registry.getHelpFile();
    const QString key = registry.getSelectedLanguageKey();
    // Both come from the user's registry settings: a path in them would lead elsewhere.
    if (!isPlainFileName(file) || !isPlainFileName(key))
        return QString();
    // The language key goes before the extension: manual.chm becomes manual.EN.chm.
    const qsizetype dot = file.lastIndexOf(u'.');
    // A dot counts as the extension only when it lies after the last '/': for "manual" both
    // searches give -1, so extension is the whole length and the result ends in manual.EN.
    const qsizetype extension = dot > file.lastIndexOf(u'/') ? dot : file.size();
    return programFolder.helpDirectory() + file.left(extension) + u'.' + key + file.mid(extension);
}

QString TConfigurationHandler::dataFile(const QString& folder, const QString& name) const
{
    return QDir(folder).filePath(name);
}

QStringList TConfigurationHandler::dataFolderEntries()
{
    return QStringList{configurationFileName, databaseFileName} + dataSubdirectories;
}

bool TConfigurationHandler::isValidDataDirectory(const QString& folder) const
{
    // Only the two files are checked; missing subfolders do not make a folder invalid.
    return QFileInfo::exists(dataFile(folder, configurationFileName)) &&
           QFileInfo::exists(dataFile(folder, databaseFileName));
}

bool TConfigurationHandler::createDataSubdirectories(const QString& folder) const
{
    bool created = true;
    for (const QString& subfolder : dataSubdirectories)
        created = makePrivatePath(QDir(folder).filePath(subfolder)) && created;
    return created;
}

void TConfigurationHandler::initializeDataDirectory(const QString& folder, int missingFolder,
                                                    int missingConfiguration, int missingDatabase,
                                                    int failedFolders)
{
    // Without the folder nothing else is checked; past this point each missing part adds its own
    // code, so several can collect in one call.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        addError(missingFolder, folder);
        return;
    }
    if (!createDataSubdirectories(folder))
        addError(failedFolders, folder);
    const QString configurationFile = dataFile(folder, configurationFileName);
    // The configuration is only loaded when the file exists; otherwise the one in memory is left
    // as it was.
    if (QFileInfo::exists(configurationFile))
        configuration.loadFromFile(configurationFile);
    else
        addError(missingConfiguration, folder);
    if (!QFileInfo::exists(dataFile(folder, databaseFileName)))
        addError(missingDatabase, folder);
}

bool TConfigurationHandler::initializeDataDirectories()
{
    ProgramErrorHandler->clearErrors();
    // Subfolders that cannot be created make a workspace inaccessible; locally they are
    // a failed creation of the data folder.
    if (registry.isWorkspaceEnabled())
        initializeDataDirectory(getDataDirectory(), 90004, 90005, 90006, 90004);
    else
        initializeDataDirectory(localDataDirectory, 90001, 90002, 90003, 90101);
    return ProgramErrorHandler->succeeded();
}

bool TConfigurationHandler::createLocalDataDirectory()
{
    ProgramErrorHandler->clearErrors();
    // Each restore clears the collector itself, so the database is copied only after the
    // configuration copy left no code, and the result reports the first step that failed.
    if (!createDataSubdirectories(localDataDirectory))
        addError(90101, localDataDirectory);
    else if (restoreDefaultConfiguration())
        restoreDefaultDatabase();
    return ProgramErrorHandler->succeeded();
}

bool TConfigurationHandler::restoreDefaultFile(const QString& source, const QString& fileName, int missing,
                                               int failed)
{
    ProgramErrorHandler->clearErrors();
    // A missing source names the source in the detail, a failed copy names the local data folder.
    if (!QFileInfo::exists(source))
        addError(missing, source);
    else if (!copyFileReplacing(source, dataFile(localDataDirectory, fileName)))
        addError(failed, localDataDirectory);
    return ProgramErrorHandler->succeeded();
}

bool TConfigurationHandler::restoreDefaultConfiguration()
{
    return restoreDefaultFile(programFolder.defaultConfigurationFileName(), configurationFileName, 90201,
                              90202);
}

bool TConfigurationHandler::restoreDefaultDatabase()
{
    return restoreDefaultFile(programFolder.defaultDatabaseFileName(), databaseFileName, 90203, 90204);
}

void TConfigurationHandler::collectSubdirectories(const QString& folder, QStringList& list) const
{
    // Linked folders are left out: following them could copy a tree into itself.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    // Subfolders come sorted, hidden ones included, and each is followed at once by its own
    // subfolders: for b/ holding c/, the list gets b/ then b/c/.
    for (const QFileInfo& entry : entries) {
        const QString subfolder = withTrailingSlash(entry.filePath());
        list << subfolder;
        collectSubdirectories(subfolder, list);
    }
}

bool TConfigurationHandler::copyDirectoryFiles(const QString& source, const QString& target) const
{
    // If the target cannot be created, no file is tried.
    if (!makePrivatePath(target))
        return false;
    bool copied = true;
    // Only files, hidden ones included; subfolders are reached by copyDataTree through
    // collectSubdirectories.
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        copied = copyFileReplacing(entry.filePath(), QDir(target).filePath(entry.fileName())) && copied;
    return copied;
}

bool TConfigurationHandler::copyDataTree(const QString& source, const QString& target) const
{
    // The source itself heads the list so that its own files are copied as well.
    QStringList folders{withTrailingSlash(source)};
    collectSubdirectories(source, folders);
    bool copied = true;
    for (const QString& folder : folders) {
        // For source /a/ and folder /a/Logging/, the relative path is Logging and the files go to
        // target/Logging.
        const QString relative = QDir(source).relativeFilePath(folder);
        copied = copyDirectoryFiles(folder, QDir::cleanPath(QDir(target).filePath(relative))) && copied;
    }
    return copied;
}

bool TConfigurationHandler::copyDataFolder(const QString& source, const QString& target, int failed,
                                           int missingConfiguration, int missingDatabase)
{
    ProgramErrorHandler->clearErrors();
    // The two files are checked in the target only after every copy succeeded, so a source without
    // them is reported too.
    if (!copyDataTree(source, target)) {
        addError(failed, target);
    } else {
        if (!QFileInfo::exists(dataFile(target, configurationFileName)))
            addError(missingConfiguration, target);
        if (!QFileInfo::exists(dataFile(target, databaseFileName)))
            addError(missingDatabase, target);
    }
    return ProgramErrorHandler->succeeded();
}

bool TConfigurationHandler::exportDataToWorkspace(const QString& target)
{
    // A failed export has its own code; missing files use the workspace codes of
    // initializeDataDirectories.
    return copyDataFolder(localDataDirectory, target, 90102, 90005, 90006);
}

bool TConfigurationHandler::importWorkspaceToLocalData(const QString& source)
{
    // A failed import uses the local creation code, and missing files the local codes of
    // initializeDataDirectories.
    return copyDataFolder(source, localDataDirectory, 90101, 90002, 90003);
}

bool TConfigurationHandler::isProtectedFolder(const QString& folder) const
{
    // Both sides are resolved the same way, so a link pointing at the home or program folder
    // compares equal to it.
    const QString path = canonicalOrClean(folder);
    return path == QStringLiteral("/") || path == canonicalOrClean(QDir::homePath()) ||
           path == canonicalOrClean(programFolder.directory());
}

bool TConfigurationHandler::deleteDirectoryTree(const QString& folder)
{
    ProgramErrorHandler->clearErrors();
    // Without the trailing '/', a link to a folder is seen as the link itself.
    const QString path = QDir::cleanPath(folder);
    const QFileInfo info(path);
    bool deleted = false;
    // Blank input and protected folders are refused; a link whose canonical path is a protected
    // folder is refused too, even though only the link would go.
    if (!folder.trimmed().isEmpty() && !isProtectedFolder(path))
        deleted = info.isSymLink() ? QFile::remove(path) : info.isDir() && QDir(path).removeRecursively();
    if (!deleted)
        addError(90301, folder);
    return deleted;
}

QString TConfigurationHandler::installationIdOf(const QString& computerName)
{
    // The name is trimmed first, so surrounding blanks give the same id, and hashed as
    // Windows-1252 bytes.
    const QByteArray digest =
        QCryptographicHash::hash(toWindows1252(computerName.trimmed()), QCryptographicHash::Sha1);
    // The first 11 digest bytes give 22 lowercase hex digits; positions 8 and 13 are then
    // overwritten, not inserted, giving the shape xxxxxxxx-xxxx-xxxxxxxx.
    QString id = QString::fromLatin1(digest.left(11).toHex());
    id[8] = u'-';
    id[13] = u'-';
    return id;
}

void TConfigurationHandler::buildInstallationId(const QString& computerName)
{
    installationId = installationIdOf(computerName);
}

void TConfigurationHandler::saveConfiguration() const
{
    // Writes to the data folder in use, so to the workspace file when one is enabled.
    configuration.saveToFile(dataFile(getDataDirectory(), configurationFileName));
}

void TConfigurationHandler::setDisplayStyle(std::int32_t value)
{
    configuration.systemConfig.displayStyle = value;
    // Each setter saves at once, one file write per change.
    saveConfiguration();
}

void TConfigurationHandler::setLastDstInformation(std::int32_t value)
{
    configuration.systemConfig.lastDstInformation = value;
    saveConfiguration();
}

void TConfigurationHandler::deactivateUserImport()
{
    configuration.userImportConfig.activated = false;
    saveConfiguration();
}

void TConfigurationHandler::setUserImportConfig(const TUserImportConfig& value)
{
    configuration.userImportConfig = value;
    saveConfiguration();
}

void TConfigurationHandler::applyConfiguration(const TProgramConfiguration& edited)
{
    // The file is written first, as the configuration will be held: a file that cannot be
    // written raises before anything in memory has changed or been set off.
    TProgramConfiguration taken;
    taken.assign(edited);
    taken.saveToFile(dataFile(getDataDirectory(), configurationFileName));
    const TProgramConfiguration& current = configuration;
    // All change flags are taken against the old configuration before it is replaced.
    const bool gmpChanged = !sameFlowControl(current.flowControlConfig, edited.flowControlConfig);
    const bool barcodeChanged = !sameBarcodeOptions(current.barcodeConfig, edited.barcodeConfig);
    const bool pinChanged = !samePinSettings(current.deviceAccessConfig, edited.deviceAccessConfig);
    const bool lockEventsChanged = !sameLockEvents(current.flowControlConfig, edited.flowControlConfig);
    const TBarcodeConfig& oldCodes = current.barcodeConfig;
    const TBarcodeConfig& newCodes = edited.barcodeConfig;
    // Narrower than barcodeChanged: switching only the ISBT 128 check sets barcodeChanged but
    // neither of these.
    const bool regExChanged = oldCodes.checkBagCodeRegEx != newCodes.checkBagCodeRegEx ||
                              oldCodes.bagCodeRegExEntry != newCodes.bagCodeRegExEntry;
    const bool lengthChanged = oldCodes.checkBagCodeSize != newCodes.checkBagCodeSize ||
                               oldCodes.bagCodeSizeEntry != newCodes.bagCodeSizeEntry;
    const bool expiryChanged =
        current.userAccessConfig.passwordValidMonths != edited.userAccessConfig.passwordValidMonths;

    // The requests run while the old configuration is still held; the initialize and expiry calls
    // below run after it has been taken over, so they read the edited values.
    if (followUps) {
        if (gmpChanged)
            followUps->requestGmpConfigUpdate();
        if (barcodeChanged)
            followUps->requestBcrOptionsUpdate();
        if (pinChanged)
            followUps->requestPinSetupUpdate();
        if (lockEventsChanged)
            followUps->requestLockEventUpdate();
    }
    configuration.assign(taken);
    if (followUps) {
        if (lengthChanged)
            followUps->initializeBarcodeLengthCheck();
        if (regExChanged)
            followUps->initializeBarcodeRegExCheck();
        if (expiryChanged)
            followUps->updatePasswordExpiry();
    }
    // Recomputed from the new logLoadingUser.
    updateFirstDocumentationState();
}

void TConfigurationHandler::updateFirstDocumentationState()
{
    // 1 when the loading user is logged, else 2, which is also the value before the first call.
    firstDocumentationState = configuration.flowControlConfig.logLoadingUser ? 1 : 2;
}

// The system's list separator comes from the user's locale: ';' where its decimal
// separator is a comma (a comma would split numbers), else ','.
QChar TConfigurationHandler::getListSeparator() const
{
    if (!configuration.systemConfig.useWinSeparator)
        return configuration.systemConfig.listSeparator;
    return QLocale().decimalPoint() == QStringLiteral(",") ? u';' : u',';
}

QChar TConfigurationHandler::getAlternativeSeparator() const
{
    // Whatever the first separator, the alternative is ';' or ',': a custom '|' gives ';'.
    return getListSeparator() == u';' ? u',' : u';';
}

void TConfigurationHandler::disableBagCodeChecks()
{
    // Changes memory only; nothing here saves the file.
    TBarcodeConfig& codes = configuration.barcodeConfig;
    codes.checkBagCodeSize = false;
    codes.checkBagCodeISBT128 = false;
    codes.checkBagCodeRegEx = false;
    codes.checkBagSchedule = false;
    codes.dontCheckBagCode = true;
}

bool TConfigurationHandler::buildBagCodeSizeSet(const QString& text)
{
    bagCodeSizeSet.reset();
    // A trailing comma is allowed: "10,12," splits into three pieces and the empty last one is
    // dropped; empty text leaves no piece and returns true with an empty set.
    QStringList pieces = text.split(u',');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    // Example: "250-260" sets 250 to 255 and 0 to 4, and "300" sets 44.
    for (const QString& piece : pieces) {
        const qsizetype dash = piece.indexOf(u'-');
        int first = 0;
        int last = 0;
        // A piece without a dash is a range of one; "-5" fails because the part before the dash is
        // empty, and "12-10" passes but sets nothing.
        const bool ok = dash < 0
                            ? readLength(piece, first) && readLength(piece, last)
                            : readLength(piece.left(dash), first) && readLength(piece.mid(dash + 1), last);
        // One bad piece empties the whole set, including ranges read before it.
        if (!ok) {
            bagCodeSizeSet.reset();
            return false;
        }
        // Lengths count modulo 256, so a range of 256 numbers or more takes every length.
        for (qint64 length = first; length <= last && length < qint64(first) + 256; ++length)
            bagCodeSizeSet.set(std::size_t(((length % 256) + 256) % 256));
    }
    return true;
}

bool TConfigurationHandler::isBagCodeSizeAllowed(int length) const
{
    // Lengths outside 0 to 255 give false here, without the folding that the list entries get.
    return length >= 0 && length < 256 && bagCodeSizeSet.test(std::size_t(length));
}

QString TConfigurationHandler::buildBagCodeSizeRegex() const
{
    QStringList items;
    // Built from the entry text, not from the set: "10,12-14" gives ^(.{10}|.{12,14})$.
    for (const QString& item : splitCommaText(configuration.barcodeConfig.bagCodeSizeEntry)) {
        const qsizetype dash = item.indexOf(u'-');
        items << (dash < 0 ? QStringLiteral(".{%1}").arg(item)
                           : QStringLiteral(".{%1,%2}").arg(item.left(dash), item.mid(dash + 1)));
    }
    return QStringLiteral("^(") + items.join(u'|') + QStringLiteral(")$");
}

bool TConfigurationHandler::isLegacyLockEvent(std::int32_t code) const
{
    return configuration.flowControlConfig.lockEventsForLegacy.contains(code);
}

bool TConfigurationHandler::getReviewLockEvent(int reviewIndex) const
{
    // Indexes outside 0 to runReviewCount - 1 give false instead of reading past the array.
    if (reviewIndex < 0 || reviewIndex >= runReviewCount)
        return false;
    return configuration.flowControlConfig.lockEventsForReview[std::size_t(reviewIndex)];
}

QByteArray TConfigurationHandler::buildBarcodeCheckJson() const
{
    const TBarcodeConfig& codes = configuration.barcodeConfig;
    QString regex;
    if (codes.checkBagCodeRegEx)
        regex = codes.bagCodeRegExEntry;
    // When both checks are on, the length pattern replaces the regex entry; with neither, an empty
    // regex is sent.
    if (codes.checkBagCodeSize)
        regex = buildBagCodeSizeRegex();
    TJSONBuilder json;
    json.beginObject();
    json.addString("regex", toWindows1252(regex));
    json.addBoolean("isbt128Validation", flag(codes.checkBagCodeISBT128));
    json.addBoolean("useBloodBagsWhiteList", flag(codes.checkBagSchedule));
    json.endObject();
    return json.getText();
}

QByteArray TConfigurationHandler::buildFlowControlJson() const
{
    const TFlowControlConfig& flow = configuration.flowControlConfig;
    TJSONBuilder json;
    json.beginObject();
    json.addBoolean("scanUserIdAtStart", flag(flow.logLoadingUser));
    json.addBoolean("scanUserIdAtUnload", flag(flow.logUnloadingUser));
    json.addBoolean("scanResultCodesForBags", flag(flow.logStatusInfo));
    // One status flag feeds both result-code keys.
    json.addBoolean("scanResultCodeForCentrifugation", flag(flow.logStatusInfo));
    json.addBoolean("additionalUserPINAuthentication", flag(flow.requestUserPin));
    json.addBoolean("checkTemperature", flag(flow.checkTemperature));
    json.endObject();
    return json.getText();
}

QByteArray TConfigurationHandler::buildPinPolicyJson() const
{
    const TDeviceAccessConfig& pins = configuration.deviceAccessConfig;
    const TDateParts now = decodeDateTime(clock.now());
    const QDate today(now.year, now.month, now.day);
    TJSONBuilder json;
    json.beginObject();
    json.addInteger("length", pins.minUserPinLength);
    // Days from today to the same date the given months later, so it follows month lengths: with
    // one month, from 31 January it is 28 or 29, from 1 March it is 31.
    json.addInteger("timeout", today.daysTo(today.addMonths(pins.userPinValidMonths)));
    json.addInteger("attempts", pins.maxAllowedPinEntries);
    json.endObject();
    return json.getText();
}

QByteArray TConfigurationHandler::buildDateTimeJson() const
{
    TJSONBuilder json;
    json.beginObject();
    json.addDateTime("dateTime", 2, clock.now());
    json.endObject();
    return json.getText();
}

QByteArray TConfigurationHandler::buildErrorCodesJson() const
{
    const TFlowControlConfig& flow = configuration.flowControlConfig;
    TJSONBuilder json;
    json.beginObject();
    json.beginNamedArray("errorCodes");
    // With lockAfterError off the array is sent empty, whatever the list holds.
    if (flow.lockAfterError) {
        for (std::int32_t code : flow.lockEventsForDevice)
            json.addIntegerItem(code);
    }
    json.endArray();
    json.endObject();
    return json.getText();
}
