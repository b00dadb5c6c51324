/*
 * Reads the fixed catalogue tables (device, emulation, rotor, bucket and setup types, device
 * configurations and settings limits) into their record classes. Each CatalogueRow specialisation
 * ties a record class to its table and to the column-by-name reading of one result row, so the
 * generic helpers need only the record type. The public getters build a statement through lookUp,
 * getAll, getThroughSetupTypes or getOfSetup; all of them end in readRows, which checks the table,
 * runs the query with bound values and fills records. Every getter first clears
 * ProgramErrorHandler, so the errors it holds afterwards belong to that call alone.
 */
#include "data/CatalogueTablesClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RecordTables.h"

#include <algorithm>
#include <utility>

namespace {

// Per record class: its table and how one result row fills it, every column by name.
template <class TRecord>
struct CatalogueRow;

// Only record classes with a specialisation here can be read; table also picks the error codes
// that readRows and addTableError report.
template <>
struct CatalogueRow<TDeviceTypeInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::DeviceTypes;
    static void read(TResultTable& row, TDeviceTypeInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.NAME = textField(row, "NAME");
        record.INTERFACE_CONFIG = int32Field(row, "INTERFACE_CONFIG");
        record.WINDOW_STYLE = int32Field(row, "WINDOW_STYLE");
        record.PICTURE = textField(row, "PICTURE");
    }
};

template <>
struct CatalogueRow<TEmulationTypeInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::EmulationTypes;
    static void read(TResultTable& row, TEmulationTypeInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.NAME = textField(row, "NAME");
    }
};

template <>
struct CatalogueRow<TRotorTypeInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::RotorTypes;
    static void read(TResultTable& row, TRotorTypeInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.NAME = textField(row, "NAME");
        record.ORDER_NUMBER = textField(row, "ORDER_NUMBER");
        record.ROTOR_CODE = int32Field(row, "ROTOR_CODE");
        record.CONTAINER_COUNT = int32Field(row, "CONTAINER_COUNT");
        record.PICTURE = textField(row, "PICTURE");
    }
};

template <>
struct CatalogueRow<TBucketTypeInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::BucketTypes;
    static void read(TResultTable& row, TBucketTypeInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.NAME = textField(row, "NAME");
        record.ORDER_NUMBER = textField(row, "ORDER_NUMBER");
        record.SAMPLE_COUNT = int32Field(row, "SAMPLE_COUNT");
        record.PICTURE = textField(row, "PICTURE");
    }
};

// Setup types link a device type to emulation, rotor and bucket types and to a configuration and
// settings limits; the joins in getThroughSetupTypes and getOfSetup go through this table.
template <>
struct CatalogueRow<TSetupTypeInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::SetupTypes;
    static void read(TResultTable& row, TSetupTypeInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.DEVICETYPE_ID = integerField(row, "DEVICETYPE_ID");
        record.EMULATIONTYPE_ID = integerField(row, "EMULATIONTYPE_ID");
        record.ROTORTYPE_ID = integerField(row, "ROTORTYPE_ID");
        record.BUCKETTYPE_ID = integerField(row, "BUCKETTYPE_ID");
        record.CONFIGURATION_ID = integerField(row, "CONFIGURATION_ID");
        record.SETTINGS_LIMITS_ID = integerField(row, "SETTINGS_LIMITS_ID");
        record.ROTOR_IDENTIFIER = int32Field(row, "ROTOR_IDENTIFIER");
        record.ROTOR_RADIUS = int32Field(row, "ROTOR_RADIUS");
        record.PROFILE_DATA = textField(row, "PROFILE_DATA");
    }
};

using FlagSetter = void (TDeviceConfigInformation::*)(bool);

