// The editing phase of the product window: changes live in the working copy until the
// commit writes them as versions and asks for the products to go to the network devices.
#include "tests/support/ProductsFixture.h"

namespace {

// Every test starts with three stored products, one network instrument, both managers loaded and
// an editing phase open.
class ProductEditing : public ProductsTest
{
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        // store returns the id the database gave. cells, stored last, holds the highest id, and
        // the copy test relies on that.
        plasma = store(*product(QStringLiteral("PRG1"), QStringLiteral("Plasma")));
        buffy = store(*product(QStringLiteral("PRG2"), QStringLiteral("Buffy")));
        cells = store(*product(QStringLiteral("PRG3"), QStringLiteral("Zellen")));
        network = storeNetworkInstrument(QStringLiteral("Meridane 1"), meridane200, tarvexEmulation);
        // Loading happens before startEditing, so the working copy starts from the stored rows.
        ASSERT_TRUE(instruments.loadInstruments());
        ASSERT_TRUE(products.loadProducts());
        products.startEditing();
    }

    // Counts all rows of the table. Replaced versions and deleted products keep their rows, so the
    // count only grows.
    qint64 productRows() const { return countRows(QStringLiteral("PRODUCTS")); }

    // Reads the network instrument back by its stored id on every call, so the flag shows what the
    // commit wrote.
    bool programUpdatePending()
    {
        TInstrumentInformation instrument;
        instrument.ID = network;
        EXPECT_TRUE(handler.getInstrument(instrument));
        return instrument.isProgramUpdate();
    }

    qint64 plasma = 0;
    qint64 buffy = 0;
    qint64 cells = 0;
    qint64 network = 0;
};

TEST_F(ProductEditing, EditedCopiedAndDeletedProductsCommitAsVersions)
{
    // editEntry hands out a separate copy of a working entry. Changes count only once they are
    // passed to updateEditProduct.
    auto changed = editEntry(plasma);
    changed->DESCRIPTION = QStringLiteral("Plasma, gekühlt");
    ASSERT_TRUE(products.updateEditProduct(*changed));

    // A copy keeps the displayed product with id 0, as the window's "Kopieren" makes it.
    auto copy = editEntry(buffy);
    // Id 0 marks the entry as new for addEditProduct, which writes a temporary id back into it.
    copy->ID = 0;
    copy->BARCODE = QStringLiteral("PRG4");
    copy->SCREEN_NAME = QStringLiteral("Buffy 2");
    copy->DESCRIPTION += QStringLiteral(" (Kopie)");
    ASSERT_TRUE(products.addEditProduct(*copy));
    EXPECT_EQ(copy->ID, cells + 1) << "the temporary id follows the highest stored one";

    // Deleting only changes the working copy, so the table still holds three rows below.
    ASSERT_TRUE(products.deleteEditProduct(*editEntry(cells)));
    EXPECT_TRUE(requests.raised.empty()) << "nothing leaves the working copy before the commit";
    EXPECT_EQ(productRows(), 3);

    // On failure the collected codes are printed, to show where the commit stopped.
    ASSERT_TRUE(products.commitEditing()) << ::testing::PrintToString(collectedErrorCodes());
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    // A successful commit ends the editing phase.
    EXPECT_FALSE(products.isEditing());

    TProductsDataArray history;
    TProductInformation newest;
    newest.ID = products.getProductIdByBarcode(QStringLiteral("PRG1"));
    // The history of the current PRG1 lists the new version first and the replaced version second.
    ASSERT_TRUE(products.getProductHistory(newest, history));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->DESCRIPTION, QStringLiteral("Plasma, gekühlt"));
    // The new version points back to the stored version it replaces and records the user who made
    // it.
    EXPECT_EQ(history[0]->PARENT_DATASET, plasma);
    EXPECT_EQ(history[0]->MODIFIED_BY, users.currentUser);
    // The replaced version keeps its row but is no longer active.
    EXPECT_FALSE(history[1]->isActive());
    // Only the product row changed: the new version shares its parts with the old one.
    EXPECT_EQ(history[0]->SETUP_ID, history[1]->SETUP_ID);
    EXPECT_EQ(history[0]->SETTINGS_ID, history[1]->SETTINGS_ID);
    EXPECT_EQ(history[0]->LIMITS_ID, history[1]->LIMITS_ID);

    const qint64 copyId = products.getProductIdByBarcode(QStringLiteral("PRG4"));
    ASSERT_NE(copyId, 0);
    // The stored copy gets its id from the database, which differs from the temporary id it had in
    // the working copy.
    EXPECT_NE(copyId, copy->ID) << "the database gives the real id";
    EXPECT_EQ(products.getProductScreenName(copyId), QStringLiteral("Buffy 2"));
    // A deleted product no longer resolves by barcode, yet it can still be read by id.
    EXPECT_EQ(products.getProductIdByBarcode(QStringLiteral("PRG3")), 0);
    TProductInformation deleted;
    deleted.ID = cells;
    ASSERT_TRUE(products.getProduct(deleted)) << "an old product still reads from the database";
    EXPECT_FALSE(deleted.isActive());
    EXPECT_GT(deleted.TIME_DELETED, 1.0);
    EXPECT_EQ(deleted.DELETED_BY, users.currentUser);

    // Five rows: the three stored products, PRG1's new version and the copy. The deleted product
    // keeps its row.
    EXPECT_EQ(productRows(), 5);
    EXPECT_TRUE(programUpdatePending());
    // The commit raises exactly one request, for the programs, with 0 as its second value.
    EXPECT_EQ(requests.raised, (std::vector<TRecordingRequestTarget::TRaised>{{drbPrograms, 0}}));
}

