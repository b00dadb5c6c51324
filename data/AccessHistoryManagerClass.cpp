#include "data/AccessHistoryManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/CommaText.h"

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
                                             const TClock& clock)
    : database(handler), registry(registry), clock(clock)
{}

TAccessHistoryInformation TAccessHistoryManager::userEvent(qint32 eventCode, qint32 errorCode, qint64 userId)
{
    TAccessHistoryInformation entry;
    entry.USER_ID = userId;
    entry.LOGGED_EVENT = eventCode;
    entry.ERROR_CODE = errorCode;
    return entry;
}

bool TAccessHistoryManager::logAccessEvent(qint32 eventCode, qint32 errorCode, qint64 userId)
{
    TAccessHistoryInformation entry = userEvent(eventCode, errorCode, userId);
    return insertEntry(entry, clock.now());
}

bool TAccessHistoryManager::tryLogAccessEventAt(TDateTime time, qint32 eventCode, qint32 errorCode,
                                                qint64 userId)
{
    const TLockWaitScope noWait(database, 0);
    TAccessHistoryInformation entry = userEvent(eventCode, errorCode, userId);
    return insertEntry(entry, time);
}

bool TAccessHistoryManager::logAccessEventForName(const QString& logOnName, qint32 eventCode,
                                                  qint32 errorCode)
{
    TAccessHistoryInformation entry;
    entry.LOG_ON_NAME = logOnName;
    entry.LOGGED_EVENT = eventCode;
    entry.ERROR_CODE = errorCode;
    return insertEntry(entry, clock.now());
}

bool TAccessHistoryManager::insertEntry(TAccessHistoryInformation& entry, TDateTime time)
{
    entry.TIME_STAMP = time;
    return database.addAccessHistoryEntry(entry);
}

bool TAccessHistoryManager::loadAccessHistory(TDateTime from, TDateTime to)
{
    history.clear();
    // The first day starts at its midnight, which belongs to it.
    const qint64 firstDay = qint64(std::trunc(from));
    const qint64 dayAfterLast = qint64(std::trunc(to)) + 1;
    const bool ok = database.queryAccessHistory(
        QStringLiteral("SELECT A.*, U.FIRST_NAME, U.LAST_NAME FROM [ACCESS_HISTORY] A "
                       "LEFT JOIN [USERS] U ON A.USER_ID = U.ID "
                       "WHERE A.TIME_STAMP >= ? AND A.TIME_STAMP < ?"),
        {firstDay, dayAfterLast}, history);
    if (!ok)
        history.clear();
    return ok && !history.empty();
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

QString TAccessHistoryManager::getFailureReasonText(int index) const
{
    const TAccessHistoryInformation* entry = recordAt(history, index);
    if (!entry)
        return QString();
    return QStringLiteral(" (") + failureReason(entry->ERROR_CODE) + u')';
}
