/*
 * Keeps two copies of one product for the product window, the stored one as the product manager's
 * working copy holds it and the edited one that the inputs fill, and checks the identity inputs
 * before they enter the edited copy. loadProduct fills both copies, while prepareNewProduct and
 * prepareCopiedProduct leave the stored copy empty. takeIdentityInputs checks description, barcode
 * and screen name in that order and asks the set-up manager for the set-up ids through setupOf.
 * The static helpers swap colour byte order and take apart the editor list lines, whose fields are
 * joined by the quote-comma-quote separator.
 */
#include "ui/management/ProductEditorClass.h"

#include "data/ProductManagerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/management/EditorEntries.h"

namespace {

// Between two fields of an editor list line; the whole line is the fields joined by it inside one
// outer pair of quotes.
const QString separator = QStringLiteral("\",\"");

} // namespace

TProductEditor::TProductEditor(TProductManager& products, TSetupManager& setups)
    : products(products), setups(setups)
{
    // takeIdentityInputs matches whole inputs against these, so both patterns must be compiled
    // before any input is checked.
    barcodePattern.compile(barcodeExpression);
    namePattern.compile(TUserEditor::userNameExpression);
}

void TProductEditor::clear()
{
    stored.clear();
    edited.clear();
}

bool TProductEditor::loadProduct(qint64 id)
{
    // Only the id is set; readEditProduct has to fill the rest from the working copy.
    TProductInformation product;
    product.ID = id;
    if (!products.readEditProduct(product)) {
        // Clearing both copies keeps a product that failed to load from leaving the previous one's
        // values on screen.
        clear();
        return false;
    }
    stored.assign(product);
    edited.assign(product);
    return true;
}

void TProductEditor::prepareNewProduct()
{
    clear();
    // The stored copy stays empty, and only the edited copy's limits get the defaults.
    edited.getLimits().setProductDefaults();
}

void TProductEditor::prepareCopiedProduct()
{
    // The edited copy keeps the shown product's settings and limits; id 0 marks it as not yet
    // stored, and "Serum" becomes "Serum (Kopie)".
    stored.clear();
    edited.ID = 0;
    edited.DESCRIPTION += QStringLiteral(" (Kopie)");
}

std::optional<TSetupInformation> TProductEditor::setupOf(const TProductIdentityInputs& inputs) const
{
    // The mark is taken before the four lookups, so catalogueAnswered judges only the reads these
    // lookups made.
    const TReadOutcomes::TMark mark = setups.readOutcomes().mark();
    TSetupInformation setup;
    setup.DEVICETYPE_ID = setups.getDeviceTypeId(inputs.deviceType);
    // An empty emulation or bucket text skips its lookup, and that id keeps the value a fresh
    // TSetupInformation has.
    if (!inputs.emulation.isEmpty())
        setup.EMULATIONTYPE_ID = setups.getEmulationTypeId(inputs.emulation);
    setup.ROTORTYPE_ID = setups.getRotorTypeId(inputs.rotor);
    if (!inputs.bucket.isEmpty())
        setup.BUCKETTYPE_ID = setups.getBucketTypeId(inputs.bucket);
    if (!catalogueAnswered(setups.readOutcomes(), mark))
        return std::nullopt;
    return setup;
}

