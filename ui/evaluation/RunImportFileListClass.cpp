/*
 * Keeps the list of run protocol files picked for import, sorted by path, with a state for each
 * file: notImported while open, 0 once imported, else the failure bits the import set. The state
 * gives the status word and row colour shown, and failureReport turns its bits into one German
 * line each. Row selection counts from 1, with 0 meaning no row, while the other accessors take
 * indexes from 0 and answer out-of-range ones with empty or open values.
 */
#include "ui/evaluation/RunImportFileListClass.h"

#include "comm/AsciiImportHandlerClass.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr TColor importedColor = 0xA4E4B1;
constexpr TColor failedColor = 0x807CFF;
constexpr TColor openColor = 0xFFFFFF;

// bit is tested against a file's state with &, so a state with several bits set lists several
// lines.
struct TStatusText
{
    qint32 bit;
    const char* text;
};

// In the order the report lists them; "no process data" comes late on purpose, after the
// failures of the sections that do exist.
constexpr TStatusText statusTexts[] = {
    {risEncryptedLayer, "Die verschlüsselte Protokolldatei konnte nicht von der Importfunktion entschlüsselt werden.\r\n"},
    {risNoVersion, "Die Datenanlayse konnte keine passende Version für die Protokolldatei ermitteln.\r\n"},
    {risNoSeparator, "Bei der Auswertung der Datei konnte kein passendes Datentrennzeichen ermittelt werden.\r\n"},
    {risProcessItems, "Die Protokolldatei enthält nicht die erwarte Anzahl von Einträgen für die Prozessdaten.\r\n"},
    {risNoInstrumentItem, "Die Protokolldatei enthält keinen auswertbaren Eintrag für die verwendete Zentrifuge.\r\n"},
    {risNoProductItem, "Die Protokolldatei enthält keinen auswertbaren Eintrag für das hergestellte Produkt.\r\n"},
    {risProcessStart, "Der Zeitstempel in der Protokolldatei konnte nicht ausgewertet werden.\r\n"},
    {risUnknownInstrument, "Die in der Protokolldatei aufgeführte Zentrifuge ist nicht in der Datenbank enthalten.\r\n"},
    {risUnknownLoadingUser, "Der in der Protokoll aufgeführte Anwender für das Beladen der Zentrifuge ist nicht in der "
                            "Datenbank enthalten.\r\n"},
    {risUnknownUnloadingUser, "Der in der Protokoll aufgeführte Anwender für das Entladen der Zentrifuge ist nicht in "
                              "der Datenbank enthalten.\r\n"},
    {risUnknownProduct, "Das in der Protokolldatei aufgeführte Produkt ist nicht in der Datenbank enthalten.\r\n"},
    {risFindingItems, "Die Protokolldatei enthält Befunddaten die nicht die erwarte Anzahl von Einträgen enthält.\r\n"},
    {risUnknownBag, "Einer der in den Befunddaten angegebenen Probenbarcodes befindet sich nicht in der Liste "
                    "verarbeiteter Proben.\r\n"},
    {risUnknownBagResult, "Einer der in den Befunddaten angegebene Ergebniscode befindet sich nicht in der Datenbank.\r\n"},
    {risUnknownRunResult, "Der für die Zentrifugation angegeben Ergebniscode befindet sich nicht in der Datenbank.\r\n"},
    {risEventItems, "In den Fehlerdaten befindet sich ein Eintrag mit einer ungültigen Anzahl von Datenwerten.\r\n"},
    {risEventNumber, "Bei der Datenwandlung innerhalb der Fehlerdaten ist ein Fehler aufgetreten.\r\n"},
    {risEventCode, "Ein Eintrag innerhalb der Fehlerdaten enthält eine ungültige Werteinformation.\r\n"},
    {risSampleItems, "In den Istwertdaten befindet sich ein Eintrag mit einer ungültigen Anzahl von Datenwerten.\r\n"},
    {risSampleNumber, "Bei der Datenwandlung innerhalb der Istwerte ist ein Fehler aufgetreten.\r\n"},
    {risNoProcessSection, "Die Protokolldatei enthält keine Prozessdaten. Eine Auswertung ist\r\ndaher nicht "
                          "möglich.\r\n"},
    {risActualValueFile, "Die eingelesenen Istwerte konnten nicht in einer Datendatei\r\ngespeichert werden.\r\n"},
    // The import also tells of files it cannot read and of runs the database refused, and why.
    {risNotStored, "Die Laufdaten konnten nicht in der Datenbank gespeichert werden.\r\n"},
    {risUnreadable, "Die Protokolldatei konnte nicht gelesen werden.\r\n"},
    {risDatabaseBusy, "Die Datenbank war von einem anderen Programm gesperrt, die Laufdaten wurden\r\nnicht "
                      "gespeichert. Bitte importieren Sie die Datei später erneut.\r\n"},
    {risValueFileLost, "Die Istwertdatei des Laufs wurde vor dem Speichern entfernt oder überschrieben,\r\ndie "
                       "Laufdaten wurden nicht gespeichert. Bitte importieren Sie die Datei erneut.\r\n"},
    {risFilesNotLockable, "Die Dateien im Datenverzeichnis lassen sich nicht sperren (Netzlaufwerk ohne\r\n"
                          "Sperrdienst), daher können dort keine Läufe mit Istwerten importiert werden.\r\n"},
};

