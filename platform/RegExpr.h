#pragma once

#include <QRegularExpression>
#include <QString>

// The expression engine of the bag-barcode checks and the editors' input checks:
// case-sensitive, '.' also matches line breaks, \w only ASCII letters, digits and '_'.
class TRegExpr
{
public:
    // Compiles the expression; false (with the engine's message) when it is invalid,
    // in which case the previously compiled expression is gone too.
    bool compile(const QString& expression, QString* errorMessage = nullptr);
    bool isCompiled() const { return compiled; }
    QString expression() const { return regex.pattern(); }

    // True when the expression matches anywhere in the text; anchors are the expression's.
    bool exec(const QString& text) const;
    // True when a match covers the whole text: "$" also matches before a final line break,
    // which an input check must not let through.
    bool matchesWhole(const QString& text) const { return exec(text) && lastMatch == text; }
    // The text of the last successful exec's whole match.
    QString match() const { return lastMatch; }

private:
    QRegularExpression regex;
    bool compiled = false;
    mutable QString lastMatch;
};
