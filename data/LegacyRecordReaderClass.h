#pragma once

// Reads the old binary import files (".par", ".net", ".cfg", ".usr"): a file of fixed-size
// records, each starting with the format version, whose fields are little-endian numbers and
// short strings (a length byte, then that many Windows-1252 characters, the field's full
// width reserved).  Every read is checked against the current record: a file that ends
// inside a record or a length byte wider than its field makes the reader fail, never read
// past the end.  Once failed, every further read yields 0 or an empty text and the walk
// over the records stops, so that a caller may read a whole record and ask once.

#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <utility>

enum class TLegacyReadFailure
{
    None,
    CannotOpen,
    // The file ends inside a record, or a field lies beyond the record's end.
    Truncated,
    // A short string's length byte is wider than its field.
    TextTooLong,
    // A time lies outside the calendar (see isValidDateTime()).
    TimeOutOfRange,
};

class TLegacyRecordReader
{
public:
    TLegacyRecordReader() = default;
    explicit TLegacyRecordReader(QByteArray contents) : contents(std::move(contents)) {}

    // Reads the whole file (these files are a few kilobytes); false when it cannot be read.
    bool loadFile(const QString& fileName);

    // The file's first byte, which every old format uses as its version; -1 when empty.
    int readVersion() const;

    // Moves to the next record of the size, the first one at offset 0.  False at the end of
    // the file and when the reader failed, also when the file ends inside this record.
    bool nextRecord(int recordSize);
    // 1 for the first record, 0 before it.
    int recordNumber() const { return number; }

    // Offsets count from the start of the current record.
    quint8 readUInt8(int offset);
    quint16 readUInt16(int offset);
    qint16 readInt16(int offset);
    qint32 readInt32(int offset);
    double readFloat64(int offset);
    // An 8-byte TDateTime; a value outside the calendar makes the reader fail and reads as 0.
    TDateTime readDateTime(int offset);
    // At most maxLength characters follow the length byte.
    QString readShortString(int offset, int maxLength);
    // The length byte alone (a used-record mark), also checked against the field's width.
    int readShortStringLength(int offset, int maxLength);

    bool failed() const { return failure != TLegacyReadFailure::None; }
    TLegacyReadFailure getFailure() const { return failure; }
    // The record in which reading failed (1 for the first); a file that ends inside a record
    // fails in the one after the last whole record.
    int failedRecordNumber() const { return failedRecord; }

private:
    // The bytes at the offset of the record, nil (and the reader failed) when they do not
    // lie inside it.
    const char* fieldBytes(int offset, int size);
    template <class TNumber>
    TNumber readLittleEndian(int offset);
    void fail(TLegacyReadFailure reason);

    QByteArray contents;
    qsizetype recordStart = 0;
    int recordSize = 0;
    int number = 0;
    int failedRecord = 0;
    TLegacyReadFailure failure = TLegacyReadFailure::None;
};
