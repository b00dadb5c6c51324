#pragma once

#include "data/AccessHistoryInformationClass.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TDatabaseHandler;
class TRegistryHandler;

// The events of the log-on history.  300 and 500 have texts but nothing records them.
enum AccessEventCode : qint32
{
    aeLogOn = 100,
    aeLogOnFailed = 110,
    aeLogOff = 200,
    aeLogOffByTimeout = 210,
    aeLogOffAtProgramEnd = 220,
    aeCentrifugeRelease = 300,
    aeCentrifugeReleaseFailed = 310,
    aePasswordChange = 400,
    aePasswordChangeFailed = 410,
    aeFindingsRelease = 500,
    aeFindingsReleaseFailed = 510,
};

// Writes the log-on history of the main program into ACCESS_HISTORY and turns the events
// of a period into the comma-text lines of the access-history window and its report.  A
// failed write loses the event silently: the log-on goes on.  Main thread only.
class TAccessHistoryManager
{
public:
    // The registry handler supplies the date and time formats of the lines.
    TAccessHistoryManager(TDatabaseHandler& handler, const TRegistryHandler& registry,
                          const TClock& clock = systemClock());
    TAccessHistoryManager(const TAccessHistoryManager&) = delete;
    TAccessHistoryManager& operator=(const TAccessHistoryManager&) = delete;

    // An event of a known user; the log-on name stays empty.
    bool logAccessEvent(qint32 eventCode, qint32 errorCode, qint64 userId);
    // The same, stamped with the time the event happened, and refused at once where another
    // connection holds the database's lock: for a caller that must not freeze the windows
    // and tries again until the database takes it.
    bool tryLogAccessEventAt(TDateTime time, qint32 eventCode, qint32 errorCode, qint64 userId);
    // An event under the name as typed (user id 0): a failed check has no reliable user.
    bool logAccessEventForName(const QString& logOnName, qint32 eventCode, qint32 errorCode);

    // Replaces the loaded list with the events from the start of from's day to the end of
    // to's day; true when the query succeeded and found at least one event.
    bool loadAccessHistory(TDateTime from, TDateTime to);
    bool hasAccessHistory() const { return !history.empty(); }
    // Cleared, then one line per loaded event: "id","date","time","user","message",+ or -.
    // Every item is quoted, so a typed name cannot add or shift a field.
    void getAccessHistoryLines(QStringList& lines) const;
    // " (reason)" of the loaded failure event at the index; empty outside the list.
    QString getFailureReasonText(int index) const;

private:
    static TAccessHistoryInformation userEvent(qint32 eventCode, qint32 errorCode, qint64 userId);
    bool insertEntry(TAccessHistoryInformation& entry, TDateTime time);
    QString historyLine(int index) const;

    TDatabaseHandler& database;
    const TRegistryHandler& registry;
    const TClock& clock;
    TAccessHistoryDataArray history;
};

// Created with the other program objects; it stays until the process ends.
extern TAccessHistoryManager* AccessHistoryManager;
