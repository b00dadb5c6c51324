/*
 * Implements the reader over one byte array: loadFile resets every member and fills the array,
 * nextRecord moves a window (recordStart, recordSize) along it, and every typed read goes through
 * fieldBytes, which checks the field against that window. fail keeps only the first failure and
 * its record, so the calls after it change nothing and a caller can check once at the end.
 */
#include "data/LegacyRecordReaderClass.h"

#include "platform/Windows1252.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

bool TLegacyRecordReader::loadFile(const QString& fileName)
{
    *this = TLegacyRecordReader();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(TLegacyReadFailure::CannotOpen);
        return false;
    }
    contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(TLegacyReadFailure::CannotOpen);
        return false;
    }
    return true;
}

int TLegacyRecordReader::readVersion() const
{
    return contents.isEmpty() ? -1 : quint8(contents.at(0));
}

bool TLegacyRecordReader::nextRecord(int size)
{
    if (failed() || size <= 0)
        return false;
    // Records follow each other without gaps: with 40-byte records, the third starts at 40 + 40 =
    // 80.
    const qsizetype start = number == 0 ? 0 : recordStart + recordSize;
    // A file that ends exactly after a whole record ends the walk without failing.
    if (start >= contents.size())
        return false;
    // In a 100-byte file of 40-byte records the third record starts at 80 with only 20 bytes left,
    // so it fails and failedRecord becomes 3, overwriting the 2 that fail() set.
    if (contents.size() - start < size) {
        fail(TLegacyReadFailure::Truncated);
        failedRecord = number + 1;
        return false;
    }
    recordStart = start;
    recordSize = size;
    ++number;
    return true;
}

const char* TLegacyRecordReader::fieldBytes(int offset, int size)
{
    if (failed())
        return nullptr;
    // Testing offset against recordSize - size avoids overflow in offset + size: in a 40-byte
    // record a 4-byte field at 36 passes and one at 37 fails.
    if (number == 0 || offset < 0 || size < 0 || offset > recordSize - size) {
        fail(TLegacyReadFailure::Truncated);
        return nullptr;
    }
    return contents.constData() + recordStart + offset;
}

template <class TNumber>
TNumber TLegacyRecordReader::readLittleEndian(int offset)
{
    const char* bytes = fieldBytes(offset, int(sizeof(TNumber)));
    return bytes ? qFromLittleEndian<TNumber>(bytes) : TNumber(0);
}

quint8 TLegacyRecordReader::readUInt8(int offset)
{
    return readLittleEndian<quint8>(offset);
}

quint16 TLegacyRecordReader::readUInt16(int offset)
{
    return readLittleEndian<quint16>(offset);
}

qint16 TLegacyRecordReader::readInt16(int offset)
{
    return readLittleEndian<qint16>(offset);
}

qint32 TLegacyRecordReader::readInt32(int offset)
{
    return readLittleEndian<qint32>(offset);
}

double TLegacyRecordReader::readFloat64(int offset)
{
    // The eight bytes are taken as an integer first and copied into the double unchanged, which
    // keeps the bit pattern.
    const quint64 bits = readLittleEndian<quint64>(offset);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TDateTime TLegacyRecordReader::readDateTime(int offset)
{
    const double value = readFloat64(offset);
    if (isValidDateTime(value))
        return value;
    fail(TLegacyReadFailure::TimeOutOfRange);
    return 0;
}

int TLegacyRecordReader::readShortStringLength(int offset, int maxLength)
{
    // On a failed read readUInt8 gives 0, so the length is 0 too.
    const int length = readUInt8(offset);
    if (length > maxLength) {
        fail(TLegacyReadFailure::TextTooLong);
        return 0;
    }
    return length;
}

QString TLegacyRecordReader::readShortString(int offset, int maxLength)
{
    const int length = readShortStringLength(offset, maxLength);
    // After any failure fieldBytes gives nil, so the text reads empty.
    const char* text = fieldBytes(offset + 1, length);
    return text ? fromWindows1252(text, length) : QString();
}

void TLegacyRecordReader::fail(TLegacyReadFailure reason)
{
    if (failed())
        return;
    failure = reason;
    failedRecord = number;
}
