#pragma once

#include "data/FingerprintWriterClass.h"

#include <QByteArray>

// Expected fingerprint streams are written out by hand from the record layouts: numbers
// as hex (blanks between fields only for reading; fromHex skips them), texts as their
// Windows-1252 bytes, times as their "%2.6f" texts.
inline QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

template <class TRecord>
QByteArray streamOf(const TRecord& record)
{
    QByteArray stream;
    record.writeFingerprintData(stream);
    return stream;
}

// The stream of a record of a file whose table lacked the `absent` columns.
template <class TRecord>
QByteArray streamOf(const TRecord& record, const TColumnNames& absent)
{
    QByteArray stream;
    record.writeFingerprintData(stream, absent);
    return stream;
}
