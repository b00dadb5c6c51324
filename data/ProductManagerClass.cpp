/*
 * Keeps the stored product list through an editing phase that loads, edits and commits it with
 * database writers. It answers lookups by id and barcode against the stored list, imports old
 * product files into an editing session and builds the JSON program list for one instrument.
 * Several public calls clear the error collector first, and the find helpers add their codes to
 * it. Edits and imports work on the phase's working list after startEditing. commitEditing writes
 * that list back and then asks the instrument manager for a program update.
 */
#include "data/ProductManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductFileReaderClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/Windows1252.h"

TProductManager* ProductManager = nullptr;

namespace {

const QString className = QStringLiteral("TProductManager");

// Both codes are added when both the barcode and the screen name clash.
void collectClashes(const TProductInformation& candidate, const TProductInformation& entry)
{
    if (candidate.BARCODE == entry.BARCODE)
        ProgramErrorHandler->addError(className, pmeBarcodeUsed);
    if (candidate.SCREEN_NAME == entry.SCREEN_NAME)
        ProgramErrorHandler->addError(className, pmeScreenNameUsed);
}

// The phase's rules: how records are found by id, which clashes make an entry not unique, and when
// an edit counts as unchanged.
TEditingRules<TProductInformation> editingRules()
{
    TEditingRules<TProductInformation> rules;
    rules.findIndexById = &TProductManager::findProductIndexById;
    rules.collectClashes = &collectClashes;
    // The comparison also clears the reference of every part (setup, steps, limits) that
    // changed, so that the database writes only those anew.
    rules.isUnchanged = [](TProductInformation& edited, const TProductInformation& stored) {
        return edited.isEqual(stored);
    };
    return rules;
}

QString quoted(const QString& item)
{
    return u'"' + item + u'"';
}

QByteArray colorText(qint64 color)
{
    // Lower-case hex after '#', padded to six digits: 0xFF gives "#0000ff".
    return '#' + QByteArray::number(quint64(color), 16).rightJustified(6, '0');
}

// The ACE value as network devices take it: the mantissa in hundredths in the high 16 bits,
// the decimal exponent in the low 16 bits.
void addAceValue(TJSONBuilder& json, quint32 aceValue)
{
    // For example 0x04D20003: the mantissa 0x04D2 is 1234, giving predecimal 12, decimal 34 and
    // exponent 3.
    const quint32 mantissa = aceValue >> 16;
    json.beginNamedObject("aceValue");
    json.addInteger("predecimal", mantissa / 100);
    json.addInteger("decimal", mantissa % 100);
    json.addInteger("exponent", aceValue & 0xFFFF);
    json.endObject();
}

void addSetValues(TJSONBuilder& json, const TSettingsInformation& step, bool singleStep)
{
    json.beginObject();
    // The ACE value takes the place of the processing time; only one of the two is written per
    // step.
    if (step.isAceValueActive())
        addAceValue(json, step.ACE_VALUE);
    else
        json.addInteger("processingTime", step.RUNTIME);
    // Likewise either the RCF or the rpm value is written, as the step's flag selects.
    if (step.isRcfValueActive())
        json.addInteger("rcf", step.SPEED_RCF);
    else
        json.addInteger("rpm", step.SPEED_RPM);
    json.addInteger("temperature", step.TEMPERATURE);
    json.addInteger("accelerationProfile", step.ACCELERATION);
    json.addInteger("decelerationProfile", step.DECELERATION);
    // A step run ends with a braking step of its own.
    if (step.isBrakeOffActive() && singleStep)
        json.addInteger("brakeOffSpeed", step.BRAKE_OFF);
    json.addBoolean("slowStartEnabled", step.isSlowStartActive() ? 1 : 0);
    json.addBoolean("slowStopEnabled", step.isSlowStopActive() ? 1 : 0);
    // An active at-speed timer is sent as option 2, otherwise option 1.
    json.addInteger("timerOption", step.isAtSpeedTimerActive() ? 2 : 1);
    json.endObject();
}

} // namespace