// Each flag column is read in this order with flagField and handed to its setter, so a new flag
// column needs only one more pair here.
constexpr std::pair<const char*, FlagSetter> configurationFlags[] = {
    {"SLOW_START", &TDeviceConfigInformation::setSlowStart},
    {"SLOW_STOP", &TDeviceConfigInformation::setSlowStop},
    {"BRAKE_OFF", &TDeviceConfigInformation::setBrakeOff},
    {"ACE_TIMING", &TDeviceConfigInformation::setAceTiming},
    {"AT_SPEED_TIMER", &TDeviceConfigInformation::setAtSpeedTimer},
    {"TIME_IN_SECONDS", &TDeviceConfigInformation::setTimeInSeconds},
    {"RUN_DELAY", &TDeviceConfigInformation::setRunDelay},
    {"DELTA_TEMP", &TDeviceConfigInformation::setDeltaTemp},
    {"UNDER_TEMP", &TDeviceConfigInformation::setUnderTemp},
    {"OVER_TEMP", &TDeviceConfigInformation::setOverTemp},
    {"HIGHRES_RADIUS", &TDeviceConfigInformation::setHighresRadius},
    {"AUTO_ROTOR_ID", &TDeviceConfigInformation::setAutoRotorId},
    {"SHARED_DISPLAY", &TDeviceConfigInformation::setSharedDisplay},
    {"QC_RUN", &TDeviceConfigInformation::setQcRun},
};

template <>
struct CatalogueRow<TDeviceConfigInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::DeviceConfigurations;
    static void read(TResultTable& row, TDeviceConfigInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.NAME = textField(row, "NAME");
        for (const auto& [column, setter] : configurationFlags)
            (record.*setter)(flagField(row, column));
        record.MAX_SETTINGS_STEPS = int32Field(row, "MAX_SETTINGS_STEPS");
    }
};

using Bound = qint32 TSettingsLimitsInformation::*;

// Pairs of MIN and MAX columns mapped to data members; readRows fills each with int32Field through
// the member pointer.
constexpr std::pair<const char*, Bound> settingsBounds[] = {
    {"MIN_BSL", &TSettingsLimitsInformation::MIN_BSL}, {"MAX_BSL", &TSettingsLimitsInformation::MAX_BSL},
    {"MIN_BRK", &TSettingsLimitsInformation::MIN_BRK}, {"MAX_BRK", &TSettingsLimitsInformation::MAX_BRK},
    {"MIN_RPM", &TSettingsLimitsInformation::MIN_RPM}, {"MAX_RPM", &TSettingsLimitsInformation::MAX_RPM},
    {"MIN_RCF", &TSettingsLimitsInformation::MIN_RCF}, {"MAX_RCF", &TSettingsLimitsInformation::MAX_RCF},
    {"MIN_TIM", &TSettingsLimitsInformation::MIN_TIM}, {"MAX_TIM", &TSettingsLimitsInformation::MAX_TIM},
    {"MIN_ACE", &TSettingsLimitsInformation::MIN_ACE}, {"MAX_ACE", &TSettingsLimitsInformation::MAX_ACE},
    {"MIN_TMP", &TSettingsLimitsInformation::MIN_TMP}, {"MAX_TMP", &TSettingsLimitsInformation::MAX_TMP},
    {"MIN_DEL", &TSettingsLimitsInformation::MIN_DEL}, {"MAX_DEL", &TSettingsLimitsInformation::MAX_DEL},
    {"MIN_DLT", &TSettingsLimitsInformation::MIN_DLT}, {"MAX_DLT", &TSettingsLimitsInformation::MAX_DLT},
    {"MIN_OTP", &TSettingsLimitsInformation::MIN_OTP}, {"MAX_OTP", &TSettingsLimitsInformation::MAX_OTP},
    {"MIN_UTP", &TSettingsLimitsInformation::MIN_UTP}, {"MAX_UTP", &TSettingsLimitsInformation::MAX_UTP},
    {"MIN_BOS", &TSettingsLimitsInformation::MIN_BOS}, {"MAX_BOS", &TSettingsLimitsInformation::MAX_BOS},
};

template <>
struct CatalogueRow<TSettingsLimitsInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::SettingsLimits;
    static void read(TResultTable& row, TSettingsLimitsInformation& record)
    {
        record.ID = integerField(row, "ID");
        for (const auto& [column, bound] : settingsBounds)
            record.*bound = int32Field(row, column);
    }
};

// The table name that goes into the statements; it comes from the record's specialisation, never
// from caller input.
template <class TRecord>
QString tableOf()
{
    return tableName(CatalogueRow<TRecord>::table);
}

