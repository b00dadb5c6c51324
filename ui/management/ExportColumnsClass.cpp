/*
 * Edits the export column list held in the five parallel arrays of a TExportFileConfig, through a
 * reference, so each change lands directly in the configuration the window was given. Columns are
 * found by field id, added at a position or renamed, removed, and given the extra texts that the
 * error-state field and the time fields carry. Add and remove touch all five arrays at the same
 * index, so one index keeps naming one column in file order.
 */
#include "ui/management/ExportColumnsClass.h"

#include "platform/MessageBoxes.h"

const QStringList& TExportColumns::fieldNames()
{
    // The names are indexed by field id: 7 is the error state, 14 the protocol file and 15 to 18
    // the time fields, matching the class constants; there are 19, as fieldCount says.
    static const QStringList names{QStringLiteral("Proben ID"),      QStringLiteral("Fabriknummer"),
                                   QStringLiteral("Adresse"),        QStringLiteral("Kennung"),
                                   QStringLiteral("Belader"),        QStringLiteral("Entlader"),
                                   QStringLiteral("Produkt"),        QStringLiteral("Fehlerstatus"),
                                   QStringLiteral("Fehlercodes"),    QStringLiteral("Fehlertexte"),
                                   QStringLiteral("Probenbefund"),   QStringLiteral("Probenbefundtext"),
                                   QStringLiteral("Laufbefund"),     QStringLiteral("Laufbefundtext"),
                                   QStringLiteral("Protokolldatei"), QStringLiteral("Protokollstart"),
                                   QStringLiteral("Laufstart"),      QStringLiteral("Laufende"),
                                   QStringLiteral("Protokollende")};
    return names;
}

bool TExportColumns::hasExtraInput(int fieldId)
{
    return fieldId == errorStateField || isTimeField(fieldId);
}

int TExportColumns::columnOfField(int fieldId) const
{
    // A field gets at most one column through add, so the first match found is its only one.
    return int(config.fieldIndex.indexOf(fieldId));
}

QString TExportColumns::listText(int column) const
{
    // value() gives an empty string for an id outside the name list, so such a column shows as
    // "heading []".
    return headingOf(column) + QStringLiteral(" [") + fieldNames().value(fieldOf(column)) + u']';
}

TExportColumns::TAddResult TExportColumns::add(int fieldId, const QString& heading, int before, int& column)
{
    if (heading.isEmpty())
        return TAddResult::NoHeading;
    column = columnOfField(fieldId);
    // A field that has a column already keeps its place and its extra texts; only its heading can
    // change.
    if (column >= 0) {
        if (config.fieldHeader[column] == heading)
            return TAddResult::AlreadyPresent;
        config.fieldHeader[column] = heading;
        return TAddResult::Renamed;
    }
    // An out-of-range position, -1 included, appends. Example: with 3 columns, before 5 gives
    // column 3.
    column = before >= 0 && before < count() ? before : count();
    QString text1;
    QString text2;
    if (fieldId == errorStateField) {
        text1 = QStringLiteral("PASS");
        text2 = QStringLiteral("FAIL");
    } else if (isTimeField(fieldId)) {
        // A time field gets a default format as its first text and no second; a field without
        // extra input gets two empty texts.
        text1 = QStringLiteral(R"(dd"."mm"."yyyy hh":"nn":"ss)");
    }
    // All five arrays are inserted at the same index so that they stay the same length.
    config.fieldIndex.insert(column, fieldId);
    config.fieldHeader.insert(column, heading);
    config.fieldAddon1.insert(column, text1);
    config.fieldAddon2.insert(column, text2);
    config.fieldActive.insert(column, true);
    return TAddResult::Added;
}

void TExportColumns::remove(int column)
{
    // The column must be a valid index; the five arrays shrink together.
    config.fieldIndex.removeAt(column);
    config.fieldHeader.removeAt(column);
    config.fieldAddon1.removeAt(column);
    config.fieldAddon2.removeAt(column);
    config.fieldActive.removeAt(column);
}

std::optional<QString> TExportColumns::checkExtraTexts(int fieldId, const QString& text1,
                                                       const QString& text2)
{
    // The error-state field needs both texts, as the PASS and FAIL defaults from add suggest;
    // every other field is checked on its first text only.
    const bool missing = fieldId == errorStateField ? text1.isEmpty() || text2.isEmpty() : text1.isEmpty();
    if (missing)
        return messageLines({QStringLiteral("Die Eingabe einer Zeichenkette ist notwendig."),
                             QStringLiteral("Bitte überprüfen Sie die Eingabe.")});
    return std::nullopt;
}

void TExportColumns::setExtraTexts(int column, const QString& text1, const QString& text2)
{
    config.fieldAddon1[column] = text1;
    config.fieldAddon2[column] = text2;
}
