/*
 * Prepares, and then carries out, the giving of one finding to the runs or bags chosen in an
 * evaluation list. prepare must come first: it fixes the kind, which indexes the statement table;
 * it loads the result-code catalogue, which the lookups rescan from its first row each time; and
 * it keeps the ids. The history is built from the result code given at unloading and the earlier
 * findings, for the first id only. addPendingFinding fills the pending record of the kind, and
 * writePendingFinding writes that record for every id through the database handler, clearing it
 * only on success.
 */
#include "ui/evaluation/FindingsSelectorManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"

#include <QSet>
#include <array>

namespace {

// The statements of the two kinds: run findings, then bag findings.
struct TFindingStatements
{
    QString catalogue;
    QString resultEntry;
    QString history;
};

// The table is indexed by kind, with run findings at 0 and bag findings at 1. Each resultEntry and
// history statement takes the one id as its only parameter.
const std::array<TFindingStatements, 2> statements{{
    {QStringLiteral("SELECT DISTINCT [ID] AS RESULT_ID, [BARCODE] AS RESULT_BARCODE, "
                    "[DESCRIPTION] AS RESULT_DESCRIPTION FROM [RUN_RESULTS] WHERE [DATASET_ACTIVE] <> 0"),
     QStringLiteral("SELECT U.[FIRST_NAME], U.[LAST_NAME], C.[BARCODE] AS RESULT_BARCODE, "
                    "C.[DESCRIPTION] AS RESULT_DESCRIPTION FROM [RUNS] R "
                    "INNER JOIN [USERS] U ON R.[UNLOAD_USER_ID] = U.[ID] "
                    "INNER JOIN [RUN_RESULTS] C ON R.[RUN_RESULT_ID] = C.[ID] WHERE R.[ID] = ?"),
     QStringLiteral("SELECT U.[FIRST_NAME], U.[LAST_NAME], F.[TIME_CREATED] AS FINDINGS_TIME, "
                    "C.[BARCODE] AS RESULT_BARCODE, C.[DESCRIPTION] AS RESULT_DESCRIPTION, "
                    "F.[COMMENT] AS FINDINGS_COMMENT FROM [RUN_FINDINGS] F "
                    "INNER JOIN [USERS] U ON F.[CREATED_BY] = U.[ID] "
                    "INNER JOIN [RUN_RESULTS] C ON F.[RUN_RESULT_ID] = C.[ID] WHERE F.[RUN_ID] = ?")},
    {QStringLiteral("SELECT DISTINCT [ID] AS RESULT_ID, [BARCODE] AS RESULT_BARCODE, "
                    "[DESCRIPTION] AS RESULT_DESCRIPTION FROM [BAG_RESULTS] WHERE [DATASET_ACTIVE] <> 0"),
     QStringLiteral("SELECT U.[FIRST_NAME], U.[LAST_NAME], C.[BARCODE] AS RESULT_BARCODE, "
                    "C.[DESCRIPTION] AS RESULT_DESCRIPTION FROM [BAGS] B "
                    "INNER JOIN [RUNS] R ON B.[RUN_ID] = R.[ID] "
                    "INNER JOIN [USERS] U ON R.[UNLOAD_USER_ID] = U.[ID] "
                    "INNER JOIN [BAG_RESULTS] C ON B.[BAG_RESULT_ID] = C.[ID] WHERE B.[ID] = ?"),
     QStringLiteral("SELECT U.[FIRST_NAME], U.[LAST_NAME], F.[TIME_CREATED] AS FINDINGS_TIME, "
                    "C.[BARCODE] AS RESULT_BARCODE, C.[DESCRIPTION] AS RESULT_DESCRIPTION, "
                    "F.[COMMENT] AS FINDINGS_COMMENT FROM [BAG_FINDINGS] F "
                    "INNER JOIN [USERS] U ON F.[CREATED_BY] = U.[ID] "
                    "INNER JOIN [BAG_RESULTS] C ON F.[BAG_RESULT_ID] = C.[ID] WHERE F.[BAG_ID] = ?")},
}};

// The heading is put once at the start of the history, by whichever part comes first.
const QString historyHeading = QStringLiteral("Bisher zugewiesene Befundinformation:\r\n");

// Joins the first and last name with a single space.
QString userName(TResultTable& row)
{
    return row.fieldAsString(u"FIRST_NAME") + u' ' + row.fieldAsString(u"LAST_NAME");
}

// The column's texts of every row, sorted, each once.
QStringList sortedColumn(TResultTable* table, QStringView column)
{
    QStringList texts;
    if (!table)
        return texts;
    QSet<QString> seen;
    // The set keeps the first occurrence of each text, and sorting afterwards puts the list in
    // string order with no repeats.
    for (table->moveFirst(); !table->eof(); table->next()) {
        const QString text = table->fieldAsString(column);
        if (!seen.contains(text)) {
            seen.insert(text);
            texts << text;
        }
    }
    texts.sort();
    return texts;
}

// The other column of the first row whose column holds the text.
QString otherColumn(TResultTable* table, QStringView column, const QString& text, QStringView other)
{
    if (!table)
        return {};
    // The shared cursor is rewound on every call, so a lookup does not depend on where an earlier
    // scan stopped.
    for (table->moveFirst(); !table->eof(); table->next()) {
        if (table->fieldAsString(column) == text)
            return table->fieldAsString(other);
    }
    return {};
}

} // namespace

