/*
 * Walks the program's start-up error list and turns each code into a message, a yes/no repair
 * offer or the end of the start. run reads entries from ProgramErrorHandler in order and hands
 * each one to handle, which chooses a handler by the code's band of ten thousand. Handlers answer
 * through two flags: rerun, when a repair or a lost feature means the boot sequence should run
 * again, and fatal, when the start must end. After each rerun the list is read again from its
 * first entry. Repairs go through the repairs member, and a failed folder repair is reported from
 * the entry the handler then holds first.
 */
#include "ui/main/BootErrorWalkClass.h"

#include "platform/MessageBoxes.h"
#include "ui/main/DatabaseRefusalTexts.h"

#include <QStringList>

namespace {

// The code line added to messages; for code 80203 it reads "(Fehlercode: 80203)".
const QString codeLine = QStringLiteral("(Fehlercode: %1)");

// The lines come by value, so adding the code line leaves the caller's list unchanged.
QString withCode(QStringList lines, int code)
{
    lines << codeLine.arg(code);
    return messageLines(lines);
}

// Shows an error box whose last line is the code; every such code ends the start.
void fatalError(const QStringList& lines, int code, bool& fatal)
{
    showError(withCode(lines, code));
    // Nothing here clears it; run clears it at the start of each pass.
    fatal = true;
}

// Shared closing line for the messages that open with a subsystem's name and end in "ist".
const QStringList unfixable{QStringLiteral("ein Fehler aufgetreten, welcher sich nicht beheben lässt.")};

const QStringList registryRepairTail{
    QStringLiteral("Fehler lässt sich durch eine erneute Initialisierung der Registry"),
    QStringLiteral("beseitigen. Soll dieses jetzt ausgeführt werden?")};

// The table's own number (101..123) of a per-table database code, or 0.
int tableOf(int code)
{
    // Per-table codes carry the table number in their hundreds: 10504 gives 105, while 12401 gives
    // 124, outside the range, so 0.
    const int table = code / 100;
    return table >= 101 && table <= 123 ? table : 0;
}

} // namespace

bool TBootErrorWalk::run()
{
    // With no recorded error the start goes on without any message.
    if (ProgramErrorHandler->succeeded())
        return true;
    TProgramErrorObject entry;
    bool read = ProgramErrorHandler->getFirstError(entry);
    bool fatal = false;
    // Each pass handles entries in order until one asks for a rerun; entries after it are not
    // handled in that pass, because the list is read again from its first entry once the boot
    // sequence has run again.
    for (;;) {
        bool rerun = false;
        // Cleared per pass, so a pass that ends in a rerun without a fatal entry carries no fatal
        // mark into the next.
        fatal = false;
        // A fatal entry does not end the pass: later entries are still shown, up to the next rerun
        // request.
        while (read && !rerun) {
            handle(entry, rerun, fatal);
            read = ProgramErrorHandler->getNextError(entry);
        }
        if (!rerun)
            break;
        repairs.executeBootSequence();
        read = ProgramErrorHandler->getFirstError(entry);
        // A pass with both a rerun request and a fatal entry has already rerun the boot sequence
        // but still ends the start.
        if (fatal)
            break;
    }
    if (fatal) {
        showError(
            messageLines({QStringLiteral("Da in der Startphase des Programms schwerwiegende Fehler"),
                          QStringLiteral("aufgetreten sind, muss das Programm jetzt beendet werden.")}));
    }
    // false tells the caller that the program must end.
    return !fatal;
}

void TBootErrorWalk::handle(TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    using Handler = void (TBootErrorWalk::*)(TProgramErrorObject&, bool&, bool&);
    struct Range
    {
        int first;
        Handler handler;
    };
    // Each handler takes the ten thousand codes from its first value: 80203 falls in 80000..89999
    // and goes to handleRegistryError, while codes below 10000 or from 120000 up reach
    // handleUnhandledError.
    static const Range ranges[] = {
        {10000, &TBootErrorWalk::handleDatabaseError},      {20000, &TBootErrorWalk::handleDeviceConfigError},
        {30000, &TBootErrorWalk::handleInstrumentError},    {40000, &TBootErrorWalk::handleUserError},
        {50000, &TBootErrorWalk::handleProductError},       {60000, &TBootErrorWalk::handleResultCodeError},
        {70000, &TBootErrorWalk::handleRunError},           {80000, &TBootErrorWalk::handleRegistryError},
        {90000, &TBootErrorWalk::handleConfigurationError}, {100000, &TBootErrorWalk::handleBootError},
        {110000, &TBootErrorWalk::handleBagScheduleError},
    };
    for (const Range& r : ranges) {
        if (entry.code >= r.first && entry.code < r.first + 10000) {
            (this->*r.handler)(entry, rerun, fatal);
            return;
        }
    }
    handleUnhandledError(entry, rerun, fatal);
}

