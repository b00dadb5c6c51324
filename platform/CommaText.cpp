/*
 * Splits and joins comma text. Splitting walks the string once, reading quoted items with doubled
 * quotes and bare items up to a blank, control character or comma. Joining quotes only the items
 * that need it.
 */
#include "platform/CommaText.h"

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

bool needsQuotes(const QString& item)
{
    for (QChar c : item) {
        if (c.unicode() <= u' ' || c == u'"' || c == u',')
            return true;
    }
    return false;
}

// Reads a quoted item starting at the opening quote; a missing closing quote takes the rest.
QString readQuoted(const QString& text, qsizetype& pos)
{
    QString item;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != u'"') {
            item += c;
        } else if (pos < text.size() && text[pos] == u'"') {
            item += c;
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

} // namespace

QStringList splitCommaText(const QString& text)
{
    QStringList items;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    auto skipBlanks = [&] {
        while (pos < size && isBlank(text[pos]))
            ++pos;
    };
    skipBlanks();
    // A NUL character ends the text, as isBlank does not skip it.
    while (pos < size && text[pos] != QChar(0)) {
        if (text[pos] == u'"') {
            items << readQuoted(text, pos);
        } else {
            const qsizetype start = pos;
            while (pos < size && text[pos].unicode() > u' ' && text[pos] != u',')
                ++pos;
            items << text.mid(start, pos - start);
        }
        skipBlanks();
        if (pos < size && text[pos] == u',') {
            // Only a comma that is the very last character adds a trailing empty item, so "a,"
            // gives two items while "a, " gives one.
            if (pos + 1 == size)
                items << QString();
            ++pos;
            skipBlanks();
        }
    }
    return items;
}

QString quotedString(const QString& text, QChar quote)
{
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString joinCommaText(const QStringList& items)
{
    // A lone empty item is written as a pair of quotes, since an empty text splits into no items.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    out.reserve(items.size());
    for (const QString& item : items)
        out << (needsQuotes(item) ? quotedString(item) : item);
    return out.join(u',');
}