TFindingsSelectorManager::Preparation TFindingsSelectorManager::prepare(qint32 findingKind, const TIdList& chosen)
{
    // Everything from an earlier preparation is dropped first, so a failed preparation leaves no
    // catalogue and nothing pending. ids change only on success.
    catalogue.reset();
    pendingRunFinding = {};
    pendingBagFinding = {};
    kind = findingKind;
    // The kind is checked before statements is indexed, since any other number would read past its
    // two entries.
    if (kind != runFindings && kind != bagFindings)
        return noStatement;
    // The error collector tells the two failures apart: a dbNoResultTable error counts as a
    // missing table, and any other as a failed query.
    if (!DatabaseHandler->executeQuery(statements[kind].catalogue, {}, catalogue))
        return ProgramErrorHandler->hasError(dbNoResultTable) ? noCatalogueTable : catalogueQueryFailed;
    if (!catalogue)
        return noCatalogueTable;
    if (catalogue->rowCount() == 0)
        return emptyCatalogue;
    ids = chosen;
    return prepared;
}

QStringList TFindingsSelectorManager::getBarcodes() const
{
    return sortedColumn(catalogue.get(), u"RESULT_BARCODE");
}

QStringList TFindingsSelectorManager::getDescriptions() const
{
    return sortedColumn(catalogue.get(), u"RESULT_DESCRIPTION");
}

QString TFindingsSelectorManager::getDescriptionForBarcode(const QString& barcode) const
{
    return otherColumn(catalogue.get(), u"RESULT_BARCODE", barcode, u"RESULT_DESCRIPTION");
}

QString TFindingsSelectorManager::getBarcodeForDescription(const QString& description) const
{
    return otherColumn(catalogue.get(), u"RESULT_DESCRIPTION", description, u"RESULT_BARCODE");
}

qint64 TFindingsSelectorManager::getResultCodeIdForBarcode(const QString& barcode) const
{
    const QString id = otherColumn(catalogue.get(), u"RESULT_BARCODE", barcode, u"RESULT_ID");
    // An unknown barcode gives the empty text, which converts to 0.
    return id.toLongLong();
}

std::unique_ptr<TResultTable> TFindingsSelectorManager::queryFirstId(const QString& sql) const
{
    std::unique_ptr<TResultTable> rows;
    // Only the first id is queried. With no ids, or when the query fails, the result is null.
    if (ids.empty() || !DatabaseHandler->executeQuery(sql, {ids.front()}, rows))
        return nullptr;
    rows->moveFirst();
    return rows;
}

QString TFindingsSelectorManager::buildHistoryText() const
{
    QString history = buildResultCodeEntry();
    appendFindingsHistory(history);
    return history;
}

QString TFindingsSelectorManager::buildResultCodeEntry() const
{
    const std::unique_ptr<TResultTable> entry = queryFirstId(statements[kind].resultEntry);
    // With no result-code row the entry stays empty, which appendFindingsHistory reads as having
    // no heading yet.
    if (!entry || entry->rowCount() == 0)
        return {};
    return historyHeading + QStringLiteral("Am Ende der Zentrifugation von %1\r\n%2: %3\r\n")
                                .arg(userName(*entry), entry->fieldAsString(u"RESULT_BARCODE"),
                                     entry->fieldAsString(u"RESULT_DESCRIPTION"));
}

