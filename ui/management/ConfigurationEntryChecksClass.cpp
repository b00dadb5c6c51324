/*
 * Checks the configuration window's entries in a fixed order and returns the first failure, with
 * the tree node whose page to show, the field to focus and the message. File-name patterns are
 * checked for being empty, for an odd number of double quotes, and for forbidden characters after
 * being formatted at the given time. Bag-code size lists are matched against one pattern, and
 * regular expressions are compiled with a local TRegExpr. The expression test compiles an
 * expression and runs it on sample text, reporting either the compile error or whether it matched.
 */
#include "ui/management/ConfigurationEntryChecksClass.h"

#include "platform/MessageBoxes.h"
#include "platform/RegExpr.h"

#include <QRegularExpression>

namespace {

// Tree nodes whose pages hold these entries; the bag schedule check also uses the bag-code node.
constexpr int runLogNode = 12;
constexpr int exportNode = 13;
constexpr int bagCodeNode = 8;

// The shared tail of both quote messages; each set puts its own first line in front of it.
const QStringList quoteLines{QStringLiteral("wurde eine ungültige Zahl an Textkennzeichnern entdeckt. Bitte"),
                             QStringLiteral("stellen Sie sicher, dass jeweils am Anfang und am Ende eines"),
                             QStringLiteral("Textteils das Zeichen \" steht.")};

// The messages of the file-name results 1, 2 and 4 for one of the two patterns.
struct TFileNameMessages
{
    QString empty;
    QString quotes;
    QString characters;
};

const TFileNameMessages runLogMessages{
    messageLines({QStringLiteral("Für die Erzeugung der Laufprotokolle ist kein Dateiname"),
                  QStringLiteral("angegeben. Bitte prüfen Sie die Eingaben.")}),
    messageLines(QStringList{QStringLiteral("Bei der Überprüfung des Dateinamens für die Laufprotokolle")} +
                 quoteLines),
    messageLines({QStringLiteral("Der Dateiname für die Laufprotokolle enthält ungültige"),
                  QStringLiteral("Zeichen. Es darf keines der Zeichen \\/:*?<>| im Dateinamen"),
                  QStringLiteral("enthalten sein.")})};

const TFileNameMessages exportMessages{
    messageLines({QStringLiteral("Für die Exportkonfiguration ist kein Dateiname"),
                  QStringLiteral("angegeben. Bitte prüfen Sie die Eingaben.")}),
    messageLines(
        QStringList{QStringLiteral("Bei der Überprüfung des Dateinamens in der Exportkonfiguration")} +
        quoteLines),
    messageLines({QStringLiteral("Der in der Exportkonfiguration angegebene Dateiname enthält"),
                  QStringLiteral("ungültige Zeichen. Es darf keines der Zeichen \\/:*?<>| im"),
                  QStringLiteral("Dateinamen enthalten sein.")})};

std::optional<TEntryCheckFailure> checkFileName(const QString& pattern, TDateTime now, int node,
                                                TEntryField field, const TFileNameMessages& messages)
{
    // Results 1, 2 and 4 map to the three messages; 0 and any other result give no failure.
    switch (TConfigurationEntryChecks::checkEnteredFileName(pattern, now)) {
    case 1:
        return TEntryCheckFailure{node, field, messages.empty};
    case 2:
        return TEntryCheckFailure{node, field, messages.quotes};
    case 4:
        return TEntryCheckFailure{node, field, messages.characters};
    default:
        return std::nullopt;
    }
}

std::optional<TEntryCheckFailure> checkBagCodeSize(const QString& entry)
{
    // An empty list gets its own message before the pattern check, which would reject it as well.
    if (entry.isEmpty())
        return TEntryCheckFailure{
            bagCodeNode, TEntryField::BagCodeSizeEntry,
            messageLines({QStringLiteral("Die Längenprüfung ist aktiviert, aber keine Angabe zu den"),
                          QStringLiteral("erlaubten Barcodelängen gemacht.")})};
    if (!TConfigurationEntryChecks::isBagCodeSizeListValid(entry))
        return TEntryCheckFailure{
            bagCodeNode, TEntryField::BagCodeSizeEntry,
            messageLines({QStringLiteral("Bei der Auswertung der Angaben zur erlaubten Länge der Barcodes"),
                          QStringLiteral("ist ein Fehler aufgetreten. Bitte Prüfen Sie die Eingabe.")})};
    return std::nullopt;
}

std::optional<TEntryCheckFailure> checkBagCodeRegEx(const QString& expression)
{
    if (expression.isEmpty())
        return TEntryCheckFailure{
            bagCodeNode, TEntryField::BagCodeRegExEntry,
            QStringLiteral("Für die Syntaxprüfung ist kein Regulärer Ausdruck angegeben.")};
    // Compiled into a local TRegExpr only to test the syntax.
    TRegExpr pattern;
    if (!pattern.compile(expression))
        return TEntryCheckFailure{
            bagCodeNode, TEntryField::BagCodeRegExEntry,
            messageLines({QStringLiteral("Der eingegebene Reguläre Ausdruck kann nicht zur Syntaxprüfung"),
                          QStringLiteral("verwendet werden. Bitte prüfen Sie die Eingabe.")})};
    return std::nullopt;
}

} // namespace

