#pragma once

// A trigger that refuses one insert stands for a failing disk or a full file in the middle
// of a store that writes several tables in one transaction.
#include "tests/support/DatabaseFiles.h"

#include <QString>

struct RefusedInsert
{
    const char* table;
    int rowsBefore; // rows of the table that the store writes before the refused one
    int code;       // what the store reports
};

// A copy of the template without its seed rows whose table refuses that insert.
inline QString fileRefusing(DatabaseFiles& files, const RefusedInsert& refused)
{
    return files.fromTemplate(
        {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN (SELECT count(*) FROM %1) >= %2 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(QLatin1String(refused.table))
             .arg(refused.rowsBefore)},
        QStringLiteral("%1.data").arg(refused.code));
}