TProductManager::TProductManager(TDatabaseHandler& handler, TSetupManager& setups)
    : handler(handler), setups(setups), phase(editingRules())
{}

TEditingWriters<TProductInformation> TProductManager::writers()
{
    // The phase loads through getActiveProducts and commits through the add, modify and delete
    // calls of the handler for the Products table.
    return databaseWriters(handler, DatabaseTable::Products, &TDatabaseHandler::addProduct,
                           &TDatabaseHandler::modifyProduct, &TDatabaseHandler::deleteProduct,
                           &TDatabaseHandler::getActiveProducts);
}

bool TProductManager::loadProducts()
{
    ProgramErrorHandler->clearErrors();
    return phase.load(writers());
}

int TProductManager::findProductIndexById(const TProductsDataArray& list, qint64 id)
{
    return findRecordIndex(list, &TProductInformation::ID, id, pmeListEmpty, pmeNoSuchId);
}

int TProductManager::findProductIndexByBarcode(const TProductsDataArray& list, const QString& barcode)
{
    return findRecordIndex(list, &TProductInformation::BARCODE, barcode, pmeListEmpty, pmeNoSuchBarcode);
}

const TProductInformation* TProductManager::storedProduct(int index) const
{
    return recordAt(phase.getStored(), index);
}

bool TProductManager::productBarcodeExists(const QString& barcode) const
{
    ProgramErrorHandler->clearErrors();
    return findProductIndexByBarcode(phase.getStored(), barcode) >= 0;
}

qint64 TProductManager::getProductIdByBarcode(const QString& barcode) const
{
    // A barcode that is not found gives a negative index, for which storedProduct returns nil and
    // the id 0 is answered.
    const TProductInformation* product = storedProduct(findProductIndexByBarcode(phase.getStored(), barcode));
    return product ? product->ID : 0;
}

QString TProductManager::getProductBarcode(qint64 id) const
{
    const TProductInformation* product = storedProduct(findProductIndexById(phase.getStored(), id));
    return product ? product->BARCODE : QString();
}

QString TProductManager::getProductScreenName(qint64 id) const
{
    const TProductInformation* product = storedProduct(findProductIndexById(phase.getStored(), id));
    return product ? product->SCREEN_NAME : QString();
}

bool TProductManager::getProduct(TProductInformation& product) const
{
    // A product missing from the stored list is asked of the database handler instead; product.ID
    // must be set by the caller.
    const TProductInformation* found = storedProduct(findProductIndexById(phase.getStored(), product.ID));
    if (!found)
        return handler.getProduct(product);
    product.assign(*found);
    return true;
}

bool TProductManager::getProductHistory(const TProductInformation& product, TProductsDataArray& list) const
{
    return handler.getProductHistory(product, list);
}

void TProductManager::startEditing()
{
    phase.start();
}

void TProductManager::getEditListLines(QStringList& lines) const
{
    lines.clear();
    for (const auto& product : phase.getWorking()) {
        // Inactive entries and the placeholder barcode are left out of the edit list.
        if (!product->isActive() || product->BARCODE == noneBarcode)
            continue;
        // One line per product: barcode, description, device type name and id, each in double
        // quotes and joined by commas.
        lines << QStringList{quoted(product->BARCODE), quoted(product->DESCRIPTION),
                             quoted(setups.getDeviceTypeName(product->getSetup().DEVICETYPE_ID)),
                             quoted(QString::number(product->ID))}
                     .join(u',');
    }
}

bool TProductManager::readEditProduct(TProductInformation& product) const
{
    return phase.readEntry(product);
}

bool TProductManager::isEditProductChanged(int index) const
{
    return phase.isEntryChanged(index);
}

bool TProductManager::checkProductUnique(const TProductInformation& product) const
{
    return phase.checkUnique(product);
}

