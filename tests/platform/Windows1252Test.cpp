/*
 * Tests the Windows-1252 conversion. Bytes in 0x80–0x9F map to characters other than Latin-1's,
 * except the unassigned ones, which pass through as the same code point. That way all 256 bytes
 * round-trip. A character with no byte becomes '?'.
 */
#include "platform/Windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252, HighRangeDiffersFromLatin1)
{
    struct Case { unsigned char byte; char16_t unicode; };
    // 0x81 is one of the unassigned bytes and passes through as U+0081, while 0xE4 and 0xFF keep
    // their Latin-1 meaning.
    const Case cases[] = {{0x80, 0x20AC}, {0x8A, 0x0160}, {0x9F, 0x0178}, {0x96, 0x2013},
                          {0x81, 0x0081}, {0xE4, 0x00E4}, {0x41, u'A'},   {0xFF, 0x00FF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QByteArray bytes(1, char(c.byte));
        EXPECT_EQ(fromWindows1252(bytes), QString(QChar(c.unicode)));
        EXPECT_EQ(toWindows1252(QString(QChar(c.unicode))), bytes);
    }
}

TEST(Windows1252, AllBytesRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
}

TEST(Windows1252, UnrepresentableCharacterBecomesQuestionMark)
{
    const QString text = QStringLiteral("Müller \u0416");
    EXPECT_FALSE(isWindows1252Representable(text));
    EXPECT_TRUE(isWindows1252Representable(QStringLiteral("Müller €")));
    // ü has a byte of its own, but the last character has none and is written as '?'.
    EXPECT_EQ(toWindows1252(text), QByteArray("M\xFCller ?"));
}
