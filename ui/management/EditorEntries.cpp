/*
 * Holds the entry checks that the record editors share: the barcode pattern, the joined display
 * name of a record, and the message that refuses an entry when the catalogue did not answer its
 * lookups since a mark.
 */
#include "ui/management/EditorEntries.h"

#include "platform/MessageBoxes.h"
#include "platform/RegExpr.h"
#include "ui/main/DatabaseRefusalTexts.h"

const QString barcodeExpression = QStringLiteral(R"(^[\w\s:;+(~)/<=>%\[\]|{}!?$§#@&*^,.\\-]{1,16}$)");

QString joinedRecordName(const QString& first, const QString& second, const QString& unnamed)
{
    if (first.isEmpty() && second.isEmpty())
        return unnamed;
    // Example: "A" and "" give "A"; "A" and "B" give "A / B".
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + QStringLiteral(" / ") + second;
}

bool catalogueAnswered(const TReadOutcomes& reads, const TReadOutcomes::TMark& mark)
{
    if (reads.answeredSince(mark))
        return true;
    // Whether any read since the mark was refused by a lock picks the wording of the refusal
    // message.
    tellCatalogueRefused(reads.lockRefusedSince(mark));
    return false;
}

void tellCatalogueRefused(bool byLock)
{
    showError(
        databaseRefusalText(byLock, {QStringLiteral("Die Eingabe kann daher im Moment nicht geprüft werden."),
                                     QStringLiteral("Bitte versuchen Sie es später erneut.")}));
}
