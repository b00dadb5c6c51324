// What the managers hold follows the database when it is opened on another file, and
// nothing of the file before is used or written until they do.
#include "data/AccessHistoryManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProductManagerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/InstrumentFixture.h"
#include "tests/support/PcUsers.h"
#include "tests/support/TestUserSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString password = QStringLiteral("Kennwort#1");

// Two database files, each with an instrument and a user of its own, the catalogue's
// Velocor K4 under a name of its own, and a person "anna" who may log on; the managers
// loaded from the first.
class MasterDataReload : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        handler.setAuditUserSource(&users);
        users.setAccessHistoryManager(&history);
        fill(database, "A", "111");
        fill(second, "B", "222");
        ASSERT_TRUE(masterData.openAnotherFile(database));
    }
    void TearDown() override
    {
        handler.setAuditUserSource(nullptr);
        VersioningTest::TearDown();
    }

    void fill(const QString& file, const QString& mark, const QString& barcode)
    {
        DatabaseFiles::run(file, {QStringLiteral("UPDATE DEVICE_TYPES SET NAME = 'Velocor K4 %1' WHERE ID = 3")
                                      .arg(mark)});
        ASSERT_TRUE(handler.openDatabase(file));
        TInstrumentInformation instrument = fieldbusInstrument(QStringLiteral("S-") + mark, mark, 1);
        ASSERT_TRUE(handler.addInstrument(instrument));
        TUserInformation user = pcUser(QStringLiteral("anna"), password, clock.now());
        user.LAST_NAME = QStringLiteral("Anwenderin ") + mark;
        user.BARCODE = barcode;
        ASSERT_TRUE(handler.addUser(user));
    }

    // Whether every lookup answers from the file of that mark.
    void expectAnswersFrom(const QString& mark, const QString& barcode, const QString& otherBarcode)
    {
        EXPECT_EQ(setups.getDeviceTypeName(3), QStringLiteral("Velocor K4 ") + mark);
        EXPECT_NE(instruments.getInstrumentIdBySerialNumber(QStringLiteral("S-") + mark), 0);
        EXPECT_NE(users.getUserIdByBarcode(barcode), 0);
        EXPECT_EQ(users.getUserIdByBarcode(otherBarcode), 0);
    }

    // The access history of a file: user id, log-on name and event of each entry in order.
    static std::vector<std::tuple<qint64, QString, qint32>> entriesOf(const QString& file)
    {
        std::vector<std::tuple<qint64, QString, qint32>> entries;
        TResultTable rows = DatabaseFiles::select(file, QStringLiteral("SELECT * FROM ACCESS_HISTORY ORDER BY ID"));
        for (rows.moveFirst(); !rows.eof(); rows.next())
            entries.emplace_back(rows.fieldAsInteger(QStringLiteral("USER_ID")),
                                 rows.fieldAsString(QStringLiteral("LOG_ON_NAME")),
                                 qint32(rows.fieldAsInteger(QStringLiteral("LOGGED_EVENT"))));
        return entries;
    }

    QString second = files.fromTemplate({}, QStringLiteral("Zweite.data"));
    QTemporaryDir registryDir;
    TRegistryHandler registry{TProgramFolder(registryDir.path()), registryDir.filePath(QStringLiteral("r.reg"))};
    TAccessHistoryManager history{handler, registry, clock};
    TSetupManager setups{handler};
    TInstrumentManager instruments{handler, setups};
    TUserManager users{handler, clock};
    TTestUserSettings settings;
    TProductManager products{handler, setups};
    TResultCodeManager resultCodes{handler};
    TBagScheduleManager bagSchedules{handler, products, clock};
    TMasterData masterData{handler, {setups, instruments, users, products, resultCodes, bagSchedules, history}};
};

TEST_F(MasterDataReload, LookupsAnswerFromTheFileOpenedSince)
{
    expectAnswersFrom(QStringLiteral("A"), QStringLiteral("111"), QStringLiteral("222"));

    masterData.closeForAnotherFile();
    EXPECT_FALSE(masterData.isCurrent());
    // Nothing is opened while the change has named no file.
    EXPECT_FALSE(masterData.reloadDue());
    EXPECT_FALSE(handler.isDatabaseOpen());
    EXPECT_TRUE(masterData.openAnotherFile(second));
    EXPECT_TRUE(masterData.isCurrent());
    expectAnswersFrom(QStringLiteral("B"), QStringLiteral("222"), QStringLiteral("111"));
}

