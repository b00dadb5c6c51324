// The editing phase of the user window and the user files of TUserManager.
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/LegacyRecordReaderClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/UserManagerClass.h"
#include "data/UserSettingsSourceClass.h"
#include "platform/FailedImportFile.h"
#include "platform/PlainFileName.h"
#include "platform/PrivateFiles.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace {

const QString className = QStringLiteral("TUserManager");

void addError(int code, const QString& detail = QString())
{
    ProgramErrorHandler->addError(className, code, detail);
}

} // namespace

// --- Editing phase ---

void TUserManager::startEditing()
{
    phase.start();
}

bool TUserManager::isEditing() const
{
    return phase.isEditing();
}

void TUserManager::cancelEditing()
{
    phase.cancel();
}

void TUserManager::getEditListLines(QStringList& lines) const
{
    lines.clear();
    const auto item = [](const QString& value) { return QLatin1Char('"') + value + QStringLiteral("\","); };
    for (const auto& user : phase.getWorking()) {
        if (!user->isActive())
            continue;
        lines << item(user->LAST_NAME) + item(user->FIRST_NAME) + item(user->BARCODE) +
                     item(user->LOG_ON_NAME) + item(QString::number(user->ID)) +
                     QLatin1Char(user->hasPcAccess() ? '+' : '-');
    }
}

bool TUserManager::readEditUser(TUserInformation& user) const
{
    return phase.readEntry(user);
}

bool TUserManager::checkUserUnique(const TUserInformation& user) const
{
    return phase.checkUnique(user);
}

bool TUserManager::updateEditUser(const TUserInformation& user)
{
    return phase.update(user);
}

bool TUserManager::addEditUser(TUserInformation& user)
{
    return phase.add(user);
}

bool TUserManager::deleteEditUser(const TUserInformation& user)
{
    return phase.remove(user);
}

bool TUserManager::commitEditing()
{
    ProgramErrorHandler->clearErrors();
    const std::unique_ptr<TUserInformation> was = currentUser() ? currentUser()->clone() : nullptr;
    // Only the person's own commit takes them to the version it makes of their record, or
    // ends it; the automatic import's is no log-on of theirs.
    const TUserInformation* edited = recordAt(phase.getWorking(), currentIndex);
    const bool ownRecordWritten =
        was && !importMarker && (phase.isEntryChanged(currentIndex) || (edited && !edited->isActive()));
    deviceRelevantWrite = false;
    unlockWritten = false;
    const auto result = phase.commit(writers(), nullptr);
    if (!was)
        currentIndex = -1;
    else if (ownRecordWritten && result.committed)
        currentIndex = findFollowingUserIndex(was->ID);
    else
        currentIndex = findSameUserIndex(*was, TUserMatch::SameFile);
    if (was && currentIndex < 0)
        logOffByProgram(*was, true, ownRecordWritten ? locOwnRecordEnded : locOwnRecordChanged);
    // The devices hear only of what the database kept.  The instrument manager keeps the
    // codes the commit collected.
    if (result.committed && instruments) {
        if (unlockWritten)
            instruments->requestUserUnlockUpdate(0);
        if (deviceRelevantWrite)
            instruments->requestUserUpdate(0);
    }
    return result.committed;
}

