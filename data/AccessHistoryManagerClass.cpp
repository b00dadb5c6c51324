#include "data/AccessHistoryManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/RecordArrays.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/CommaText.h"

#include <algorithm>
#include <cmath>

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
    : database(handler), registry(registry), clock(clock),
      retryTimer(timer ? std::move(timer) : std::make_unique<TQtOneShotTimer>())
{
    retryTimer->OnTimer = [this] { retryTimerEvent(); };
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
// before it, so that the history keeps their order.
bool TAccessHistoryManager::keepAndWrite(TAccessHistoryInformation entry)
{
    entry.TIME_STAMP = clock.now();
    if (entry.LOGGED_EVENT == aeLogOff || entry.LOGGED_EVENT == aeLogOffByTimeout)
        withdrawKeptEntry(aeLogOffAtProgramEnd, entry.USER_ID);
    kept.push_back(std::move(entry));
    return writeKeptEntries();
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
        // A database closed for another file refuses nothing: its entries wait for the file.
        while (!kept.empty() && !held && database.isDatabaseOpen()) {
            const TLockRefusalWatch lock(database);
            if (database.addAccessHistoryEntry(kept.front())) {
                written.push_back(kept.front());
                kept.pop_front();
            } else if (lock.refused())
                break;
            else
                givenUp.push_back(giveUpFirstEntry(codes));
        }
    }
    // Held entries wait for their release, not for the timer.
    if (kept.empty() || held)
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

TAccessHistoryManager::TGivenUpEntry TAccessHistoryManager::giveUpFirstEntry(TCollectedErrors& codes)
{
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    codes.takeFromCollector();
    TGivenUpEntry givenUp{kept.front(), error.code};
    kept.pop_front();
    return givenUp;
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

bool TAccessHistoryManager::isEntryKept(qint32 eventCode, qint64 userId) const
{
    return std::any_of(kept.begin(), kept.end(), [&](const TAccessHistoryInformation& entry) {
        return entry.LOGGED_EVENT == eventCode && entry.USER_ID == userId;
    });
}

void TAccessHistoryManager::withdrawKeptEntry(qint32 eventCode, qint64 userId)
{
    std::erase_if(kept, [&](const TAccessHistoryInformation& entry) {
        return entry.LOGGED_EVENT == eventCode && entry.USER_ID == userId;
    });
    if (kept.empty())
        retryTimer->stop();
}

void TAccessHistoryManager::holdEntries()
{
    held = true;
}

void TAccessHistoryManager::releaseEntries(const TUserCheck& nameUnlessSameUser)
{
    for (TAccessHistoryInformation& entry : kept) {
        if (entry.USER_ID == 0)
            continue;
        if (const std::optional<QString> name = nameUnlessSameUser(entry.USER_ID)) {
            entry.USER_ID = 0;
            entry.LOG_ON_NAME = *name;
        }
    }
    held = false;
    if (!kept.empty())
        writeKeptEntries();
}

void TAccessHistoryManager::dropKeptEntries()
{
    kept.clear();
    retryTimer->stop();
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
