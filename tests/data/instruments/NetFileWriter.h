#pragma once

// Writes old instrument files (".net") of every version from their record layouts, with
// junk in every byte that no field claims, so that a reader that looks at the wrong place
// shows.

#include "platform/Windows1252.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

struct NetRecord
{
    bool inUse = true;     // versions 1 to 3
    qint32 setupCode = 11; // versions 4 and 5; 0xFFFE: no device
    quint8 mode = 2;
    QString description;
    QString serialNumber; // versions 4 and 5
};

// Where one version keeps its fields, as the file format lays them out.
struct NetLayout
{
    int recordSize;
    int inUse; // -1: none
    int inUseSize;
    int setupCode; // -1: none
    int mode;
    int description;
    int descriptionWidth;
    int serialNumber; // -1: none
};

inline NetLayout netLayout(int version)
{
    switch (version) {
    case 1:
        return {25, 1, 1, -1, 23, 2, 20, -1};
    case 2:
        return {55, 1, 1, -1, 53, 2, 50, -1};
    case 3:
        return {58, 1, 4, -1, 56, 5, 50, -1};
    case 4:
        return {78, -1, 0, 1, 5, 6, 50, 57};
    default:
        return {132, -1, 0, 5, 9, 10, 100, 111};
    }
}

constexpr char netJunk = '\xEE';

// A length byte, the text, and the rest of the field's width left as junk.  A length byte
// may be given on purpose to lie.
inline void putShortString(QByteArray& record, int offset, const QString& text, int lengthByte = -1)
{
    const QByteArray bytes = toWindows1252(text);
    record[offset] = char(lengthByte >= 0 ? lengthByte : int(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        record[offset + 1 + int(i)] = bytes[i];
}

inline void putInt32(QByteArray& record, int offset, qint32 value)
{
    qToLittleEndian(value, record.data() + offset);
}

inline QByteArray netRecord(int version, const NetRecord& fields, bool first)
{
    const NetLayout layout = netLayout(version);
    QByteArray record(layout.recordSize, netJunk);
    // Only the first record's version byte is the file's version.
    record[0] = first ? char(version) : netJunk;
    if (layout.inUse >= 0) {
        if (layout.inUseSize == 4)
            putInt32(record, layout.inUse, fields.inUse ? 0x00010000 : 0);
        else
            record[layout.inUse] = fields.inUse ? '\x01' : '\0';
    }
    if (layout.setupCode >= 0)
        putInt32(record, layout.setupCode, fields.setupCode);
    record[layout.mode] = char(fields.mode);
    putShortString(record, layout.description, fields.description);
    if (layout.serialNumber >= 0)
        putShortString(record, layout.serialNumber, fields.serialNumber);
    return record;
}

inline QByteArray netFile(int version, const std::vector<NetRecord>& records)
{
    QByteArray file;
    for (std::size_t i = 0; i < records.size(); ++i)
        file += netRecord(version, records[i], i == 0);
    return file;
}

inline void writeNetFile(const QString& name, const QByteArray& contents)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(contents);
}
