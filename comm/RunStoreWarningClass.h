#pragma once

#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class TFieldbusRunWindows;

// The text of the run-processing warning: every run it tells of, oldest first, with its
// centrifuge's bus address, its process start and why it was not stored, or when it was
// stored after all; then the kept-run files set aside, by their place in the data folder.
// A run newly refused, or a file newly set aside, brings the warning to the front; a run
// stored after all changes the text where it stands.  Once the person has closed the
// warning, what it told of and is settled is dropped, and the runs still not stored are
// told again with the next news.
class TRunStoreWarning
{
public:
    explicit TRunStoreWarning(TFieldbusRunWindows& windows);

    struct TRun
    {
        qint32 busAddress = 0;
        TDateTime processStart = 0;
    };

    // The news go to the window together, at publish().
    // `id` tells a run told before from a new one.  `saved`: its file beside the database
    // keeps it across the end of the program.
    void tellNotStored(int id, const TRun& run, const QString& reason, bool saved);
    // Nothing for a run it has not told of.
    void tellStored(int id, TDateTime storedAt);
    // By its place relative to the data folder; the run when the file's name tells it.
    void tellSetAside(const QString& place, const TRun* run, const QString& reason);
    void publish();

    QString text() const;

private:
    enum class TState
    {
        NotStored,
        Stored,
        SetAside,
    };
    struct TEntry
    {
        int id = 0;
        TState state = TState::NotStored;
        TRun run;
        bool runKnown = true;
        QString reason;
        bool saved = false;
        TDateTime storedAt = 0;
        QString place;
        // Once in a text the window showed.
        bool published = false;
    };

    void dropSettledOnceClosed();
    TEntry* find(int id);
    QString paragraph(const TEntry& entry) const;

    TFieldbusRunWindows& windows;
    std::vector<TEntry> entries;
    // What publish() does: bring the warning to the front, or change its text.
    bool raise = false;
    bool changed = false;
};