// An open or a load the database refuses keeps what the managers held, and a later try opens
// and loads; a list a window edits waits for the end of the editing.
TEST_F(MasterDataReload, WhatTheDatabaseRefusesIsTriedAgainUntilTheListsAreTheFiles)
{
    struct RefusalCase
    {
        const char* name;
        // Keeps the file from being opened or read until the returned object goes.
        std::function<std::shared_ptr<void>(const QString& file)> refuse;
        bool byLock;
    };
    const RefusalCase cases[] = {
        {"another program's exclusive lock",
         [](const QString& file) {
             auto lock = std::make_shared<THeldDatabaseLock>(file, THeldDatabaseLock::TKind::Exclusive);
             EXPECT_TRUE(lock->isHeld());
             return std::shared_ptr<void>(lock);
         },
         true},
        {"a file that is not there for the moment",
         [](const QString& file) {
             const QString away = file + QStringLiteral(".weg");
             EXPECT_TRUE(QFile::rename(file, away));
             return std::shared_ptr<void>(nullptr, [file, away](void*) { QFile::rename(away, file); });
         },
         false},
    };
    handler.setLockWait(0);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        masterData.closeForAnotherFile();
        {
            const std::shared_ptr<void> refusal = c.refuse(second);
            EXPECT_FALSE(masterData.openAnotherFile(second));
            EXPECT_FALSE(masterData.isCurrent());
            EXPECT_EQ(masterData.wasLastRefusedByLock(), c.byLock);
            EXPECT_FALSE(masterData.reloadDue());
        }
        expectAnswersFrom(QStringLiteral("A"), QStringLiteral("111"), QStringLiteral("222"));

        users.startEditing();
        EXPECT_FALSE(masterData.reloadDue());
        EXPECT_EQ(setups.getDeviceTypeName(3), QStringLiteral("Velocor K4 B"));
        EXPECT_NE(users.getUserIdByBarcode(QStringLiteral("111")), 0);

        users.cancelEditing();
        EXPECT_TRUE(masterData.reloadDue());
        expectAnswersFrom(QStringLiteral("B"), QStringLiteral("222"), QStringLiteral("111"));

        ASSERT_TRUE(masterData.openAnotherFile(database));
    }
}

// The person logged on goes on only as the very record they logged on with, with the same
// stored password and PIN and not locked out: installations made from one template hold the
// same first rows under the same ids.  The entries made meanwhile wait for the user list and
// name nobody by an id that is another person's there.
TEST_F(MasterDataReload, ThePersonGoesOnOnlyAsTheVeryRecordTheyLoggedOnWith)
{
    struct FileCase
    {
        const char* name;
        bool copyOfTheFileBefore;
        // Changes anna's row of the file opened as another installation's setting-up would.
        std::function<bool(TUserInformation& anna)> change;
        bool goesOn;
        // Anna changes her password before the change of file, so that the record held is
        // the one her change wrote.
        bool newPasswordFirst = false;
    };
    const FileCase cases[] = {
        {"a copy of the file before", true, {}, true},
        {"a copy whose anna set a password of her own", true,
         [&](TUserInformation& anna) {
             anna.PASSWORD_HASH = TUserManager::hashPasswordSha256(
                 TUserManager::buildPasswordSalt(anna.LAST_PSW_CHANGE), QStringLiteral("Anderes#Kennwort2"));
             return handler.updateUserPassword(anna);
         },
         false},
        {"a copy whose anna has a PIN of her own", true,
         [&](TUserInformation& anna) {
             anna.PIN_HASH = TUserManager::hashPinSha1(QStringLiteral("8642"));
             return handler.updateUserPin(anna);
         },
         false},
        {"a copy in which anna is locked out", true,
         [&](TUserInformation& anna) {
             anna.LOGON_ATTEMPTS = settings.access.maxFailedLogOn + 1;
             return handler.updateUserLogonAttempts(anna);
         },
         false},
        {"another installation's file with another anna under the same id", false, {}, false},
        {"a copy of the file before, made after anna's password change", true, {}, true, true},
    };
    settings.access.maxFailedLogOn = 3;
    users.setSettings(&settings);
    int round = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(users.logOnUser(QStringLiteral("anna"), password));
        const qint64 anna = users.getCurrentUserId();
        if (c.newPasswordFirst) {
            // At 08:07 the expiry worked out carries digits beyond the six decimals stored.
            clock.advanceMinutes(7);
            ASSERT_TRUE(users.changePassword(QStringLiteral("Neues#Kennwort3")));
        }
        const QString target = files.path(QStringLiteral("Ziel%1.data").arg(++round));
        masterData.closeForAnotherFile();
        ASSERT_TRUE(QFile::copy(c.copyOfTheFileBefore ? database : second, target));
        if (c.change) {
            ASSERT_TRUE(handler.openDatabase(target));
            TUserInformation changed;
            changed.ID = anna;
            ASSERT_TRUE(handler.getUser(changed));
            ASSERT_TRUE(c.change(changed));
            handler.closeDatabase();
        }
        // Made while the file is closed: kept, as under a lock, and never given up.
        EXPECT_FALSE(history.logAccessEvent(aePasswordChangeFailed, 40206, anna));
        EXPECT_EQ(history.keptEntryCount(), 1);

        ASSERT_TRUE(masterData.openAnotherFile(target));
        EXPECT_EQ(history.keptEntryCount(), 0);
        using TEntry = std::tuple<qint64, QString, qint32>;
        if (c.goesOn) {
            EXPECT_EQ(users.getCurrentUserId(), anna);
            EXPECT_EQ(entriesOf(target), (std::vector<TEntry>{{anna, QString(), aePasswordChangeFailed}}));
        } else {
            EXPECT_FALSE(users.isUserLoggedOn());
            EXPECT_EQ(entriesOf(target), (std::vector<TEntry>{{0, QStringLiteral("anna"), aePasswordChangeFailed},
                                                              {0, QStringLiteral("anna"), aeLogOff}}));
        }
        users.logOffUser();
        ASSERT_TRUE(masterData.openAnotherFile(database));
    }
}

} // namespace
