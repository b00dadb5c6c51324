/*
 * Exports stored runs one at a time and turns the result into the text of a message box. Each run
 * is loaded into the run manager, written by the export handler, has its pending flag cleared and
 * is then released. The outcome collects a status and the ids that failed.
 */
#include "ui/evaluation/RunTableExportClass.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/RunManagerClass.h"

#include <QStringList>

TRunExportOutcome TRunTableExport::exportRuns(const TIdList& runIds, bool singleSelection)
{
    TRunExportOutcome outcome;
    for (const qint64 id : runIds) {
        if (!runs.loadStoredRun(id)) {
            // Each failure overwrites the status. With several runs, where run 7 cannot be read
            // and then run 9 cannot be written, the outcome holds status 4 and the ids 7 and 9.
            outcome.status = singleSelection ? 1 : 3;
            outcome.failedRuns.push_back(id);
            // A run that could not be loaded goes on to the next id before the release, so it is
            // not released.
            continue;
        }
        if (exports.exportRunToTableFile(id)) {
            // The lines are written; a flag whose write failed only offers the run for export
            // once more.
            if (runs.isExportPending(id))
                static_cast<void>(runs.clearExportPending(id));
        } else {
            outcome.status = singleSelection ? 2 : 4;
            outcome.failedRuns.push_back(id);
        }
        runs.releaseRun(id);
    }
    return outcome;
}

QString TRunTableExport::outcomeMessage(const TRunExportOutcome& outcome)
{
    QString text;
    switch (outcome.status) {
    case 0:
        // Status 0 returns at once, so no ids are appended.
        return QStringLiteral("Die Informationen aus den Laufdaten wurden zur Exportdatei hinzugefügt.");
    case 1:
        text = QStringLiteral("Die Laufdaten konnten nicht aus der Datenbank gelesen\r\nwerden. Es wurden keine "
                              "Informationen zur Exportdatei\r\nhinzugefügt.");
        break;
    case 2:
        text = QStringLiteral("Die Laufdaten konnten nicht in die Exportdatei geschrieben werden.");
        break;
    // Statuses 3 and 4 share this text, as does any other value.
    default:
        text = QStringLiteral("Es konnten nicht alle Laufdaten in die Exportdatei geschrieben\r\nwerden. Bitte "
                              "prüfen Sie den Dateiinhalt der Exportdatei!");
        break;
    }
    // Staff look the runs up by the ID the list shows.
    QStringList ids;
    for (const qint64 id : outcome.failedRuns)
        ids << QString::number(id);
    // The caption follows the count, so a single id gets the singular form.
    const QString caption = ids.size() == 1 ? QStringLiteral("Betroffener Lauf (ID): ")
                                            : QStringLiteral("Betroffene Läufe (ID): ");
    return text + QStringLiteral("\r\n\r\n") + caption + ids.join(QStringLiteral(", "));
}
