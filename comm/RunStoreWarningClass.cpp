/*
 * Collects what the fieldbus run cycle tells about runs and kept files that could not be stored,
 * and builds the warning text that the run windows show. Each tell method adds an entry, or
 * updates the entry with the same id, and sets raise or changed. publish() then sends the text
 * once: it either brings the window up or only replaces its text, and it marks the entries as
 * published when a window showed them. Settled entries that were published are dropped only while
 * the window is closed, so a text on screen never loses a paragraph under its reader.
 */
#include "comm/RunStoreWarningClass.h"

#include "comm/FieldbusRunLinksClass.h"

#include <QStringList>

#include <algorithm>

namespace {

// heading() picks this one while any entry is not stored or is set aside.
const QString failureHeading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!");
const QString storedHeading = QStringLiteral("Alle Laufdaten wurden gespeichert.");
// Some were taken over by another program: whether it has stored them is its to tell.
const QString settledHeading = QStringLiteral("Es stehen keine Laufdaten mehr zur Speicherung aus.");
// The subject of a paragraph for a run, with %1 the bus address and %2 the process start; one of
// the continuations below completes the sentence.
const QString runText = QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) ");
const QString fileText = QStringLiteral("Die Datei %1 ");
// paragraph() appends one of these continuations to runText or fileText, according to the entry's
// state and whether the entry has a run.
const QString notStoredText = QStringLiteral("konnte nicht gespeichert werden (%1).");
const QString notReadText = QStringLiteral("konnte nicht gelesen werden (%1).");
const QString storedText = QStringLiteral("wurde um %1 Uhr doch gespeichert.");
const QString runTakenElsewhereText =
    QStringLiteral("wurde von einem anderen Programm übernommen, oder seine Datei wurde entfernt.");
// Which start takes it up is not known here: one on that folder, or on a copy of it.
const QString leftBehindText = QStringLiteral(
    "bleibt wegen des Wechsels des Datenverzeichnisses im bisherigen Datenverzeichnis gesichert. Ein "
    "Programmstart speichert ihn nur in eine Datenbank, die die Datensätze enthält, mit denen er "
    "aufgezeichnet wurde, und legt ihn sonst zur Prüfung beiseite.");
const QString fileTakenElsewhereText = QStringLiteral("wurde von einem anderen Programm übernommen oder entfernt.");
// The retry tail for a run whose saved flag is set; unsavedRetryText is for a run held in memory
// only.
const QString savedRetryText = QStringLiteral(
    " Er ist gesichert; die Software versucht es bei jedem Abfragezyklus und Programmstart erneut.");
const QString unsavedRetryText = QStringLiteral(
    " Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende geht er verloren.");
const QString fileRetryText = QStringLiteral(
    " Sie bleibt erhalten; die Software versucht es bei jedem Abfragezyklus und Programmstart erneut.");
const QString setAsideText = QStringLiteral(
    "Diese Dateien im Ordner der gesicherten Läufe werden nicht gespeichert; sie bleiben zur Prüfung im "
    "Datenverzeichnis erhalten:");
// Two of these separate paragraphs; one separates the lines of the set-aside list.
const QString lineBreak = QStringLiteral("\r\n");

} // namespace

TRunStoreWarning::TRunStoreWarning(TFieldbusRunWindows& windows) : windows(windows) {}

void TRunStoreWarning::tellNotStored(int id, const TRun& run, const QString& reason, bool saved)
{
    // Only this method sets saved; the other tell methods leave it false.
    tell(id, {id, TState::NotStored, run, {}, reason, saved});
}

void TRunStoreWarning::tellNotRead(int id, const QString& place, const QString& reason)
{
    // Without a run, paragraph() names the file by its place and uses the read-failure wording.
    tell(id, {id, TState::NotStored, std::nullopt, place, reason});
}

void TRunStoreWarning::tellStored(int id, const TRun& run, TDateTime storedAt)
{
    // findToSettle() gives null both for an unknown id and for an entry that was shown before the
    // window closed, so a late success adds nothing in either case.
    if (TEntry* entry = findToSettle(id)) {
        entry->state = TState::Stored;
        entry->run = run;
        entry->storedAt = storedAt;
        // Sets changed but not raise: a success updates an open window's text but does not bring
        // the window forward.
        changed = true;
    }
}

void TRunStoreWarning::tellTakenElsewhere(int id)
{
    if (TEntry* entry = findToSettle(id)) {
        entry->state = TState::TakenElsewhere;
        changed = true;
    }
}

void TRunStoreWarning::tellLeftBehind(int id, const TRun& run)
{
    tell(id, {id, TState::LeftBehind, run, {}, {}});
}

void TRunStoreWarning::tellSetAside(int id, const QString& place, const QString& reason)
{
    tell(id, {id, TState::SetAside, std::nullopt, place, reason});
    // Set even when tell() updated an existing entry, so a file set aside always brings the
    // warning to the front.
    raise = true;
}

