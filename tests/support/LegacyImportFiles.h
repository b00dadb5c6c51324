#pragma once

// Old import files that the editor windows read, made from their record layouts.
#include "platform/Windows1252.h"
#include "tests/support/LegacyRecordBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// An old result-code file of version 4 with run codes only: one record, the code fields
// from 7187 (33 bytes each), the descriptions from 7847 (51 bytes each).
inline QByteArray cfgFileWithRunCodes(const QList<std::pair<QString, QString>>& codes, quint8 version = 4)
{
    TLegacyRecordBytes record(10603, version);
    for (int slot = 0; slot < codes.size(); ++slot) {
        record.textAt(7187 + slot * 33, toWindows1252(codes[slot].first));
        record.textAt(7847 + slot * 51, toWindows1252(codes[slot].second));
    }
    return record.bytes;
}

// An old instrument file of version 2: one record of 55 bytes per bus address, not in use
// where the description is empty.
inline QByteArray netFileOfVersion2(const QStringList& descriptions)
{
    QByteArray file;
    for (const QString& description : descriptions) {
        TLegacyRecordBytes record(55, 2);
        record.byteAt(1, description.isEmpty() ? 0 : 1).byteAt(53, 2).textAt(2, description.toLatin1());
        file += record.bytes;
    }
    return file;
}