TEST_F(ProductEditing, AChangedStepIsWrittenAsANewChainBesideTheSharedParts)
{
    auto changed = editEntry(buffy);
    changed->getSettings(0)->TEMPERATURE = 4;
    TSettingsInformation second;
    second.SPEED_RPM = 1200;
    changed->addSettings(second);
    ASSERT_TRUE(products.updateEditProduct(*changed));
    // updateEditProduct keeps the old SETTINGS_ID in the working entry. A new settings id appears
    // only after the commit.
    EXPECT_EQ(editEntry(buffy)->SETTINGS_ID, changed->SETTINGS_ID) << "asking leaves the entry alone";
    // Asking whether an entry changed must leave the entry alone. The line after the call reads it
    // again to show this.
    EXPECT_TRUE(products.isEditProductChanged(1));
    EXPECT_EQ(editEntry(buffy)->SETTINGS_ID, changed->SETTINGS_ID);

    ASSERT_TRUE(products.commitEditing());
    TProductInformation current;
    current.ID = products.getProductIdByBarcode(QStringLiteral("PRG2"));
    ASSERT_TRUE(products.getProduct(current));
    ASSERT_EQ(current.getSettingsCount(), 2);
    EXPECT_EQ(current.getSettings(0)->TEMPERATURE, 4);
    EXPECT_EQ(current.getSettings(1)->SPEED_RPM, 1200);
    // After the commit the two steps sit under a new settings id, while setup and limits keep
    // their old ids.
    EXPECT_NE(current.SETTINGS_ID, changed->SETTINGS_ID);
    EXPECT_EQ(current.SETUP_ID, changed->SETUP_ID);
    EXPECT_EQ(current.LIMITS_ID, changed->LIMITS_ID);
}

TEST_F(ProductEditing, UniquenessCodesNameTheClashingField)
{
    struct Case
    {
        const char* name;
        qint64 id;
        QString barcode;
        QString screenName;
        std::vector<int> codes;
    };
    // Deleting PRG3 in this phase frees its barcode and screen name for a new product, as the
    // fifth case shows.
    ASSERT_TRUE(products.deleteEditProduct(*editEntry(cells)));
    const Case cases[] = {
        {"own entry unchanged", plasma, "PRG1", "Plasma", {}},
        {"new product, used barcode", 0, "PRG1", "Neu", {pmeBarcodeUsed}},
        {"new product, used screen name", 0, "PRG9", "Buffy", {pmeScreenNameUsed}},
        {"barcode of one, screen name of another", 0, "PRG1", "Buffy", {pmeBarcodeUsed, pmeScreenNameUsed}},
        {"barcode of a product deleted in this phase", 0, "PRG3", "Zellen", {}},
        {"changed product taking another's barcode", buffy, "PRG1", "Buffy", {pmeBarcodeUsed}},
        {"screen names compare case-sensitively", 0, "PRG9", "plasma", {}},
    };
    // Every case builds a fresh candidate. An empty code list means the candidate is unique. When
    // both fields clash, the barcode code comes before the screen-name code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto candidate = product(c.barcode, c.screenName);
        // Id 0 is checked as a new product. A stored id is checked against every entry except its
        // own, so the first case passes.
        candidate->ID = c.id;
        EXPECT_EQ(products.checkProductUnique(*candidate), c.codes.empty());
        EXPECT_EQ(collectedErrorCodes(), c.codes);
        TProgramErrorObject first;
        // Whenever a code was collected, the first error must name the product manager as its
        // context.
        if (ProgramErrorHandler->getFirstError(first)) {
            EXPECT_EQ(first.context, QStringLiteral("TProductManager"));
        }
    }
}

TEST_F(ProductEditing, ADuplicateBarcodeIsRefusedWithItsCodeAndChangesNothing)
{
    auto duplicate = product(QStringLiteral("PRG2"), QStringLiteral("Anders"));
    // The refused product keeps id 0, because no temporary id is handed out.
    EXPECT_FALSE(products.addEditProduct(*duplicate));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{pmeBarcodeUsed});
    EXPECT_EQ(duplicate->ID, 0);

    auto renamed = editEntry(plasma);
    renamed->BARCODE = QStringLiteral("PRG3");
    renamed->DESCRIPTION = QStringLiteral("anders");
    // The failed update leaves the working entry untouched, so it keeps its old barcode PRG1.
    EXPECT_FALSE(products.updateEditProduct(*renamed));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{pmeBarcodeUsed});
    EXPECT_EQ(editEntry(plasma)->BARCODE, QStringLiteral("PRG1"));

    // The phase stays open after both refusals, and its commit writes no row and raises no
    // request.
    ASSERT_TRUE(products.commitEditing());
    EXPECT_EQ(productRows(), 3);
    EXPECT_TRUE(requests.raised.empty());
}

