#pragma once

#include "data/AccessHistoryInformationClass.h"
#include "data/CollectedErrorsClass.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"
#include "platform/OneShotTimer.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
// of a period into the comma-text lines of the access-history window and its report.
//
// Every event is stamped with the time it happens and kept until the database takes it.
// A write never waits for a lock that another connection holds (a second installation, a
// backup tool): it is refused at once, so the windows do not freeze, and the kept events
// are written oldest first, each once, with the next event and every half second until
// none is left.  What stays kept at the program's end is the end's to settle.  An event the
// database refuses for another cause (a read-only database, a constraint) would be refused
// at every try: it is given up at once and told once, so that it holds back no later event
// and no end.  Main thread only.
class TAccessHistoryManager
{
public:
    static constexpr int retryIntervalMs = 500;

    // The registry handler supplies the date and time formats of the lines.  Without a
    // timer the kept events are tried again on a Qt timer of its own.
    TAccessHistoryManager(TDatabaseHandler& handler, const TRegistryHandler& registry,
                          const TClock& clock = systemClock(),
                          std::unique_ptr<TOneShotTimer> retryTimer = nullptr);
    TAccessHistoryManager(const TAccessHistoryManager&) = delete;
    TAccessHistoryManager& operator=(const TAccessHistoryManager&) = delete;

    // An event of a known user; the log-on name stays empty.  True when it is written, with
    // every event kept before it; a refused one is kept and the collector holds why (nothing,
    // while the entries are held or the database is closed).
    bool logAccessEvent(qint32 eventCode, qint32 errorCode, qint64 userId);
    // An event under the name as typed (user id 0): a failed check has no reliable user.
    bool logAccessEventForName(const QString& logOnName, qint32 eventCode, qint32 errorCode);

    // Writes the kept events, oldest first, as far as the database takes them now, and
    // tells OnTried; true when every one was written.  A refusal leaves its code in the
    // collector.
    bool writeKeptEntries();
    // Told after every try, whoever made it (the timer, a new event, the end), with the
    // events it wrote.
    std::function<void(const std::vector<TAccessHistoryInformation>& written)> OnTried;
    // Told of each event given up, with the code of its refusal, once the try that gave it up
    // has written what it could: the teller may show a message, during which the kept events
    // may be tried again.
    std::function<void(const TAccessHistoryInformation& entry, int errorCode)> OnGivenUp;
    // The text of an event, as the lines show it; empty for a code outside the table.
    static QString eventText(qint32 eventCode);
    int keptEntryCount() const { return int(kept.size()); }
    bool isEntryKept(qint32 eventCode, qint64 userId) const;
    // An event that did not come about after all (an end that was called off) is taken
    // back while it is kept.  A log-off of a user takes back that user's kept log-off at
    // the program's end: the user was logged off before the end.
    void withdrawKeptEntry(qint32 eventCode, qint64 userId);
    // The person chose to do without them (an end without the entries).
    void dropKeptEntries();

    // From the close of the database for another file until that file's user list is read,
    // the kept entries and those that come meanwhile name users of the file before: none is
    // written.
    void holdEntries();
    // The user list of the file now open is read.  An entry of a user id for which
    // `nameUnlessSameUser` gives a name (the id is no longer that user's record) is written
    // under that name without the id, as a failed log-on is; then the kept entries are
    // written, each with the time it happened.
    using TUserCheck = std::function<std::optional<QString>(qint64 userId)>;
    void releaseEntries(const TUserCheck& nameUnlessSameUser);

    // Replaces the loaded list with the events from the start of from's day to the end of
    // to's day; true when the query succeeded and found at least one event.  A query that
    // failed leaves the loaded list and its code in the collector.
    bool loadAccessHistory(TDateTime from, TDateTime to);
    bool hasAccessHistory() const { return !history.empty(); }
    // Cleared, then one line per loaded event: "id","date","time","user","message",+ or -.
    // Every item is quoted, so a typed name cannot add or shift a field.
    void getAccessHistoryLines(QStringList& lines) const;
    // " (reason)" of the loaded failure event at the index; empty outside the list.
    QString getFailureReasonText(int index) const;

private:
    bool keepAndWrite(TAccessHistoryInformation entry);
    // The first kept event, which the database refused for another cause than a lock: its
    // code goes to `codes`, and it leaves the kept ones for the teller.
    struct TGivenUpEntry
    {
        TAccessHistoryInformation entry;
        int errorCode = 0;
    };
    TGivenUpEntry giveUpFirstEntry(TCollectedErrors& codes);
    void retryTimerEvent();
    QString historyLine(int index) const;

    TDatabaseHandler& database;
    const TRegistryHandler& registry;
    const TClock& clock;
    TAccessHistoryDataArray history;
    // In the order they happened; an event leaves once it is written.
    std::deque<TAccessHistoryInformation> kept;
    std::unique_ptr<TOneShotTimer> retryTimer;
    bool held = false;
};

// Created with the other program objects; it stays until the process ends.
extern TAccessHistoryManager* AccessHistoryManager;