bool TProductEditor::takeIdentityInputs(const TProductIdentityInputs& inputs)
{
    // The checks stop at the first unacceptable input, but the fields checked before it are
    // already written: a good description with a bad barcode still changes DESCRIPTION.
    if (inputs.description.isEmpty()) {
        showError(messageLines({QStringLiteral("Für jede Herstellungsvorschrift ist die Eingabe einer"),
                                QStringLiteral("Beschreibung erforderlich.")}));
        return false;
    }
    edited.DESCRIPTION = inputs.description;
    if (!barcodePattern.matchesWhole(inputs.barcode)) {
        showError(messageLines({QStringLiteral("Für jede Herstellungsvorschrift ist die Eingabe eines"),
                                QStringLiteral("eindeutigen Barcodes erforderlich. Die Länge der Eingabe"),
                                QStringLiteral("ist dabei auf 16 Zeichen begrenzt.")}));
        return false;
    }
    edited.BARCODE = inputs.barcode;
    if (!namePattern.matchesWhole(inputs.screenName)) {
        showError(messageLines({QStringLiteral("Für jede Herstellungsvorschrift ist die Eingabe einer"),
                                QStringLiteral("eindeutigen Bezeichnung erforderlich. Die Bezeichnung"),
                                QStringLiteral("darf aus Ziffern, Buchstaben und den folgenden Zeichen"),
                                QStringLiteral("bestehen: +-/()#&. Die Länge ist auf 16 Zeichen begrenzt.")}));
        return false;
    }
    edited.SCREEN_NAME = inputs.screenName;
    edited.COLOR_CODE = colorCodeOf(inputs.color);
    // When the catalogue cannot answer, the description, barcode, screen name and colour have
    // already entered the edited copy.
    const std::optional<TSetupInformation> setup = setupOf(inputs);
    if (!setup)
        return false;
    // Only the four type ids are copied, so the other members of the edited copy's set-up keep
    // their values.
    TSetupInformation& kept = edited.getSetup();
    kept.DEVICETYPE_ID = setup->DEVICETYPE_ID;
    kept.EMULATIONTYPE_ID = setup->EMULATIONTYPE_ID;
    kept.ROTORTYPE_ID = setup->ROTORTYPE_ID;
    kept.BUCKETTYPE_ID = setup->BUCKETTYPE_ID;
    return true;
}

TEnteredData TProductEditor::compareWithStored()
{
    return edited.isEqual(stored) ? TEnteredData::Unchanged : TEnteredData::Changed;
}

qint64 TProductEditor::colorCodeOf(TColor picker)
{
    const quint32 value = quint32(picker);
    // Swaps the low and high byte and keeps the middle one; bits above the third byte are dropped.
    // For example, picker 0xE9CEB2 becomes code 0xB2CEE9.
    return qint64((value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF));
}

TColor TProductEditor::pickerColorOf(qint64 colorCode)
{
    // The swap undoes itself, so applying it again turns code 0xB2CEE9 back into picker 0xE9CEB2.
    return TColor(colorCodeOf(TColor(colorCode)));
}

QString TProductEditor::displayName(const QString& barcode, const QString& description)
{
    if (barcode.isEmpty() && description.isEmpty())
        return QStringLiteral("<unbenanntes Herstellungsvorschrift>");
    if (barcode.isEmpty() || description.isEmpty())
        return barcode + description;
    return barcode + QStringLiteral(" / ") + description;
}

TProductListLine TProductEditor::parseEditListLine(const QString& line)
{
    // "barcode","description","device type","id"
    TProductListLine parsed;
    // Drops the outer quotes. Example: "A1","Serum","X","42" gives inner A1","Serum","X","42; the
    // id 42 follows the last separator, and the rest splits into A1, Serum and X.
    const QString inner = line.mid(1, line.size() - 2);
    const qsizetype beforeId = inner.lastIndexOf(separator);
    parsed.id = inner.mid(beforeId + separator.size()).toLongLong();
    // Without any separator the left part is empty, so the barcode, description and device type
    // come out empty.
    const QStringList items = inner.left(std::max<qsizetype>(beforeId, 0)).split(separator);
    // A description holding the separator itself is kept whole: the barcode and the device
    // type name cannot hold it.
    parsed.barcode = items.value(0);
    parsed.deviceType = items.size() > 1 ? items.back() : QString();
    // With exactly two items the description is empty; with four or more, the middle items are
    // joined back with the separator.
    parsed.description = items.mid(1, items.size() - 2).join(separator);
    return parsed;
}

int TProductEditor::rowOfBarcode(const QStringList& lines, const QString& barcode)
{
    // Searching from the end makes the last matching row win; a match in row 0 and no match both
    // give 0.
    for (qsizetype row = lines.size() - 1; row >= 0; --row) {
        if (parseEditListLine(lines[row]).barcode == barcode)
            return int(row);
    }
    return 0;
}

void TProductEditor::buildBarcodeLists(const QStringList& lines, QStringList& codes, QStringList& labels)
{
    // Both lists are cleared first and always grow together, so codes[i] belongs to labels[i].
    codes.clear();
    labels.clear();
    for (const QString& text : lines) {
        const TProductListLine line = parseEditListLine(text);
        if (line.barcode.isEmpty())
            continue;
        codes << line.barcode;
        labels << line.description;
    }
}