void TBootErrorWalk::handleRegistryError(TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    const int code = entry.code;
    const int group = code / 100; // 801..806
    const int kind = code % 100;
    // Exactly 80101, or kind 3 in groups 802..806 such as 80303, is an exception on registry
    // access and offers the repair.
    if (code == 80101 || (group >= 802 && group <= 806 && kind == 3)) {
        askRegistryRepair(
            {QStringLiteral("Ein Zugriff auf die Registry hat zu einem Ausnahmefehler geführt."),
             QStringLiteral("Der Fehler lässt sich durch eine erneute Initialisierung der"),
             QStringLiteral("Registry beseitigen. Soll dieses jetzt ausgeführt werden?")},
            code, rerun, fatal);
    } else if (group >= 802 && group <= 806 && (kind == 1 || kind == 2)) {
        // Kind 1 means an entry was not found and kind 2 that it could not be opened, as in 80401
        // and 80502; both texts share the question's tail.
        const QString first =
            kind == 1 ? QStringLiteral("Ein benötigter Eintrag in der Registry wurde nicht gefunden. Der")
                      : QStringLiteral("Ein benötigter Eintrag in der Registry ließ sich nicht öffnen. Der");
        askRegistryRepair(QStringList{first} + registryRepairTail, code, rerun, fatal);
    } else if (code >= 80001 && code <= 80003) {
        // No repair is offered for 80001..80003, and any other registry code, such as 80104 or
        // 80701, ends the start with the general text.
        fatalError({QStringLiteral("Die Software konnte die fehlenden Einträge in der Registry nicht"),
                    QStringLiteral("aus der Vorgabedatei erstellen, da die Datei entweder fehlt oder"),
                    QStringLiteral("sie einen ungültigen Inhalt aufweist.")},
                   code, fatal);
    } else {
        fatalError(
            QStringList{QStringLiteral("Bei der Programminitialisierung mit Daten aus der Registry ist")} +
                unfixable,
            code, fatal);
    }
}

void TBootErrorWalk::askRegistryRepair(const QStringList& lines, int code, bool& rerun, bool& fatal)
{
    // Yes deletes the product key and asks for a rerun, so the boot sequence starts again without
    // it; No ends the start.
    if (showError(withCode(lines, code), TMessageButtons::YesNo) == TMessageAnswer::Yes) {
        repairs.deleteProductKey();
        rerun = true;
    } else {
        fatal = true;
    }
}

