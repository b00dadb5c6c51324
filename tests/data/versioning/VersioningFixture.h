/*
 * Plugs run result codes, bag result codes, bag schedules and instruments into TTableRow, so the
 * handler's generic row operations can read a query row into a record and turn a record into SQL
 * columns. TVersioningHandler makes those protected operations callable from tests. VersioningTest
 * sets the installation's fingerprint constant on the handler before opening a database made from
 * the template. Tests then act through the handler, change the file behind its back with tamper,
 * and check the stored fingerprint and row counts directly against expectedFingerprint.
 */
#pragma once

// Two real tables plugged into the row operations the way the table units plug in, a
// handler that lets the tests call those operations, and a database made from the
// generated template with the installation's fingerprint constant.
#include "data/BagResultInformationClass.h"
#include "data/BagScheduleInformationClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/RecordTables.h"
#include "data/RunResultInformationClass.h"
#include "data/database/DatabaseFiles.h"
#include "support/CollectedErrors.h"
#include "support/FakeClock.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

// Shared by the run and bag result specializations, which differ only in their table; ID is read
// back but never written as a column, so the columns hold only the data fields.
template <class TCode>
struct ResultCodeRow
{
    static void readRecord(TResultTable& row, TCode& record)
    {
        record.ID = integerField(row, "ID");
        record.BARCODE = textField(row, "BARCODE");
        record.DESCRIPTION = textField(row, "DESCRIPTION");
    }
    static void writeColumns(const TCode& record, TSqlColumns& columns)
    {
        // Appending keeps any columns the caller already put into the list ahead of these.
        columns.insert(columns.end(), {{"BARCODE", record.BARCODE}, {"DESCRIPTION", record.DESCRIPTION}});
    }
};

template <>
struct TTableRow<TRunResultInformation> : ResultCodeRow<TRunResultInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::RunResults;
};

template <>
struct TTableRow<TBagResultInformation> : ResultCodeRow<TBagResultInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::BagResults;
};

// A table without versions.
template <>
struct TTableRow<TBagScheduleInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::BagSchedules;
    static void readRecord(TResultTable& row, TBagScheduleInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.BAG_BARCODE = textField(row, "BAG_BARCODE");
        record.PRODUCT_BARCODE = textField(row, "PRODUCT_BARCODE");
        // The invalidation time is read through timeField and written back through timeValue, so
        // both directions use the same time conversion.
        record.TIME_INVALIDATED = timeField(row, "TIME_INVALIDATED");
    }
    static void writeColumns(const TBagScheduleInformation& record, TSqlColumns& columns)
    {
        columns.insert(columns.end(), {{"BAG_BARCODE", record.BAG_BARCODE},
                                       {"PRODUCT_BARCODE", record.PRODUCT_BARCODE},
                                       {"TIME_INVALIDATED", timeValue(record.TIME_INVALIDATED)}});
    }
};

// Pairs a column name with the record's getter and setter for one boolean flag, so reading and
// writing share one list.
struct UpdateFlag
{
    const char* column;
    bool (TInstrumentInformation::*get)() const;
    void (TInstrumentInformation::*set)(bool);
};

// Adding an entry here adds the flag to both readRecord and writeColumns. The order of entries is
// the order in which the flag columns follow IP_ADDRESS.
inline constexpr UpdateFlag instrumentUpdateFlags[] = {
    {"USER_UPDATE", &TInstrumentInformation::isUserUpdate, &TInstrumentInformation::setUserUpdate},
    {"PROGRAM_UPDATE", &TInstrumentInformation::isProgramUpdate, &TInstrumentInformation::setProgramUpdate},
    {"BAG_RESULT_UPDATE", &TInstrumentInformation::isBagResultUpdate,
     &TInstrumentInformation::setBagResultUpdate},
    {"RUN_RESULT_UPDATE", &TInstrumentInformation::isRunResultUpdate,
     &TInstrumentInformation::setRunResultUpdate},
    {"BAG_SCHEDULE_UPDATE", &TInstrumentInformation::isBagScheduleUpdate,
     &TInstrumentInformation::setBagScheduleUpdate},
    {"BCR_OPTIONS_UPDATE", &TInstrumentInformation::isBcrOptionsUpdate,
     &TInstrumentInformation::setBcrOptionsUpdate},
    {"GMP_CONFIG_UPDATE", &TInstrumentInformation::isGmpConfigUpdate,
     &TInstrumentInformation::setGmpConfigUpdate},
    {"LOCK_EVENT_UPDATE", &TInstrumentInformation::isLockEventUpdate,
     &TInstrumentInformation::setLockEventUpdate},
    {"PIN_SETUP_UPDATE", &TInstrumentInformation::isPinSetupUpdate,
     &TInstrumentInformation::setPinSetupUpdate},
    {"USER_LOCKOUT_UPDATE", &TInstrumentInformation::isUserLockoutUpdate,
     &TInstrumentInformation::setUserLockoutUpdate},
    {"USER_UNLOCK_UPDATE", &TInstrumentInformation::isUserUnlockUpdate,
     &TInstrumentInformation::setUserUnlockUpdate},
    {"DEVICE_CLOCK_UPDATE", &TInstrumentInformation::isDeviceClockUpdate,
     &TInstrumentInformation::setDeviceClockUpdate},
};

