/*
 * Maps the result-code catalogues, the bag and run findings and the bag schedules to and from
 * their rows. The two catalogues share one reader and writer for BARCODE and DESCRIPTION. The two
 * findings tables share templates driven by a FindingKeys constant, which names each table's owner
 * and code columns and points at the matching members.
 */
#include "data/RecordTablesResults.h"

void readResultCode(TResultTable& row, TResultCodeInformation& record)
{
    record.ID = integerField(row, "ID");
    record.BARCODE = textField(row, "BARCODE");
    record.DESCRIPTION = textField(row, "DESCRIPTION");
}

void writeResultCode(const TResultCodeInformation& record, TSqlColumns& columns)
{
    // Writes only the two shared columns.
    columns.insert(columns.end(), {{"BARCODE", record.BARCODE}, {"DESCRIPTION", record.DESCRIPTION}});
}

namespace {

// The two findings tables differ only in what their two keys point to.
template <class TFinding>
struct FindingKeys
{
    const char* ownerColumn;
    // Member pointers let one template fill BAG_ID or RUN_ID and the matching result key without
    // knowing which finding it has.
    qint64 TFinding::*owner;
    const char* codeColumn;
    qint64 TFinding::*code;
};

constexpr FindingKeys<TBagFindingInformation> bagFindingKeys{
    "BAG_ID", &TBagFindingInformation::BAG_ID, "BAG_RESULT_ID", &TBagFindingInformation::BAG_RESULT_ID};
constexpr FindingKeys<TRunFindingInformation> runFindingKeys{
    "RUN_ID", &TRunFindingInformation::RUN_ID, "RUN_RESULT_ID", &TRunFindingInformation::RUN_RESULT_ID};

template <class TFinding>
void readFinding(TResultTable& row, TFinding& record, const FindingKeys<TFinding>& keys)
{
    record.ID = integerField(row, "ID");
    // With bagFindingKeys, for example, this sets BAG_ID from column BAG_ID and then BAG_RESULT_ID
    // from column BAG_RESULT_ID.
    record.*keys.owner = integerField(row, keys.ownerColumn);
    record.*keys.code = integerField(row, keys.codeColumn);
    record.TIME_CREATED = timeField(row, "TIME_CREATED");
    record.CREATED_BY = integerField(row, "CREATED_BY");
    record.COMMENT = textField(row, "COMMENT");
}

template <class TFinding>
void writeFinding(const TFinding& record, TSqlColumns& columns, const FindingKeys<TFinding>& keys)
{
    // The owner and code columns lead, followed by the creation time rounded by timeValue, the
    // creator and the comment; both findings tables are written in this order.
    columns.insert(columns.end(), {{keys.ownerColumn, record.*keys.owner},
                                   {keys.codeColumn, record.*keys.code},
                                   {"TIME_CREATED", timeValue(record.TIME_CREATED)},
                                   {"CREATED_BY", record.CREATED_BY},
                                   {"COMMENT", record.COMMENT}});
}

} // namespace

void TTableRow<TBagFindingInformation>::readRecord(TResultTable& row, TBagFindingInformation& record)
{
    readFinding(row, record, bagFindingKeys);
}

void TTableRow<TBagFindingInformation>::writeColumns(const TBagFindingInformation& record,
                                                     TSqlColumns& columns)
{
    writeFinding(record, columns, bagFindingKeys);
}

void TTableRow<TRunFindingInformation>::readRecord(TResultTable& row, TRunFindingInformation& record)
{
    readFinding(row, record, runFindingKeys);
}

void TTableRow<TRunFindingInformation>::writeColumns(const TRunFindingInformation& record,
                                                     TSqlColumns& columns)
{
    writeFinding(record, columns, runFindingKeys);
}

void TTableRow<TBagScheduleInformation>::readRecord(TResultTable& row, TBagScheduleInformation& record)
{
    record.ID = integerField(row, "ID");
    record.BAG_BARCODE = textField(row, "BAG_BARCODE");
    record.PRODUCT_BARCODE = textField(row, "PRODUCT_BARCODE");
    record.TIME_INVALIDATED = timeField(row, "TIME_INVALIDATED");
}

void TTableRow<TBagScheduleInformation>::writeColumns(const TBagScheduleInformation& record,
                                                      TSqlColumns& columns)
{
    // TIME_INVALIDATED is a time, so it is rounded through timeValue like every other stored time.
    columns.insert(columns.end(), {{"BAG_BARCODE", record.BAG_BARCODE},
                                   {"PRODUCT_BARCODE", record.PRODUCT_BARCODE},
                                   {"TIME_INVALIDATED", timeValue(record.TIME_INVALIDATED)}});
}
