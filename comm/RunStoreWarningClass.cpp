#include "comm/RunStoreWarningClass.h"

#include "comm/FieldbusRunLinksClass.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString heading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!");
const QString runText = QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) ");
const QString notStoredText = QStringLiteral("konnte nicht gespeichert werden (%1).");
const QString storedText = QStringLiteral("wurde um %1 Uhr doch gespeichert.");
const QString savedRetryText = QStringLiteral(
    " Er ist gesichert; die Software versucht es bei jedem Abfragezyklus und Programmstart erneut.");
const QString unsavedRetryText = QStringLiteral(
    " Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende geht er verloren.");
const QString setAsideText = QStringLiteral(
    "Diese Dateien gesicherter Läufe werden nicht gespeichert; sie bleiben zur Prüfung im "
    "Datenverzeichnis erhalten:");
const QString lineBreak = QStringLiteral("\r\n");

} // namespace

TRunStoreWarning::TRunStoreWarning(TFieldbusRunWindows& windows) : windows(windows) {}

void TRunStoreWarning::tellNotStored(int id, const TRun& run, const QString& reason, bool saved)
{
    dropSettledOnceClosed();
    TEntry* entry = find(id);
    if (!entry) {
        entries.push_back({id, TState::NotStored, run, true, reason, saved, 0, {}});
        raise = true;
        return;
    }
    changed = changed || entry->reason != reason || entry->saved != saved;
    entry->reason = reason;
    entry->saved = saved;
}

void TRunStoreWarning::tellStored(int id, TDateTime storedAt)
{
    dropSettledOnceClosed();
    TEntry* entry = find(id);
    if (!entry)
        return;
    if (entry->published && !windows.isRunStoreWarningShown()) {
        entries.erase(entries.begin() + (entry - entries.data()));
        return;
    }
    entry->state = TState::Stored;
    entry->storedAt = storedAt;
    changed = true;
}

void TRunStoreWarning::tellSetAside(const QString& place, const TRun* run, const QString& reason)
{
    dropSettledOnceClosed();
    entries.push_back({0, TState::SetAside, run ? *run : TRun(), run != nullptr, reason, false, 0, place});
    raise = true;
}

void TRunStoreWarning::publish()
{
    if (raise)
        windows.showRunStoreWarning(text());
    else if (changed)
        windows.updateRunStoreWarning(text());
    if (raise || windows.isRunStoreWarningShown()) {
        for (TEntry& entry : entries)
            entry.published = true;
    }
    raise = changed = false;
}

QString TRunStoreWarning::text() const
{
    QStringList lines{heading};
    QStringList places;
    for (const TEntry& entry : entries) {
        if (entry.runKnown)
            lines << paragraph(entry);
        if (entry.state == TState::SetAside)
            places << QStringLiteral("%1 (%2)").arg(entry.place, entry.reason);
    }
    if (!places.isEmpty())
        lines << setAsideText << places;
    return lines.join(lineBreak);
}

QString TRunStoreWarning::paragraph(const TEntry& entry) const
{
    const QString run = runText.arg(entry.run.busAddress)
                            .arg(formatStoredDateTime(u"dd.mm.yyyy hh:nn", entry.run.processStart));
    switch (entry.state) {
    case TState::Stored:
        return run + storedText.arg(formatStoredDateTime(u"hh:nn:ss", entry.storedAt));
    case TState::SetAside:
        return run + notStoredText.arg(entry.reason);
    case TState::NotStored:
        break;
    }
    return run + notStoredText.arg(entry.reason) + (entry.saved ? savedRetryText : unsavedRetryText);
}

void TRunStoreWarning::dropSettledOnceClosed()
{
    if (windows.isRunStoreWarningShown())
        return;
    std::erase_if(entries,
                  [](const TEntry& entry) { return entry.published && entry.state != TState::NotStored; });
}

TRunStoreWarning::TEntry* TRunStoreWarning::find(int id)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const TEntry& entry) {
        return entry.state != TState::SetAside && entry.id == id;
    });
    return found == entries.end() ? nullptr : &*found;
}
