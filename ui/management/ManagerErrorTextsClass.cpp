/*
 * Turns the error objects of the user, product, bag schedule, result code and instrument managers,
 * and the outcome of storing changes, into German message texts. Each public function switches on
 * the error code: a known code gets a fixed text, some of which are chosen or filled from the
 * error's detail string or the given file name, and any other code falls back to a general text
 * that quotes the number. Every text is a list of lines joined by messageLines. The import
 * variants take the chosen file's name so that it can appear in the text.
 */
#include "ui/management/ManagerErrorTextsClass.h"

#include "data/BagScheduleManagerClass.h"
#include "data/DatabaseTables.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/management/RecordHistoryClass.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The first line shared by several user import failures; each caller adds the lines that give the
// reason.
const QString notImported = QStringLiteral("Die Anwenderdaten konnten nicht aus der gewählten Datei");

// Fallback for user manager codes without their own text; for code 17 the second line reads
// "aufgetreten! Der Fehlercode lautet: 17".
QString generalText(int code)
{
    return messageLines({QStringLiteral("Bei der Bearbeitung der Anwenderdaten ist ein Fehler"),
                         QStringLiteral("aufgetreten! Der Fehlercode lautet: %1").arg(code)});
}

// True only when the whole detail converts to a 64-bit integer, so "12" counts while "12a" and an
// empty detail do not. The detail texts below use it to tell a line or record number from a name.
bool isNumber(const QString& text)
{
    bool number = false;
    text.toLongLong(&number);
    return number;
}

// 40002 names a missing column, or the number of a line too short to hold them all.
QString missingColumnsText(const TProgramErrorObject& error, const QString& fileName)
{
    // A numeric detail is a line number and is quoted: detail "7" gives "da die Zeile 7 nicht alle
    // notwendigen". Any other detail names a column, which the text does not repeat.
    if (!isNumber(error.detail))
        return messageLines({notImported,
                             QStringLiteral("importiert werden, da nicht alle notwendigen Datenspalten"),
                             QStringLiteral("in der Datei enthalten sind.")});
    return messageLines(
        {QStringLiteral("Die Anwenderdaten konnten nicht aus der Datei"), fileName,
         QStringLiteral("importiert werden, da die Zeile %1 nicht alle notwendigen").arg(error.detail),
         QStringLiteral("Datenspalten enthält.")});
}

// 40005 of an import names the line of the file whose barcode another user holds.
QString barcodeUsedText(const TProgramErrorObject& error, const QString& fileName)
{
    // Without a line number the same code comes from editing a single user, so the text names
    // neither a file nor a line.
    if (!isNumber(error.detail))
        return messageLines({QStringLiteral("Der Barcode des Anwenders in der Zentrifuge wird bereits"),
                             QStringLiteral("verwendet. Dieser muss jedoch eindeutig sein!")});
    return messageLines(
        {QStringLiteral("Die Anwenderdaten konnten nicht aus der Datei"), fileName,
         QStringLiteral("importiert werden, da der Barcode in Zeile %1 bereits von").arg(error.detail),
         QStringLiteral("einem anderen Anwender verwendet wird. Es wurden keine"),
         QStringLiteral("Anwenderdaten übernommen.")});
}

// 40006: the file could not be read, its record with that number is broken, or the
// configured name of the import file is no plain file name.
QString unreadableFileText(const TProgramErrorObject& error, const QString& fileName)
{
    // Three cases are chosen by the detail. Empty means the file could not be read at all. A
    // number such as "3" means record 3 was broken and the records before it were kept. Any other
    // text is the configured file name, which is shown in quotes.
    if (error.detail.isEmpty())
        return messageLines({QStringLiteral("Die Datei"), fileName,
                             QStringLiteral("konnte nicht gelesen werden. Es wurden keine Anwenderdaten"),
                             QStringLiteral("importiert.")});
    if (isNumber(error.detail))
        return messageLines({QStringLiteral("Der Datensatz %1 der Datei").arg(error.detail), fileName,
                             QStringLiteral("ist unvollständig oder enthält ungültige Werte. Die Anwender"),
                             QStringLiteral("der Datensätze davor wurden übernommen, die übrigen nicht.")});
    return messageLines({QStringLiteral("Der eingestellte Name der Importdatei für Anwenderdaten"),
                         QStringLiteral("\"%1\"").arg(error.detail),
                         QStringLiteral("ist kein einfacher Dateiname. Die Datei wurde nicht gelesen.")});
}

} // namespace

