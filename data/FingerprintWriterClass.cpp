#include "data/FingerprintWriterClass.h"

#include "platform/Windows1252.h"

#include <QtEndian>

template <typename TNumber>
TFingerprintWriter& TFingerprintWriter::writeNumber(TNumber value)
{
    const TNumber littleEndian = qToLittleEndian(value);
    stream.append(reinterpret_cast<const char*>(&littleEndian), qsizetype(sizeof littleEndian));
    return *this;
}

TFingerprintWriter& TFingerprintWriter::write(qint64 value)
{
    return writeNumber(value);
}

TFingerprintWriter& TFingerprintWriter::write(qint32 value)
{
    return writeNumber(value);
}

TFingerprintWriter& TFingerprintWriter::write(quint32 value)
{
    return writeNumber(value);
}

TFingerprintWriter& TFingerprintWriter::write(bool flag)
{
    stream.append(char(flag ? 1 : 0));
    return *this;
}

TFingerprintWriter& TFingerprintWriter::write(const QString& text)
{
    // Whatever the database file holds, the digest is taken over the 8-bit form, so that
    // fingerprints written by earlier versions of the program still match.
    appendWindows1252(stream, text);
    return *this;
}

TFingerprintWriter& TFingerprintWriter::times(std::initializer_list<TDateTime> values)
{
    for (const TDateTime value : values)
        appendFixed6(stream, value);
    return *this;
}
