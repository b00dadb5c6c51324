// Products with their setup, step chain and limits: how they are written, shared between
// versions, read back, and what a damaged file or a failing insert leaves behind.
#include "tests/support/RefusedInsert.h"
#include "tests/support/TablesFixture.h"

namespace {

// Builds one step with a fixed runtime of 600 and an ACE value above the signed 32-bit range, and
// turns both flags on.
TSettingsInformation step(qint32 speed, qint32 temperature)
{
    TSettingsInformation step;
    step.SPEED_RPM = speed;
    step.TEMPERATURE = temperature;
    step.RUNTIME = 600;
    step.ACE_VALUE = 0xFFFF0003u; // the unsigned range survives the INTEGER column
    step.setSlowStartActive(true);
    step.setBrakeOffActive(true);
    return step;
}

// The three steps differ in speed (1000, 2000, 3000) and temperature (4, 6, 8). The insert order
// shows in the SETTINGS IDs.
std::unique_ptr<TProductInformation> threeStepProduct()
{
    auto product = std::make_unique<TProductInformation>();
    product->BARCODE = QStringLiteral("PRG001");
    product->SCREEN_NAME = QStringLiteral("Vollblut");
    product->DESCRIPTION = QStringLiteral("Vollblut 3 Stufen, 4 °C");
    product->COLOR_CODE = 0x00FF00;
    product->getSetup().DEVICETYPE_ID = 2;
    product->getSetup().ROTORTYPE_ID = 3;
    product->getSetup().BUCKETTYPE_ID = 4;
    product->getSetup().EMULATIONTYPE_ID = 5;
    // Empties the step list, so the product holds exactly the three steps added next.
    product->clearSettings();
    product->addSettings(step(1000, 4));
    product->addSettings(step(2000, 6));
    product->addSettings(step(3000, 8));
    product->getLimits().P1_TIME = 10;
    // 0x80000001 lies above the largest signed 32-bit value, and -2 checks that a negative limit
    // survives too.
    product->getLimits().P2_ACE_HI_ABS = 0x80000001u;
    product->getLimits().P3_TEMP_LO = -2;
    return product;
}

// Field for field, the three parts included; a part's ID is the product's reference to it.
void expectSameProduct(const TProductInformation& read, const TProductInformation& stored)
{
    EXPECT_EQ(read.ID, stored.ID);
    EXPECT_EQ(read.BARCODE, stored.BARCODE);
    EXPECT_EQ(read.SCREEN_NAME, stored.SCREEN_NAME);
    EXPECT_EQ(read.DESCRIPTION, stored.DESCRIPTION);
    EXPECT_EQ(read.COLOR_CODE, stored.COLOR_CODE);
    EXPECT_EQ(read.SETUP_ID, stored.SETUP_ID);
    EXPECT_EQ(read.SETTINGS_ID, stored.SETTINGS_ID);
    EXPECT_EQ(read.LIMITS_ID, stored.LIMITS_ID);
    EXPECT_EQ(read.CREATED_BY, stored.CREATED_BY);
    EXPECT_EQ(read.TIME_CREATED, stored.TIME_CREATED);
    EXPECT_EQ(read.isActive(), stored.isActive());
    EXPECT_EQ(read.PARENT_DATASET, stored.PARENT_DATASET);
    EXPECT_EQ(read.FINGERPRINT, stored.FINGERPRINT);
    EXPECT_TRUE(read.getSetup().isEqual(stored.getSetup()));
    EXPECT_EQ(read.getSetup().ID, stored.SETUP_ID);
    EXPECT_TRUE(read.getLimits().isEqual(stored.getLimits()));
    EXPECT_EQ(read.getLimits().ID, stored.LIMITS_ID);
    // An ASSERT here ends the function when the counts differ, so the loop never indexes past the
    // shorter step list.
    ASSERT_EQ(read.getSettingsCount(), stored.getSettingsCount());
    for (int i = 0; i < read.getSettingsCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(read.getSettings(i)->isEqual(*stored.getSettings(i)));
        EXPECT_EQ(read.getSettings(i)->ID, stored.getSettings(i)->ID);
        EXPECT_EQ(read.getSettings(i)->NEXT_STEP, stored.getSettings(i)->NEXT_STEP);
        EXPECT_EQ(read.getSettings(i)->FINGERPRINT, stored.getSettings(i)->FINGERPRINT);
    }
}

// Products are written under the current user.
class ProductTables : public TablesTest
{
protected:
    // addProduct fills in the record's own ID and its part IDs, and the tests read them from the
    // returned object.
    std::unique_ptr<TProductInformation> storedProduct()
    {
        auto product = threeStepProduct();
        EXPECT_TRUE(handler.addProduct(*product)) << ::testing::PrintToString(collectedErrorCodes());
        return product;
    }

