// What the managers hold follows the database when it is opened on another file.
#include "data/BagScheduleManagerClass.h"
#include "data/MasterDataClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/InstrumentFixture.h"

namespace {

TUserInformation userWithBarcode(const QString& name, const QString& barcode)
{
    TUserInformation user;
    user.USER_NAME = name;
    user.LOG_ON_NAME = name;
    user.BARCODE = barcode;
    return user;
}

// Two database files, each with an instrument and a user of its own and the catalogue's
// Velocor K4 under a name of its own; the managers loaded from the first.
class MasterDataReload : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        handler.setAuditUserSource(&users);
        fill(database, "A", "111");
        fill(second, "B", "222");
        ASSERT_TRUE(handler.openDatabase(database));
        ASSERT_TRUE(masterData.reload());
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
        TUserInformation user = userWithBarcode(QStringLiteral("Anwender ") + mark, barcode);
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

    QString second = files.fromTemplate({}, QStringLiteral("Zweite.data"));
    TSetupManager setups{handler};
    TInstrumentManager instruments{handler, setups};
    TUserManager users{handler, clock};
    TProductManager products{handler, setups};
    TResultCodeManager resultCodes{handler};
    TBagScheduleManager bagSchedules{handler, products, clock};
    TMasterData masterData{handler, {setups, instruments, users, products, resultCodes, bagSchedules}};
};

TEST_F(MasterDataReload, LookupsAnswerFromTheFileOpenedSince)
{
    expectAnswersFrom(QStringLiteral("A"), QStringLiteral("111"), QStringLiteral("222"));

    ASSERT_TRUE(handler.openDatabase(second));
    EXPECT_TRUE(masterData.reload());
    EXPECT_FALSE(masterData.isReloadDue());
    expectAnswersFrom(QStringLiteral("B"), QStringLiteral("222"), QStringLiteral("111"));
}

// A reload that another program's lock refuses keeps what the managers held, stays due,
// and is done by a later try once the lock is gone; a list a window edits waits for its end.
TEST_F(MasterDataReload, ARefusedReloadKeepsWhatWasHeldUntilALaterTry)
{
    ASSERT_TRUE(handler.openDatabase(second));
    handler.setLockWait(0);
    {
        const THeldDatabaseLock lock(second, THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        EXPECT_FALSE(masterData.reload());
        EXPECT_TRUE(masterData.isReloadDue());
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
}

} // namespace