// fileName is used only by the column, barcode and unreadable-file texts, and minPasswordLength
// only by the too-short password text.
QString userManagerErrorText(const TProgramErrorObject& error, const QString& fileName, int minPasswordLength)
{
    switch (error.code) {
    case umeFileWithoutLines:
        return messageLines({notImported,
                             QStringLiteral("importiert werden, da in der Datei keine gültigen Daten"),
                             QStringLiteral("enthalten sind.")});
    case umeColumnMissing:
        return missingColumnsText(error, fileName);
    case umeLogOnNameUsed:
        return messageLines({QStringLiteral("Die zugewiesene Identifikation für die Anmeldung in"),
                             QStringLiteral("der PC-Software wird bereits verwendet. Diese muss"),
                             QStringLiteral("jedoch eindeutig sein!")});
    case umeUserNameUsed:
        return messageLines({QStringLiteral("Der Name des Anwenders in der Zentrifuge wird bereits"),
                             QStringLiteral("verwendet. Dieser muss jedoch eindeutig sein!")});
    case umeBarcodeUsed:
        return barcodeUsedText(error, fileName);
    case umeFileUnreadable:
        return unreadableFileText(error, fileName);
    case umePasswordRepetition:
        return messageLines({QStringLiteral("Die Kennwortwiederholung entspricht nicht der ersten"),
                             QStringLiteral("Eingabe. Das Kennwort wurde nicht verändert.")});
    case umePasswordTooShort:
        return messageLines(
            {QStringLiteral("Das Kennwort muss mindestens aus %1 Zeichen bestehen.").arg(minPasswordLength),
             QStringLiteral("Bitte wählen Sie ein anderes Kennwort.")});
    case umePasswordNotComplex:
        return messageLines({QStringLiteral("Der Aufbau des Kennworts entspricht nicht den vorgegebenen"),
                             QStringLiteral("Regeln. Ein Kennwort muss aus mindestens drei der folgenden"),
                             QStringLiteral("vier Zeichengruppen bestehen: Ziffern, Kleinbuchstaben"),
                             QStringLiteral("Großbuchstaben und Sonderzeichen.")});
    case umeImportWithoutEditing:
        return messageLines({notImported,
                             QStringLiteral("importiert werden, da sich der Datenbastand der Anwenderdaten"),
                             QStringLiteral("nicht im Editormodus befindet.")});
    default:
        return generalText(error.code);
    }
}

// The text for storing the changes when the database cannot be reached; it offers "Abbrechen" so
// the dialog can still be left without storing.
QString commitFailedText()
{
    return messageLines({QStringLiteral("Die Software hat aktuell keinen Zugriff auf die Datenbank. Alle"),
                         QStringLiteral("Änderungen an den Daten können daher nicht gespeichert werden!"),
                         QStringLiteral("Versuchen Sie es später erneut oder wählen Sie \"Abbrechen\", um"),
                         QStringLiteral("den Dialog ohne Speicherung zu schließen.")});
}

// Like the text for an unreachable database, but it quotes the code the database returned and
// states that none of the changes was stored.
QString commitRefusedText(int errorCode)
{
    return messageLines({QStringLiteral("Die Datenbank hat eine der Änderungen abgelehnt (Fehlercode %1);").arg(errorCode),
                         QStringLiteral("es wurde daher keine Änderung gespeichert. Prüfen Sie die Einträge"),
                         QStringLiteral("oder wählen Sie \"Abbrechen\", um den Dialog ohne Speicherung zu"),
                         QStringLiteral("schließen.")});
}

