// The product stage of the start: the program's manager reads the products a new
// installation starts with, and a product table it cannot read ends the pass until repaired.
#include "tests/support/BootFixture.h"

#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/SqliteConnectionClass.h"

namespace {

using ProductBootStage = TBootFixture;

// Opens the database file read-write and runs one statement. A failing ASSERT_TRUE inside this
// void helper returns from the helper only, and the calling test carries on after it.
void runSql(const QString& file, const QString& sql)
{
    TSqliteConnection db;
    ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadWrite));
    ASSERT_TRUE(db.execute(sql)) << db.errorMessage().toStdString();
}

// Each set value of the step inside the range of its setup, as the product window demands.
void expectInsideRange(const TSettingsInformation& step, const TSettingsLimitsInformation& range)
{
    // Each row pairs one of the step's values with the bounds of the same setting from the setup's
    // range, so the loop below can name the failing setting.
    const struct
    {
        const char* name;
        qint32 value, minimum, maximum;
    } values[] = {
        {"acceleration", step.ACCELERATION, range.MIN_BSL, range.MAX_BSL},
        {"deceleration", step.DECELERATION, range.MIN_BRK, range.MAX_BRK},
        {"rpm", step.SPEED_RPM, range.MIN_RPM, range.MAX_RPM},
        {"rcf", step.SPEED_RCF, range.MIN_RCF, range.MAX_RCF},
        {"run time", step.RUNTIME, range.MIN_TIM, range.MAX_TIM},
        {"ace", qint32(step.ACE_VALUE), range.MIN_ACE, range.MAX_ACE},
        {"temperature", step.TEMPERATURE, range.MIN_TMP, range.MAX_TMP},
        {"delay", step.DELAY, range.MIN_DEL, range.MAX_DEL},
        {"delta", step.DELTA_TEMP, range.MIN_DLT, range.MAX_DLT},
        {"brake-off", step.BRAKE_OFF, range.MIN_BOS, range.MAX_BOS},
    };
    // Both bounds are inclusive: a value equal to its minimum or its maximum passes.
    for (const auto& v : values) {
        EXPECT_GE(v.value, v.minimum) << v.name;
        EXPECT_LE(v.value, v.maximum) << v.name;
    }
}

