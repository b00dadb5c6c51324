#pragma once

#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class TFieldbusRunWindows;

// The text of the run-processing warning: a heading that says whether anything is left
// unstored, then every run and kept file it tells of, in the order told, each with why it
// was not stored, or when it was stored after all; then the kept-run files set aside, by
// their place in the data folder.  News go at the end and an entry keeps its place when it
// changes, so that a person reading the warning finds again what was there.
//
// A run is named (bus address, process start) only from what the program recorded itself
// or a kept file's seal vouches for; a file is told by its place alone, never by a run that
// its name pretends.
//
// A run newly refused, a file newly unreadable or set aside brings the warning to the
// front; a change of what it told changes the text where it stands.  Once the person has
// closed the warning, what it told of and is settled is dropped, and what is still not
// stored is told again with the next news.
class TRunStoreWarning
{
public:
    explicit TRunStoreWarning(TFieldbusRunWindows& windows);

    struct TRun
    {
        qint32 busAddress = 0;
        TDateTime processStart = 0;
    };

    // The news go to the window together, at publish().  `id` tells what was told before
    // (a run, or a kept file not read yet) from news; 0 for a file set aside at once.
    // `saved`: its file beside the database keeps the run across the end of the program.
    void tellNotStored(int id, const TRun& run, const QString& reason, bool saved);
    // A kept file that cannot be read now, by its place relative to the data folder; it
    // stays where it is and is read again at the next try.
    void tellNotRead(int id, const QString& place, const QString& reason);
    // Nothing for an entry it has not told of.
    void tellStored(int id, const TRun& run, TDateTime storedAt);
    // Another program took the kept file over, or it was removed: not this program's to
    // store any more.
    void tellTakenElsewhere(int id);
    // The database was opened on another file: the run stays kept in the data folder before,
    // for a start that takes it up.
    void tellLeftBehind(int id, const TRun& run);
    void tellSetAside(int id, const QString& place, const QString& reason);
    void publish();

    QString text() const;

private:
    enum class TState
    {
        NotStored,
        Stored,
        TakenElsewhere,
        LeftBehind,
        SetAside,
    };
    struct TEntry
    {
        int id = 0;
        TState state = TState::NotStored;
        // None for a file that was never read whole under its seal: then its place names it.
        std::optional<TRun> run;
        QString place;
        QString reason;
        bool saved = false;
        TDateTime storedAt = 0;
        // Once in a text the window showed.
        bool published = false;
    };

    void tell(int id, TEntry news);
    void dropSettledOnceClosed();
    TEntry* find(int id);
    TEntry* findToSettle(int id);
    QString heading() const;
    static QString paragraph(const TEntry& entry);

    TFieldbusRunWindows& windows;
    std::vector<TEntry> entries;
    // What publish() does: bring the warning to the front, or change its text.
    bool raise = false;
    bool changed = false;
};