// Texts for editing single production rules; import failures first pass through
// productImportErrorText, which falls back to this function.
QString productManagerErrorText(const TProgramErrorObject& error)
{
    switch (error.code) {
    case pmeBarcodeUsed:
        return messageLines({QStringLiteral("Der Barcode der Herstellungsvorschrift wird bereits"),
                             QStringLiteral("verwendet. Dieser muss jedoch eindeutig sein!")});
    case pmeScreenNameUsed:
        return messageLines({QStringLiteral("Die Bezeichnung der Herstellungsvorschrift wird bereits"),
                             QStringLiteral("verwendet. Diese muss jedoch eindeutig sein!")});
    default:
        return messageLines({QStringLiteral("Bei der Bearbeitung der Herstellungsvorschriften ist ein"),
                             QStringLiteral("Fehler aufgetreten! Der Fehlercode lautet: %1").arg(error.code)});
    }
}

QString productImportErrorText(const TProgramErrorObject& error, const QString& fileName)
{
    // This local text hides the user import line of the same name, so the texts below speak of
    // production rules.
    const QString notImported = QStringLiteral("Die Herstellungsvorschriften konnten nicht aus der gewählten");
    switch (error.code) {
    case pmeUnknownFileVersion:
        return messageLines({notImported, QStringLiteral("Datei importiert werden, da das Format der Datei"),
                             QStringLiteral("nicht bekannt ist.")});
    case pmeFileUnreadable:
        return messageLines({QStringLiteral("Die Datei"), fileName,
                             QStringLiteral("konnte nicht vollständig gelesen werden. Die Herstellungsvorschriften"),
                             QStringLiteral("der Datensätze davor wurden übernommen, die übrigen nicht.")});
    case pmeImportWithoutEditing:
        return messageLines({notImported,
                             QStringLiteral("Datei importiert werden, da sich der Datenbestand der"),
                             QStringLiteral("Herstellungsvorschriften nicht im Editormodus befindet.")});
    // Both uniqueness failures share one text here, because an import may have hit either of them
    // for several rules.
    case pmeBarcodeUsed:
    case pmeScreenNameUsed:
        return messageLines({QStringLiteral("Nicht alle Herstellungsvorschriften der Datei wurden übernommen,"),
                             QStringLiteral("da ihr Barcode oder ihre Bezeichnung bereits verwendet wird.")});
    default:
        // Editing codes and unknown codes get the same text as outside an import.
        return productManagerErrorText(error);
    }
}

QString bagScheduleErrorText(const TProgramErrorObject& error)
{
    switch (error.code) {
    // For this code the detail is the file name, which is shown on its own line.
    case bsmFileUnreadable:
        return messageLines(
            {QStringLiteral("Die Datei mit den Beutelfreigaben"), error.detail,
             QStringLiteral("konnte nicht gelesen werden, oder ihr eingestellter Name ist kein"),
             QStringLiteral("einfacher Dateiname. Die Beutelfreigaben wurden nicht geändert.")});
    // The detail "dir/x.csv 19" splits at its last blank into the path "dir/x.csv" and the code
    // "19", and the renamed file is given as "x.csv.fehler". Since the last blank is used, a path
    // with blanks still splits correctly. Without any blank, lastIndexOf gives -1, so left returns
    // the whole detail and mid(0) returns it as the code too.
    case bsmFileRowNotStored: {
        // The detail is the file name, a blank and the database's code.
        const qsizetype blank = error.detail.lastIndexOf(u' ');
        return messageLines(
            {QStringLiteral("Die Datei mit den Beutelfreigaben"), error.detail.left(blank),
             QStringLiteral("konnte nicht in der Datenbank gespeichert werden (Fehlercode %1).")
                 .arg(error.detail.mid(blank + 1)),
             QStringLiteral("Die Beutelfreigaben wurden nicht geändert. Die Datei wurde in"),
             QStringLiteral("\"%1.fehler\" umbenannt.").arg(QFileInfo(error.detail.left(blank)).fileName())});
    }
    default:
        return messageLines({QStringLiteral("Bei der Verarbeitung der Beutelfreigaben ist ein Fehler"),
                             QStringLiteral("aufgetreten! Der Fehlercode lautet: %1").arg(error.code)});
    }
}

