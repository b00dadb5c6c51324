/*
 * Reads result-row fields by column name as the types the records hold, and moves the audit block
 * of versioned records in both directions. The integer, 32-bit and flag readers all go through
 * integerField, so a flag is true for any nonzero stored value.
 */
#include "data/RecordTables.h"

#include <QLatin1String>

qint64 integerField(TResultTable& row, const char* column)
{
    return row.fieldAsInteger(QLatin1String(column));
}

// 32-bit columns are stored as INTEGER; a wider value keeps its low 32 bits, as the
// record's field would.
qint32 int32Field(TResultTable& row, const char* column)
{
    return qint32(integerField(row, column));
}

quint32 uint32Field(TResultTable& row, const char* column)
{
    // This is the same truncation, read unsigned: a stored -1 comes back as 4294967295.
    return quint32(integerField(row, column));
}

bool flagField(TResultTable& row, const char* column)
{
    return integerField(row, column) != 0;
}

TDateTime timeField(TResultTable& row, const char* column)
{
    return row.fieldAsDouble(QLatin1String(column));
}

QString textField(TResultTable& row, const char* column)
{
    return row.fieldAsString(QLatin1String(column));
}

TSqlValue timeValue(TDateTime value)
{
    return roundTo6Decimals(value);
}

// Fields are read by column name, so this order need not follow the table; DATASET_ACTIVE is set
// through setActive, as the record's flags are reached through accessors.
void readAuditBlock(TResultTable& row, TVersionedRecord& record)
{
    record.TIME_CREATED = timeField(row, "TIME_CREATED");
    record.CREATED_BY = integerField(row, "CREATED_BY");
    record.TIME_MODIFIED = timeField(row, "TIME_MODIFIED");
    record.MODIFIED_BY = integerField(row, "MODIFIED_BY");
    record.TIME_DELETED = timeField(row, "TIME_DELETED");
    record.DELETED_BY = integerField(row, "DELETED_BY");
    record.TIME_ACTIVATED = timeField(row, "TIME_ACTIVATED");
    record.ACTIVATED_BY = integerField(row, "ACTIVATED_BY");
    record.setActive(flagField(row, "DATASET_ACTIVE"));
    record.PARENT_DATASET = integerField(row, "PARENT_DATASET");
}

void writeAuditBlock(const TVersionedRecord& record, TSqlColumns& columns)
{
    // Appends after whatever the caller has already put in columns, and each of the four times
    // goes through timeValue before it is stored.
    columns.insert(columns.end(), {{"TIME_CREATED", timeValue(record.TIME_CREATED)},
                                   {"CREATED_BY", record.CREATED_BY},
                                   {"TIME_MODIFIED", timeValue(record.TIME_MODIFIED)},
                                   {"MODIFIED_BY", record.MODIFIED_BY},
                                   {"TIME_DELETED", timeValue(record.TIME_DELETED)},
                                   {"DELETED_BY", record.DELETED_BY},
                                   {"TIME_ACTIVATED", timeValue(record.TIME_ACTIVATED)},
                                   {"ACTIVATED_BY", record.ACTIVATED_BY},
                                   {"DATASET_ACTIVE", record.isActive()},
                                   {"PARENT_DATASET", record.PARENT_DATASET}});
}
