/*
 * Maps the product, setup, settings and limits records to and from their table rows. Product and
 * setup fields are listed column by column. Settings and limits take their numbers from the field
 * tables the record classes expose, walked by two local helpers. A field added to such a table
 * therefore gets its column read and written in the same position.
 */
#include "data/RecordTablesProducts.h"

#include <array>
#include <variant>

namespace {

// Reads each listed field from its column as a 64-bit integer and narrows it to the member's own
// type. For example, a stored 4294967295 becomes -1 in a qint32 member and 4294967295 in a quint32
// one.
template <class TRecord, std::size_t N>
void readNumbers(TResultTable& row, TRecord& record, const std::array<TNumberField<TRecord>, N>& fields)
{
    for (const TNumberField<TRecord>& field : fields) {
        std::visit(
            [&](auto member) {
                using Number = std::remove_reference_t<decltype(record.*member)>;
                record.*member = Number(integerField(row, field.column));
            },
            field.member);
    }
}

// Appends one column per field in table order, named by the table's column and valued as the
// member stands.
template <class TRecord, std::size_t N>
void writeNumbers(const TRecord& record, TSqlColumns& out, const std::array<TNumberField<TRecord>, N>& fields)
{
    for (const TNumberField<TRecord>& field : fields)
        std::visit([&](auto member) { out.push_back({field.column, record.*member}); }, field.member);
}

} // namespace

void TTableRow<TProductInformation>::readRecord(TResultTable& row, TProductInformation& record)
{
    record.ID = integerField(row, "ID");
    record.BARCODE = textField(row, "BARCODE");
    record.SCREEN_NAME = textField(row, "SCREEN_NAME");
    record.DESCRIPTION = textField(row, "DESCRIPTION");
    record.COLOR_CODE = integerField(row, "COLOR_CODE");
    record.SETUP_ID = integerField(row, "SETUP_ID");
    record.SETTINGS_ID = integerField(row, "SETTINGS_ID");
    record.LIMITS_ID = integerField(row, "LIMITS_ID");
}

void TTableRow<TProductInformation>::writeColumns(const TProductInformation& record, TSqlColumns& columns)
{
    columns.insert(columns.end(), {{"BARCODE", record.BARCODE},
                                   {"SCREEN_NAME", record.SCREEN_NAME},
                                   {"DESCRIPTION", record.DESCRIPTION},
                                   {"COLOR_CODE", record.COLOR_CODE},
                                   {"SETUP_ID", record.SETUP_ID},
                                   {"SETTINGS_ID", record.SETTINGS_ID},
                                   {"LIMITS_ID", record.LIMITS_ID}});
}

void TTableRow<TSetupInformation>::readRecord(TResultTable& row, TSetupInformation& record)
{
    record.ID = integerField(row, "ID");
    record.DEVICETYPE_ID = integerField(row, "DEVICETYPE_ID");
    record.ROTORTYPE_ID = integerField(row, "ROTORTYPE_ID");
    record.BUCKETTYPE_ID = integerField(row, "BUCKETTYPE_ID");
    record.EMULATIONTYPE_ID = integerField(row, "EMULATIONTYPE_ID");
}

void TTableRow<TSetupInformation>::writeColumns(const TSetupInformation& record, TSqlColumns& columns)
{
    columns.insert(columns.end(), {{"DEVICETYPE_ID", record.DEVICETYPE_ID},
                                   {"ROTORTYPE_ID", record.ROTORTYPE_ID},
                                   {"BUCKETTYPE_ID", record.BUCKETTYPE_ID},
                                   {"EMULATIONTYPE_ID", record.EMULATIONTYPE_ID}});
}

void TTableRow<TSettingsInformation>::readRecord(TResultTable& row, TSettingsInformation& record)
{
    record.ID = integerField(row, "ID");
    // Numbers come first, then each flag through its setter, then NEXT_STEP. Reading is by column
    // name, so here the order only mirrors writeColumns.
    readNumbers(row, record, TSettingsInformation::valueFields);
    for (const auto& flag : TSettingsInformation::flagFields)
        (record.*flag.set)(flagField(row, flag.column));
    record.NEXT_STEP = integerField(row, "NEXT_STEP");
}

void TTableRow<TSettingsInformation>::writeColumns(const TSettingsInformation& record, TSqlColumns& columns)
{
    // This order sets the column order: value fields, then flag fields, then NEXT_STEP.
    writeNumbers(record, columns, TSettingsInformation::valueFields);
    for (const auto& flag : TSettingsInformation::flagFields)
        columns.push_back({flag.column, (record.*flag.get)()});
    columns.push_back({"NEXT_STEP", record.NEXT_STEP});
}

void TTableRow<TLimitsInformation>::readRecord(TResultTable& row, TLimitsInformation& record)
{
    record.ID = integerField(row, "ID");
    readNumbers(row, record, TLimitsInformation::limitFields);
}

void TTableRow<TLimitsInformation>::writeColumns(const TLimitsInformation& record, TSqlColumns& columns)
{
    // Every column written for a limits row comes from limitFields.
    writeNumbers(record, columns, TLimitsInformation::limitFields);
}
