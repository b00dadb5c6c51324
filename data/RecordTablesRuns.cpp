/*
 * Maps runs, bags, run errors and run reviews to and from their table rows. Runs and bags are
 * listed column by column. Errors and reviews share a reader and writer driven by an EventColumns
 * constant, which holds each table's three event column names and the members they fill.
 */
#include "data/RecordTablesRuns.h"

namespace {

// Run errors and run reviews are twins that differ only in their column names.
template <class TEvent>
struct EventColumns
{
    // Each column name is paired with the member it fills, so one template serves the ERROR_ and
    // REVIEW_ columns alike.
    const char* timeColumn;
    TDateTime TEvent::*time;
    const char* codeColumn;
    qint32 TEvent::*code;
    const char* valueColumn;
    qint32 TEvent::*value;
};

constexpr EventColumns<TRunErrorInformation> errorColumns{"ERROR_TIME",  &TRunErrorInformation::ERROR_TIME,
                                                          "ERROR_CODE",  &TRunErrorInformation::ERROR_CODE,
                                                          "ERROR_VALUE", &TRunErrorInformation::ERROR_VALUE};
constexpr EventColumns<TRunReviewInformation> reviewColumns{
    "REVIEW_TIME",  &TRunReviewInformation::REVIEW_TIME, "REVIEW_CODE", &TRunReviewInformation::REVIEW_CODE,
    "REVIEW_VALUE", &TRunReviewInformation::REVIEW_VALUE};

template <class TEvent>
void readEvent(TResultTable& row, TEvent& record, const EventColumns<TEvent>& columns)
{
    record.ID = integerField(row, "ID");
    record.RUN_ID = integerField(row, "RUN_ID");
    record.*columns.time = timeField(row, columns.timeColumn);
    // Code and value are 32-bit in the record; int32Field keeps the low 32 bits of the stored
    // integer.
    record.*columns.code = int32Field(row, columns.codeColumn);
    record.*columns.value = int32Field(row, columns.valueColumn);
}

template <class TEvent>
void writeEvent(const TEvent& record, TSqlColumns& out, const EventColumns<TEvent>& columns)
{
    // RUN_ID leads, then the event's time rounded by timeValue, its code and its value.
    out.insert(out.end(), {{"RUN_ID", record.RUN_ID},
                           {columns.timeColumn, timeValue(record.*columns.time)},
                           {columns.codeColumn, record.*columns.code},
                           {columns.valueColumn, record.*columns.value}});
}

} // namespace

void TTableRow<TRunInformation>::readRecord(TResultTable& row, TRunInformation& record)
{
    record.ID = integerField(row, "ID");
    record.INSTRUMENT_ID = integerField(row, "INSTRUMENT_ID");
    record.LOAD_USER_ID = integerField(row, "LOAD_USER_ID");
    record.UNLOAD_USER_ID = integerField(row, "UNLOAD_USER_ID");
    record.PRODUCT_ID = integerField(row, "PRODUCT_ID");
    record.PROCESS_START = timeField(row, "PROCESS_START");
    record.RUN_START = timeField(row, "RUN_START");
    record.RUN_END = timeField(row, "RUN_END");
    record.PROCESS_END = timeField(row, "PROCESS_END");
    record.FINAL_STATE = int32Field(row, "FINAL_STATE");
    record.RUN_RESULT_ID = integerField(row, "RUN_RESULT_ID");
    record.LOGFILE = textField(row, "LOGFILE");
    // Both pending flags go through their setters and are true for any nonzero stored value.
    record.setLogFilePending(flagField(row, "LOGFILE_PENDING"));
    record.setExportPending(flagField(row, "EXPORT_PENDING"));
}

void TTableRow<TRunInformation>::writeColumns(const TRunInformation& record, TSqlColumns& columns)
{
    // This column order, with the two pending flags last, is the order written for a run; each of
    // the four process and run times goes through timeValue.
    columns.insert(columns.end(), {{"INSTRUMENT_ID", record.INSTRUMENT_ID},
                                   {"LOAD_USER_ID", record.LOAD_USER_ID},
                                   {"UNLOAD_USER_ID", record.UNLOAD_USER_ID},
                                   {"PRODUCT_ID", record.PRODUCT_ID},
                                   {"PROCESS_START", timeValue(record.PROCESS_START)},
                                   {"RUN_START", timeValue(record.RUN_START)},
                                   {"RUN_END", timeValue(record.RUN_END)},
                                   {"PROCESS_END", timeValue(record.PROCESS_END)},
                                   {"FINAL_STATE", record.FINAL_STATE},
                                   {"RUN_RESULT_ID", record.RUN_RESULT_ID},
                                   {"LOGFILE", record.LOGFILE},
                                   {"LOGFILE_PENDING", record.isLogFilePending()},
                                   {"EXPORT_PENDING", record.isExportPending()}});
}

void TTableRow<TBagInformation>::readRecord(TResultTable& row, TBagInformation& record)
{
    record.ID = integerField(row, "ID");
    record.RUN_ID = integerField(row, "RUN_ID");
    record.BARCODE = textField(row, "BARCODE");
    record.BAG_RESULT_ID = integerField(row, "BAG_RESULT_ID");
}

void TTableRow<TBagInformation>::writeColumns(const TBagInformation& record, TSqlColumns& columns)
{
    // Writes RUN_ID, BARCODE and BAG_RESULT_ID, in that order.
    columns.insert(
        columns.end(),
        {{"RUN_ID", record.RUN_ID}, {"BARCODE", record.BARCODE}, {"BAG_RESULT_ID", record.BAG_RESULT_ID}});
}

void TTableRow<TRunErrorInformation>::readRecord(TResultTable& row, TRunErrorInformation& record)
{
    // Only the constant differs between errors and reviews: errorColumns here, reviewColumns
    // below.
    readEvent(row, record, errorColumns);
}

void TTableRow<TRunErrorInformation>::writeColumns(const TRunErrorInformation& record, TSqlColumns& columns)
{
    writeEvent(record, columns, errorColumns);
}

void TTableRow<TRunReviewInformation>::readRecord(TResultTable& row, TRunReviewInformation& record)
{
    readEvent(row, record, reviewColumns);
}

void TTableRow<TRunReviewInformation>::writeColumns(const TRunReviewInformation& record, TSqlColumns& columns)
{
    writeEvent(record, columns, reviewColumns);
}
