// The shared reader of the old binary import files: numbers, short strings and the walk
// over fixed-size records, with every read checked against the record it belongs to.
#include "data/LegacyRecordReaderClass.h"
#include "tests/support/LegacyRecordBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using RecordBytes = TLegacyRecordBytes;

// Field offsets count from the start of the current record; readVersion gives the 7 the record was
// built with.
TEST(LegacyRecordReader, ReadsLittleEndianNumbersOfEveryWidth)
{
    RecordBytes record(40, 7);
    record.byteAt(1, 0xFE)
        .numberAt<quint16>(2, 0xBEEF)
        .numberAt<qint16>(4, -300)
        .numberAt<qint32>(6, -123456789)
        .float64At(10, -2.5);
    TLegacyRecordReader reader(record.bytes);
    EXPECT_EQ(reader.readVersion(), 7);
    // A record must be entered before any field read, as ReadsBeforeTheFirstRecordFail shows.
    ASSERT_TRUE(reader.nextRecord(40));
    EXPECT_EQ(reader.readUInt8(1), 0xFE);
    EXPECT_EQ(reader.readUInt16(2), 0xBEEF);
    EXPECT_EQ(reader.readInt16(4), -300);
    EXPECT_EQ(reader.readInt32(6), -123456789);
    EXPECT_EQ(reader.readFloat64(10), -2.5);
    EXPECT_FALSE(reader.failed());
}

TEST(LegacyRecordReader, ShortStringsTakeTheirLengthInWindows1252)
{
    RecordBytes record(30, 1);
    // The byte 0xE4 has to come back as the ä of the expected string, so text is decoded as
    // Windows-1252 rather than UTF-8.
    record.textAt(1, QByteArray("Pl\xE4sma", 6)).textAt(12, "XYZ", 2).textAt(20, "");
    TLegacyRecordReader reader(record.bytes);
    ASSERT_TRUE(reader.nextRecord(30));
    EXPECT_EQ(reader.readShortString(1, 10), QStringLiteral("Pläsma"));
    EXPECT_EQ(reader.readShortString(12, 5), QStringLiteral("XY")) << "only the first n characters count";
    // A zero length byte gives an empty string without a failure.
    EXPECT_EQ(reader.readShortStringLength(20, 8), 0);
    EXPECT_TRUE(reader.readShortString(20, 8).isEmpty());
    EXPECT_FALSE(reader.failed());
}

TEST(LegacyRecordReader, WalksRecordsInOrderAndReadsRelativeToEach)
{
    // Two 10-byte records back to back: each read at offset 4 lands in its own record, giving 11
    // then 22, and recordNumber counts from 1.
    const QByteArray file =
        RecordBytes(10, 3).numberAt<qint32>(4, 11).bytes + RecordBytes(10, 3).numberAt<qint32>(4, 22).bytes;
    TLegacyRecordReader reader(file);
    std::vector<qint32> values;
    while (reader.nextRecord(10)) {
        values.push_back(reader.readInt32(4));
        EXPECT_EQ(reader.recordNumber(), int(values.size()));
    }
    EXPECT_EQ(values, (std::vector<qint32>{11, 22}));
    EXPECT_FALSE(reader.failed()) << "the end of the file after a whole record is no failure";
}

