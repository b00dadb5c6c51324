/*
 * Checks the conversion of a QString to UTF-8, into a QByteArray or into a fixed buffer.
 */
#include "data/UTF8Strings.h"

#include <gtest/gtest.h>

TEST(UTF8Strings, EncodesEachCodeUnit)
{
    const QString text = QStringLiteral("A\u00E4\u20AC");
    EXPECT_EQ(WideToUtf8String(text), QByteArray("\x41\xC3\xA4\xE2\x82\xAC"));
    EXPECT_TRUE(WideToUtf8String(QString()).isEmpty());
    // A surrogate pair is two three-byte sequences.
    EXPECT_EQ(WideToUtf8String(QString::fromUcs4(U"\U0001F600")).size(), 6);
}

TEST(UTF8Strings, StopsBeforeASequenceThatDoesNotFit)
{
    const char16_t text[] = {u'A', 0x00E4, 0x20AC};
    char buffer[5] = {1, 1, 1, 1, 1};
    // A, ä and € need 1, 2 and 3 bytes. After 3 bytes only 2 of the 5 remain, so € is left out, a
    // zero is written at byte 3, and 4 is returned.
    EXPECT_EQ(WideToUtf8Buffer(buffer, sizeof buffer, text, 3), 4u);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("\x41\xC3\xA4\0", 4));
}