// Only its own columns of each changed group, in place on the stored row; a change of
// identity or rights is the one that makes a new version.  Every write is tried.
bool TUserManager::writeChangedUser(TUserInformation& original, const TUserInformation& edited)
{
    TCollectedErrors codes;
    bool succeeded = true;
    TDatabaseHandler& database = handler;
    const auto write = [&](bool (TDatabaseHandler::*update)(TUserInformation&)) {
        const bool written = std::invoke(update, database, original);
        codes.takeFromCollector();
        succeeded = succeeded && written;
        return written;
    };
    if (!edited.isEqual(original, TUserInformation::comparePassword)) {
        original.PASSWORD_HASH = edited.PASSWORD_HASH;
        original.setNewPswRequested(edited.isNewPswRequested());
        original.LAST_PSW_CHANGE = edited.LAST_PSW_CHANGE;
        original.NEXT_PSW_CHANGE = edited.NEXT_PSW_CHANGE;
        write(&TDatabaseHandler::updateUserPassword);
    }
    if (!edited.isEqual(original, TUserInformation::comparePin)) {
        original.PIN_HASH = edited.PIN_HASH;
        original.LAST_PIN_CHANGE = edited.LAST_PIN_CHANGE;
        if (write(&TDatabaseHandler::updateUserPin))
            deviceRelevantWrite = true;
    }
    if (edited.LOGON_ATTEMPTS != original.LOGON_ATTEMPTS) {
        original.LOGON_ATTEMPTS = edited.LOGON_ATTEMPTS;
        write(&TDatabaseHandler::updateUserLogonAttempts);
    }
    if (edited.DEVICE_ACCESS_STATE != original.DEVICE_ACCESS_STATE) {
        original.DEVICE_ACCESS_STATE = edited.DEVICE_ACCESS_STATE;
        if (write(&TDatabaseHandler::updateUserDeviceAccessState) && original.DEVICE_ACCESS_STATE == 3)
            unlockWritten = true;
    }
    if (!edited.isEqual(original, TUserInformation::compareIdentityAndRights)) {
        TUserInformation next = edited;
        const bool written = handler.modifyUser(original, next);
        codes.takeFromCollector();
        succeeded = succeeded && written;
        deviceRelevantWrite = deviceRelevantWrite || written;
    }
    codes.restoreToCollector();
    return succeeded;
}

// An import fills the working copy, which needs an open editing phase.
bool TUserManager::beginImport() const
{
    ProgramErrorHandler->clearErrors();
    if (!isEditing())
        addError(umeImportWithoutEditing);
    return ProgramErrorHandler->succeeded();
}

// --- Automatic CSV import ---

void TUserManager::runAutomaticUserImport()
{
    const TUserImportConfig config = importConfig();
    if (!config.initialized || !config.activated)
        return;
    // The name is the configuration's: anything but a plain name could reach, and rename, a
    // file outside the import folder.
    if (!isPlainFileName(config.fileName)) {
        ProgramErrorHandler->clearErrors();
        addError(umeFileUnreadable, config.fileName);
        return;
    }
    const QString fileName = QDir(config.directory).filePath(config.fileName);
    // A database closed for another file is no fault of the file: it waits for a later call.
    if (!QFile::exists(fileName) || isEditing() || !handler.isDatabaseOpen())
        return;
    importMarker = true;
    ProgramErrorHandler->clearErrors();
    // The clock's tick must not freeze the window while another program holds the lock.
    const TLockWaitScope briefWait(handler, importLockWaitMs);
    const TLockRefusalWatch lock(handler);
    startEditing();
    const bool imported = importUserCsvFile(fileName) && commitEditing();
    // A commit taken back leaves the phase open; a later import starts anew from the file.
    cancelEditing();
    if (imported) {
        QFile::remove(fileName);
    } else if (lock.refused()) {
        // Another program held the lock: nothing is wrong with the file, a later tick imports it.
        importMarker = false;
        return;
    }
    // A file that cannot be moved out of the way would fail at every tick.
    if (!setAsideFailedFile(fileName) && settings)
        settings->deactivateUserImport();
    importMarker = false;
}

// --- CSV import and export ---

namespace {

const QStringList csvColumns{QStringLiteral("Vorname"), QStringLiteral("Nachname"),
                             QStringLiteral("Nutzeridentifikation"), QStringLiteral("Barcode")};

bool readTextLines(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = fromWindows1252(file.readAll());
    lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    return true;
}

// Blanks and control characters at both ends go.
QString trimmedLine(const QString& line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line[first] <= u' ')
        ++first;
    while (last > first && line[last - 1] <= u' ')
        --last;
    return line.mid(first, last - first);
}

} // namespace

bool TUserManager::importUserCsvFile(const QString& fileName)
{
    if (!beginImport())
        return false;
    QStringList lines;
    readTextLines(fileName, lines);
    std::vector<TCsvLine> kept;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString trimmed = trimmedLine(lines[n]);
        if (!trimmed.isEmpty())
            kept.push_back({int(n + 1), trimmed});
    }
    const auto before = phase.saveWorking();
    if (importCsvLines(kept))
        return true;
    phase.restoreWorking(before);
    return false;
}