bool TProductManager::updateEditProduct(const TProductInformation& product)
{
    return phase.update(product);
}

bool TProductManager::addEditProduct(TProductInformation& product)
{
    return phase.add(product);
}

bool TProductManager::deleteEditProduct(const TProductInformation& product)
{
    return phase.remove(product);
}

bool TProductManager::commitEditing()
{
    ProgramErrorHandler->clearErrors();
    // The callback runs as part of the commit, so every instrument can be told of new programs;
    // without an instrument manager nothing is requested.
    const auto result = phase.commit(writers(), [this] {
        if (instruments)
            instruments->requestProgramUpdate(0);
    });
    return result.committed;
}

bool TProductManager::importProductFile(const QString& fileName)
{
    ProgramErrorHandler->clearErrors();
    // Imported products go into the working list, so an import outside an editing session is
    // refused before the file is opened.
    if (!isEditing()) {
        ProgramErrorHandler->addError(className, pmeImportWithoutEditing);
        return false;
    }
    // A product that is not unique is left out; its codes stay until the next add clears
    // them.
    const auto result = TProductFileReader(setups).readFile(
        fileName, [this](TProductInformation& product) { phase.add(product); });
    if (result == TProductFileReader::TResult::UnknownVersion)
        ProgramErrorHandler->addError(className, pmeUnknownFileVersion);
    else if (result == TProductFileReader::TResult::Unreadable)
        ProgramErrorHandler->addError(className, pmeFileUnreadable, fileName);
    // The result reflects the codes left in the collector after the last add and the file result.
    return ProgramErrorHandler->succeeded();
}

void TProductManager::buildProgramsJson(qint64 instrumentId, QByteArray& text) const
{
    // An empty stored list, or an instrument matching no product, yields the empty array "[]".
    text = "[]";
    if (phase.getStored().empty())
        return;
    // An unknown instrument stays cleared: it matches the products without device type
    // and emulation.
    TInstrumentInformation instrument;
    instrument.ID = instrumentId;
    if (instruments)
        instruments->getInstrument(instrument);
    TJSONBuilder json;
    json.beginArray();
    for (const auto& product : phase.getStored()) {
        const TSetupInformation& setup = product->getSetup();
        // Only products whose device type and emulation type both equal the instrument's are sent,
        // and never the placeholder barcode.
        if (setup.DEVICETYPE_ID == instrument.DEVICETYPE_ID &&
            setup.EMULATIONTYPE_ID == instrument.EMULATIONTYPE_ID && product->BARCODE != noneBarcode)
            addProgram(json, *product);
    }
    json.endArray();
    text = json.getText();
}

void TProductManager::addProgram(TJSONBuilder& json, const TProductInformation& product) const
{
    const TSetupInformation& setup = product.getSetup();
    json.beginObject();
    json.addInteger("id", product.ID);
    json.addString("name", toWindows1252(product.SCREEN_NAME));
    json.addInteger("rotorTypeId", setups.getRotorIdentifier(setup));
    json.beginNamedArray("setValues");
    // Decided once per product, so every step of a product of several steps leaves out its
    // brake-off speed.
    const bool singleStep = product.getSettingsCount() == 1;
    for (int i = 0; i < product.getSettingsCount(); ++i)
        addSetValues(json, *product.getSettings(i), singleStep);
    json.endArray();
    json.addString("barcode", toWindows1252(product.BARCODE));
    // The profile set is one below the emulation type: type 3 gives 2, and 0 or less gives 0.
    json.addInteger("profileSetId", setup.EMULATIONTYPE_ID > 0 ? setup.EMULATIONTYPE_ID - 1 : 0);
    // The colour is left out when none is set.
    if (product.COLOR_CODE != TProductInformation::noColor)
        json.addString("colorCode", colorText(product.COLOR_CODE));
    json.endObject();
}