TEST_F(ProductBootStage, LoadsTheDemoProductsTheVirtualCentrifugeOffers)
{
    installDataFolder();
    ASSERT_NE(ProductManager, nullptr);
    // getEditListLines needs an editing phase to read from. cancelEditing at the end of the loop
    // closes that phase without writing anything.
    ProductManager->startEditing();
    QStringList lines;
    ProductManager->getEditListLines(lines);
    // Eight demo lines are expected. NONE is stored (checked further down) but has no line of its
    // own.
    ASSERT_EQ(lines.size(), 8) << "the product NONE is not listed";
    for (int i = 0; i < 8; ++i) {
        // Builds PRG plus the index padded to three digits, so i = 0 gives PRG001 and i = 7 gives
        // PRG008. The lines are expected in this order.
        const QString barcode = QStringLiteral("PRG%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        SCOPED_TRACE(barcode.toStdString());
        // Each line starts with the quoted barcode followed by the opening of the next quoted
        // field. The device name appears as a quoted field inside the line.
        EXPECT_TRUE(lines[i].startsWith(u'"' + barcode + QStringLiteral("\",\"")));
        EXPECT_TRUE(lines[i].contains(QStringLiteral(",\"Velocor K4\",")));

        TProductInformation product;
        // getProduct fills the object whose ID is set, so the barcode is first resolved to an id.
        product.ID = ProductManager->getProductIdByBarcode(barcode);
        ASSERT_TRUE(ProductManager->getProduct(product));
        // A stored product checked against the list must pass as unique, which means the check
        // does not flag a product against itself.
        EXPECT_TRUE(ProductManager->checkProductUnique(product));
        EXPECT_EQ(product.COLOR_CODE, TProductInformation::noColor) << "fieldbus products have no colour";
        // Every demo product has exactly one step, and getSettings(0) below relies on that.
        ASSERT_EQ(product.getSettingsCount(), 1);
        const TSettingsInformation& step = *product.getSettings(0);
        // What the K4 compares at the start: slow start and stop as its profiles, rpm, whole
        // minutes, and no delay or delta it could not set.
        EXPECT_TRUE(step.isSlowStartActive() && step.isSlowStopActive());
        EXPECT_FALSE(step.isRcfValueActive() || step.isAceValueActive());
        // Run time counts seconds, so whole minutes give multiples of 60. PRG001's 2 minutes are
        // stored as 120.
        EXPECT_EQ(step.RUNTIME % 60, 0);
        EXPECT_FALSE(step.isDelayActive() || step.isDeltaTempActive());
        TSettingsLimitsInformation range;
        // The range is taken from the product's own setup, so each product is checked against the
        // limits of its setup.
        ASSERT_TRUE(SetupManager->getSettingsLimits(product.getSetup(), range));
        expectInsideRange(step, range);
        EXPECT_EQ(SetupManager->getRotorTypeName(product.getSetup().ROTORTYPE_ID), QStringLiteral("3149"));
        EXPECT_EQ(SetupManager->getBucketTypeName(product.getSetup().BUCKETTYPE_ID), QStringLiteral("8205"));
        EXPECT_EQ(product.getLimits().P2_TIME_LO_ABS, 20);
    }
    ProductManager->cancelEditing();

    // The virtual centrifuge starts with profiles 8 and 4, 1100 rpm, 2 minutes and 20 °C.
    TProductInformation first;
    first.ID = ProductManager->getProductIdByBarcode(QStringLiteral("PRG001"));
    ASSERT_TRUE(ProductManager->getProduct(first));
    const TSettingsInformation& step = *first.getSettings(0);
    // Comparing vectors prints all five values together when they differ.
    EXPECT_EQ((std::vector<qint32>{step.ACCELERATION, step.DECELERATION, step.SPEED_RPM, step.RUNTIME,
                                   step.TEMPERATURE}),
              (std::vector<qint32>{8, 4, 1100, 120, 20}));
    // NONE exists in the stored list even though the editor list leaves it out.
    EXPECT_TRUE(ProductManager->productBarcodeExists(QStringLiteral("NONE")));

    releaseProgramObjects();
    // Releasing the program objects is expected to reset the global manager pointer.
    EXPECT_EQ(ProductManager, nullptr);
}

TEST_F(ProductBootStage, UnreadableProductsEndThePassUntilRepaired)
{
    // Starts from an installed program, so a database file exists for the statement below to
    // alter.
    restartInstalled();
    // Renaming the barcode column makes the product table unreadable while keeping its rows.
    runSql(databaseFile(), QStringLiteral("ALTER TABLE PRODUCTS RENAME COLUMN BARCODE TO CODE"));
    BootManager->executeBootSequence();
    // The pass is expected to collect exactly this one code and to load no products.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11005});
    EXPECT_FALSE(ProductManager->productBarcodeExists(QStringLiteral("PRG001")));

    // Restoring the column name and booting again must succeed. The failed pass leaves nothing
    // behind that blocks a later pass.
    runSql(databaseFile(), QStringLiteral("ALTER TABLE PRODUCTS RENAME COLUMN CODE TO BARCODE"));
    BootManager->executeBootSequence();
    EXPECT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
    EXPECT_TRUE(ProductManager->productBarcodeExists(QStringLiteral("PRG001")));
}

TEST_F(ProductBootStage, ACommitRaisesTheProgramUpdateOfTheNetworkInstrument)
{
    installDataFolder();
    ProductManager->startEditing();
    TProductInformation changed;
    changed.ID = ProductManager->getProductIdByBarcode(QStringLiteral("PRG002"));
    ASSERT_TRUE(ProductManager->readEditProduct(changed));
    // A single changed temperature is enough for the commit to count as a change.
    changed.getSettings(0)->TEMPERATURE = 21;
    ASSERT_TRUE(ProductManager->updateEditProduct(changed));
    ASSERT_TRUE(ProductManager->commitEditing());

    TInstrumentsDataArray network;
    InstrumentManager->getNetworkInstruments(network);
    // The loop below would pass on an empty list, so at least one network instrument must exist.
    ASSERT_FALSE(network.empty());
    for (const auto& instrument : network)
        EXPECT_TRUE(instrument->isProgramUpdate());
    // Fieldbus instruments must stay unmarked after the same commit that marks every network
    // instrument.
    TInstrumentsDataArray bus;
    InstrumentManager->getFieldbusInstruments(bus);
    for (const auto& instrument : bus)
        EXPECT_FALSE(instrument->isProgramUpdate());
}

} // namespace