    // getProduct reads the product whose ID is set beforehand, and fills in the rest of the
    // record.
    std::unique_ptr<TProductInformation> readProduct(qint64 id)
    {
        auto product = std::make_unique<TProductInformation>();
        product->ID = id;
        EXPECT_TRUE(handler.getProduct(*product));
        return product;
    }

    // Rows of the three part tables, so that a test sees which parts a write added.
    std::vector<qint64> partRowCounts() const
    {
        return {countRows(QStringLiteral("SETUPS")), countRows(QStringLiteral("SETTINGS")),
                countRows(QStringLiteral("LIMITS"))};
    }
};

TEST_F(ProductTables, StepsAreInsertedLastToFirstAndTheProductReadsBackEqual)
{
    auto product = storedProduct();
    EXPECT_GT(product->ID, 0);
    EXPECT_EQ(product->CREATED_BY, users.currentUser);
    EXPECT_TRUE(product->isActive());

    // The rows in the order of insertion: step 3 first, so step 1 holds the highest ID.
    TResultTable steps = DatabaseFiles::select(
        database, QStringLiteral("SELECT ID, SPEED_RPM, NEXT_STEP FROM SETTINGS ORDER BY ID"));
    // Collects ID, speed and next-step reference of each step row, in ascending ID order.
    std::vector<std::tuple<qint64, qint64, qint64>> rows;
    for (steps.moveFirst(); !steps.eof(); steps.next())
        rows.emplace_back(steps.fieldAsInteger(QStringLiteral("ID")),
                          steps.fieldAsInteger(QStringLiteral("SPEED_RPM")),
                          steps.fieldAsInteger(QStringLiteral("NEXT_STEP")));
    ASSERT_EQ(rows.size(), 3u);
    // The lowest ID is step 3, the last step. So if the IDs were 1, 2 and 3, step 1 would have ID
    // 3 with NEXT_STEP 2, step 2 would point to 1, and step 3 would end the chain with 0.
    const auto [id3, speed3, next3] = rows[0];
    const auto [id2, speed2, next2] = rows[1];
    const auto [id1, speed1, next1] = rows[2];
    EXPECT_EQ((std::vector<qint64>{speed3, speed2, speed1}), (std::vector<qint64>{3000, 2000, 1000}));
    // The product refers to the head of the chain, which is step 1 with the highest ID.
    EXPECT_EQ(product->SETTINGS_ID, id1);
    EXPECT_EQ(next1, id2);
    EXPECT_EQ(next2, id3);
    EXPECT_EQ(next3, 0);
    EXPECT_EQ(product->getSettings(0)->ID, id1);
    EXPECT_EQ(product->getSettings(0)->NEXT_STEP, id2);

    auto read = readProduct(product->ID);
    expectSameProduct(*read, *product);
    for (int i = 0; i < read->getSettingsCount(); ++i)
        EXPECT_EQ(read->getSettings(i)->FINGERPRINT.size(), 16);
    EXPECT_EQ(read->getSetup().FINGERPRINT.size(), 16);
    EXPECT_EQ(read->getLimits().FINGERPRINT.size(), 16);
    EXPECT_EQ(read->getSettings(0)->ACE_VALUE, 0xFFFF0003u);
    EXPECT_EQ(read->getLimits().P2_ACE_HI_ABS, 0x80000001u);
    EXPECT_EQ(read->getLimits().P3_TEMP_LO, -2);
}

TEST_F(ProductTables, ADescriptionChangeSharesEveryPartWithTheOldVersion)
{
    auto stored = storedProduct();
    const std::vector<qint64> partsBefore = partRowCounts();
    // The clone keeps the stored part IDs, and changing only the description leaves them in place.
    auto edited = stored->clone();
    edited->DESCRIPTION = QStringLiteral("neu");
    EXPECT_FALSE(edited->isEqual(*stored));
    clock.advanceMinutes(5);
    ASSERT_TRUE(handler.modifyProduct(*stored, *edited));

    // Reuses the stored part rows, so none of the three part tables grows.
    EXPECT_EQ(partRowCounts(), partsBefore) << "no part row is written";
    EXPECT_NE(edited->ID, stored->ID);
    // The new version is a new product row, and it points to the old one as its parent.
    EXPECT_EQ(edited->PARENT_DATASET, stored->ID);
    EXPECT_EQ(edited->MODIFIED_BY, users.currentUser);
    EXPECT_EQ(edited->SETUP_ID, stored->SETUP_ID);
    EXPECT_EQ(edited->SETTINGS_ID, stored->SETTINGS_ID);
    EXPECT_EQ(edited->LIMITS_ID, stored->LIMITS_ID);

    TProductsDataArray history;
    // The history lists the newest version first: the edited one, then the stored one, now
    // inactive.
    ASSERT_TRUE(handler.getProductHistory(*edited, history));
    ASSERT_EQ(history.size(), 2u);
    expectSameProduct(*history[0], *edited);
    EXPECT_EQ(history[1]->DESCRIPTION, stored->DESCRIPTION);
    EXPECT_FALSE(history[1]->isActive());
    EXPECT_EQ(history[1]->getSettingsCount(), 3);

    TProductsDataArray active;
    ASSERT_TRUE(handler.getActiveProducts(active));
    // Only the new version is active.
    ASSERT_EQ(active.size(), 1u);
    expectSameProduct(*active[0], *edited);
}

TEST_F(ProductTables, AChangedStepWritesANewChainAndSharesSetupAndLimits)
{
    auto stored = storedProduct();
    const std::vector<qint64> partsBefore = partRowCounts();
    auto edited = stored->clone();
    edited->getSettings(1)->TEMPERATURE = 9;
    EXPECT_FALSE(edited->isEqual(*stored));
    // Editing a step leaves the clone's settings reference at 0, and modifyProduct then writes a
    // fresh chain.
    EXPECT_EQ(edited->SETTINGS_ID, 0);
    ASSERT_TRUE(handler.modifyProduct(*stored, *edited));

    // All three steps are written again, not only the changed one. Setup and limits rows stay as
    // they were.
    EXPECT_EQ(partRowCounts(), (std::vector<qint64>{partsBefore[0], partsBefore[1] + 3, partsBefore[2]}));
    EXPECT_EQ(edited->SETUP_ID, stored->SETUP_ID);
    EXPECT_EQ(edited->LIMITS_ID, stored->LIMITS_ID);
    // The new chain's head gets an ID above the old head's.
    EXPECT_GT(edited->SETTINGS_ID, stored->SETTINGS_ID);

    auto read = readProduct(edited->ID);
    expectSameProduct(*read, *edited);
    EXPECT_EQ(read->getSettings(1)->TEMPERATURE, 9);
    // The old version keeps its own chain.
    auto old = readProduct(stored->ID);
    EXPECT_EQ(old->getSettings(1)->TEMPERATURE, 6);
    EXPECT_EQ(old->SETTINGS_ID, stored->SETTINGS_ID);
}

TEST_F(ProductTables, EveryVersionInTheHistoryReadsWithTheSetupItHad)
{
    auto first = storedProduct();
    auto second = first->clone();
    // Changing the setup drops the clone's setup reference to 0, so the change writes a new setup
    // row.
    second->getSetup().ROTORTYPE_ID = 9;
    EXPECT_FALSE(second->isEqual(*first));
    EXPECT_EQ(second->SETUP_ID, 0);
    ASSERT_TRUE(handler.modifyProduct(*first, *second));
    EXPECT_NE(second->SETUP_ID, first->SETUP_ID);

    TProductsDataArray history;
    ASSERT_TRUE(handler.getProductHistory(*second, history));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->getSetup().ROTORTYPE_ID, 9);
    EXPECT_EQ(history[1]->getSetup().ROTORTYPE_ID, 3);
    // The step chain is still shared by both versions.
    EXPECT_EQ(history[0]->SETTINGS_ID, history[1]->SETTINGS_ID);
}