TEST_F(ProductEditing, ACommitWithoutChangesWritesNothingAndRequestsNoUpdate)
{
    // An unchanged entry, and a product added and then deleted in the same phase, leave nothing to
    // write.
    ASSERT_TRUE(products.updateEditProduct(*editEntry(buffy)));
    auto added = product(QStringLiteral("PRG7"), QStringLiteral("Kurz"));
    ASSERT_TRUE(products.addEditProduct(*added));
    // added carries the temporary id given by addEditProduct, so deleting it removes the new entry
    // again.
    ASSERT_TRUE(products.deleteEditProduct(*added));
    EXPECT_FALSE(products.isEditProductChanged(1));

    ASSERT_TRUE(products.commitEditing());
    EXPECT_EQ(productRows(), 3);
    // Three settings rows, one per stored product, so no new chain was written.
    EXPECT_EQ(countRows(QStringLiteral("SETTINGS")), 3);
    EXPECT_TRUE(requests.raised.empty());
    EXPECT_FALSE(programUpdatePending());
}

// A write the database refuses stops the writes and takes back those before it: nothing is
// written or announced, and the phase stays open with both changes.
TEST_F(ProductEditing, AFailedWriteKeepsItsCodeAndTakesTheWholeCommitBack)
{
    auto first = editEntry(plasma);
    first->DESCRIPTION = QStringLiteral("eins");
    auto second = editEntry(buffy);
    second->DESCRIPTION = QStringLiteral("zwei");
    ASSERT_TRUE(products.updateEditProduct(*first));
    ASSERT_TRUE(products.updateEditProduct(*second));
    // Someone else replaced the first product meanwhile: its version cannot be written.
    tamper(QStringLiteral("UPDATE PRODUCTS SET DATASET_ACTIVE = 0 WHERE ID = ?"), {plasma});

    // The commit returns false with this single code. The lines below read the database to show
    // that PRG2's change was not kept either.
    EXPECT_FALSE(products.commitEditing());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11008});
    EXPECT_EQ(products.getProductBarcode(products.getProductIdByBarcode(QStringLiteral("PRG2"))),
              QStringLiteral("PRG2"));
    TProductInformation written;
    written.ID = products.getProductIdByBarcode(QStringLiteral("PRG2"));
    ASSERT_TRUE(products.getProduct(written));
    EXPECT_NE(written.DESCRIPTION, QStringLiteral("zwei"));
    EXPECT_TRUE(requests.raised.empty());
    EXPECT_EQ(productRows(), 3);
    // The failed commit leaves the phase open.
    EXPECT_TRUE(products.isEditing());
}

TEST_F(ProductEditing, EditorLinesLeaveOutNoneAndDeletedProducts)
{
    // Stores a product named NONE and reloads, so NONE is part of the working copy of the new
    // phase.
    store(*product(QStringLiteral("NONE"), QStringLiteral("NONE")));
    ASSERT_TRUE(products.loadProducts());
    products.startEditing();
    ASSERT_TRUE(products.deleteEditProduct(*editEntry(buffy)));
    auto added = product(QStringLiteral("PRG5"), QStringLiteral("Ohne"), QStringLiteral("Ohne Gerät"));
    // With the setup cleared, the device field of this product's line is empty, as the third
    // expected line shows.
    added->getSetup().clear();
    ASSERT_TRUE(products.addEditProduct(*added));

    // Starting with a stale entry shows that getEditListLines replaces the list's contents instead
    // of appending to them.
    QStringList lines{QStringLiteral("stale")};
    products.getEditListLines(lines);
    // Quoted barcode, description, device name and id. product() fills the description as the
    // barcode plus " Beschreibung" unless a third argument is given. The deleted PRG2 and NONE
    // have no line.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("\"PRG1\",\"PRG1 Beschreibung\",\"Velocor K4\",\"%1\"").arg(plasma),
                         QStringLiteral("\"PRG3\",\"PRG3 Beschreibung\",\"Velocor K4\",\"%1\"").arg(cells),
                         QStringLiteral("\"PRG5\",\"Ohne Gerät\",\"\",\"%1\"").arg(added->ID),
                     }));
}

TEST_F(ProductEditing, StartingAgainDiscardsTheWorkingCopy)
{
    auto added = product(QStringLiteral("PRG5"), QStringLiteral("Neu"));
    ASSERT_TRUE(products.addEditProduct(*added));
    // Starting a new phase over an open one drops the product added in it.
    products.startEditing();
    EXPECT_FALSE(products.isEditProductChanged(3));
    products.cancelEditing();
    EXPECT_FALSE(products.isEditing());
    // With no phase open, commitEditing returns true and writes no rows.
    ASSERT_TRUE(products.commitEditing()) << "committing no phase writes nothing";
    EXPECT_EQ(productRows(), 3);
    EXPECT_EQ(products.getProductIdByBarcode(QStringLiteral("PRG1")), plasma) << "the stored list stays";
}

} // namespace