bool TUserManager::importCsvLines(const std::vector<TCsvLine>& lines)
{
    if (lines.empty()) {
        addError(umeFileWithoutLines);
        return false;
    }
    const QChar separator = settings ? settings->getListSeparator() : QChar(u';');
    const QStringList header = lines.front().text.split(separator);
    std::array<qsizetype, 4> positions{};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const QString& column = csvColumns[qsizetype(i)];
        const auto found = std::find_if(header.begin(), header.end(), [&](const QString& field) {
            return field.compare(column, Qt::CaseInsensitive) == 0;
        });
        positions[i] = found == header.end() ? -1 : qsizetype(found - header.begin());
        if (positions[i] < 0) {
            addError(umeColumnMissing, csvColumns[qsizetype(i)]);
            return false;
        }
    }
    // The file is the complete list of the users who only operate centrifuges.
    for (const auto& user : phase.getWorking()) {
        if (!user->hasPcAccess() && user->operatesCentrifuge())
            user->setActive(false);
    }
    // Every add and update clears the collector: the codes of the whole file are gathered.
    TCollectedErrors codes;
    const qsizetype needed = *std::max_element(positions.begin(), positions.end()) + 1;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const QStringList fields = lines[n].text.split(separator);
        if (fields.size() < needed) {
            // A short line cannot name its user: the file is not taken as it stands.
            addError(umeColumnMissing, QString::number(lines[n].number));
        } else {
            TUserInformation user = importedCentrifugeUser();
            user.FIRST_NAME = fields[positions[0]];
            user.LAST_NAME = fields[positions[1]];
            user.USER_NAME = fields[positions[2]];
            user.BARCODE = fields[positions[3]];
            mergeCsvUser(user, lines[n].number);
        }
        codes.takeFromCollector();
    }
    codes.restoreToCollector();
    return ProgramErrorHandler->succeeded();
}

TUserInformation TUserManager::importedCentrifugeUser() const
{
    const TUserImportConfig config = importConfig();
    TUserInformation user;
    user.setOperatesCentrifuge(true);
    user.PIN_HASH = hashPinSha1(config.defaultPin);
    user.ACCESS_LEVEL = config.defaultAccessLevel;
    return user;
}

void TUserManager::mergeCsvUser(TUserInformation& user, int lineNumber)
{
    const TUsersDataArray& working = phase.getWorking();
    const auto find = [&working](auto matches) {
        const auto found =
            std::find_if(working.begin(), working.end(), [&](const auto& u) { return matches(*u); });
        return found == working.end() ? nullptr : found->get();
    };
    const TUserInformation* byName =
        find([&](const TUserInformation& u) { return u.USER_NAME == user.USER_NAME; });
    const TUserInformation* byBarcode =
        find([&](const TUserInformation& u) { return u.BARCODE == user.BARCODE; });
    if (!byName && !byBarcode) {
        addEditUser(user);
    } else if (!byName || (byBarcode && byBarcode != byName)) {
        addError(umeBarcodeUsed, QString::number(lineNumber));
    } else {
        TUserInformation merged = *byName;
        merged.setActive(true);
        merged.FIRST_NAME = user.FIRST_NAME;
        merged.LAST_NAME = user.LAST_NAME;
        if (!byBarcode)
            merged.BARCODE = user.BARCODE;
        updateEditUser(merged);
    }
}

bool TUserManager::exportUserCsvFile(const QString& fileName) const
{
    ProgramErrorHandler->clearErrors();
    const QString separator = settings ? QString(settings->getListSeparator()) : QStringLiteral(";");
    QString text = csvColumns.join(separator) + QStringLiteral("\r\n");
    for (const auto& user : stored()) {
        if (user->operatesCentrifuge())
            text += QStringList{user->FIRST_NAME, user->LAST_NAME, user->USER_NAME, user->BARCODE}.join(
                        separator) +
                    QStringLiteral("\r\n");
    }
    QSaveFile file(fileName);
    if (!openPrivate(file, QIODevice::WriteOnly) || file.write(toWindows1252(text)) < 0 || !file.commit()) {
        addError(umeExportFailed, file.errorString());
        return false;
    }
    return true;
}

// --- Old user files ---

