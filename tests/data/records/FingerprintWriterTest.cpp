/*
 * Checks the bytes that TFingerprintWriter appends to a stream. Integers are written little-endian
 * at the width of their type and bools as one byte. Texts are Windows-1252 with no length or
 * terminator, so an empty text adds nothing. Times are fixed six-decimal texts with a point. Each
 * write returns the writer, so the calls chain on one stream.
 */
#include "data/FingerprintWriterClass.h"

#include "tests/data/records/RecordStreams.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(FingerprintWriter, NumbersAreLittleEndianAtTheWidthOfTheirType)
{
    QByteArray stream;
    TFingerprintWriter(stream)
        .write(qint64(0x0102030405060708))
        .write(qint64(-2))
        .write(qint32(-40))
        .write(quint32(0x80000001u))
        .write(true)
        .write(false);
    EXPECT_EQ(stream, hexBytes("0807060504030201 FEFFFFFFFFFFFFFF D8FFFFFF 01000080 01 00"));
}

TEST(FingerprintWriter, TextsAreWindows1252WithoutLengthOrTerminator)
{
    QByteArray stream("prefix");
    TFingerprintWriter(stream).write(QStringLiteral("Müller")).write(QString()).write(QStringLiteral("€5"));
    // Appends: the database handler's prefix stays in front.
    EXPECT_EQ(stream, QByteArray("prefixM\xFC"
                                 "ller\x80"
                                 "5"));
}

TEST(FingerprintWriter, TimesAreSixDecimalTextsWithAPointUnderAnyLocale)
{
    // The previous default locale is saved and set back before the check, so the German setting
    // cannot leak into later tests even when the expectation fails.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QByteArray stream;
    TFingerprintWriter(stream).times({44197.5, 0.0, -1.25, 45123.4567891});
    QLocale::setDefault(previous);
    EXPECT_EQ(stream, QByteArray("44197.500000"
                                 "0.000000"
                                 "-1.250000"
                                 "45123.456789"));
}
