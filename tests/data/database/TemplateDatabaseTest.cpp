#include "tests/support/DatabaseFiles.h"

#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"

#include <gtest/gtest.h>

namespace {

struct Column
{
    QString name;
    QString type;
    bool primaryKey;
};

std::vector<Column> declaredColumns(const QString& file, const QString& table)
{
    std::vector<Column> columns;
    TResultTable rows =
        DatabaseFiles::select(file, QStringLiteral("SELECT * FROM pragma_table_info(?)"), {table});
    for (rows.moveFirst(); !rows.eof(); rows.next())
        columns.push_back({rows.fieldAsString(QStringLiteral("name")),
                           rows.fieldAsString(QStringLiteral("type")),
                           rows.fieldAsInteger(QStringLiteral("pk")) != 0});
    return columns;
}

// Catalogue tables are the ones with no FINGERPRINT column, and their TIME_ columns are exempt
// from the REAL rule.
bool isCatalogue(DatabaseTable table)
{
    switch (table) {
    case DatabaseTable::DeviceTypes:
    case DatabaseTable::RotorTypes:
    case DatabaseTable::BucketTypes:
    case DatabaseTable::EmulationTypes:
    case DatabaseTable::SetupTypes:
    case DatabaseTable::DeviceConfigurations:
    case DatabaseTable::SettingsLimits:
        return true;
    default:
        return false;
    }
}

// Each versioned table must end with the eleven audit columns, in the order
// ColumnsFollowTheCommonConventions lists them.
bool isVersioned(DatabaseTable table)
{
    return table == DatabaseTable::Instruments || table == DatabaseTable::Users ||
           table == DatabaseTable::Products || table == DatabaseTable::BagResults ||
           table == DatabaseTable::RunResults;
}

class TemplateDatabaseTest : public ::testing::Test
{
protected:
    void TearDown() override { ProgramErrorHandler->clearErrors(); }

    DatabaseFiles files;
    TDatabaseHandler handler;
};

TEST_F(TemplateDatabaseTest, HoldsEveryTableAndNeedsNoUpgrade)
{
    const QString file = files.fromTemplate();
    EXPECT_TRUE(handler.checkDatabase(file));
    EXPECT_EQ(ProgramErrorHandler->getErrorCount(), 0);

    ASSERT_TRUE(handler.openDatabase(file));
    EXPECT_TRUE(handler.isDatabaseUsable());
    for (int i = 0; i < databaseTableCount; ++i) {
        // Clearing before each check ties any collected error to the table named in the failure
        // message.
        ProgramErrorHandler->clearErrors();
        EXPECT_TRUE(handler.checkTable(DatabaseTable(i))) << tableName(DatabaseTable(i)).toStdString();
    }
    // SQLite creates sqlite_sequence only when some table declares AUTOINCREMENT, so the count
    // also confirms that one exists.
    EXPECT_EQ(DatabaseFiles::tables(file).size(), databaseTableCount + 1); // and sqlite_sequence
}

TEST_F(TemplateDatabaseTest, ColumnsFollowTheCommonConventions)
{
    const QStringList audit = {"TIME_CREATED",   "CREATED_BY",     "TIME_MODIFIED",  "MODIFIED_BY",
                               "TIME_DELETED",   "DELETED_BY",     "TIME_ACTIVATED", "ACTIVATED_BY",
                               "DATASET_ACTIVE", "PARENT_DATASET", "FINGERPRINT"};
    for (int i = 0; i < databaseTableCount; ++i) {
        const DatabaseTable table = DatabaseTable(i);
        SCOPED_TRACE(tableName(table).toStdString());
        const std::vector<Column> columns = declaredColumns(DatabaseFiles::templatePath(), tableName(table));
        ASSERT_GE(columns.size(), 2u);

        // The database assigns ID; readers fetch every field by the type declared here.
        EXPECT_EQ(columns.front().name, QStringLiteral("ID"));
        EXPECT_EQ(columns.front().type, QStringLiteral("INTEGER"));
        EXPECT_TRUE(columns.front().primaryKey);
        QStringList names;
        for (const Column& column : columns) {
            names << column.name;
            EXPECT_TRUE(QStringList({"INTEGER", "REAL", "TEXT"}).contains(column.type))
                << column.name.toStdString();
            // Columns starting with LAST_P count as time columns too.
            const bool time = column.name.startsWith(QStringLiteral("TIME_")) ||
                              column.name.startsWith(QStringLiteral("LAST_P"));
            // The catalogue has no times, only flags like TIME_IN_SECONDS.
            if (time && !isCatalogue(table)) {
                EXPECT_EQ(column.type, QStringLiteral("REAL")) << column.name.toStdString();
            }
            if (column.name.endsWith(QStringLiteral("_ID"))) {
                EXPECT_EQ(column.type, QStringLiteral("INTEGER")) << column.name.toStdString();
            }
        }
        // FINGERPRINT is required exactly when the table is not in the catalogue.
        EXPECT_EQ(names.contains(QStringLiteral("FINGERPRINT")), !isCatalogue(table));
        if (!isCatalogue(table)) {
            EXPECT_EQ(columns.back().name, QStringLiteral("FINGERPRINT"));
        }
        if (isVersioned(table)) {
            // mid takes the tail of the column names: a table of 20 columns compares names 9 to 19
            // with the eleven audit names.
            EXPECT_EQ(names.mid(names.size() - audit.size()), audit);
        }
    }
}

} // namespace
