#pragma once

#include "tests/support/FakeClock.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/StoredRuns.h"
#include "ui/evaluation/EvaluationListClass.h"

// The installed program (instruments "00000001" to "00000002" and "M200-0001", products
// "Kurzlauf" to "EK waschen", users "LenaA" to "ClaraI", result codes RRC001 to RRC004 and
// BRC001 to BRC004) with runs the test stores on it.
class TRunListFixture : public TInstalledProgramFixture
{
protected:
    static qint64 idOf(const char* table, const char* column, const QString& value)
    {
        std::unique_ptr<TResultTable> rows;
        EXPECT_TRUE(DatabaseHandler->executeQuery(QStringLiteral("SELECT [ID] FROM [%1] WHERE [%2] = ?")
                                                      .arg(QLatin1String(table), QLatin1String(column)),
                                                  {value}, rows));
        EXPECT_TRUE(rows && rows->rowCount() == 1) << table << " " << value.toStdString();
        return rows ? rows->fieldAsInteger(u"ID") : 0;
    }

    static qint64 instrument(const QString& serialNumber)
    {
        return idOf("INSTRUMENTS", "SERIAL_NUMBER", serialNumber);
    }
    static qint64 product(const QString& screenName) { return idOf("PRODUCTS", "SCREEN_NAME", screenName); }
    static qint64 user(const QString& userName) { return idOf("USERS", "USER_NAME", userName); }
    static qint64 runResult(const QString& barcode) { return idOf("RUN_RESULTS", "BARCODE", barcode); }
    static qint64 bagResult(const QString& barcode) { return idOf("BAG_RESULTS", "BARCODE", barcode); }

    // A run of the first bus centrifuge with the first product, stored at the time.
    static qint64 storeRunAt(TDateTime processStart, std::vector<TStoredBag> bags = {})
    {
        return storeRun(*DatabaseHandler,
                        {instrument(QStringLiteral("00000001")), product(QStringLiteral("Kurzlauf")),
                         processStart, 0, 0, std::move(bags)});
    }

    // A change made behind the program's back.
    void tamper(const QString& sql, const TSqlParams& params = {}) const
    {
        TSqliteConnection outside;
        ASSERT_TRUE(outside.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite));
        ASSERT_TRUE(outside.execute(sql, params)) << outside.errorMessage().toStdString();
    }

    // The ids of the rows a list shows, in grid order.
    static std::vector<qint64> shownIds(const TEvaluationList& list)
    {
        std::vector<qint64> ids;
        for (int row = 1; row <= list.getShownCount(); ++row)
            ids.push_back(list.getRowId(row));
        return ids;
    }

    const TDateTime today = encodeDate(2024, 3, 5);
    TFakeClock clock{today + encodeTime(10, 30, 0)};
};
