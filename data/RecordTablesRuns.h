/*
 * Specialises TTableRow for runs and for the bags, errors and reviews stored with a run, giving
 * each its table. The matching source file defines how each record is read from a row and written
 * as columns.
 */
#pragma once

// How the row operations reach a run and the bags, errors and reviews stored with it (the
// findings are the result tables').
#include "data/BagInformationClass.h"
#include "data/RecordTables.h"
#include "data/RunErrorInformationClass.h"
#include "data/RunInformationClass.h"
#include "data/RunReviewInformationClass.h"

template <>
struct TTableRow<TRunInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Runs;
    static void readRecord(TResultTable& row, TRunInformation& record);
    static void writeColumns(const TRunInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TBagInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Bags;
    static void readRecord(TResultTable& row, TBagInformation& record);
    static void writeColumns(const TBagInformation& record, TSqlColumns& columns);
};

// Errors and reviews have one shape, RUN_ID plus time, code and value, and differ only in their
// column names.
template <>
struct TTableRow<TRunErrorInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::RunErrors;
    static void readRecord(TResultTable& row, TRunErrorInformation& record);
    static void writeColumns(const TRunErrorInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TRunReviewInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::RunReviews;
    static void readRecord(TResultTable& row, TRunReviewInformation& record);
    static void writeColumns(const TRunReviewInformation& record, TSqlColumns& columns);
};
