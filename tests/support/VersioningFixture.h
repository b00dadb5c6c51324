#pragma once

// A handler that lets the tests call the row operations on real tables, and a database
// made from the generated template with the installation's fingerprint constant.
#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/RecordTablesResults.h"
#include "data/RecordTablesUsers.h"
#include "tests/support/CollectedErrors.h"
#include "tests/support/DatabaseFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/InstalledSettings.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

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
    return QString::fromLatin1(
        QCryptographicHash::hash(constant + stream, QCryptographicHash::Md5).left(8).toHex());
}

// Makes the record's table of the file one of an older schema, as the upgrade finds it:
// every row signed as the program that wrote such a file signed it, without the fields of
// the `absent` columns, and those columns dropped.
template <VersionedRecord TRecord>
void signAsAnOlderSchema(const QString& file, const TColumnNames& absent)
{
    const QString table = tableName(TTableRow<TRecord>::table);
    const QByteArray constant = installedSettings().fingerprintConstant();
    TResultTable rows = DatabaseFiles::select(file, QStringLiteral("SELECT * FROM [%1]").arg(table));
    TSqliteConnection db;
    ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadWrite));
    for (rows.moveFirst(); !rows.eof(); rows.next()) {
        TRecord record;
        TTableRow<TRecord>::readRecord(rows, record);
        readAuditBlock(rows, record);
        QByteArray stream;
        record.writeFingerprintData(stream, absent);
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE [%1] SET FINGERPRINT = ? WHERE ID = ?").arg(table),
                               {expectedFingerprint(constant, stream), record.ID}));
    }
    for (const std::string_view column : absent)
        ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE [%1] DROP COLUMN [%2]")
                                   .arg(table, QLatin1String(column.data(), qsizetype(column.size())))))
            << db.errorMessage().toStdString();
}

class VersioningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handler.setFingerprintConstant(installedSettings().fingerprintConstant());
        database = files.fromTemplate();
        ASSERT_TRUE(handler.openDatabase(database));
    }
    void TearDown() override { ProgramErrorHandler->clearErrors(); }

    // A change made to the file behind the handler's back.
    void tamper(const QString& sql, const TSqlParams& params = {})
    {
        TSqliteConnection outside;
        ASSERT_TRUE(outside.open(database, TSqliteConnection::OpenMode::ReadWrite));
        ASSERT_TRUE(outside.execute(sql, params)) << outside.errorMessage().toStdString();
    }

    QString storedFingerprint(const QString& table, qint64 id) const
    {
        TResultTable row = DatabaseFiles::select(
            database, QStringLiteral("SELECT FINGERPRINT FROM [%1] WHERE ID = ?").arg(table), {id});
        return row.fieldAsString(QStringLiteral("FINGERPRINT"));
    }

    qint64 countRows(const QString& sql, const TSqlParams& params = {}) const
    {
        TResultTable row =
            DatabaseFiles::select(database, QStringLiteral("SELECT count(*) AS N FROM ") + sql, params);
        return row.fieldAsInteger(QStringLiteral("N"));
    }

    // A stored run result code, as the handler added it.
    TRunResultInformation storedRunResult(const QString& barcode, const QString& description,
                                          qint64 auditUser = 7)
    {
        TRunResultInformation code = runResult(barcode, description);
        EXPECT_TRUE(handler.addRecord(code, auditUser));
        return code;
    }

    DatabaseFiles files;
    QString database;
    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    TVersioningHandler handler{clock};
};