// Orders case-insensitively first, and paths equal but for case case-sensitively, so two different
// paths never compare equal: "a.txt" sorts before "B.txt", and "A.txt" before "a.txt".
bool pathBefore(const QString& a, const QString& b)
{
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

// Skips a path already listed, compared exactly, and a path whose file name already exists in the
// import folder, whatever folder it comes from; a duplicate within paths is skipped too, as its
// first copy is listed by then. Returns the count added, which addedMessage words.
int TRunImportFileList::addFiles(const QStringList& paths, const QString& importFolder)
{
    int added = 0;
    for (const QString& path : paths) {
        if (isListed(path) || QFileInfo::exists(QDir(importFolder).filePath(QFileInfo(path).fileName())))
            continue;
        // lower_bound finds the first entry not ordered before the new path, so inserting there
        // keeps files sorted by pathBefore.
        const auto place = std::lower_bound(files.begin(), files.end(), path,
                                            [](const TFile& file, const QString& p) { return pathBefore(file.path, p); });
        files.insert(place, TFile{path, notImported});
        ++added;
    }
    return added;
}

bool TRunImportFileList::isListed(const QString& path) const
{
    return std::any_of(files.begin(), files.end(), [&](const TFile& file) { return file.path == path; });
}

void TRunImportFileList::clear()
{
    files.clear();
    // The selected row is reset because the rows are gone.
    selected = 0;
}

QStringList TRunImportFileList::paths() const
{
    QStringList list;
    for (const TFile& file : files)
        list << file.path;
    return list;
}

QString TRunImportFileList::fileName(int index) const
{
    return index >= 0 && index < count() ? QFileInfo(files[std::size_t(index)].path).fileName() : QString();
}

qint32 TRunImportFileList::state(int index) const
{
    // An out-of-range index reads as notImported, so it shows as open.
    return index >= 0 && index < count() ? files[std::size_t(index)].state : notImported;
}

void TRunImportFileList::setState(int index, qint32 state)
{
    if (index >= 0 && index < count())
        files[std::size_t(index)].state = state;
}

QString TRunImportFileList::statusText(int index) const
{
    // State 0 is an import without failure; any value other than 0 and notImported counts as
    // failed.
    switch (state(index)) {
    case notImported:
        return QStringLiteral("offen");
    case 0:
        return QStringLiteral("importiert");
    default:
        return QStringLiteral("Fehler");
    }
}

TColor TRunImportFileList::statusColour(int index) const
{
    switch (state(index)) {
    case notImported:
        return openColor;
    case 0:
        return importedColor;
    default:
        return failedColor;
    }
}

bool TRunImportFileList::clickRow(int row)
{
    // Accepts rows 1 to count(); clicking the selected row again unselects it by setting 0. Any
    // other row returns false and changes nothing.
    if (row < 1 || row > count())
        return false;
    selected = selected == row ? 0 : row;
    return true;
}

bool TRunImportFileList::selectedFileFailed() const
{
    // selected - 1 maps the row to its file index; with nothing selected that is -1, which state()
    // answers with notImported.
    const qint32 selectedState = state(selected - 1);
    return selected > 0 && selectedState != notImported && selectedState != 0;
}

QString TRunImportFileList::failureReport(int index) const
{
    QString report = QStringLiteral("Beim Import der Datei %1 sind folgende Fehler aufgetreten:\r\n").arg(fileName(index));
    const qint32 failures = state(index);
    for (const TStatusText& status : statusTexts) {
        // notImported is excluded before the bits are tested, so an open file's report holds the
        // heading only; otherwise each set bit adds its line in table order.
        if (failures != notImported && (failures & status.bit))
            report += QString::fromUtf8(status.text);
    }
    return report;
}

QString TRunImportFileList::addedMessage(int added)
{
    // 0 and 1 get their own wording; any other count goes in the plural sentence.
    switch (added) {
    case 0:
        return QStringLiteral("Es wurden keine neue Dateien zur Liste hinzugefügt.");
    case 1:
        return QStringLiteral("Es wurde eine neue Datei zur Liste hinzugefügt.");
    default:
        return QStringLiteral("Es wurden %1 neue Dateien zur Liste hinzugefügt.").arg(added);
    }
}
