#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The line format of registry files.  The installation's default-registry file and the
// per-user registry store (RegistryStore.h) are both read with parseRegLine, so that a
// store file can always be read the way the defaults are:
//
//   [key]                    a key line
//   "Name"="text"            a string value
//   "Name"=dword:0000001e    an integer value, 32-bit hexadecimal
//   .DE                      a locale line (default-registry file only)
//
// There are no escapes.  A string value runs to the last double quote of its line, so it
// may hold double quotes, but no line break; a name runs to the next double quote.

struct TRegistryValue
{
    enum class Type
    {
        String,
        Integer
    };

    Type type = Type::String;
    QString text;
    qint32 number = 0;

    static TRegistryValue ofString(const QString& text) { return {Type::String, text, 0}; }
    static TRegistryValue ofInteger(qint32 number) { return {Type::Integer, QString(), number}; }

    bool operator==(const TRegistryValue&) const = default;
};

enum class TRegLineKind
{
    Empty,
    Key,
    Value,
    Locale,
    UnknownLine, // begins with none of the four line characters
    BadValue     // a value line whose value is neither quoted nor a hexadecimal dword
};

struct TRegLine
{
    TRegLineKind kind = TRegLineKind::Empty;
    QString text; // key: between the brackets; locale: after the point; value: the name
    TRegistryValue value;
};

TRegLine parseRegLine(const QString& line);

QString formatKeyLine(const QString& path);
QString formatValueLine(const QString& name, const TRegistryValue& value);

// Whether a name and value can be written as a value line that reads back unchanged.
bool isStorableValue(const QString& name, const TRegistryValue& value);

// The file's lines (CR, LF or CR LF end a line), decoded as UTF-8 with an optional BOM;
// false when the file cannot be read.
bool readRegFileLines(const QString& fileName, QStringList& lines);
