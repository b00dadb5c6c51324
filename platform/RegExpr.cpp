/*
 * Wraps QRegularExpression, recording whether it compiled and the text of the last whole match.
 */
#include "platform/RegExpr.h"

bool TRegExpr::compile(const QString& expression, QString* errorMessage)
{
    regex = QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
    compiled = regex.isValid();
    if (compiled)
        regex.optimize();
    else if (errorMessage)
        *errorMessage = regex.errorString();
    return compiled;
}

bool TRegExpr::exec(const QString& text) const
{
    // Cleared first, so a failed or uncompiled exec leaves match() empty; only the first match is
    // kept.
    lastMatch.clear();
    if (!compiled)
        return false;
    const QRegularExpressionMatch m = regex.match(text);
    if (!m.hasMatch())
        return false;
    lastMatch = m.captured(0);
    return true;
}
