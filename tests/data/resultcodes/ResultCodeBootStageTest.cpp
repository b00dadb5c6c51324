// The result-code stage of the start: the program's manager reads the codes that a new
// installation starts with, and a catalogue it cannot read ends the pass until repaired.
#include "tests/support/BootFixture.h"

#include "data/ResultCodeManagerClass.h"
#include "tests/support/DatabaseFiles.h"

namespace {

using ResultCodeBootStage = TBootFixture;

TEST_F(ResultCodeBootStage, LoadsTheCodesTheVirtualCentrifugeOffers)
{
    installDataFolder();
    ASSERT_NE(ResultCodeManager, nullptr);
    QStringList barcodes;
    ResultCodeManager->getRunResultBarcodes(barcodes);
    EXPECT_EQ(barcodes, (QStringList{"RRC001", "RRC002", "RRC003", "RRC004"}));
    ResultCodeManager->getBagResultBarcodes(barcodes);
    EXPECT_EQ(barcodes, (QStringList{"BRC001", "BRC002", "BRC003", "BRC004"}));

    releaseProgramObjects();
    EXPECT_EQ(ResultCodeManager, nullptr);
}

TEST_F(ResultCodeBootStage, UnreadableRunCodesEndThePassUntilRepaired)
{
    restartInstalled();
    DatabaseFiles::run(databaseFile(),
                       {QStringLiteral("ALTER TABLE RUN_RESULTS RENAME COLUMN BARCODE TO CODE")});
    BootManager->executeBootSequence();
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11505});
    EXPECT_FALSE(ResultCodeManager->runResultBarcodeExists(QStringLiteral("RRC001")));

    DatabaseFiles::run(databaseFile(),
                       {QStringLiteral("ALTER TABLE RUN_RESULTS RENAME COLUMN CODE TO BARCODE")});
    BootManager->executeBootSequence();
    EXPECT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
    EXPECT_TRUE(ResultCodeManager->runResultBarcodeExists(QStringLiteral("RRC001")));
}

} // namespace
