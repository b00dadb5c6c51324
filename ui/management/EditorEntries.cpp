#include "ui/management/EditorEntries.h"

#include "platform/RegExpr.h"

const QString barcodeExpression = QStringLiteral(R"(^[\w\s:;+(~)/<=>%\[\]|{}!?$§#@&*^,.\\-]{1,16}$)");

QString joinedRecordName(const QString& first, const QString& second, const QString& unnamed)
{
    if (first.isEmpty() && second.isEmpty())
        return unnamed;
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + QStringLiteral(" / ") + second;
}
