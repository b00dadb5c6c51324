/*
 * Converts between Windows-1252 bytes and UTF-16, one byte per code unit. Bytes outside
 * 0x80..0x9F, and characters below 0x80 or from 0xA0 to 0xFF, pass through as their own value. The
 * 32-entry table covers the rest in both directions.
 */
#include "platform/Windows1252.h"

#include <array>

namespace {

// 0x80..0x9F: the only range in which Windows-1252 differs from Latin-1.  0 marks
// the five bytes that have no character; they map to the C1 control of the same value.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t decode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && high[byte - 0x80] != 0)
        return high[byte - 0x80];
    return byte;
}

// Returns -1 when the character has no byte.
int encode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Other characters are found by a linear scan of the table; the table position plus 0x80 is
    // the byte.
    for (int i = 0; i < int(high.size()); ++i) {
        if (high[i] == c)
            return 0x80 + i;
    }
    // Only the five empty table positions take back their C1 codes; a C1 code whose byte holds a
    // table character gets -1.
    if (c >= 0x80 && c <= 0x9F && high[c - 0x80] == 0)
        return c;
    return -1;
}

} // namespace

QString fromWindows1252(const char* data, qsizetype size)
{
    // One character per byte, so the string is sized once and filled in place.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(decode(static_cast<unsigned char>(data[i])));
    return text;
}

QString fromWindows1252(const QByteArray& bytes)
{
    return fromWindows1252(bytes.constData(), bytes.size());
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray bytes;
    appendWindows1252(bytes, text);
    return bytes;
}

void appendWindows1252(QByteArray& bytes, const QString& text)
{
    const qsizetype start = bytes.size();
    // Each UTF-16 code unit becomes one byte, so the array grows by exactly text.size(); a
    // surrogate pair becomes two '?'.
    bytes.resize(start + text.size());
    char* out = bytes.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = encode(text.at(i).unicode());
        out[i] = static_cast<char>(b < 0 ? '?' : b);
    }
}

bool isWindows1252Representable(const QString& text)
{
    for (QChar c : text) {
        // Stops at the first code unit that has no byte.
        if (encode(c.unicode()) < 0)
            return false;
    }
    return true;
}
