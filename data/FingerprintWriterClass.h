#pragma once

#include "platform/DelphiDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <initializer_list>

// What FINGERPRINT holds in a row marked for re-signing, and in a record read from a row
// that does not match its fingerprint: such a record's data may have been changed outside
// the program.
inline const QString invalidFingerprint = QStringLiteral("INVALID");

// Appends a record's fields to its fingerprint data stream.  The layout is shared with
// every database that already holds fingerprints, so it must not drift: numbers
// little-endian at the full width of their type, a flag as one byte, a text as its
// Windows-1252 bytes with neither length nor terminator, a time as "%2.6f" text with
// '.' whatever the locale.
class TFingerprintWriter
{
public:
    explicit TFingerprintWriter(QByteArray& stream) : stream(stream) {}

    TFingerprintWriter& write(qint64 value);
    TFingerprintWriter& write(qint32 value);
    TFingerprintWriter& write(quint32 value);
    TFingerprintWriter& write(bool flag);
    TFingerprintWriter& write(const QString& text);
    // Any other type would be widened or narrowed silently; its width must be chosen.
    template <typename TOther>
    TFingerprintWriter& write(TOther) = delete;

    TFingerprintWriter& times(std::initializer_list<TDateTime> values);

private:
    template <typename TNumber>
    TFingerprintWriter& writeNumber(TNumber value);

    QByteArray& stream;
};
