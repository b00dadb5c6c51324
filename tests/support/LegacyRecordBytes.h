#pragma once

// Builds the records of the old binary import files for the tests: a zero-filled record of
// the format's size with the fields written at the offsets of the format's table.
#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <utility>

class TLegacyRecordBytes
{
public:
    // The version byte is the first byte of every record.
    TLegacyRecordBytes(int size, quint8 version) : bytes(size, '\0') { bytes[0] = char(version); }

    TLegacyRecordBytes& byteAt(int offset, quint8 value)
    {
        bytes[offset] = char(value);
        return *this;
    }
    template <class TNumber>
    TLegacyRecordBytes& numberAt(int offset, TNumber value)
    {
        qToLittleEndian(value, bytes.data() + offset);
        return *this;
    }
    TLegacyRecordBytes& int32At(int offset, qint32 value) { return numberAt(offset, value); }
    TLegacyRecordBytes& float64At(int offset, double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return numberAt(offset, bits);
    }
    // A short string of Windows-1252 bytes; a length byte of its own may claim more than
    // the text holds.
    TLegacyRecordBytes& textAt(int offset, const QByteArray& text, int lengthByte = -1)
    {
        bytes[offset] = char(lengthByte < 0 ? text.size() : lengthByte);
        std::memcpy(bytes.data() + offset + 1, text.constData(), std::size_t(text.size()));
        return *this;
    }

    // The same changes on a record built before.
    static void float64Into(QByteArray& record, int offset, double value)
    {
        TLegacyRecordBytes changed(std::move(record));
        changed.float64At(offset, value);
        record = std::move(changed.bytes);
    }
    static void int32Into(QByteArray& record, int offset, qint32 value)
    {
        TLegacyRecordBytes changed(std::move(record));
        changed.int32At(offset, value);
        record = std::move(changed.bytes);
    }
    static void textInto(QByteArray& record, int offset, const QByteArray& text)
    {
        TLegacyRecordBytes changed(std::move(record));
        changed.textAt(offset, text);
        record = std::move(changed.bytes);
    }

    QByteArray bytes;

private:
    explicit TLegacyRecordBytes(QByteArray record) : bytes(std::move(record)) {}
};
