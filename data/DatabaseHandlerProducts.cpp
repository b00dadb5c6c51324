// The operations on PRODUCTS and its parts SETUPS, SETTINGS and LIMITS.
#include "data/DatabaseHandlerClass.h"
#include "data/RecordTablesProducts.h"

namespace {

// The part references a product came with.  They are given back when its store is rolled
// back, so that a second attempt writes the parts again instead of pointing at rows that
// no longer exist.
class PartReferences
{
public:
    explicit PartReferences(const TProductInformation& product)
        : setup(product.SETUP_ID), settings(product.SETTINGS_ID), limits(product.LIMITS_ID)
    {}

    void restore(TProductInformation& product) const
    {
        product.SETUP_ID = setup;
        product.SETTINGS_ID = settings;
        product.LIMITS_ID = limits;
    }

private:
    qint64 setup;
    qint64 settings;
    qint64 limits;
};

} // namespace

bool TDatabaseHandler::addProduct(TProductInformation& product)
{
    ProgramErrorHandler->clearErrors();
    constexpr DatabaseTable table = DatabaseTable::Products;
    if (!checkRecordTable(table))
        return false;
    const PartReferences references(product);
    TSqliteTransaction transaction(connection);
    if (!transactionBegun(transaction, table, TableFailure::InsertFailed))
        return false;
    qint64 newId = 0;
    if (writeRecordParts(product)) {
        stampFirstVersion(product, currentUserId());
        product.FINGERPRINT = fingerprintOf(product);
        if (insertRow(table, rowColumns(product), newId) && commitVersion(transaction, table)) {
            product.ID = newId;
            return true;
        }
    }
    references.restore(product);
    return false;
}

bool TDatabaseHandler::modifyProduct(TProductInformation& oldProduct, TProductInformation& newProduct)
{
    const PartReferences references(newProduct);
    if (modifyRecord(oldProduct, newProduct, currentUserId()))
        return true;
    references.restore(newProduct);
    return false;
}

bool TDatabaseHandler::deleteProduct(TProductInformation& product)
{
    return deleteRecord(product, currentUserId());
}

bool TDatabaseHandler::getProduct(TProductInformation& product)
{
    return getRecord(product);
}

bool TDatabaseHandler::getActiveProducts(TProductsDataArray& list)
{
    return getActiveRecords(list);
}

bool TDatabaseHandler::getDeletedProducts(TProductsDataArray& list)
{
    return getDeletedRecords(list);
}

bool TDatabaseHandler::queryProducts(const QString& sql, const TSqlParams& params, TProductsDataArray& list)
{
    return queryRecords(sql, params, list);
}

bool TDatabaseHandler::getProductHistory(const TProductInformation& product, TProductsDataArray& list)
{
    return getRecordHistory(product, list);
}

bool TDatabaseHandler::writeRecordParts(TProductInformation& product)
{
    return writeProductSetup(product) && writeProductSteps(product) && writeProductLimits(product);
}

bool TDatabaseHandler::writeProductSetup(TProductInformation& product)
{
    if (product.SETUP_ID != 0)
        return true;
    if (!checkRecordTable(DatabaseTable::Setups) || !insertRecord(product.getSetup()))
        return false;
    product.SETUP_ID = product.getSetup().ID;
    return true;
}

// Written from the last step to the first, so that each step already knows the ID of the
// one after it; the first step so gets the highest ID of its chain.
bool TDatabaseHandler::writeProductSteps(TProductInformation& product)
{
    if (product.SETTINGS_ID != 0)
        return true;
    if (!checkRecordTable(DatabaseTable::Settings))
        return false;
    qint64 next = 0;
    for (int i = product.getSettingsCount() - 1; i >= 0; --i) {
        TSettingsInformation& step = *product.getSettings(i);
        step.NEXT_STEP = next;
        if (!insertRecord(step))
            return false;
        next = step.ID;
    }
    product.SETTINGS_ID = next;
    return true;
}

bool TDatabaseHandler::writeProductLimits(TProductInformation& product)
{
    if (product.LIMITS_ID != 0)
        return true;
    if (!checkRecordTable(DatabaseTable::Limits) || !insertRecord(product.getLimits()))
        return false;
    product.LIMITS_ID = product.getLimits().ID;
    return true;
}

bool TDatabaseHandler::readRecordParts(TProductInformation& product)
{
    return readProductSetup(product) && readProductSteps(product) && readProductLimits(product);
}

// A product without a setup keeps the cleared one.
bool TDatabaseHandler::readProductSetup(TProductInformation& product)
{
    if (product.SETUP_ID == 0)
        return true;
    product.getSetup().ID = product.SETUP_ID;
    return readRecordById(product.getSetup());
}

// A product stored without steps reads with one cleared step, as a new product has.
bool TDatabaseHandler::readProductSteps(TProductInformation& product)
{
    product.clearSettings();
    if (product.SETTINGS_ID == 0) {
        product.addSettings(TSettingsInformation());
        return true;
    }
    return followChain(DatabaseTable::Settings, product.SETTINGS_ID, [&](qint64 id, qint64& next) {
        TSettingsInformation step;
        step.ID = id;
        if (!readRecordById(step))
            return false;
        product.addSettings(step);
        next = step.NEXT_STEP;
        return true;
    });
}

// Every product has limits: a LIMITS_ID of 0 finds no row and fails the read.
bool TDatabaseHandler::readProductLimits(TProductInformation& product)
{
    product.getLimits().ID = product.LIMITS_ID;
    return readRecordById(product.getLimits());
}