// The error code is derived from the record's table and the failure kind, so one failure kind
// yields a different code per table.
template <class TRecord>
void addTableError(TableFailure kind, const QString& detail = {})
{
    ProgramErrorHandler->addError(tableErrorCode(CatalogueRow<TRecord>::table, kind), detail);
}

// A list receives the rows only when there are any, and then holds exactly them.
template <class TRecord>
void fill(TOwnedRecords<TRecord>& list, std::vector<TRecord>& rows)
{
    // An empty result leaves the list with its previous contents, so a read that returned nothing
    // does not wipe a list that was filled earlier.
    if (rows.empty())
        return;
    // Otherwise the old entries are dropped and the rows are moved in, which leaves the vector's
    // elements moved-from.
    list.clear();
    for (TRecord& row : rows)
        list.push_back(std::make_unique<TRecord>(std::move(row)));
}

} // namespace

// The first given key decides the query: a nonzero ID, else a non-empty NAME, else a nonzero
// INTERFACE_CONFIG. For example, ID 0 and NAME "A" give WHERE [NAME] = ? with "A" bound; the first
// matching row then overwrites the whole record.
bool TCatalogueTables::getDeviceType(TDeviceTypeInformation& record)
{
    return lookUp(record, {{"ID", record.ID, record.ID != 0},
                           {"NAME", record.NAME, !record.NAME.isEmpty()},
                           {"INTERFACE_CONFIG", record.INTERFACE_CONFIG, record.INTERFACE_CONFIG != 0}});
}

// Same rule with two keys: ID wins over NAME, and with neither given nothing is queried.
bool TCatalogueTables::getEmulationType(TEmulationTypeInformation& record)
{
    return lookUp(record, {{"ID", record.ID, record.ID != 0}, {"NAME", record.NAME, !record.NAME.isEmpty()}});
}

// ROTOR_CODE is used only when ID, NAME and ORDER_NUMBER are all empty or zero.
bool TCatalogueTables::getRotorType(TRotorTypeInformation& record)
{
    return lookUp(record, {{"ID", record.ID, record.ID != 0},
                           {"NAME", record.NAME, !record.NAME.isEmpty()},
                           {"ORDER_NUMBER", record.ORDER_NUMBER, !record.ORDER_NUMBER.isEmpty()},
                           {"ROTOR_CODE", record.ROTOR_CODE, record.ROTOR_CODE != 0}});
}

bool TCatalogueTables::getBucketType(TBucketTypeInformation& record)
{
    return lookUp(record, {{"ID", record.ID, record.ID != 0},
                           {"NAME", record.NAME, !record.NAME.isEmpty()},
                           {"ORDER_NUMBER", record.ORDER_NUMBER, !record.ORDER_NUMBER.isEmpty()}});
}

// These list getters all share getAll and differ only in the record type, which selects the table.
bool TCatalogueTables::getDeviceTypes(TDeviceTypesDataArray& list)
{
    return getAll(list);
}

bool TCatalogueTables::getEmulationTypes(TEmulationTypesDataArray& list)
{
    return getAll(list);
}

bool TCatalogueTables::getRotorTypes(TRotorTypesDataArray& list)
{
    return getAll(list);
}

bool TCatalogueTables::getBucketTypes(TBucketTypesDataArray& list)
{
    return getAll(list);
}

bool TCatalogueTables::getSetupTypes(TOwnedRecords<TSetupTypeInformation>& list)
{
    return getAll(list);
}

// Rotor types used by any setup of this device type; DISTINCT keeps a rotor type that appears in
// several setups to one row.
bool TCatalogueTables::getRotorTypesOfDevice(const TDeviceTypeInformation& deviceType,
                                             TRotorTypesDataArray& list)
{
    return getThroughSetupTypes("ROTORTYPE_ID", "DEVICETYPE_ID", deviceType.ID, list);
}

bool TCatalogueTables::getEmulationTypesOfDevice(const TDeviceTypeInformation& deviceType,
                                                 TEmulationTypesDataArray& list)
{
    return getThroughSetupTypes("EMULATIONTYPE_ID", "DEVICETYPE_ID", deviceType.ID, list);
}

