#include "data/KeptAccessEntryFilesClass.h"

#include "data/DatabaseHandlerClass.h"
#include "platform/DayCountDateTime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <limits>
#include <utility>

namespace {

const QString keptEntrySuffix = QStringLiteral(".entry");

// Why a file is set aside: what is wrong with the file itself.
const QString notSealedReason =
    QStringLiteral("nicht von diesem Programm versiegelt, verändert oder unvollständig");
const QString notAnEntryReason = QStringLiteral("kein Eintrag der Anmeldehistorie");

QByteArray bodyOf(const TKeptAccessEntry& kept)
{
    const TAccessHistoryInformation& entry = kept.entry;
    QJsonObject body{{"database", kept.databaseFile}, {"time", entry.TIME_STAMP},
                     {"event", entry.LOGGED_EVENT},   {"errorCode", entry.ERROR_CODE},
                     {"userId", entry.USER_ID},       {"logOnName", entry.LOG_ON_NAME}};
    if (kept.userRow) {
        body.insert("userLogOnName", kept.userRow->logOnName);
        body.insert("userFingerprint", kept.userRow->fingerprint);
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A whole number of the range, as the program writes it.
bool readNumber(const QJsonValue& value, qint64 min, qint64 max, qint64& number)
{
    number = value.toInteger(min);
    return value.isDouble() && double(number) == value.toDouble() && number >= min && number <= max;
}

bool readText(const QJsonValue& value, QString& text)
{
    text = value.toString();
    return value.isString();
}

// Every value as the program writes it: a time in the calendar, the event and the code as
// 32-bit numbers, the user by an id of a row or none, and with an id the row it named or none.
std::optional<TKeptAccessEntry> entryOf(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonObject read = QJsonDocument::fromJson(body, &error).object();
    TKeptAccessEntry kept;
    TAccessHistoryInformation& entry = kept.entry;
    constexpr qint64 minInt32 = std::numeric_limits<qint32>::min();
    constexpr qint64 maxInt32 = std::numeric_limits<qint32>::max();
    // Every id that a JSON number, a double, holds exactly.
    constexpr qint64 maxId = qint64(1) << 53;
    qint64 event = 0;
    qint64 errorCode = 0;
    const QJsonValue time = read.value("time");
    if (error.error != QJsonParseError::NoError || !readText(read.value("database"), kept.databaseFile) ||
        !time.isDouble() || !isValidDateTime(time.toDouble()) ||
        !readNumber(read.value("event"), minInt32, maxInt32, event) ||
        !readNumber(read.value("errorCode"), minInt32, maxInt32, errorCode) ||
        !readNumber(read.value("userId"), 0, maxId, entry.USER_ID) ||
        !readText(read.value("logOnName"), entry.LOG_ON_NAME))
        return std::nullopt;
    entry.TIME_STAMP = time.toDouble();
    entry.LOGGED_EVENT = qint32(event);
    entry.ERROR_CODE = qint32(errorCode);
    // The row the user id named, when it named one.
    const QJsonValue fingerprint = read.value("userFingerprint");
    if (fingerprint.isUndefined())
        return kept;
    TKeptUserRow& row = kept.userRow.emplace();
    if (entry.USER_ID == 0 || !readText(read.value("userLogOnName"), row.logOnName) ||
        !readText(fingerprint, row.fingerprint))
        return std::nullopt;
    return kept;
}

} // namespace

TKeptAccessEntryFiles::TKeptAccessEntryFiles(const TDatabaseHandler& database)
    : seal(QByteArrayLiteral("Quorlane kept access entry\n"),
           [&database](const QByteArray& stream) { return database.createFingerprint(stream); })
{}

void TKeptAccessEntryFiles::setFolder(const QString& kept)
{
    folder = kept;
}

// Named after the time it happened, to the millisecond: the names give the order.
bool TKeptAccessEntryFiles::write(TKeptAccessEntry& kept) const
{
    if (folder.isEmpty())
        return false;
    const QString stem = formatDateTime(u"yyyymmddhhnnsszzz", kept.entry.TIME_STAMP);
    THeldFile written;
    if (written.create(
            folder,
            [&](int counter) {
                return stem + QStringLiteral("-%1").arg(counter, 2, 10, QLatin1Char('0')) + keptEntrySuffix;
            },
            seal.sealed(bodyOf(kept))) != THeldFile::TCreation::Created)
        return false;
    kept.file.remove();
    kept.file = std::move(written);
    return true;
}

std::vector<TKeptAccessEntry> TKeptAccessEntryFiles::takeUp(const QString& databaseFile)
{
    std::vector<TKeptAccessEntry> entries;
    if (folder.isEmpty())
        return entries;
    THeldFile::removeUnfinished(folder);
    for (const QString& path : THeldFile::entriesIn(folder, keptEntrySuffix)) {
        if (std::optional<TKeptAccessEntry> kept = takeUpFile(path, databaseFile))
            entries.push_back(std::move(*kept));
    }
    return entries;
}

std::optional<TKeptAccessEntry> TKeptAccessEntryFiles::takeUpFile(const QString& path,
                                                                  const QString& databaseFile)
{
    THeldFile file;
    QByteArray content;
    // A file that cannot be locked or read now says nothing against it: it stays for the next
    // start.
    const THeldFile::TOpening opening = file.open(path, content);
    switch (opening) {
    case THeldFile::TOpening::HeldElsewhere:
    case THeldFile::TOpening::Gone:
        return std::nullopt;
    case THeldFile::TOpening::NotAFile:
    case THeldFile::TOpening::TooLarge:
        tell(path, THeldFile::reasonOf(opening), true);
        return std::nullopt;
    case THeldFile::TOpening::NotLockable:
    case THeldFile::TOpening::Unreadable:
        tell(path, THeldFile::reasonOf(opening), false);
        return std::nullopt;
    case THeldFile::TOpening::Held:
        break;
    }
    const std::optional<QByteArray> body = seal.bodyOf(content);
    std::optional<TKeptAccessEntry> kept = body ? entryOf(*body) : std::nullopt;
    if (!kept) {
        tell(path, body ? notAnEntryReason : notSealedReason, true);
        return std::nullopt;
    }
    // Another file's entry waits for a start on its file.
    if (!kept->databaseFile.isEmpty() && kept->databaseFile != databaseFile)
        return std::nullopt;
    kept->file = std::move(file);
    return kept;
}

void TKeptAccessEntryFiles::tell(const QString& path, const QString& reason, bool setAside) const
{
    const QString place = setAside ? THeldFile::setAside(path) : path;
    if (OnFileTold)
        OnFileTold({place, reason, setAside});
}
