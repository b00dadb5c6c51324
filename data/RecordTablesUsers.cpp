/*
 * Maps instrument, user and access-history records to and from their table rows. Most columns are
 * listed by hand. The instrument's update flags come from the updateFlags table of
 * TInstrumentInformation and are read and written through their accessors after the fixed columns.
 */
#include "data/RecordTablesUsers.h"

void TTableRow<TInstrumentInformation>::readRecord(TResultTable& row, TInstrumentInformation& record)
{
    record.ID = integerField(row, "ID");
    record.DEVICETYPE_ID = integerField(row, "DEVICETYPE_ID");
    record.EMULATIONTYPE_ID = integerField(row, "EMULATIONTYPE_ID");
    record.OPERATION_MODE = int32Field(row, "OPERATION_MODE");
    record.DESCRIPTION = textField(row, "DESCRIPTION");
    record.SERIAL_NUMBER = textField(row, "SERIAL_NUMBER");
    // USE_FIELDBUS stays outside the update flags and is set through its own accessor.
    record.setUseFieldbus(flagField(row, "USE_FIELDBUS"));
    record.FIELDBUS_ADDRESS = int32Field(row, "FIELDBUS_ADDRESS");
    record.IP_ADDRESS = textField(row, "IP_ADDRESS");
    // Each update flag is set through its setter from its own column, so a flag added to
    // updateFlags is read here with no other change.
    for (const auto& flag : TInstrumentInformation::updateFlags)
        (record.*flag.set)(flagField(row, flag.column));
}

void TTableRow<TInstrumentInformation>::writeColumns(const TInstrumentInformation& record,
                                                     TSqlColumns& columns)
{
    columns.insert(columns.end(), {{"DEVICETYPE_ID", record.DEVICETYPE_ID},
                                   {"EMULATIONTYPE_ID", record.EMULATIONTYPE_ID},
                                   {"OPERATION_MODE", record.OPERATION_MODE},
                                   {"DESCRIPTION", record.DESCRIPTION},
                                   {"SERIAL_NUMBER", record.SERIAL_NUMBER},
                                   {"USE_FIELDBUS", record.usesFieldbus()},
                                   {"FIELDBUS_ADDRESS", record.FIELDBUS_ADDRESS},
                                   {"IP_ADDRESS", record.IP_ADDRESS}});
    // The flags are appended after IP_ADDRESS in updateFlags order, so they end the instrument's
    // column list in that order.
    for (const auto& flag : TInstrumentInformation::updateFlags)
        columns.push_back({flag.column, (record.*flag.get)()});
}

void TTableRow<TUserInformation>::readRecord(TResultTable& row, TUserInformation& record)
{
    record.ID = integerField(row, "ID");
    record.FIRST_NAME = textField(row, "FIRST_NAME");
    record.LAST_NAME = textField(row, "LAST_NAME");
    // The user's flags go through their setters, each true for any nonzero stored value.
    record.setPcAccess(flagField(row, "HAS_PC_ACCESS"));
    record.LOG_ON_NAME = textField(row, "LOG_ON_NAME");
    record.PASSWORD_HASH = textField(row, "PASSWORD_HASH");
    record.setNewPswRequested(flagField(row, "NEW_PSW_REQUESTED"));
    record.LAST_PSW_CHANGE = timeField(row, "LAST_PSW_CHANGE");
    record.NEXT_PSW_CHANGE = timeField(row, "NEXT_PSW_CHANGE");
    // PRIVILEGES alone is read unsigned, so a stored value above 2147483647 keeps its bits instead
    // of turning negative.
    record.PRIVILEGES = uint32Field(row, "PRIVILEGES");
    record.LOGON_ATTEMPTS = int32Field(row, "LOGON_ATTEMPTS");
    record.NEXT_LOGON_ATTEMPT = timeField(row, "NEXT_LOGON_ATTEMPT");
    record.setOperatesCentrifuge(flagField(row, "OPERATES_CENTRIFUGE"));
    record.USER_NAME = textField(row, "USER_NAME");
    record.PIN_HASH = textField(row, "PIN_HASH");
    record.LAST_PIN_CHANGE = timeField(row, "LAST_PIN_CHANGE");
    record.ACCESS_LEVEL = int32Field(row, "ACCESS_LEVEL");
    record.BARCODE = textField(row, "BARCODE");
    record.DEVICE_ACCESS_STATE = int32Field(row, "DEVICE_ACCESS_STATE");
}

void TTableRow<TUserInformation>::writeColumns(const TUserInformation& record, TSqlColumns& columns)
{
    // Writes eighteen columns in this order; the four times go through timeValue.
    columns.insert(columns.end(), {{"FIRST_NAME", record.FIRST_NAME},
                                   {"LAST_NAME", record.LAST_NAME},
                                   {"HAS_PC_ACCESS", record.hasPcAccess()},
                                   {"LOG_ON_NAME", record.LOG_ON_NAME},
                                   {"PASSWORD_HASH", record.PASSWORD_HASH},
                                   {"NEW_PSW_REQUESTED", record.isNewPswRequested()},
                                   {"LAST_PSW_CHANGE", timeValue(record.LAST_PSW_CHANGE)},
                                   {"NEXT_PSW_CHANGE", timeValue(record.NEXT_PSW_CHANGE)},
                                   {"PRIVILEGES", record.PRIVILEGES},
                                   {"LOGON_ATTEMPTS", record.LOGON_ATTEMPTS},
                                   {"NEXT_LOGON_ATTEMPT", timeValue(record.NEXT_LOGON_ATTEMPT)},
                                   {"OPERATES_CENTRIFUGE", record.operatesCentrifuge()},
                                   {"USER_NAME", record.USER_NAME},
                                   {"PIN_HASH", record.PIN_HASH},
                                   {"LAST_PIN_CHANGE", timeValue(record.LAST_PIN_CHANGE)},
                                   {"ACCESS_LEVEL", record.ACCESS_LEVEL},
                                   {"BARCODE", record.BARCODE},
                                   {"DEVICE_ACCESS_STATE", record.DEVICE_ACCESS_STATE}});
}

void TTableRow<TAccessHistoryInformation>::readRecord(TResultTable& row, TAccessHistoryInformation& record)
{
    record.ID = integerField(row, "ID");
    record.LOG_ON_NAME = textField(row, "LOG_ON_NAME");
    record.USER_ID = integerField(row, "USER_ID");
    record.TIME_STAMP = timeField(row, "TIME_STAMP");
    record.LOGGED_EVENT = int32Field(row, "LOGGED_EVENT");
    record.ERROR_CODE = int32Field(row, "ERROR_CODE");
    record.FIRST_NAME = textField(row, "FIRST_NAME");
    record.LAST_NAME = textField(row, "LAST_NAME");
}

void TTableRow<TAccessHistoryInformation>::writeColumns(const TAccessHistoryInformation& record,
                                                        TSqlColumns& columns)
{
    // TIME_STAMP goes through timeValue like every stored time, while the event and error codes
    // are written as the record holds them.
    columns.insert(columns.end(), {{"LOG_ON_NAME", record.LOG_ON_NAME},
                                   {"USER_ID", record.USER_ID},
                                   {"TIME_STAMP", timeValue(record.TIME_STAMP)},
                                   {"LOGGED_EVENT", record.LOGGED_EVENT},
                                   {"ERROR_CODE", record.ERROR_CODE}});
}
