#pragma once

#include "data/DatabaseTables.h"
#include "data/ResultTableClass.h"
#include "data/SqliteConnectionClass.h"
#include "data/VersionedRecordClass.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <concepts>
#include <vector>

// One column of a row to write: its name, always a constant of the code, and its value.
struct TSqlColumn
{
    const char* name;
    TSqlValue value;
};

using TSqlColumns = std::vector<TSqlColumn>;

// How the row operations of TDatabaseHandler reach the table of one fingerprinted record
// class.  Each such table specialises it:
//
//     template <> struct TTableRow<TBagScheduleInformation> {
//         static constexpr DatabaseTable table = DatabaseTable::BagSchedules;
//         // ID and the record's own fields, each by column name.
//         static void readRecord(TResultTable& row, TBagScheduleInformation& record);
//         // The record's own fields but ID, in the order of the table's columns.
//         static void writeColumns(const TBagScheduleInformation& record, TSqlColumns& columns);
//     };
//
// The audit block of versioned records and FINGERPRINT are read and written by the handler.
template <class TRecord>
struct TTableRow;

template <class TRecord>
concept FingerprintedRecord = requires(TRecord& record, const TRecord& stored, QByteArray& stream,
                                       TResultTable& row, TSqlColumns& columns)
{
    {
        TTableRow<TRecord>::table
        } -> std::convertible_to<DatabaseTable>;
    TTableRow<TRecord>::readRecord(row, record);
    TTableRow<TRecord>::writeColumns(stored, columns);
    stored.writeFingerprintData(stream);
    {
        record.ID
        } -> std::convertible_to<qint64>;
    {
        record.FINGERPRINT
        } -> std::convertible_to<QString>;
};

template <class TRecord>
concept VersionedRecord = FingerprintedRecord<TRecord> && std::derived_from<TRecord, TVersionedRecord>;

template <class TRecord>
concept PlainRecord = FingerprintedRecord<TRecord> && !std::derived_from<TRecord, TVersionedRecord>;

// Fields of a result row by column name, as the column's type stores them.
qint64 integerField(TResultTable& row, const char* column);
qint32 int32Field(TResultTable& row, const char* column);
quint32 uint32Field(TResultTable& row, const char* column);
bool flagField(TResultTable& row, const char* column);
TDateTime timeField(TResultTable& row, const char* column);
QString textField(TResultTable& row, const char* column);

// Times are stored as the value that their fingerprint text "%2.6f" stands for.
TSqlValue timeValue(TDateTime value);

void readAuditBlock(TResultTable& row, TVersionedRecord& record);
// TIME_CREATED to ACTIVATED_BY, DATASET_ACTIVE and PARENT_DATASET, in column order.
void writeAuditBlock(const TVersionedRecord& record, TSqlColumns& columns);