// News at the end; what was told before changes where it stands.
void TRunStoreWarning::tell(int id, TEntry news)
{
    // Dropping settled entries first means that an id told again after the window closed starts a
    // new entry at the end.
    dropSettledOnceClosed();
    TEntry* entry = find(id);
    if (!entry) {
        entries.push_back(std::move(news));
        raise = true;
        return;
    }
    // Carries the published mark over, so a re-told entry that was already shown still counts as
    // shown.
    news.published = entry->published;
    // Compared before the move. A second NotStored report for the same run, with the same reason
    // and saved flag, gives the same paragraph and leaves changed as it was.
    changed = changed || entry->state != news.state || paragraph(*entry) != paragraph(news);
    *entry = std::move(news);
}

void TRunStoreWarning::publish()
{
    if (raise)
        windows.showRunStoreWarning(text());
    else if (changed)
        windows.updateRunStoreWarning(text());
    // Entries are marked only when a window shows the text after the call, so an update sent to a
    // closed window does not let its entries be dropped unseen.
    if (raise || windows.isRunStoreWarningShown()) {
        for (TEntry& entry : entries)
            entry.published = true;
    }
    raise = changed = false;
}

// Paragraphs apart, so that each entry reads as one; the files set aside as one list.
QString TRunStoreWarning::text() const
{
    QStringList paragraphs{heading()};
    // setAsideText is the first element, so a size above 1 means that at least one file was set
    // aside.
    QStringList setAside{setAsideText};
    for (const TEntry& entry : entries) {
        if (entry.state == TState::SetAside)
            setAside << QStringLiteral("%1 (%2)").arg(entry.place, entry.reason);
        else
            paragraphs << paragraph(entry);
    }
    if (setAside.size() > 1)
        paragraphs << setAside.join(lineBreak);
    return paragraphs.join(lineBreak + lineBreak);
}

QString TRunStoreWarning::heading() const
{
    const auto isIn = [this](TState state) {
        return std::any_of(entries.begin(), entries.end(),
                           [state](const TEntry& entry) { return entry.state == state; });
    };
    // Any unresolved entry gives the failure heading. Otherwise, any entry taken elsewhere or left
    // behind gives the settled heading. The stored heading covers all other cases, including a
    // list with no entries.
    if (isIn(TState::NotStored) || isIn(TState::SetAside))
        return failureHeading;
    return isIn(TState::TakenElsewhere) || isIn(TState::LeftBehind) ? settledHeading : storedHeading;
}

QString TRunStoreWarning::paragraph(const TEntry& entry)
{
    const QString subject = entry.run ? runText.arg(entry.run->busAddress)
                                            .arg(formatStoredDateTime(u"dd.mm.yyyy hh:nn", entry.run->processStart))
                                      : fileText.arg(entry.place);
    switch (entry.state) {
    case TState::Stored:
        return subject + storedText.arg(formatStoredDateTime(u"hh:nn:ss", entry.storedAt));
    case TState::TakenElsewhere:
        return subject + (entry.run ? runTakenElsewhereText : fileTakenElsewhereText);
    case TState::LeftBehind:
        return subject + leftBehindText;
    case TState::SetAside:
    case TState::NotStored:
        break;
    }
    // A SetAside entry reaches this line only through tell()'s comparison; text() lists such
    // entries separately.
    if (!entry.run)
        return subject + notReadText.arg(entry.reason) + fileRetryText;
    return subject + notStoredText.arg(entry.reason) + (entry.saved ? savedRetryText : unsavedRetryText);
}

void TRunStoreWarning::dropSettledOnceClosed()
{
    // While the window is shown, every paragraph stays in place.
    if (windows.isRunStoreWarningShown())
        return;
    // NotStored entries survive, so they are told again with the next news.
    std::erase_if(entries,
                  [](const TEntry& entry) { return entry.published && entry.state != TState::NotStored; });
}

TRunStoreWarning::TEntry* TRunStoreWarning::find(int id)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const TEntry& entry) { return id != 0 && entry.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

// Of an entry told and shown, and the warning closed since, nothing is left to tell once it
// is settled.
TRunStoreWarning::TEntry* TRunStoreWarning::findToSettle(int id)
{
    dropSettledOnceClosed();
    TEntry* entry = find(id);
    // An entry that was shown, with the window closed since, is erased rather than updated. For
    // example, a NotStored run shown earlier and then stored gets no paragraph saying it was
    // stored after all.
    if (entry && entry->published && !windows.isRunStoreWarningShown()) {
        // find() returned a pointer into the vector's storage, and nothing has changed the vector
        // since, so the pointer difference is the entry's index.
        entries.erase(entries.begin() + (entry - entries.data()));
        return nullptr;
    }
    return entry;
}