namespace {

// Whether the code is the table's code of one of those failures, for either catalogue.
bool isResultTableFailure(int code, std::initializer_list<TableFailure> failures)
{
    // A code matches if it equals the table error code of any listed failure for either the bag
    // result table or the run result table.
    for (const DatabaseTable table : {DatabaseTable::BagResults, DatabaseTable::RunResults}) {
        for (const TableFailure failure : failures) {
            if (code == tableErrorCode(table, failure))
                return true;
        }
    }
    return false;
}

} // namespace

// The two barcode codes have their own texts. Every other code leaves the switch through the break
// and is then checked against the database failures of the two result tables, which arise while
// reading a record's history.
QString resultCodeManagerErrorText(const TProgramErrorObject& error)
{
    switch (error.code) {
    case rcmBagBarcodeUsed:
        return messageLines({QStringLiteral("Der angegebene Barcode für den neuen Produktbefund wird bereits"),
                             QStringLiteral("verwendet! Bitte überprüfen Sie die Eingabe.")});
    case rcmRunBarcodeUsed:
        return messageLines({QStringLiteral("Der angegebene Barcode für den neuen Laufbefund wird bereits"),
                             QStringLiteral("verwendet! Bitte überprüfen Sie die Eingabe.")});
    default:
        break;
    }
    // A failed read or a failed SQLite call means the history query did not run, so no history can
    // be shown.
    if (isResultTableFailure(error.code,
                             {TableFailure::ReadFailed, TableFailure::SqliteFailed}))
        return messageLines({QStringLiteral("Die Datenbankabfrage konnte nicht erfolgreich ausgeführt"),
                             QStringLiteral("werden. Eine Anzeige der Datensatzhistorie ist für den"),
                             QStringLiteral("gewählten Datensatz daher nicht möglich!")});
    // A missing row means the record has no history; this case reuses the history window's own
    // text.
    if (isResultTableFailure(error.code, {TableFailure::NoRow}))
        return noHistoryText();
    // Any remaining code, including a result table failure not listed above, gets the general text
    // with its number.
    return messageLines({QStringLiteral("Bei der Bearbeitung der Befundcodes ist ein Fehler aufgetreten!"),
                         QStringLiteral("Der Fehlercode lautet: %1").arg(error.code)});
}

// One text for each uniqueness failure of an instrument field (bus address, IP address, serial
// number, description); any other code gets the general text with its number.
QString instrumentManagerErrorText(const TProgramErrorObject& error)
{
    switch (error.code) {
    case imeBusAddressUsed:
        return messageLines({QStringLiteral("Die Busadresse der Zentrifuge wird bereits verwendet!"),
                             QStringLiteral("Bitte überprüfen Sie die Eingabe.")});
    case imeIpAddressUsed:
        return messageLines({QStringLiteral("Die IP-Adresse der Zentrifuge wird bereits verwendet!"),
                             QStringLiteral("Bitte überprüfen Sie die Eingabe.")});
    case imeSerialNumberUsed:
        return messageLines({QStringLiteral("Die angegebene Fabriknummer der Zentrifuge wird bereits"),
                             QStringLiteral("verwendet! Bitte überprüfen Sie die Eingabe.")});
    case imeDescriptionUsed:
        return messageLines({QStringLiteral("Die Bezeichnung der Zentrifuge wird bereits verwendet!"),
                             QStringLiteral("Bitte überprüfen Sie die Eingabe.")});
    default:
        return messageLines({QStringLiteral("Bei der Bearbeitung der Gerätedaten ist ein Fehler"),
                             QStringLiteral("aufgetreten! Der Fehlercode lautet: %1").arg(error.code)});
    }
}