TEST_F(ProductTables, ADeletedProductKeepsItsPartsAndListsAsDeleted)
{
    auto product = storedProduct();
    const std::vector<qint64> partsBefore = partRowCounts();
    ASSERT_TRUE(handler.deleteProduct(*product));
    // Deleting marks the product with the deleting user and removes no part row.
    EXPECT_EQ(product->DELETED_BY, users.currentUser);
    EXPECT_EQ(partRowCounts(), partsBefore);

    TProductsDataArray active, deleted;
    ASSERT_TRUE(handler.getActiveProducts(active));
    EXPECT_TRUE(active.empty());
    ASSERT_TRUE(handler.getDeletedProducts(deleted));
    ASSERT_EQ(deleted.size(), 1u);
    // A deleted product still reads with its whole step chain.
    EXPECT_EQ(deleted[0]->getSettingsCount(), 3);
    EXPECT_FALSE(deleted[0]->isActive());
}

TEST_F(ProductTables, APartChangedOutsideTheProgramReadsAsInvalid)
{
    auto product = storedProduct();
    // Changes step 2's speed directly in the file, without updating its fingerprint.
    tamper(QStringLiteral("UPDATE SETTINGS SET SPEED_RPM = 2500 WHERE ID = ?"),
           {product->getSettings(1)->ID});
    auto read = readProduct(product->ID);
    // Only the altered step reads with the fingerprint "INVALID". The others and the product keep
    // theirs.
    EXPECT_EQ(read->getSettings(1)->FINGERPRINT, QStringLiteral("INVALID"));
    EXPECT_EQ(read->getSettings(0)->FINGERPRINT, product->getSettings(0)->FINGERPRINT);
    EXPECT_EQ(read->FINGERPRINT, product->FINGERPRINT);
}

