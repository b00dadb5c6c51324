// The start on a database that someone changed with a database tool and then made look
// older, so that the program offers to upgrade it.
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include <QFile>

namespace {

class MainScreenUpgrade : public TMainScreenFixture
{
protected:
    qint64 addPcUser(const QString& name, quint32 rights)
    {
        TUserInformation user = pcUser(name, password, systemClock().now() - 1);
        user.PRIVILEGES = rights;
        return addUser(user);
    }

    // Ends the program, puts the file back with the changes made to it, and starts again,
    // answering Yes to the upgrade question and giving `logOnName` to the log-on dialog at
    // the end of the boot.
    void restartOn(const QString& file, const QStringList& changes, const QString& logOnName)
    {
        window.reset();
        DatabaseHandler->closeDatabase();
        QFile::remove(databaseFile());
        ASSERT_TRUE(QFile::copy(file, databaseFile()));
        for (const QString& sql : changes)
            alterDatabase(sql);
        createObjects();
        newWindow();
        boxes.shown.clear();
        dialogs.shown.clear();
        boxes.answer(TMessageAnswer::Yes);
        answerLogOn(logOnName, password);
        showAndBoot();
    }

    // The rows of the versioned tables that do not match their fingerprints.
    static QStringList invalidRows()
    {
        QStringList found;
        const auto note = [&found](const char* table, const auto& list) {
            for (const auto& record : list) {
                if (record->FINGERPRINT == invalidFingerprint)
                    found << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(record->ID);
            }
        };
        TUsersDataArray users;
        TInstrumentsDataArray instruments;
        TProductsDataArray products;
        TBagResultsDataArray bagResults;
        TRunResultsDataArray runResults;
        EXPECT_TRUE(DatabaseHandler->queryUsers(QStringLiteral("SELECT * FROM USERS"), {}, users));
        EXPECT_TRUE(
            DatabaseHandler->queryInstruments(QStringLiteral("SELECT * FROM INSTRUMENTS"), {}, instruments));
        EXPECT_TRUE(DatabaseHandler->queryProducts(QStringLiteral("SELECT * FROM PRODUCTS"), {}, products));
        EXPECT_TRUE(
            DatabaseHandler->queryBagResults(QStringLiteral("SELECT * FROM BAG_RESULTS"), {}, bagResults));
        EXPECT_TRUE(
            DatabaseHandler->queryRunResults(QStringLiteral("SELECT * FROM RUN_RESULTS"), {}, runResults));
        note("USERS", users);
        note("INSTRUMENTS", instruments);
        note("PRODUCTS", products);
        note("BAG_RESULTS", bagResults);
        note("RUN_RESULTS", runResults);
        return found;
    }

    const QString password = QStringLiteral("Geheim#2026");
};

// Rights raised with a database tool stay refused through the upgrade that the same tool
// asked for, whatever it removed to make the program ask; every other row stays valid.
TEST_F(MainScreenUpgrade, ARightRaisedBeforeAnUpgradeStaysRefusedAfterIt)
{
    const qint64 forger = addPcUser(QStringLiteral("kfischer"), UserRight::workspace);
    const qint64 colleague = addPcUser(QStringLiteral("kneumann"), UserRight::userManagement);
    window.reset();
    DatabaseHandler->closeDatabase();
    const QString installed = dir.filePath(QStringLiteral("installed.data"));
    ASSERT_TRUE(QFile::copy(databaseFile(), installed));

    struct Case
    {
        const char* name;
        const char* removal;
    };
    const Case cases[] = {
        {"a column the upgrade adds", "ALTER TABLE USERS DROP COLUMN DEVICE_ACCESS_STATE"},
        {"the access history", "DROP TABLE ACCESS_HISTORY"},
        {"a column of another table", "ALTER TABLE INSTRUMENTS DROP COLUMN ACTIVATED_BY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            restartOn(installed,
                      {QStringLiteral("UPDATE USERS SET PRIVILEGES = 2147483647 WHERE ID = %1").arg(forger),
                       QLatin1String(c.removal)},
                      QStringLiteral("kfischer")));

        ASSERT_EQ(boxes.shown.size(), 3u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(
            QStringLiteral("Für die Verwendung der neuen Quorlane Plus Software muss")));
        EXPECT_EQ(boxes.shown[1].kind, TMessageKind::Information);
        EXPECT_EQ(boxes.shown[2].kind, TMessageKind::Error);
        EXPECT_TRUE(boxes.shown[2].text.startsWith(
            QStringLiteral("Die gespeicherten Daten dieses Anwenders sind nicht gültig.")));
        EXPECT_FALSE(UserManager->isUserLoggedOn());
        EXPECT_FALSE(UserManager->userHasRight(QStringLiteral("kfischer"), UserRight::configuration));
        EXPECT_EQ(accessEvents().back(), TAccessEvent(aeLogOnFailed, umeUserDataInvalid, "kfischer"));
        EXPECT_EQ(invalidRows(), QStringList{QStringLiteral("USERS %1").arg(forger)});

        answerLogOn(QStringLiteral("kneumann"), password);
        window->FmLogOnUserClick();
        EXPECT_EQ(UserManager->getCurrentUserId(), colleague);
        window->FmLogOffUserClick();
    }
}

} // namespace
