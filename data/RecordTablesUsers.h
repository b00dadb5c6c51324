#pragma once

// How the row operations reach INSTRUMENTS, USERS and ACCESS_HISTORY.
#include "data/AccessHistoryInformationClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/RecordTables.h"
#include "data/UserInformationClass.h"

template <>
struct TTableRow<TInstrumentInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Instruments;
    static void readRecord(TResultTable& row, TInstrumentInformation& record);
    static void writeColumns(const TInstrumentInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TUserInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Users;
    static void readRecord(TResultTable& row, TUserInformation& record);
    static void writeColumns(const TUserInformation& record, TSqlColumns& columns);
};

// A read also takes FIRST_NAME and LAST_NAME, which the query joins from USERS; a write
// leaves them out.
template <>
struct TTableRow<TAccessHistoryInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::AccessHistory;
    static void readRecord(TResultTable& row, TAccessHistoryInformation& record);
    static void writeColumns(const TAccessHistoryInformation& record, TSqlColumns& columns);
};
