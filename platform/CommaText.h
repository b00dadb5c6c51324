#pragma once

#include <QString>
#include <QStringList>

// The comma text of string lists as stored histories and change lists use it: items
// separated by commas (or, outside quotes, by blanks and control characters), an item
// quoted with '"' when it holds a blank, a control character, a comma or a quote, and
// quotes inside doubled.
QStringList splitCommaText(const QString& text);
QString joinCommaText(const QStringList& items);

// Encloses in double quotes, doubling quotes inside.
QString quotedString(const QString& text, QChar quote = u'"');
