/*
 * Encodes UTF-16 text as UTF-8. WideToUtf8Buffer writes into a caller's buffer and stops before a
 * sequence that would not fit; WideToUtf8String sizes such a buffer for a whole QString and trims
 * it to the bytes written.
 */
#include "data/UTF8Strings.h"

std::size_t WideToUtf8Buffer(char* dest, std::size_t destSize, const char16_t* source, std::size_t count)
{
    if (destSize == 0)
        return 0;
    std::size_t out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned c = source[i];
        // The width comes from the code unit alone: for example 0xE9 is below 0x800 and becomes
        // the two bytes 0xC3 0xA9.
        const std::size_t width = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // Keep room for the closing zero byte.
        if (out + width >= destSize)
            break;
        if (width == 1) {
            dest[out++] = char(c);
        } else if (width == 2) {
            dest[out++] = char(0xC0 | (c >> 6));
            dest[out++] = char(0x80 | (c & 0x3F));
        } else {
            dest[out++] = char(0xE0 | (c >> 12));
            dest[out++] = char(0x80 | ((c >> 6) & 0x3F));
            dest[out++] = char(0x80 | (c & 0x3F));
        }
    }
    dest[out] = 0;
    return out + 1;
}

QByteArray WideToUtf8String(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Three bytes per code unit is the widest any unit takes here, plus one for the zero, so the
    // loop always gets through the whole text.
    QByteArray buffer(text.size() * 3 + 1, Qt::Uninitialized);
    const std::size_t written = WideToUtf8Buffer(buffer.data(), std::size_t(buffer.size()),
                                                 reinterpret_cast<const char16_t*>(text.utf16()),
                                                 std::size_t(text.size()));
    if (written < 1)
        return {};
    buffer.truncate(qsizetype(written - 1));
    return buffer;
}
