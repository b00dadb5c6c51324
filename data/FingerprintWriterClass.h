#pragma once

#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <set>
#include <string_view>

// What FINGERPRINT holds in a row marked for re-signing, and in a record read from a row
// that does not match its fingerprint: such a record's data may have been changed outside
// the program.
inline const QString invalidFingerprint = QStringLiteral("INVALID");

// Names of a table's columns, each a constant of the code.
using TColumnNames = std::set<std::string_view>;

// Appends a record's fields to its fingerprint data stream.  The layout is shared with
// every database that already holds fingerprints, so it must not drift: numbers
// little-endian at the full width of their type, a flag as one byte, a text as its
// Windows-1252 bytes with neither length nor terminator, a time as "%2.6f" text with
// '.' whatever the locale.
class TFingerprintWriter
{
public:
    explicit TFingerprintWriter(QByteArray& stream) : stream(stream) {}
    // The stream as the program that wrote a file of an older schema signed it: its table
    // lacked the columns `absent`, so their fields were not part of it.
    TFingerprintWriter(QByteArray& stream, const TColumnNames& absent) : stream(stream), absent(&absent) {}

    TFingerprintWriter& write(qint64 value);
    TFingerprintWriter& write(qint32 value);
    TFingerprintWriter& write(quint32 value);
    TFingerprintWriter& write(bool flag);
    TFingerprintWriter& write(const QString& text);
    // Any other type would be widened or narrowed silently; its width must be chosen.
    template <typename TOther>
    TFingerprintWriter& write(TOther) = delete;

    TFingerprintWriter& times(std::initializer_list<TDateTime> values);

    // A field of a column that older schemas may lack.
    template <typename TValue>
    TFingerprintWriter& field(const char* column, TValue value)
    {
        return lacks(column) ? *this : write(value);
    }
    TFingerprintWriter& timeField(const char* column, TDateTime value)
    {
        return lacks(column) ? *this : times({value});
    }

private:
    bool lacks(const char* column) const { return absent && absent->contains(column); }

    template <typename TNumber>
    TFingerprintWriter& writeNumber(TNumber value);

    QByteArray& stream;
    const TColumnNames* absent = nullptr;
};