// A product whose parts cannot be read is left out of every list with the part's code.
TEST_F(ProductTables, AProductWithAnUnreadablePartIsLeftOut)
{
    struct Damage
    {
        const char* name;
        const char* sql;
        int code;
    };
    // "middle step gone" deletes every step that has a successor but is not the head: step 2 of
    // the chain 1→2→3. "step chain in a circle" points the last step back at the head.
    const Damage damages[] = {
        {"no limits", "UPDATE PRODUCTS SET LIMITS_ID = 0", 11306},
        {"setup row gone", "DELETE FROM SETUPS", 11106},
        {"middle step gone",
         "DELETE FROM SETTINGS WHERE NEXT_STEP <> 0 AND ID <> "
         "(SELECT SETTINGS_ID FROM PRODUCTS)",
         11206},
        {"step chain in a circle",
         "UPDATE SETTINGS SET NEXT_STEP = (SELECT SETTINGS_ID FROM PRODUCTS) "
         "WHERE NEXT_STEP = 0",
         11202},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each damage gets a fresh file made from the template, so one case's damage cannot leak
        // into the next.
        database = files.fromTemplate({}, QStringLiteral("%1.data").arg(damage.code));
        ASSERT_TRUE(handler.openDatabase(database));
        auto product = storedProduct();
        tamper(QString::fromLatin1(damage.sql));

        TProductsDataArray active;
        // The damaged product fails the whole list read, which then holds no product and exactly
        // one code.
        EXPECT_FALSE(handler.getActiveProducts(active));
        EXPECT_TRUE(active.empty());
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{damage.code});

        TProductInformation read;
        read.ID = product->ID;
        // Reading that product alone fails with the same code.
        EXPECT_FALSE(handler.getProduct(read));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{damage.code});
    }
}

