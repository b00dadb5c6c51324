#pragma once

#include "data/AccessHistoryInformationClass.h"
#include "data/CollectedErrorsClass.h"
#include "data/KeptAccessEntryFilesClass.h"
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
class TUserInformation;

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
// none is left.  An event the database has not taken is on the disk before the call
// returns, in a sealed file that names its database file (TKeptAccessEntryFiles), so that
// neither the end of the program nor a crash or a power cut loses it: the next start on that
// file writes it.  An event the database refuses for another cause (a read-only database, a
// constraint) would be refused at every try: it is given up at once and told once, so that
// it holds back no later event and no end.  Main thread only.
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

    // Where the events the database has not taken are kept on the disk; none: in memory only.
    void setKeptEntryFolder(const QString& folder) { files.setFolder(folder); }
    // The row of the user list held with the id, none when it holds none: the list of the file
    // open, and during a change the file before's until the new file's list is read.  An
    // event keeps the row its user id names; without the list it keeps none.
    using TUserRows = std::function<const TUserInformation*(qint64 userId)>;
    void setUserRows(const TUserRows& rowWithId) { userRows = rowWithId; }

    // An event of a known user; the log-on name stays empty.  True when it is written, with
    // every event kept before it; a refused one is kept and the collector holds why (nothing,
    // while the entries are held or the database is closed).
    bool logAccessEvent(qint32 eventCode, qint32 errorCode, qint64 userId);
    // An event under the name as typed (user id 0): a failed check has no reliable user.
    bool logAccessEventForName(const QString& logOnName, qint32 eventCode, qint32 errorCode);

    // Writes the kept events of the file open, oldest first, as far as the database takes
    // them now, gives a file to each that has none yet, and tells OnTried; true when every one
    // was written.  A refusal leaves its code in the collector.
    bool writeKeptEntries();
    // Told after every try, whoever made it (the timer, a new event, the end), with the
    // events it wrote.
    std::function<void(const std::vector<TAccessHistoryInformation>& written)> OnTried;
    // Told of each event given up, with the code of its refusal, once the try that gave it up
    // has written what it could: the teller may show a message, during which the kept events
    // may be tried again.
    std::function<void(const TAccessHistoryInformation& entry, int errorCode)> OnGivenUp;
    // Told of a file among the kept ones that is set aside, or that stays unread.
    std::function<void(const TKeptAccessEntryFiles::TFileNote& note)> OnFileTold;
    // The text of an event, as the lines show it; empty for a code outside the table.
    static QString eventText(qint32 eventCode);
    // Every event kept, of whichever database file.
    int keptEntryCount() const { return int(kept.size()); }
    // Those that belong to the file in use: the file open, or the file that a workspace change
    // opens.  The others wait for a start on their file.
    int keptEntryCountOfFileInUse() const;
    // Those that only memory holds: their file could not be written.
    int unsavedEntryCount() const;
    bool isEntryKept(qint32 eventCode, qint64 userId) const;
    // An event that did not come about after all (an end that was called off) is taken
    // back while it is kept, with its file.  A log-off of a user takes back that user's kept
    // log-off at the program's end: the user was logged off before the end.
    void withdrawKeptEntry(qint32 eventCode, qint64 userId);
    // The program ends: each kept event stays in its file for the next start on its database
    // file.  Those that memory alone holds are lost.
    void letGoOfKeptEntries();

    // From the close of the database for another file until that file's user list is read,
    // the events belong to the file that the change opens, and those that come meanwhile
    // name users of the file before: none is written.  Kept entries of the file before wait
    // for a start on it.
    void holdEntries();
    // The change names the file it opens: the held entries are that file's, on the disk too.
    void holdEntriesFor(const QString& databaseFile);
    // The user list of the file open is read, at the start or after a change.  The events
    // that earlier runs of the program kept for this file are taken up from the disk, before
    // the events kept now, and the held ones belong to this file.  The file may be another
    // than the one their user ids named rows of: a change opens another installation's, whose
    // ids name other people, and an import copies one over the file before, under its path.
    // So each event taken up, and after a change each of this file, goes under its user id
    // only where the user list now holds the very row the id named (its fingerprint); else
    // under that user's log-on name then, without the id, as a failed log-on goes.  Then the
    // kept entries are written, each with the time it happened.
    void releaseEntries();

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
    using TKeptEntries = std::deque<TKeptAccessEntry>;
    bool keepAndWrite(TAccessHistoryInformation entry);
    // Whether the entry is one the database may take now.
    bool isWritableNow(const TKeptAccessEntry& entry) const;
    bool belongsToFileInUse(const TKeptAccessEntry& entry) const;
    // Its row, once: an entry with a file may have been written by a program that ended
    // before it removed the file.
    bool addEntry(TKeptAccessEntry& entry, bool& storedBefore);
    // The kept event, which the database refused for another cause than a lock: its code goes
    // to `codes`, and it leaves the kept ones, with its file, for the teller.
    struct TGivenUpEntry
    {
        TAccessHistoryInformation entry;
        int errorCode = 0;
    };
    TGivenUpEntry giveUp(TKeptEntries::iterator entry, TCollectedErrors& codes);
    void saveUnsavedEntries();
    // Belongs to the file from now on, its file written anew when that changed anything.
    void assignTo(TKeptAccessEntry& entry, const QString& databaseFile);
    std::optional<TKeptUserRow> userRowOf(qint64 userId) const;
    // Named by the log-on name its user had, without the id, unless the user list holds the
    // very row the id named; true when so named.
    bool nameUnlessVeryRow(TKeptAccessEntry& entry) const;
    // The entry is written into the file open: checked against its user list, and assigned.
    void comeTo(TKeptAccessEntry& entry, const QString& databaseFile);
    void retryTimerEvent();
    QString historyLine(int index) const;

    TDatabaseHandler& database;
    const TRegistryHandler& registry;
    const TClock& clock;
    TAccessHistoryDataArray history;
    // In the order they happened; an event leaves once it is written.
    TKeptEntries kept;
    TKeptAccessEntryFiles files;
    std::unique_ptr<TOneShotTimer> retryTimer;
    bool held = false;
    // The file that the change opens, once it is named.
    QString heldFor;
    TUserRows userRows;
};

// Created with the other program objects; it stays until the process ends.
extern TAccessHistoryManager* AccessHistoryManager;
