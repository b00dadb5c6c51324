/*
 * Reads and writes the registry line format one line at a time. parseRegLine() picks the kind of
 * line from its first character and hands value lines to parseValueLine(). The format functions
 * write lines that the parser reads back unchanged. readRegFileLines() supplies the decoded lines
 * to parse.
 */
#include "platform/RegFileFormat.h"

#include <QFile>
#include <QStringDecoder>

namespace {

const QString dwordPrefix = QStringLiteral("dword:");

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

bool parseDword(QStringView digits, qint32& number)
{
    digits = digits.trimmed();
    // At most eight hex digits, so toUInt cannot overflow; surrounding spaces are trimmed before
    // this check.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    bool ok = false;
    // Values from 80000000 up come out negative: "ffffffff" gives -1, and "0000001e" gives 30.
    number = qint32(digits.toUInt(&ok, 16));
    return ok;
}

// A value line: "name", then '=' and the value; the name runs to the next quote.
TRegLine parseValueLine(const QString& line)
{
    // Starts as BadValue, so each early return reports a malformed line; a name, once found, is
    // kept.
    TRegLine parsed;
    parsed.kind = TRegLineKind::BadValue;
    const qsizetype nameEnd = line.indexOf(u'"', 1);
    if (nameEnd < 0)
        return parsed;
    parsed.text = line.mid(1, nameEnd - 1);
    // Anything between the name's closing quote and '=' is skipped.
    const qsizetype equals = line.indexOf(u'=', nameEnd + 1);
    if (equals < 0)
        return parsed;
    const QStringView rest = QStringView(line).mid(equals + 1);
    if (rest.startsWith(u'"')) {
        // The last quote ends the string, so "A"="x"y" stores x"y; a lone opening quote gives
        // BadValue.
        const qsizetype closing = rest.lastIndexOf(u'"');
        if (closing == 0)
            return parsed;
        parsed.value = TRegistryValue::ofString(rest.mid(1, closing - 1).toString());
        parsed.kind = TRegLineKind::Value;
    } else if (rest.startsWith(dwordPrefix)) {
        qint32 number = 0;
        if (!parseDword(rest.mid(dwordPrefix.size()), number))
            return parsed;
        parsed.value = TRegistryValue::ofInteger(number);
        parsed.kind = TRegLineKind::Value;
    }
    return parsed;
}

} // namespace

TRegLine parseRegLine(const QString& line)
{
    if (line.isEmpty())
        return {};
    switch (line[0].unicode()) {
    case u'[':
        // Drops the first and the last character, taken to be the brackets.
        return {TRegLineKind::Key, line.mid(1, line.size() - 2), {}};
    case u'"':
        return parseValueLine(line);
    case u'.':
        return {TRegLineKind::Locale, line.mid(1), {}};
    default:
        return {TRegLineKind::UnknownLine, {}, {}};
    }
}

QString formatKeyLine(const QString& path)
{
    return u'[' + path + u']';
}

QString formatValueLine(const QString& name, const TRegistryValue& value)
{
    const QString head = u'"' + name + QStringLiteral("\"=");
    if (value.type == TRegistryValue::Type::Integer)
        return head + dwordPrefix + QStringLiteral("%1").arg(quint32(value.number), 8, 16, QChar(u'0'));
    return head + u'"' + value.text + u'"';
}

bool isStorableValue(const QString& name, const TRegistryValue& value)
{
    // A quote in the name would end the name early, and a line break in either would split the
    // line; quotes in the value are fine because the last one ends it.
    return !name.contains(u'"') && !hasLineBreak(name) && !hasLineBreak(value.text);
}

bool readRegFileLines(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // A UTF-8 decoder drops a leading byte-order mark by default.
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    // CR LF is joined first so that it does not become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    // A final line ending would leave an empty last element: "a\nb\n" gives two lines, not three.
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return true;
}