// Same join keyed on the rotor: bucket types that some setup pairs with this rotor type.
bool TCatalogueTables::getBucketTypesOfRotor(const TRotorTypeInformation& rotorType,
                                             TBucketTypesDataArray& list)
{
    return getThroughSetupTypes("BUCKETTYPE_ID", "ROTORTYPE_ID", rotorType.ID, list);
}

// Precedence is a nonzero ID, then a nonzero ROTOR_IDENTIFIER, and only then the combination of
// type IDs built by matchSetup.
bool TCatalogueTables::getSetupType(TSetupTypeInformation& record)
{
    ProgramErrorHandler->clearErrors();
    Condition condition;
    if (record.ID != 0)
        condition = {QStringLiteral("S.[ID] = ?"), {record.ID}};
    else if (record.ROTOR_IDENTIFIER != 0)
        condition = {QStringLiteral("S.[ROTOR_IDENTIFIER] = ?"), {record.ROTOR_IDENTIFIER}};
    else
        condition = matchSetup(record.DEVICETYPE_ID, record.EMULATIONTYPE_ID, record.ROTORTYPE_ID,
                               record.BUCKETTYPE_ID);
    // When several setups match, only the first row returned is kept.
    return readFirst(QStringLiteral("SELECT S.* FROM [SETUP_TYPES] S WHERE ") + condition.text,
                     condition.params, record);
}

// The configuration named by CONFIGURATION_ID of the setup whose type IDs match those of the given
// setup.
bool TCatalogueTables::getDeviceConfiguration(const TSetupInformation& setup,
                                              TDeviceConfigInformation& configuration)
{
    return getOfSetup("CONFIGURATION_ID", setup, configuration);
}

bool TCatalogueTables::getSettingsLimits(const TSetupInformation& setup, TSettingsLimitsInformation& limits)
{
    return getOfSetup("SETTINGS_LIMITS_ID", setup, limits);
}

// Table and column names in the statements below are constants of this unit; every value is
// bound.

template <class TRecord>
bool TCatalogueTables::lookUp(TRecord& record, const std::vector<SearchKey>& keys)
{
    // Cleared first so that the caller's later look at ProgramErrorHandler sees only this lookup's
    // errors.
    ProgramErrorHandler->clearErrors();
    // Keys are tried in the order the caller listed them; a key counts as given by its own flag,
    // not by its value.
    const auto key = std::find_if(keys.begin(), keys.end(), [](const SearchKey& k) { return k.given; });
    if (key == keys.end()) {
        // With no usable key no statement runs and only the NoSearchKey error is recorded.
        addTableError<TRecord>(TableFailure::NoSearchKey);
        return false;
    }
    // Only the column name is put into the text, and it comes from the caller's constant key list;
    // the value is bound.
    return readFirst(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?")
                         .arg(tableOf<TRecord>(), QLatin1String(key->column)),
                     {key->value}, record);
}

template <class TRecord>
bool TCatalogueTables::getAll(TOwnedRecords<TRecord>& list)
{
    ProgramErrorHandler->clearErrors();
    // The return value of readRows is not used here; the outcome is read from the errors it
    // recorded.
    std::vector<TRecord> rows;
    readRows(QStringLiteral("SELECT * FROM [%1]").arg(tableOf<TRecord>()), {}, rows);
    fill(list, rows);
    return ProgramErrorHandler->succeeded();
}

template <class TRecord>
bool TCatalogueTables::getThroughSetupTypes(const char* joinColumn, const char* keyColumn, qint64 id,
                                            TOwnedRecords<TRecord>& list)
{
    ProgramErrorHandler->clearErrors();
    // The join needs SETUP_TYPES, so it is checked before readRows checks the target table.
    if (!handler.checkTable(DatabaseTable::SetupTypes))
        return false;
    std::vector<TRecord> rows;
    // For getBucketTypesOfRotor with id 7 this becomes SELECT DISTINCT T.* FROM the bucket table T
    // JOIN [SETUP_TYPES] S ON S.[BUCKETTYPE_ID] = T.[ID] WHERE S.[ROTORTYPE_ID] = ? with 7 bound.
    readRows(QStringLiteral(
                 "SELECT DISTINCT T.* FROM [%1] T JOIN [SETUP_TYPES] S ON S.[%2] = T.[ID] WHERE S.[%3] = ?")
                 .arg(tableOf<TRecord>(), QLatin1String(joinColumn), QLatin1String(keyColumn)),
             {id}, rows);
    fill(list, rows);
    return ProgramErrorHandler->succeeded();
}