void TBootErrorWalk::handleConfigurationError(TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    // Read once so that the three workspace messages name the same path.
    const QString workspace = repairs.workspacePath();
    switch (entry.code) {
    case 90001:
        askFolderRepair({QStringLiteral("Auf diesem Rechner existiert das lokale Datenverzeichnis noch"),
                         QStringLiteral("nicht. Die Software kann dieses Verzeichnis jedoch jetzt für"),
                         QStringLiteral("Sie anlegen. Soll der Vorgang ausgeführt werden?")},
                        &TBootRepairs::createLocalDataDirectory, entry, rerun, fatal);
        // The repair cases return before the last line, so only they can avoid ending the start.
        return;
    case 90002:
        askFolderRepair({QStringLiteral("Im lokalen Datenverzeichnis fehlen die Konfigurationsdaten für"),
                         QStringLiteral("die Software. Diese lassen sich aber aus den Installationsdaten"),
                         QStringLiteral("wiederherstellen. Soll der Vorgang ausgeführt werden?")},
                        &TBootRepairs::restoreDefaultConfiguration, entry, rerun, fatal);
        return;
    case 90003:
        askFolderRepair({QStringLiteral("Im lokalen Datenverzeichnis fehlt die Datenbankdatei für die"),
                         QStringLiteral("Software. Diese lässt sich aber aus den Installationsdaten"),
                         QStringLiteral("wiederherstellen. Soll der Vorgang ausgeführt werden?")},
                        &TBootRepairs::restoreDefaultDatabase, entry, rerun, fatal);
        return;
    case 90004:
        // Workspace problems have no repair and show no code line; 90004..90006 all end the start.
        showError(messageLines(
            {QStringLiteral("Die Software konnte nicht auf den Arbeitsbereich im Verzeichnis"), workspace,
             QStringLiteral("zugreifen. Bitte prüfen Sie, ob der angegebene Pfad existiert und"),
             QStringLiteral("ob darauf zugegriffen werden kann!")}));
        break;
    case 90005:
        showError(
            messageLines({QStringLiteral("Die Konfigurationsdatei befindet sich nicht im Arbeitsbereich"),
                          workspace, QStringLiteral("Bitte prüfen Sie den Verzeichnisinhalt.")}));
        break;
    case 90006:
        showError(messageLines({QStringLiteral("Die Datenbankdatei befindet sich nicht im Arbeitsbereich"),
                                workspace, QStringLiteral("Bitte prüfen Sie den Verzeichnisinhalt.")}));
        break;
    default:
        showError(withCode(
            QStringList{QStringLiteral("Bei der Initialisierung mit Daten der Programmkonfiguration ist")} +
                unfixable,
            entry.code));
        break;
    }
    fatal = true;
}

// The member pointer lets the three folder repairs share one question, one call and one failure
// path; the repair returns true on success.
void TBootErrorWalk::askFolderRepair(const QStringList& question, bool (TBootRepairs::*repair)(),
                                     TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    if (showWarning(messageLines(question), TMessageButtons::YesNo) != TMessageAnswer::Yes) {
        fatal = true;
        return;
    }
    // A successful repair asks for a rerun so that the boot sequence checks the folder again.
    if ((repairs.*repair)()) {
        rerun = true;
        return;
    }
    // The failure text is chosen from the repair's own code, which reportRepairFailure reads into
    // entry.
    reportRepairFailure(entry);
    fatal = true;
}

void TBootErrorWalk::reportRepairFailure(TProgramErrorObject& entry)
{
    // The walk goes on from the repair's own codes.
    ProgramErrorHandler->getFirstError(entry);
    QStringList lines;
    // entry now holds the repair's code: 90101 and 90201..90204 have their own texts, and any
    // other code is named inside the text instead of on a code line.
    switch (entry.code) {
    case 90101:
        lines = {QStringLiteral("Das lokale Datenverzeichnis konnte nicht erstellt werden. Ohne"),
                 QStringLiteral("dieses Verzeichnis ist der Programmbetrieb aber nicht möglich."),
                 QStringLiteral("Eventuell kann eine Neuinstallation das Problem beheben.")};
        break;
    case 90201:
        lines = {QStringLiteral("Die Datei mit der Basiskonfiguration befindet sich nicht im"),
                 QStringLiteral("Verzeichnis für die Installationsdaten. Eine Wiederherstellung"),
                 QStringLiteral("der Datei im Datenverzeichnis ist daher nicht möglich."),
                 QStringLiteral("Eventuell kann eine Neuinstallation das Problem beheben.")};
        break;
    case 90202:
        lines = {QStringLiteral("Die Datei mit der Basiskonfiguration konnte nicht in das lokale"),
                 QStringLiteral("Datenverzeichnis kopiert werden. Eventuell lässt sich dieses"),
                 QStringLiteral("Problem durch eine Neuinstallation beheben.")};
        break;
    case 90203:
        lines = {QStringLiteral("Die notwendige Datenbankdatei befindet sich nicht im Verzeichnis"),
                 QStringLiteral("für die Installationsdaten. Eine Wiederherstellung der Datei im"),
                 QStringLiteral("Datenverzeichnis ist daher nicht möglich. Eventuell kann eine"),
                 QStringLiteral("Neuinstallation das Problem beheben.")};
        break;
    case 90204:
        lines = {QStringLiteral("Die Datenbankdatei konnte nicht in das lokale Datenverzeichnis"),
                 QStringLiteral("kopiert werden. Eventuell lässt sich dieses Problem durch eine"),
                 QStringLiteral("Neuinstallation beheben.")};
        break;
    default:
        lines = {QStringLiteral("Während der Initialisierung der Softwareumgebung ist ein Fehler"),
                 QStringLiteral("aufgetreten. Der Fehlercode lautet: %1").arg(entry.code)};
        break;
    }
    showError(messageLines(lines));
}