TEST_F(ProductTables, AProductStoredWithoutStepsReadsWithOneClearedStep)
{
    auto product = threeStepProduct();
    product->clearSettings();
    ASSERT_TRUE(handler.addProduct(*product));
    // With no steps, no settings row is written and the reference stays 0.
    EXPECT_EQ(product->SETTINGS_ID, 0);
    auto read = readProduct(product->ID);
    ASSERT_EQ(read->getSettingsCount(), 1);
    // The product reads back with a single step equal to a default-constructed one.
    EXPECT_TRUE(read->getSettings(0)->isEqual(TSettingsInformation()));
}

TEST_F(ProductTables, AFailedAddLeavesNothingAndCanBeRepeated)
{
    // Each case refuses the insert into one table and names the code expected from the add.
    const RefusedInsert failures[] = {
        {"SETUPS", 0, 11114},
        {"SETTINGS", 1, 11214},
        {"LIMITS", 0, 11314},
        {"PRODUCTS", 0, 11014},
    };
    for (const RefusedInsert& failure : failures) {
        SCOPED_TRACE(failure.table);
        // Each case opens its own file prepared to refuse the insert.
        database = fileRefusing(files, failure);
        ASSERT_TRUE(handler.openDatabase(database));

        auto product = threeStepProduct();
        EXPECT_FALSE(handler.addProduct(*product));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{failure.code});
        // Part rows written before the refused insert are gone too, so the add is undone as a
        // whole.
        EXPECT_EQ(partRowCounts(), (std::vector<qint64>{0, 0, 0}));
        EXPECT_EQ(countRows(QStringLiteral("PRODUCTS")), 0);
        // The record's own ID and its part IDs are reset to 0, so the same object can be added
        // again.
        EXPECT_EQ(product->ID, 0);
        EXPECT_EQ(product->SETUP_ID, 0);
        EXPECT_EQ(product->SETTINGS_ID, 0);
        EXPECT_EQ(product->LIMITS_ID, 0);

        // Once the cause is gone the same record stores whole.
        tamper(QStringLiteral("DROP TRIGGER refuse"));
        // The add succeeds on the very record that failed before.
        ASSERT_TRUE(handler.addProduct(*product));
        expectSameProduct(*readProduct(product->ID), *product);
    }
}

TEST_F(ProductTables, AFailedChangeKeepsTheOldVersionActiveAndWritesNoParts)
{
    auto stored = storedProduct();
    const std::vector<qint64> partsBefore = partRowCounts();
    auto edited = stored->clone();
    edited->getSettings(0)->SPEED_RPM = 1500;
    edited->getLimits().P1_TIME = 20;
    EXPECT_FALSE(edited->isEqual(*stored));
    // Only the product insert is refused, after the new step chain and limits would have been
    // written.
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON PRODUCTS "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_FALSE(handler.modifyProduct(*stored, *edited));
    // 11014 is the same code as for a refused PRODUCTS insert during an add.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11014});
    EXPECT_EQ(partRowCounts(), partsBefore);
    // The changed parts' references stay 0, and the unchanged setup keeps its ID.
    EXPECT_EQ(edited->SETTINGS_ID, 0);
    EXPECT_EQ(edited->LIMITS_ID, 0);
    EXPECT_EQ(edited->SETUP_ID, stored->SETUP_ID);
    auto read = readProduct(stored->ID);
    // The old version stays active with its original first step speed of 1000.
    EXPECT_TRUE(read->isActive());
    EXPECT_EQ(read->getSettings(0)->SPEED_RPM, 1000);
}

} // namespace
