#include "data/AccessHistoryManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/RecordArrays.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/CommaText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

TAccessHistoryManager* AccessHistoryManager = nullptr;

namespace {

struct TAccessEventText
{
    qint32 code;
    const char* text;
    bool failure;
};

constexpr TAccessEventText eventTexts[] = {
    {aeLogOn, "Erfolgreiche Anmeldung", false},
    {aeLogOnFailed, "Anmeldung gescheitert", true},
    {aeLogOff, "Manuelle Abmeldung", false},
    {aeLogOffByTimeout, "Abmeldung durch Timeout", false},
    {aeLogOffAtProgramEnd, "Abmeldung bei Programmende", false},
    {aeCentrifugeRelease, "Erfolgreiche Zentrifugenfreigabe", false},
    {aeCentrifugeReleaseFailed, "Zentrifugenfreigabe gescheitert", true},
    {aePasswordChange, "Erfolgreiche Kennwortänderung", false},
    {aePasswordChangeFailed, "Kennwortänderung gescheitert", true},
    {aeFindingsRelease, "Erfolgreiche Befundzuweisung", false},
    {aeFindingsReleaseFailed, "Befundzuweisung gescheitert", true},
};

const TAccessEventText* findEventText(qint32 code)
{
    for (const auto& entry : eventTexts) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

QString failureReason(qint32 errorCode)
{
    switch (errorCode) {
    case umeNoSuchLogOnName:
        return QStringLiteral("Unbekannter Anwender");
    case umeNoPcAccess:
        return QStringLiteral("Anwender ohne PC Zugang");
    case umeWrongPassword:
        return QStringLiteral("Ungültiges Kennwort");
    case umeLogOnLocked:
        return QStringLiteral("Anwender gesperrt");
    case umeUserDataInvalid:
        return QStringLiteral("Anwenderdaten ungültig");
    default:
        return QString::number(errorCode);
    }
}

QString userItem(const TAccessHistoryInformation& entry)
{
    if (entry.USER_ID == 0)
        return entry.LOG_ON_NAME;
    return entry.FIRST_NAME + u' ' + entry.LAST_NAME;
}

// Each item closes with a comma; the quotes keep a typed name's commas, quotes and
// blanks inside its own field.
QString historyItem(const QString& text)
{
    return quotedString(text) + u',';
}

} // namespace

TAccessHistoryManager::TAccessHistoryManager(TDatabaseHandler& handler, const TRegistryHandler& registry,
                                             const TClock& clock, std::unique_ptr<TOneShotTimer> timer)
    : database(handler), registry(registry), clock(clock), files(handler),
      retryTimer(timer ? std::move(timer) : std::make_unique<TQtOneShotTimer>())
{
    retryTimer->OnTimer = [this] { retryTimerEvent(); };
    files.OnFileTold = [this](const TKeptAccessEntryFiles::TFileNote& note) {
        if (OnFileTold)
            OnFileTold(note);
    };
}

bool TAccessHistoryManager::logAccessEvent(qint32 eventCode, qint32 errorCode, qint64 userId)
{
    TAccessHistoryInformation entry;
    entry.USER_ID = userId;
    entry.LOGGED_EVENT = eventCode;
    entry.ERROR_CODE = errorCode;
    return keepAndWrite(std::move(entry));
}

bool TAccessHistoryManager::logAccessEventForName(const QString& logOnName, qint32 eventCode,
                                                  qint32 errorCode)
{
    TAccessHistoryInformation entry;
    entry.LOG_ON_NAME = logOnName;
    entry.LOGGED_EVENT = eventCode;
    entry.ERROR_CODE = errorCode;
    return keepAndWrite(std::move(entry));
}

// Stamped now, however late the database takes it, and written after the events kept
// before it, so that the history keeps their order.  While held, it belongs to the file the
// change opens (none named, until the change names it).
bool TAccessHistoryManager::keepAndWrite(TAccessHistoryInformation entry)
{
    entry.TIME_STAMP = clock.now();
    if (entry.LOGGED_EVENT == aeLogOff || entry.LOGGED_EVENT == aeLogOffByTimeout)
        withdrawKeptEntry(aeLogOffAtProgramEnd, entry.USER_ID);
    TKeptAccessEntry added{std::move(entry), held ? heldFor : database.getOpenFileName(), std::nullopt, {}};
    if (added.entry.USER_ID != 0)
        added.userRow = userRowOf(added.entry.USER_ID);
    kept.push_back(std::move(added));
    return writeKeptEntries();
}

bool TAccessHistoryManager::isWritableNow(const TKeptAccessEntry& entry) const
{
    return !held && database.isDatabaseOpen() && entry.databaseFile == database.getOpenFileName();
}

bool TAccessHistoryManager::belongsToFileInUse(const TKeptAccessEntry& entry) const
{
    return entry.databaseFile.isEmpty() ||
           entry.databaseFile == (held ? heldFor : database.getOpenFileName());
}

bool TAccessHistoryManager::writeKeptEntries()
{
    ProgramErrorHandler->clearErrors();
    TCollectedErrors codes;
    std::vector<TAccessHistoryInformation> written;
    std::vector<TGivenUpEntry> givenUp;
    {
        const TLockWaitScope noWait(database, 0);
        // An event leaves the list as soon as its row is in: a later try never writes it
        // twice.  A refused insert leaves no row behind, not even one cut off at its commit.
        // Another file's events wait for that file; a database closed for another file, or
        // a file whose users are not read yet, refuses nothing: its events wait for the file.
        for (auto entry = kept.begin(); entry != kept.end();) {
            if (!isWritableNow(*entry)) {
                ++entry;
                continue;
            }
            const TLockRefusalWatch lock(database);
            bool storedBefore = false;
            if (addEntry(*entry, storedBefore)) {
                written.push_back(entry->entry);
                // Should the removal fail, the next start finds the row and removes the file.
                static_cast<void>(entry->file.remove());
                entry = kept.erase(entry);
            } else if (lock.refused())
                break;
            else {
                givenUp.push_back(giveUp(entry, codes));
                entry = kept.erase(entry);
            }
        }
    }
    saveUnsavedEntries();
    // Held entries and those of another file wait for their file, not for the timer.
    if (std::ranges::none_of(kept, [this](const TKeptAccessEntry& entry) { return isWritableNow(entry); }))
        retryTimer->stop();
    else if (!retryTimer->isActive())
        retryTimer->start(retryIntervalMs);
    // The codes of the events given up, then the lock's refusal.
    codes.takeFromCollector();
    // Told once the database waits for locks again: the teller may show a message, and what
    // the person does meanwhile must not meet a database that waits for none.
    if (OnGivenUp) {
        for (const TGivenUpEntry& entry : givenUp)
            OnGivenUp(entry.entry, entry.errorCode);
    }
    codes.restoreToCollector();
    const bool allWritten = kept.empty() && ProgramErrorHandler->succeeded();
    if (OnTried)
        OnTried(written);
    return allWritten;
}

bool TAccessHistoryManager::addEntry(TKeptAccessEntry& entry, bool& storedBefore)
{
    if (entry.file.isHeld())
        return database.addAccessHistoryEntryOnce(entry.entry, storedBefore);
    return database.addAccessHistoryEntry(entry.entry);
}

TAccessHistoryManager::TGivenUpEntry TAccessHistoryManager::giveUp(TKeptEntries::iterator entry,
                                                                   TCollectedErrors& codes)
{
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    codes.takeFromCollector();
    static_cast<void>(entry->file.remove());
    return {entry->entry, error.code};
}

// On the disk before the caller goes on; one whose file cannot be written now is tried again
// with the next try.
void TAccessHistoryManager::saveUnsavedEntries()
{
    for (TKeptAccessEntry& entry : kept) {
        if (!entry.file.isHeld())
            static_cast<void>(files.write(entry));
    }
}

// The timer's tries run between other operations, whose callers may not have read their
// codes yet: they find the collector as they left it.
void TAccessHistoryManager::retryTimerEvent()
{
    TCollectedErrors before;
    before.takeFromCollector();
    // Whether all were written shows in what stays kept; the timer is armed again for the rest.
    writeKeptEntries();
    before.restoreToCollector();
}

int TAccessHistoryManager::keptEntryCountOfFileInUse() const
{
    return int(std::ranges::count_if(
        kept, [this](const TKeptAccessEntry& entry) { return belongsToFileInUse(entry); }));
}

int TAccessHistoryManager::unsavedEntryCount() const
{
    return int(
        std::ranges::count_if(kept, [](const TKeptAccessEntry& entry) { return !entry.file.isHeld(); }));
}

bool TAccessHistoryManager::isEntryKept(qint32 eventCode, qint64 userId) const
{
    return std::ranges::any_of(kept, [&](const TKeptAccessEntry& entry) {
        return entry.entry.LOGGED_EVENT == eventCode && entry.entry.USER_ID == userId;
    });
}

void TAccessHistoryManager::withdrawKeptEntry(qint32 eventCode, qint64 userId)
{
    std::erase_if(kept, [&](TKeptAccessEntry& entry) {
        if (entry.entry.LOGGED_EVENT != eventCode || entry.entry.USER_ID != userId)
            return false;
        static_cast<void>(entry.file.remove());
        return true;
    });
    if (kept.empty())
        retryTimer->stop();
}

void TAccessHistoryManager::letGoOfKeptEntries()
{
    kept.clear();
    retryTimer->stop();
}

void TAccessHistoryManager::holdEntries()
{
    held = true;
    heldFor.clear();
    retryTimer->stop();
}

void TAccessHistoryManager::holdEntriesFor(const QString& databaseFile)
{
    heldFor = TDatabaseHandler::fileNameOf(databaseFile);
    for (TKeptAccessEntry& entry : kept) {
        if (entry.databaseFile.isEmpty())
            assignTo(entry, heldFor);
    }
}

// The new file is on the disk before the one before goes: a crash between the two leaves
// two files of the entry, which a start on this file writes once.  One that names no file
// names the file of the data folder in use at the next start, which is this one.
void TAccessHistoryManager::assignTo(TKeptAccessEntry& entry, const QString& databaseFile)
{
    entry.databaseFile = databaseFile;
    if (entry.file.isHeld())
        static_cast<void>(files.write(entry));
}

// A row that does not match its fingerprint is no row known.
std::optional<TKeptUserRow> TAccessHistoryManager::userRowOf(qint64 userId) const
{
    const TUserInformation* user = userRows ? userRows(userId) : nullptr;
    if (!user || user->isMarkedInvalid())
        return std::nullopt;
    return TKeptUserRow{user->LOG_ON_NAME, user->FINGERPRINT};
}

bool TAccessHistoryManager::nameUnlessVeryRow(TKeptAccessEntry& entry) const
{
    if (entry.entry.USER_ID == 0)
        return false;
    const std::optional<TKeptUserRow> row = userRowOf(entry.entry.USER_ID);
    if (row && entry.userRow && row->fingerprint == entry.userRow->fingerprint)
        return false;
    entry.entry.USER_ID = 0;
    entry.entry.LOG_ON_NAME = entry.userRow ? entry.userRow->logOnName : QString();
    entry.userRow.reset();
    return true;
}

// Those kept in memory that named this file outside a change named rows of this very file.
// One that named no file is of the data folder in use, where another file may lie by now.
void TAccessHistoryManager::releaseEntries()
{
    const QString file = database.getOpenFileName();
    std::vector<TKeptAccessEntry> takenUp = files.takeUp(file);
    for (TKeptAccessEntry& entry : takenUp)
        comeTo(entry, file);
    for (TKeptAccessEntry& entry : kept) {
        if (entry.databaseFile.isEmpty() || (held && entry.databaseFile == file))
            comeTo(entry, file);
    }
    kept.insert(kept.begin(), std::make_move_iterator(takenUp.begin()),
                std::make_move_iterator(takenUp.end()));
    held = false;
    heldFor.clear();
    if (!kept.empty())
        writeKeptEntries();
}

void TAccessHistoryManager::comeTo(TKeptAccessEntry& entry, const QString& databaseFile)
{
    if (nameUnlessVeryRow(entry) || entry.databaseFile != databaseFile)
        assignTo(entry, databaseFile);
}

bool TAccessHistoryManager::loadAccessHistory(TDateTime from, TDateTime to)
{
    // The first day starts at its midnight, which belongs to it.
    const qint64 firstDay = qint64(std::trunc(from));
    const qint64 dayAfterLast = qint64(std::trunc(to)) + 1;
    TAccessHistoryDataArray read;
    // A query the database refuses (another program's lock) says nothing of the period: the
    // events loaded before stay.
    if (!database.queryAccessHistory(
            QStringLiteral("SELECT A.*, U.FIRST_NAME, U.LAST_NAME FROM [ACCESS_HISTORY] A "
                           "LEFT JOIN [USERS] U ON A.USER_ID = U.ID "
                           "WHERE A.TIME_STAMP >= ? AND A.TIME_STAMP < ?"),
            {firstDay, dayAfterLast}, read))
        return false;
    history = std::move(read);
    return !history.empty();
}

void TAccessHistoryManager::getAccessHistoryLines(QStringList& lines) const
{
    lines.clear();
    for (int index = 0; index < int(history.size()); ++index)
        lines << historyLine(index);
}

QString TAccessHistoryManager::historyLine(int index) const
{
    const TAccessHistoryInformation& entry = *history[std::size_t(index)];
    // Rounded before the day is taken: a stamp kept just below midnight is of the next day.
    const TDateTime stamp = roundToSecond(entry.TIME_STAMP);
    const TDateTime day = std::trunc(stamp);
    QString line =
        historyItem(QString::number(entry.ID)) + historyItem(formatDateTime(registry.getFormatDate(), day)) +
        historyItem(formatDateTime(registry.getFormatTime(), stamp - day)) + historyItem(userItem(entry));
    const TAccessEventText* event = findEventText(entry.LOGGED_EVENT);
    if (!event)
        return line;
    QString message = QString::fromUtf8(event->text);
    if (event->failure)
        message += getFailureReasonText(index);
    return line + historyItem(message) + (event->failure ? u'+' : u'-');
}

QString TAccessHistoryManager::eventText(qint32 eventCode)
{
    const TAccessEventText* event = findEventText(eventCode);
    return event ? QString::fromUtf8(event->text) : QString();
}

QString TAccessHistoryManager::getFailureReasonText(int index) const
{
    const TAccessHistoryInformation* entry = recordAt(history, index);
    if (!entry)
        return QString();
    return QStringLiteral(" (") + failureReason(entry->ERROR_CODE) + u')';
}