template <>
struct TTableRow<TInstrumentInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Instruments;
    // Unlike the result codes, the use of the fieldbus and every update flag go through accessors
    // rather than public fields.
    static void readRecord(TResultTable& row, TInstrumentInformation& record)
    {
        record.ID = integerField(row, "ID");
        record.DEVICETYPE_ID = integerField(row, "DEVICETYPE_ID");
        record.EMULATIONTYPE_ID = integerField(row, "EMULATIONTYPE_ID");
        record.OPERATION_MODE = int32Field(row, "OPERATION_MODE");
        record.DESCRIPTION = textField(row, "DESCRIPTION");
        record.SERIAL_NUMBER = textField(row, "SERIAL_NUMBER");
        record.setUseFieldbus(flagField(row, "USE_FIELDBUS"));
        record.FIELDBUS_ADDRESS = int32Field(row, "FIELDBUS_ADDRESS");
        record.IP_ADDRESS = textField(row, "IP_ADDRESS");
        // Calls the flag's setter through its member pointer with the flag column read from the
        // row.
        for (const UpdateFlag& flag : instrumentUpdateFlags)
            (record.*flag.set)(flagField(row, flag.column));
    }
    static void writeColumns(const TInstrumentInformation& record, TSqlColumns& columns)
    {
        columns.insert(columns.end(), {{"DEVICETYPE_ID", record.DEVICETYPE_ID},
                                       {"EMULATIONTYPE_ID", record.EMULATIONTYPE_ID},
                                       {"OPERATION_MODE", record.OPERATION_MODE},
                                       {"DESCRIPTION", record.DESCRIPTION},
                                       {"SERIAL_NUMBER", record.SERIAL_NUMBER},
                                       {"USE_FIELDBUS", record.usesFieldbus()},
                                       {"FIELDBUS_ADDRESS", record.FIELDBUS_ADDRESS},
                                       {"IP_ADDRESS", record.IP_ADDRESS}});
        // The flags are appended after the eight fixed columns, one per entry in the flag list.
        for (const UpdateFlag& flag : instrumentUpdateFlags)
            columns.push_back({flag.column, (record.*flag.get)()});
    }
};

// The row operations are the table units' building blocks; the tests call them directly.
class TVersioningHandler : public TDatabaseHandler
{
public:
    using TDatabaseHandler::addRecord;
    using TDatabaseHandler::deleteRecord;
    using TDatabaseHandler::getActiveRecords;
    using TDatabaseHandler::getDeletedRecords;
    using TDatabaseHandler::getRecord;
    using TDatabaseHandler::getRecordHistory;
    using TDatabaseHandler::insertRecord;
    using TDatabaseHandler::modifyRecord;
    using TDatabaseHandler::queryRecords;
    using TDatabaseHandler::TDatabaseHandler;
    using TDatabaseHandler::updateRecordFields;
};

// A failed load records a test failure but still returns the settings, so the caller goes on with
// whatever the object then holds.
inline TInstallationSettings installedSettings()
{
    TInstallationSettings settings;
    EXPECT_TRUE(
        settings.load(TInstallationSettings::fileName(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)))));
    return settings;
}

inline TRunResultInformation runResult(const QString& barcode, const QString& description)
{
    TRunResultInformation code;
    code.BARCODE = barcode;
    code.DESCRIPTION = description;
    return code;
}

// The fingerprint as the stored files define it, worked out apart from the handler: the
// first 8 bytes of MD5 over the constant and the stream, in lower-case hex.
inline QString expectedFingerprint(const QByteArray& constant, const QByteArray& stream)
{
    // The constant is placed before the stream, the 16-byte MD5 digest is cut to its first 8
    // bytes, and toHex turns those into 16 lower-case characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(constant + stream, QCryptographicHash::Md5).left(8).toHex());
}

class VersioningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The constant is set before openDatabase, so the handler already holds it when the file
        // is opened.
        handler.setFingerprintConstant(installedSettings().fingerprintConstant());
        database = files.fromTemplate();
        ASSERT_TRUE(handler.openDatabase(database));
    }
    // Clears errors collected by the global error handler, so one test's errors do not show up in
    // the next.
    void TearDown() override { ProgramErrorHandler->clearErrors(); }

    // A change made to the file behind the handler's back.
    void tamper(const QString& sql, const TSqlParams& params = {})
    {
        // A second connection of its own, so the change skips the handler and whatever it writes
        // alongside a record.
        TSqliteConnection outside;
        ASSERT_TRUE(outside.open(database, TSqliteConnection::OpenMode::ReadWrite));
        ASSERT_TRUE(outside.execute(sql, params)) << outside.errorMessage().toStdString();
    }

    QString storedFingerprint(const QString& table, qint64 id) const
    {
        // The table name is put into the SQL in brackets, while the ID is bound as a parameter;
        // the first field of the result is read as text.
        TResultTable row = DatabaseFiles::select(
            database, QStringLiteral("SELECT FINGERPRINT FROM [%1] WHERE ID = ?").arg(table), {id});
        return row.fieldAsString(QStringLiteral("FINGERPRINT"));
    }

    qint64 countRows(const QString& sql, const TSqlParams& params = {}) const
    {
        // The caller's text follows FROM directly, so it gives a table and optionally a WHERE
        // clause with matching params.
        TResultTable row =
            DatabaseFiles::select(database, QStringLiteral("SELECT count(*) AS N FROM ") + sql, params);
        return row.fieldAsInteger(QStringLiteral("N"));
    }

    // A stored run result code, as the handler added it.
    TRunResultInformation storedRunResult(const QString& barcode, const QString& description,
                                          qint64 auditUser = 7)
    {
        TRunResultInformation code = runResult(barcode, description);
        // EXPECT rather than ASSERT, so a failed add is reported while the test goes on with the
        // returned record.
        EXPECT_TRUE(handler.addRecord(code, auditUser));
        return code;
    }

    DatabaseFiles files;
    QString database;
    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    // Declared after clock, so clock is built first and is ready when the handler is given it.
    TVersioningHandler handler{clock};
};