void TBootErrorWalk::handleDatabaseError(TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    const int code = entry.code;
    // 10008 asks before upgrading the database; No ends the start.
    if (code == 10008) {
        if (showWarning(
                messageLines(
                    {QStringLiteral("Für die Verwendung der neuen Quorlane Plus Software muss"),
                     QStringLiteral("die Datenbank aktualisiert werden. Eine Sicherungskopie der"),
                     QStringLiteral("Datenbank wird angelegt. Soll der Vorgang fortgesetzt werden?")}),
                TMessageButtons::YesNo) == TMessageAnswer::Yes)
            upgradeDatabase(entry, rerun, fatal);
        else
            fatal = true;
        return;
    }
    // Codes 10001..10004 concern the database file as a whole; only they are checked for being
    // held, so per-table codes never get the retry text.
    const bool wholeFile = code >= 10001 && code <= 10004;
    if (wholeFile && repairs.isDatabaseHeldElsewhere()) {
        // Nothing is wrong with the file; it is only held for now.
        showError(databaseRefusalText(
            true, {QStringLiteral("Das Programm kann daher jetzt nicht gestartet werden."),
                   QStringLiteral("Bitte starten Sie es in einem Moment erneut."), codeLine.arg(code)}));
        fatal = true;
        return;
    }
    QStringList lines;
    // Per-table codes carry their kind in the last two digits, so 10504 is kind 4 for table 105.
    const int kind = code % 100;
    if (wholeFile) {
        lines = {QStringLiteral("Beim Versuch des Zugriffs auf die Datenbank ist ein Fehler"),
                 QStringLiteral("aufgetreten, welcher sich nicht beheben lässt.")};
    } else if (tableOf(code) && kind == 1) {
        lines = {QStringLiteral("Eine benötigte Tabelle befindet sich nicht in der Datenbank."),
                 QStringLiteral("Ohne diese ist ein Betrieb der Software nicht möglich.")};
    } else if (tableOf(code) && kind == 2) {
        lines = {QStringLiteral("Während des Zugriffs auf eine Tabelle der Datenbank ist ein"),
                 QStringLiteral("allgeminer Ausnahmefehler aufgetreten. Ein weiterer Betrieb"),
                 QStringLiteral("der Software ist nicht möglich.")};
    } else if (tableOf(code) && kind == 4) {
        lines = {QStringLiteral("Die Software konnte eine benötigte Tabelle der Datenbank nicht"),
                 QStringLiteral("auslesen. Ein weiterer Betrieb der Software ist nicht möglich.")};
    } else if (tableOf(code) && kind == 5) {
        lines = {QStringLiteral("Während des Zugriffs auf eine Tabelle der Datenbank ist ein"),
                 QStringLiteral("Ausnahmefehler im SQLite Modul aufgetreten. Ein weiterer"),
                 QStringLiteral("Betrieb der Software ist nicht möglich."), codeLine.arg(code)};
        // A detail of a single space counts as none; any other detail follows an empty line, below
        // the code line already in the text.
        if (entry.detail != QStringLiteral(" "))
            lines << QString() << entry.detail;
        // Shown directly because the code line is already in the text, where fatalError would add
        // a second one.
        showError(messageLines(lines));
        fatal = true;
        return;
    } else {
        // Codes outside these cases, such as 10005 or 10103 (table 101, kind 3), end the start
        // with the general text.
        lines = QStringList{QStringLiteral("Bei der Initialisierung mit Daten aus der Datenbank ist ein"),
                            QStringLiteral("Fehler aufgetreten, welcher sich nicht beheben lässt.")};
    }
    fatalError(lines, code, fatal);
}

void TBootErrorWalk::upgradeDatabase(const TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    // The question promised a backup: without one the file is not touched.
    if (repairs.backupDatabase() && repairs.updateDatabase()) {
        showInformation(messageLines({QStringLiteral("Die Datenbank wurde für die Verwendung mit der neuen"),
                                      QStringLiteral("Quorlane Plus Software eingerichtet.")}));
        // The rerun lets the boot sequence start again on the updated database.
        rerun = true;
        return;
    }
    fatalError({QStringLiteral("Die Aktualisierung der Datenbank konnte nicht erfolgreich"),
                QStringLiteral("durchgeführt werden. Ein Betrieb von Quorlane Plus ist"),
                QStringLiteral("daher nicht möglich.")},
               entry.code, fatal);
}