template <class TRecord>
bool TCatalogueTables::getOfSetup(const char* joinColumn, const TSetupInformation& setup, TRecord& record)
{
    ProgramErrorHandler->clearErrors();
    if (!handler.checkTable(DatabaseTable::SetupTypes))
        return false;
    // The setup's type IDs are matched the same way as in getSetupType: device type always, the
    // others only when nonzero.
    const Condition condition =
        matchSetup(setup.DEVICETYPE_ID, setup.EMULATIONTYPE_ID, setup.ROTORTYPE_ID, setup.BUCKETTYPE_ID);
    // The condition text is appended after arg so that its placeholders stay untouched and line up
    // with condition.params.
    return readFirst(
        QStringLiteral("SELECT DISTINCT T.* FROM [%1] T JOIN [SETUP_TYPES] S ON T.[ID] = S.[%2] WHERE ")
                .arg(tableOf<TRecord>(), QLatin1String(joinColumn)) +
            condition.text,
        condition.params, record);
}

template <class TRecord>
bool TCatalogueTables::readFirst(const QString& sql, const TSqlParams& params, TRecord& record)
{
    // Shared by lookUp, getSetupType and getOfSetup: one record from whatever the statement
    // returns.
    std::vector<TRecord> rows;
    if (!readRows(sql, params, rows))
        return false;
    // A query that ran but matched nothing is an error of its own kind, and the record keeps its
    // earlier values.
    if (rows.empty()) {
        addTableError<TRecord>(TableFailure::NoRow);
        return false;
    }
    // Only the first row is kept; any further rows are dropped.
    record = std::move(rows.front());
    return true;
}

template <class TRecord>
bool TCatalogueTables::readRows(const QString& sql, const TSqlParams& params, std::vector<TRecord>& rows)
{
    const DatabaseTable table = CatalogueRow<TRecord>::table;
    TResultTable result;
    // Nothing is read when the table check fails; readTable gets this table's codes for an SQL
    // failure and for a missing result table.
    if (!handler.checkTable(table) ||
        !handler.readTable(sql, params, result, tableErrorCode(table, TableFailure::SqliteFailed),
                           tableErrorCode(table, TableFailure::NoResultTable)))
        return false;
    // Each row is read into a fresh record, so no value can carry over from the previous row.
    for (result.moveFirst(); !result.eof(); result.next()) {
        TRecord record;
        CatalogueRow<TRecord>::read(result, record);
        // A result that lacks one of the record's columns counts as the database's failure,
        // as it does for every other table's reader.
        if (result.failed()) {
            // One bad row ends the read with false; the message from the result goes into the
            // error's detail.
            addTableError<TRecord>(TableFailure::SqliteFailed, result.errorMessage());
            return false;
        }
        rows.push_back(std::move(record));
    }
    return true;
}

// Builds a WHERE part for the S alias of SETUP_TYPES. With IDs 3, 0, 5, 0 the text is
// S.[DEVICETYPE_ID] = ? AND S.[ROTORTYPE_ID] = ? and the parameters are 3 and 5.
TCatalogueTables::Condition TCatalogueTables::matchSetup(qint64 deviceTypeId, qint64 emulationTypeId,
                                                         qint64 rotorTypeId, qint64 bucketTypeId)
{
    // The device type is always part of the match, also when it is 0.
    Condition condition{QStringLiteral("S.[DEVICETYPE_ID] = ?"), {deviceTypeId}};
    // Zero here means any value: such a column adds no condition.
    const std::pair<const char*, qint64> optional[] = {{"EMULATIONTYPE_ID", emulationTypeId},
                                                       {"ROTORTYPE_ID", rotorTypeId},
                                                       {"BUCKETTYPE_ID", bucketTypeId}};
    for (const auto& [column, id] : optional) {
        if (id == 0)
            continue;
        // Column names come from the fixed list above; each ID is added to the parameters in the
        // same order as its placeholder.
        condition.text += QStringLiteral(" AND S.[%1] = ?").arg(QLatin1String(column));
        condition.params.emplace_back(id);
    }
    return condition;
}
