// The lookups on the stored products that the run, fieldbus and device-window code use.
#include "tests/support/ProductsFixture.h"

namespace {

// Stores two products, PRG1 "Plasma" and PRG2 "Buffy", and loads them, so each test starts with
// both in the manager's list; first and second keep the ids that store returned.
class ProductLookup : public ProductsTest
{
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        first = store(*product(QStringLiteral("PRG1"), QStringLiteral("Plasma")));
        second = store(*product(QStringLiteral("PRG2"), QStringLiteral("Buffy")));
        // Both products are stored before the single load, so that one load reads them together; a
        // failed load stops the test before its body runs.
        ASSERT_TRUE(products.loadProducts());
    }

    qint64 first = 0;
    qint64 second = 0;
};

TEST_F(ProductLookup, FindsByIdAndBarcodeWithTheCodesOfAMiss)
{
    struct Case
    {
        const char* name;
        std::function<QString()> lookup;
        QString expected;
        std::vector<int> codes;
    };
    ProgramErrorHandler->clearErrors();
    const Case cases[] = {
        {"barcode of an id", [&] { return products.getProductBarcode(second); }, "PRG2", {}},
        {"screen name of an id", [&] { return products.getProductScreenName(first); }, "Plasma", {}},
        {"id of a barcode",
         [&] { return QString::number(products.getProductIdByBarcode("PRG2")); },
         QString::number(second),
         {}},
        {"unknown id", [&] { return products.getProductBarcode(99); }, "", {pmeNoSuchId}},
        {"unknown barcode",
         [&] { return QString::number(products.getProductIdByBarcode("prg1")); },
         "0",
         {pmeNoSuchBarcode}},
    };
    // Each case clears the collector first, so codes holds only what that one lookup added. The
    // lowercase "prg1" case shows a barcode miss is case-sensitive: it returns id 0 and adds
    // pmeNoSuchBarcode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramErrorHandler->clearErrors();
        EXPECT_EQ(c.lookup(), c.expected);
        EXPECT_EQ(collectedErrorCodes(), c.codes);
    }

    // The loop's last case left pmeNoSuchBarcode in the collector. Each search on the empty array
    // adds one pmeListEmpty after it, which gives three codes in that order.
    TProductsDataArray empty;
    EXPECT_EQ(TProductManager::findProductIndexById(empty, first), -1);
    EXPECT_EQ(TProductManager::findProductIndexByBarcode(empty, QStringLiteral("PRG1")), -1);
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{pmeNoSuchBarcode, pmeListEmpty, pmeListEmpty}))
        << "the searches add without clearing, and without a context";
    TProgramErrorObject error;
    // Reads the collected entry at index 1 and checks that it carries no context text.
    ASSERT_TRUE(ProgramErrorHandler->getError(1, error));
    EXPECT_TRUE(error.context.isEmpty());
}

TEST_F(ProductLookup, BarcodeExistsClearsTheCollectorFirst)
{
    // A stray code 99999 is added first. succeeded() afterwards shows that productBarcodeExists
    // emptied the collector before it searched, and the later miss leaves only its own code.
    ProgramErrorHandler->addError(99999);
    EXPECT_TRUE(products.productBarcodeExists(QStringLiteral("PRG1")));
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_FALSE(products.productBarcodeExists(QStringLiteral("PRG9")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{pmeNoSuchBarcode});
}

TEST_F(ProductLookup, AnOlderVersionIsReadFromTheDatabase)
{
    // The edit raises step one from the helper's 3000 rpm to 3100 and commits. The record under
    // the original id stays in the database with the old speed and inactive, while the current
    // version needs a different id.
    products.startEditing();
    auto changed = editEntry(first);
    changed->getSettings(0)->SPEED_RPM = 3100;
    ASSERT_TRUE(products.updateEditProduct(*changed));
    ASSERT_TRUE(products.commitEditing());

    TProductInformation old;
    old.ID = first;
    ASSERT_TRUE(products.getProduct(old)) << ::testing::PrintToString(collectedErrorCodes());
    EXPECT_EQ(old.getSettings(0)->SPEED_RPM, 3000);
    EXPECT_FALSE(old.isActive());

    TProductInformation current;
    // The current version is reached through its barcode, because the id first now names the
    // inactive older record.
    current.ID = products.getProductIdByBarcode(QStringLiteral("PRG1"));
    ASSERT_TRUE(products.getProduct(current));
    EXPECT_EQ(current.getSettings(0)->SPEED_RPM, 3100);

    TProductInformation missing;
    missing.ID = 999;
    EXPECT_FALSE(products.getProduct(missing));
    // An id with no record makes getProduct fail and leaves code 11006 among the collected errors.
    EXPECT_TRUE(ProgramErrorHandler->hasError(11006));
}

TEST_F(ProductLookup, LoadingReadsTheActiveProductsAndEndsAnEditingPhase)
{
    // Loading during an editing phase ends that phase. PRG3 is stored straight into the database,
    // so only the reload can put it in the list. The stray 99999 shows the load starts from an
    // empty collector.
    products.startEditing();
    ASSERT_TRUE(products.isEditing());
    store(*product(QStringLiteral("PRG3"), QStringLiteral("Zellen")));
    ProgramErrorHandler->addError(99999);
    ASSERT_TRUE(products.loadProducts());
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_FALSE(products.isEditing());
    EXPECT_TRUE(products.productBarcodeExists(QStringLiteral("PRG3")));

    // A load the database refuses leaves the products as the database last gave them.
    openWithout({QStringLiteral("PRODUCTS")});
    EXPECT_FALSE(products.loadProducts());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11001});
    // PRG3 stays findable because the failed load keeps the list built by the successful one.
    EXPECT_TRUE(products.productBarcodeExists(QStringLiteral("PRG3")));
}

} // namespace