void TBootErrorWalk::handleBootError(TProgramErrorObject& entry, bool& rerun, bool& fatal)
{
    QStringList lines;
    switch (entry.code) {
    // These codes only cost a feature (a barcode check or the help), so they show their message
    // and ask for a rerun without ending the start.
    case 100001:
    case 100002:
        // The code sits at the end of the last text line here.
        showError(messageLines({QStringLiteral("Bei der Initialisierung der Barcodeprüfung durch reguläre"),
                                QStringLiteral("Ausdrücke ist ein Fehler aufgetreten. Die Prüfung wurde"),
                                QStringLiteral("deaktiviert. ") + codeLine.arg(entry.code)}));
        rerun = true;
        return;
    case 100101:
    case 100102:
        lines = {QStringLiteral("Bei der Initialisierung der Längenprüfung von Barcodes ist"),
                 QStringLiteral("ein Fehler aufgetreten. Die Prüfung wurde deaktiviert.")};
        break;
    case 100201:
        lines = {QStringLiteral("Die Datei mit der Online-Hilfe wurde nicht gefunden."),
                 QStringLiteral("Die Hilfe steht damit nicht zur Verfügung!")};
        break;
    default:
        fatalError({QStringLiteral("Bei der Initialisierung der Software ist ein Fehler aufgetreten,"),
                    QStringLiteral("welcher sich nicht beheben lässt.")},
                   entry.code, fatal);
        return;
    }
    // The code goes on its own line here, unlike in the regular-expression case.
    showError(withCode(lines, entry.code));
    rerun = true;
}

// This and the remaining handlers ignore the rerun flag: every code in their ranges ends the start
// with a code line.
void TBootErrorWalk::handleDeviceConfigError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError({QStringLiteral("Bei der Initialisierung der Verwaltung der Gerätekonfigurationen"),
                QStringLiteral("ist ein Fehler aufgetreten, welcher sich nicht beheben lässt.")},
               entry.code, fatal);
}

void TBootErrorWalk::handleInstrumentError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError({QStringLiteral("Bei der Initialisierung der internen Geräteverwaltung ist ein"),
                QStringLiteral("Fehler aufgetreten, welcher sich nicht beheben lässt.")},
               entry.code, fatal);
}

void TBootErrorWalk::handleUserError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError(QStringList{QStringLiteral("Bei der Initialisierung der internen Anwenderverwaltung ist")} +
                   unfixable,
               entry.code, fatal);
}

void TBootErrorWalk::handleProductError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError(QStringList{QStringLiteral("Bei der Initialisierung der internen Produktverwaltung ist")} +
                   unfixable,
               entry.code, fatal);
}

void TBootErrorWalk::handleResultCodeError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError({QStringLiteral("Bei der Initialisierung der internen Ergebniscodeverwaltung"),
                QStringLiteral("ist ein Fehler aufgetreten, welcher sich nicht beheben lässt.")},
               entry.code, fatal);
}

void TBootErrorWalk::handleRunError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError({QStringLiteral("Bei der Initialisierung der internen Zentrifugationsverwaltung"),
                QStringLiteral("ist ein Fehler aufgetreten, welcher sich nicht beheben lässt.")},
               entry.code, fatal);
}

void TBootErrorWalk::handleBagScheduleError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError({QStringLiteral("Bei der Initialisierung der internen Verwaltung der geplanten"),
                QStringLiteral("Verarbeitungsschritte ist ein Fehler aufgetreten, welcher sich"),
                QStringLiteral("nicht beheben lässt.")},
               entry.code, fatal);
}

// Reached for any code outside every range in handle.
void TBootErrorWalk::handleUnhandledError(TProgramErrorObject& entry, bool&, bool& fatal)
{
    fatalError({QStringLiteral("Bei der Initialisierung der Software ist ein allgemeiner Fehler"),
                QStringLiteral("aufgetreten, welcher sich nicht beheben lässt.")},
               entry.code, fatal);
}