int TConfigurationEntryChecks::checkEnteredFileName(const QString& pattern, TDateTime now)
{
    if (pattern.isEmpty())
        return 1;
    // Quotes are counted in the raw pattern; for example, one quote in the pattern gives 2 before
    // any formatting.
    if (pattern.count(u'"') % 2 != 0)
        return 2;
    // Forbidden characters are looked for in the name formatted at now, so characters the
    // formatting produces count, and characters it replaces do not.
    static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|])"));
    return formatDateTime(pattern, now).contains(forbidden) ? 4 : 0;
}

bool TConfigurationEntryChecks::isBagCodeSizeListValid(const QString& entry)
{
    // For example, "12" and "8-10,13" match, while "8 - 10", "123", "8," and an empty entry do
    // not.
    static const QRegularExpression list(
        QStringLiteral("^(([0-9]{1,2})|([0-9]{1,2}-[0-9]{1,2}))(,(([0-9]{1,2})|([0-9]{1,2}-[0-9]{1,2})))*$"));
    return list.match(entry).hasMatch();
}

std::optional<TEntryCheckFailure>
TConfigurationEntryChecks::checkEnteredData(const TConfigurationEntries& entries, TDateTime now)
{
    // Each check runs only when its option is on, in the window's order; the first failure is
    // returned, so the person sees one message at a time.
    if (entries.createRunLogFile) {
        if (auto failure = checkFileName(entries.runLogFileName, now, runLogNode, TEntryField::RunLogFileName,
                                         runLogMessages))
            return failure;
    }
    if (entries.createExportFile) {
        if (auto failure = checkFileName(entries.exportFileName, now, exportNode, TEntryField::ExportFileName,
                                         exportMessages))
            return failure;
    }
    if (entries.checkBagCodeSize) {
        if (auto failure = checkBagCodeSize(entries.bagCodeSizeEntry))
            return failure;
    }
    if (entries.checkBagCodeRegEx) {
        if (auto failure = checkBagCodeRegEx(entries.bagCodeRegExEntry))
            return failure;
    }
    // The schedule file is only checked for having been chosen, and the failure focuses no field.
    if (entries.checkBagSchedule && entries.bagScheduleFile.isEmpty())
        return TEntryCheckFailure{
            bagCodeNode, TEntryField::None,
            messageLines({QStringLiteral("Die Software ist konfiguriert, um nur bekannte Blutbeutel"),
                          QStringLiteral("zu verarbeiten. Es ist aber keine Datei für den Datenimport"),
                          QStringLiteral("angegeben.")})};
    return std::nullopt;
}

TRegExTestResult TConfigurationEntryChecks::testRegularExpression(const QString& expression,
                                                                  const QString& text)
{
    TRegExpr pattern;
    // A compile error is the only failed result; no match is reported as information, just like a
    // match.
    if (!pattern.compile(expression))
        return {true,
                messageLines({QStringLiteral("Bei der Auswertung des Regulären Ausdruckes ist ein Fehler"),
                              QStringLiteral("aufgetreten. Bitte prüfen Sie die Eingabe!")})};
    if (pattern.exec(text))
        return {false, messageLines({QStringLiteral("Der eingegebene Reguläre Ausdruck wurde in der"),
                                     QStringLiteral("Zeichenkette gefunden (%1).").arg(pattern.match())})};
    return {false,
            messageLines({QStringLiteral("Es konnte keine Übereinstimmung zwischen dem Regulären"),
                          QStringLiteral("Ausdruck und der eingegebenen Zeichenfolge gefunden werden.")})};
}