TEST(LegacyRecordReader, BrokenInputFailsInsteadOfReadingOn)
{
    // wholeRecords counts successful nextRecord calls; failedRecord is the number nextRecord
    // reached when the failure arose.
    struct Case
    {
        const char* name;
        QByteArray file;
        int recordSize;
        std::function<void(TLegacyRecordReader&)> read;
        TLegacyReadFailure expected;
        int wholeRecords;
        // The record the failure is reported for.
        int failedRecord;
    };
    const QByteArray good = RecordBytes(12, 2).textAt(1, "ABC").bytes;
    // Traced: 12 + 5 = 17 bytes gives one whole record and fails in record 2; a length byte of 7
    // in a 5-wide field is TextTooLong; a length of 9 at offset 8 reaches byte 17 of a 12-byte
    // record; an int32 at 10 needs bytes 10 to 13 of 12.
    const Case cases[] = {
        {"file ends inside the second record", good + good.left(5), 12, [](auto&) {},
         TLegacyReadFailure::Truncated, 1, 2},
        {"file shorter than one record", good.left(11), 12, [](auto&) {}, TLegacyReadFailure::Truncated, 0,
         1},
        {"length byte wider than its field", RecordBytes(12, 2).textAt(1, "ABCDEFG").bytes, 12,
         [](TLegacyRecordReader& r) { r.readShortString(1, 5); }, TLegacyReadFailure::TextTooLong, 1, 1},
        {"length byte pointing past the record", RecordBytes(12, 2).byteAt(8, 9).bytes, 12,
         [](TLegacyRecordReader& r) { r.readShortString(8, 20); }, TLegacyReadFailure::Truncated, 1, 1},
        {"number beyond the record", good, 12, [](TLegacyRecordReader& r) { r.readInt32(10); },
         TLegacyReadFailure::Truncated, 1, 1},
        {"negative offset", good, 12, [](TLegacyRecordReader& r) { r.readUInt8(-1); },
         TLegacyReadFailure::Truncated, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLegacyRecordReader reader(c.file);
        int records = 0;
        // A failing read inside a record makes the following nextRecord return false, so the loop
        // stops with records left at the count reached.
        while (reader.nextRecord(c.recordSize)) {
            ++records;
            c.read(reader);
        }
        EXPECT_EQ(records, c.wholeRecords);
        EXPECT_EQ(reader.getFailure(), c.expected);
        EXPECT_EQ(reader.failedRecordNumber(), c.failedRecord);
        // After a failure nothing more is read, and the first reason stays.
        EXPECT_EQ(reader.readInt32(0), 0);
        EXPECT_TRUE(reader.readShortString(1, 5).isEmpty());
        EXPECT_FALSE(reader.nextRecord(c.recordSize));
        EXPECT_EQ(reader.getFailure(), c.expected);
    }
}

TEST(LegacyRecordReader, ReadsBeforeTheFirstRecordFail)
{
    // The 4 bytes form a whole record, yet without nextRecord there is no current record to read
    // from.
    TLegacyRecordReader reader(RecordBytes(4, 1).bytes);
    EXPECT_EQ(reader.readUInt8(0), 0);
    EXPECT_EQ(reader.getFailure(), TLegacyReadFailure::Truncated);
}

TEST(LegacyRecordReader, EmptyAndMissingFiles)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.par"));
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A default-constructed reader loads the empty file; readVersion gives -1 with no bytes, and
    // running out before any record is no failure.
    TLegacyRecordReader reader;
    ASSERT_TRUE(reader.loadFile(empty));
    EXPECT_EQ(reader.readVersion(), -1);
    EXPECT_FALSE(reader.nextRecord(10));
    EXPECT_FALSE(reader.failed());

    // A file that cannot be opened makes loadFile return false and sets CannotOpen, after which
    // nextRecord refuses.
    EXPECT_FALSE(reader.loadFile(dir.filePath(QStringLiteral("missing.par"))));
    EXPECT_EQ(reader.getFailure(), TLegacyReadFailure::CannotOpen);
    EXPECT_FALSE(reader.nextRecord(10));
}

TEST(LegacyRecordReader, LoadingAFileStartsAfresh)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("one.net"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RecordBytes(6, 5).numberAt<quint16>(2, 513).bytes);
    file.close();

    // Three bytes cannot fill a 6-byte record, so this reader fails first; the following loadFile
    // must clear that failure and replace the bytes.
    TLegacyRecordReader reader(QByteArray(3, '\x01'));
    EXPECT_FALSE(reader.nextRecord(6));
    ASSERT_TRUE(reader.failed());
    ASSERT_TRUE(reader.loadFile(name));
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.readVersion(), 5);
    ASSERT_TRUE(reader.nextRecord(6));
    // The 513 written at offset 2 reads back unchanged, so the loaded file's bytes replaced the
    // old ones.
    EXPECT_EQ(reader.readUInt16(2), 513);
}

} // namespace
