// The product "NONE" that the generated template starts with, for fieldbus runs for which
// no product was entered.
#include "tests/support/TablesFixture.h"

namespace {

class SeededNoneProduct : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        ASSERT_TRUE(handler.openDatabase(files.copyOfTemplate(QStringLiteral("seeded.data"))));
    }
};

template <class TRecord>
QString installedFingerprint(const TRecord& record)
{
    QByteArray stream;
    record.writeFingerprintData(stream);
    return expectedFingerprint(installedSettings().fingerprintConstant(), stream);
}

TEST_F(SeededNoneProduct, IsTheFirstActiveProductAndReadsWholeAndSigned)
{
    TProductsDataArray products;
    ASSERT_TRUE(handler.getActiveProducts(products)) << ::testing::PrintToString(collectedErrorCodes());
    // Seeded before the demo products.
    ASSERT_FALSE(products.empty());
    const TProductInformation& none = *products[0];
    EXPECT_EQ(none.BARCODE, QStringLiteral("NONE"));
    EXPECT_FALSE(none.SCREEN_NAME.isEmpty()) << "imported products have empty screen names";
    EXPECT_EQ(none.CREATED_BY, 0);
    EXPECT_EQ(none.PARENT_DATASET, 0);

    // One step to take the centrifuge's set values, an empty setup, and limits of its own.
    ASSERT_EQ(none.getSettingsCount(), 1);
    EXPECT_NE(none.SETTINGS_ID, 0);
    EXPECT_EQ(none.getSettings(0)->NEXT_STEP, 0);
    EXPECT_NE(none.SETUP_ID, 0);
    EXPECT_TRUE(none.getSetup().isEqual(TSetupInformation()));
    EXPECT_NE(none.LIMITS_ID, 0);
    EXPECT_GT(none.getLimits().P1_TIME, 0);

    EXPECT_EQ(none.FINGERPRINT, installedFingerprint(none));
    EXPECT_EQ(none.getSetup().FINGERPRINT, installedFingerprint(none.getSetup()));
    EXPECT_EQ(none.getSettings(0)->FINGERPRINT, installedFingerprint(*none.getSettings(0)));
    EXPECT_EQ(none.getLimits().FINGERPRINT, installedFingerprint(none.getLimits()));
}

} // namespace
