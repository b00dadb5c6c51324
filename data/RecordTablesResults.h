/*
 * Specialises TTableRow for the two result-code catalogues, the two findings tables and the bag
 * schedules. The catalogues share the TResultCodeRow template, which takes the table as a template
 * argument and forwards to the shared BARCODE and DESCRIPTION functions.
 */
#pragma once

// How the row operations reach the result-code catalogues, the findings and the bag
// whitelist.
#include "data/BagFindingInformationClass.h"
#include "data/BagResultInformationClass.h"
#include "data/BagScheduleInformationClass.h"
#include "data/RecordTables.h"
#include "data/RunFindingInformationClass.h"
#include "data/RunResultInformationClass.h"

// BARCODE and DESCRIPTION, which the two catalogues share.
void readResultCode(TResultTable& row, TResultCodeInformation& record);
void writeResultCode(const TResultCodeInformation& record, TSqlColumns& columns);

// A TCode reference must bind to TResultCodeInformation&, since both members pass the record on to
// readResultCode and writeResultCode.
template <class TCode, DatabaseTable codeTable>
struct TResultCodeRow
{
    static constexpr DatabaseTable table = codeTable;
    static void readRecord(TResultTable& row, TCode& record) { readResultCode(row, record); }
    static void writeColumns(const TCode& record, TSqlColumns& columns) { writeResultCode(record, columns); }
};

// The body is empty because table, readRecord and writeColumns all come from the base, where the
// FingerprintedRecord concept finds them.
template <>
struct TTableRow<TBagResultInformation> : TResultCodeRow<TBagResultInformation, DatabaseTable::BagResults>
{
};

template <>
struct TTableRow<TRunResultInformation> : TResultCodeRow<TRunResultInformation, DatabaseTable::RunResults>
{
};

template <>
struct TTableRow<TBagFindingInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::BagFindings;
    static void readRecord(TResultTable& row, TBagFindingInformation& record);
    static void writeColumns(const TBagFindingInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TRunFindingInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::RunFindings;
    static void readRecord(TResultTable& row, TRunFindingInformation& record);
    static void writeColumns(const TRunFindingInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TBagScheduleInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::BagSchedules;
    static void readRecord(TResultTable& row, TBagScheduleInformation& record);
    static void writeColumns(const TBagScheduleInformation& record, TSqlColumns& columns);
};
