// The bag-schedule stage of the start, the last one: every stored row is read, expired
// ones included, and a table it cannot read ends the pass until repaired.
#include "tests/support/BootFixture.h"

#include "data/BagScheduleManagerClass.h"
#include "tests/support/DatabaseFiles.h"

namespace {

using BagScheduleBootStage = TBootFixture;

// Inserted directly into the table, with TIME_INVALIDATED 1.0 and an empty FINGERPRINT.
const QString expiredRow = QStringLiteral("INSERT INTO BAG_SCHEDULES (BAG_BARCODE, PRODUCT_BARCODE, "
                                          "TIME_INVALIDATED, FINGERPRINT) VALUES ('B1', 'P1', 1.0, '')");

TEST_F(BagScheduleBootStage, ReadsEveryStoredRowExpiredOnesIncluded)
{
    restartInstalled();
    // The row is written after restartInstalled and before the boot, so only the boot's read of
    // the table can bring B1 in.
    DatabaseFiles::run(databaseFile(), {expiredRow});
    BootManager->executeBootSequence();
    ASSERT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
    ASSERT_NE(BagScheduleManager, nullptr);
    EXPECT_TRUE(BagScheduleManager->isBagScheduled(QStringLiteral("B1")));

    releaseProgramObjects();
    // Releasing the program objects sets the shared manager pointer back to null.
    EXPECT_EQ(BagScheduleManager, nullptr);
}

TEST_F(BagScheduleBootStage, UnreadableTableEndsThePassUntilRepaired)
{
    restartInstalled();
    // Renaming BAG_BARCODE makes the stage's read fail while the row itself stays.
    DatabaseFiles::run(
        databaseFile(),
        {expiredRow, QStringLiteral("ALTER TABLE BAG_SCHEDULES RENAME COLUMN BAG_BARCODE TO BAG")});
    BootManager->executeBootSequence();
    EXPECT_FALSE(ProgramErrorHandler->succeeded());
    // The manager exists after the failed pass but holds no B1.
    EXPECT_FALSE(BagScheduleManager->isBagScheduled(QStringLiteral("B1")));

    DatabaseFiles::run(databaseFile(),
                       {QStringLiteral("ALTER TABLE BAG_SCHEDULES RENAME COLUMN BAG TO BAG_BARCODE")});
    // The second pass reports success, so the errors of the first pass do not carry over once the
    // column has its name again.
    BootManager->executeBootSequence();
    EXPECT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
    EXPECT_TRUE(BagScheduleManager->isBagScheduled(QStringLiteral("B1")));
}

} // namespace