void TFindingsSelectorManager::appendFindingsHistory(QString& history) const
{
    const std::unique_ptr<TResultTable> findings = queryFirstId(statements[kind].history);
    // A failed findings query adds nothing, not even the note.
    if (!findings)
        return;
    if (findings->rowCount() == 0) {
        // The note is used only when there is neither a result-code entry nor a finding. With an
        // entry but no finding, the entry stands alone.
        if (history.isEmpty())
            history = QStringLiteral("Es wurde noch keine Befundinformation zugewiesen.\r\n\r\n");
        return;
    }
    // With findings but no entry, the heading is written here so that it still leads the text.
    if (history.isEmpty())
        history = historyHeading;
    // The loop starts from the first row, where queryFirstId left the cursor.
    for (; !findings->eof(); findings->next()) {
        // The stored time is read as a double into a TDateTime, and the registry's date and time
        // formats each render it.
        const TDateTime made = findings->fieldAsDouble(u"FINDINGS_TIME");
        history += QStringLiteral("Am %1 um %2 von %3\r\n%4: %5\r\n%6\r\n")
                       .arg(formatStoredDateTime(RegistryHandler->getFormatDate(), made),
                            formatStoredDateTime(RegistryHandler->getFormatTime(), made), userName(*findings),
                            findings->fieldAsString(u"RESULT_BARCODE"), findings->fieldAsString(u"RESULT_DESCRIPTION"),
                            findings->fieldAsString(u"FINDINGS_COMMENT"));
    }
}

QString TFindingsSelectorManager::multipleSelectionText()
{
    return QStringLiteral("\r\n\r\n\r\nBei mehreren ausgewählten Datensätzen ist\r\nkeine Anzeige der "
                          "Befundhistorie möglich, da\r\nsich die gespeicherten Daten der einzelnen\r\n"
                          "Datensätze unterscheiden können!");
}

QString TFindingsSelectorManager::addPendingFinding(const QString& barcode, const QString& comment)
{
    // The note replaces an empty comment both in the pending record and in the returned text.
    const QString text = comment.isEmpty() ? QStringLiteral("< kein Kommentar angegeben >") : comment;
    // With no ids the id stays 0, which hasPendingFinding reads as nothing pending.
    const qint64 first = ids.empty() ? 0 : ids.front();
    // A barcode missing from the catalogue sets the result-code id to 0.
    const qint64 code = getResultCodeIdForBarcode(barcode);
    if (kind == runFindings) {
        pendingRunFinding.RUN_ID = first;
        pendingRunFinding.RUN_RESULT_ID = code;
        pendingRunFinding.COMMENT = text;
    } else {
        pendingBagFinding.BAG_ID = first;
        pendingBagFinding.BAG_RESULT_ID = code;
        pendingBagFinding.COMMENT = text;
    }
    return QStringLiteral("Neu hinzuzufügender Befund:\r\n\r\n%1: %2\r\n%3")
        .arg(barcode, getDescriptionForBarcode(barcode), text);
}

bool TFindingsSelectorManager::hasPendingFinding() const
{
    // Only the record of the current kind counts, and only by whether its id is nonzero.
    return (kind == runFindings ? pendingRunFinding.RUN_ID : pendingBagFinding.BAG_ID) != 0;
}

bool TFindingsSelectorManager::writePendingFinding()
{
    const bool written = kind == runFindings ? DatabaseHandler->addRunFindingToRuns(pendingRunFinding, ids)
                                             : DatabaseHandler->addBagFindingToBags(pendingBagFinding, ids);
    // Both records are cleared only on success. On failure the pending finding stays, ready for
    // another attempt.
    if (written) {
        pendingRunFinding = {};
        pendingBagFinding = {};
    }
    return written;
}

QString TFindingsSelectorManager::refusalText(int preparation, bool runs)
{
    const QString finding = runs ? QStringLiteral("Laufbefund") : QStringLiteral("Probenbefund");
    // Any result without a case of its own, prepared included, gets the general text in default.
    switch (preparation) {
    case noStatement:
        return QStringLiteral(
                   "Die Initialisierung des Befunddialogs für den %1\r\nkonnte nicht ausgeführt werden, "
                   "da keine passende Abfrage.\r\nfür die Datenbank existiert.")
            .arg(finding);
    case catalogueQueryFailed:
        return QStringLiteral(
                   "Beim Zugriff auf die Befunddaten für den %1 in der\r\nDatenbank ist ein Fehler "
                   "aufgetreten. Der Befunddialog kann\r\ndaher nicht geöffnet werden.")
            .arg(finding);
    case noCatalogueTable:
        return QStringLiteral(
                   "Aus den Daten der Datenbank konnte keine Tabelle für den\r\n%1 erstellt werden. "
                   "Daher ist die Ausführung des\r\nBefunddialogs nicht möglich.")
            .arg(finding);
    case emptyCatalogue:
        return QStringLiteral(
                   "In der Datenbank gibt es keine Eintragungen für mögliche\r\n%1e. Eine Zuweisung "
                   "eines Befundes ist daher\r\nnicht möglich.")
            .arg(finding);
    default:
        return QStringLiteral(
                   "Bei der Initialisierung des Befunddialogs für den %1\r\nist ein Fehler aufgetreten. "
                   "Die Funktion kann daher nicht\r\nausgeführt werden.")
            .arg(finding);
    }
}