namespace {

// Where a version of the file keeps its fields; -1 for a field it lacks.
struct TUserFileLayout
{
    int recordSize;
    int firstName;
    int lastName;
    int barcode;
    int logOnName;
    int passwordDigest;
    int rights;
    int pcAccess;
    int newPasswordRequested;
    int lastPasswordChange;
    int nextPasswordChange;
};

constexpr TUserFileLayout userFileLayouts[] = {
    {233, 9, 60, 111, 144, 195, 211, 231, -1, -1, -1},
    {254, 9, 60, 111, 144, 195, 211, 231, 232, 237, 245},
    {258, 13, 64, 115, 148, 199, 215, 235, 236, 241, 249},
};

constexpr int nameLength = 50;
constexpr int barcodeLength = 32;
constexpr int digestLength = 16;

// The bits of the old rights word and the privileges each stands for.
constexpr std::pair<quint16, quint32> legacyRights[] = {
    {0x1, 0x1 | 0x2}, {0x2, 0x10000},      {0x4, 0x20},    {0x8, 0x20000},   {0x10, 0x10},
    {0x20, 0x40000},  {0x40, 0x40 | 0x80}, {0x80, 0x1000}, {0x100, 0x80000}, {0x200, 0x1000000},
};

quint32 privilegesOf(quint16 rights)
{
    quint32 privileges = 0;
    for (const auto& [bit, granted] : legacyRights) {
        if (rights & bit)
            privileges |= granted;
    }
    return privileges;
}

QString passwordDigest(TLegacyRecordReader& reader, int offset)
{
    QByteArray digest;
    for (int i = 0; i < digestLength; ++i)
        digest.append(char(reader.readUInt8(offset + i)));
    return QString::fromLatin1(digest.toHex());
}

} // namespace

bool TUserManager::importUserFile(const QString& fileName)
{
    if (!beginImport())
        return false;
    TLegacyRecordReader reader;
    const int version = reader.loadFile(fileName) ? reader.readVersion() : -1;
    if (version < 0) {
        addError(umeFileUnreadable);
        return false;
    }
    if (version < 1 || version > int(std::size(userFileLayouts))) {
        addError(umeFileWithoutLines);
        return false;
    }
    addLegacyUsers(reader, version);
    if (reader.failed())
        addError(umeFileUnreadable, QString::number(reader.failedRecordNumber()));
    return ProgramErrorHandler->succeeded();
}

void TUserManager::addLegacyUsers(TLegacyRecordReader& reader, int version)
{
    const TUserFileLayout& layout = userFileLayouts[version - 1];
    // A user that clashes is left out; its codes stay with those of the others.
    TCollectedErrors codes;
    while (reader.nextRecord(layout.recordSize)) {
        if (reader.readUInt8(layout.recordSize - 1) == 0)
            continue;
        TUserInformation user = importedCentrifugeUser();
        user.FIRST_NAME = reader.readShortString(layout.firstName, nameLength);
        user.LAST_NAME = reader.readShortString(layout.lastName, nameLength);
        user.BARCODE = reader.readShortString(layout.barcode, barcodeLength);
        user.LOG_ON_NAME = reader.readShortString(layout.logOnName, nameLength);
        user.PASSWORD_HASH = passwordDigest(reader, layout.passwordDigest);
        user.PRIVILEGES = privilegesOf(reader.readUInt16(layout.rights));
        user.setPcAccess(reader.readUInt8(layout.pcAccess) != 0);
        if (layout.newPasswordRequested < 0) {
            user.LAST_PSW_CHANGE = roundTo6Decimals(clock.now());
            user.NEXT_PSW_CHANGE = addValidMonths(user.LAST_PSW_CHANGE);
        } else {
            user.setNewPswRequested(reader.readUInt8(layout.newPasswordRequested) != 0);
            user.LAST_PSW_CHANGE = reader.readDateTime(layout.lastPasswordChange);
            user.NEXT_PSW_CHANGE = reader.readDateTime(layout.nextPasswordChange);
        }
        if (reader.failed())
            break;
        user.USER_NAME = freeUserName(user.FIRST_NAME + user.LAST_NAME.left(1));
        addEditUser(user);
        codes.takeFromCollector();
    }
    codes.restoreToCollector();
}

// The name itself, or with the first counter that no working entry, active or not, uses.
QString TUserManager::freeUserName(const QString& wanted) const
{
    const TUsersDataArray& working = phase.getWorking();
    const auto used = [&working](const QString& name) {
        return std::any_of(working.begin(), working.end(),
                           [&](const auto& u) { return u->USER_NAME == name; });
    };
    QString name = wanted;
    for (int counter = 1; used(name); ++counter)
        name = wanted + QString::number(counter);
    return name;
}
