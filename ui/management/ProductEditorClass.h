#pragma once

#include "data/ProductInformationClass.h"
#include "platform/RegExpr.h"
#include "ui/main/WindowsColors.h"
#include "ui/management/UserEditorClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>

class TProductManager;
class TSetupManager;

// What the identity inputs and set-up lists of the product window hold.
struct TProductIdentityInputs
{
    QString description;
    QString barcode;
    QString screenName;
    // The colour list's value (a Windows colour, blue in the high byte).
    TColor color = 0xFFFFFF;
    QString deviceType;
    QString emulation;
    QString rotor;
    QString bucket;
};

// A colour that products of network centrifuges can carry, as the colour list shows it.
struct TProductColor
{
    const char* name;
    TColor picker;
};

inline constexpr std::array<TProductColor, 9> productColors{{
    {"No Color", 0xFFFFFF},
    {"Pale Blue", 0xE9CEB2},
    {"Night Blue", 0x724200},
    {"Syringa Purple", 0xD52BB3},
    {"Cherry Red", 0x2C35E5},
    {"Amber Orange", 0x00AAFF},
    {"Salmon Pink", 0xCDCDFF},
    {"Mint Green", 0x7FE57F},
    {"Mocca Brown", 0x1968A5},
}};

// One line of the product manager's editor list.
struct TProductListLine
{
    QString barcode;
    QString description;
    QString deviceType;
    qint64 id = 0;
};

// The product window's side of editing one product: the stored copy (the product as the
// manager's working copy holds it) and the edited copy (what the inputs show and change),
// and the check of the identity inputs and the set-up before the set values are read.
class TProductEditor
{
public:
    TProductEditor(TProductManager& products, TSetupManager& setups);

    const TProductInformation& storedCopy() const { return stored; }
    TProductInformation& editedCopy() { return edited; }
    const TProductInformation& editedCopy() const { return edited; }

    void clear();
    // The working copy's product with that id; both copies cleared when there is none.
    bool loadProduct(qint64 id);
    // Both copies cleared, the edited one with the default limits.
    void prepareNewProduct();
    // The displayed product made a new one: no id, " (Kopie)" behind its description.
    void prepareCopiedProduct();

    // Description, barcode, screen name, colour and set-up into the edited copy; false
    // (after the input's message) when one of the first three is not acceptable, or when the
    // catalogue could not name the set-up.
    bool takeIdentityInputs(const TProductIdentityInputs& inputs);
    // The set-up that the four list texts name; none, told, when the catalogue could not
    // answer (another program's lock, a read that failed).
    std::optional<TSetupInformation> setupOf(const TProductIdentityInputs& inputs) const;
    // Whether the edited copy differs from the stored one; the comparison also marks the
    // parts that have to be stored anew.
    TEnteredData compareWithStored();

    // --- Lists and texts of the window ---
    // Products store red in the high byte, the colour list blue: the bytes swap both ways.
    static qint64 colorCodeOf(TColor picker);
    static TColor pickerColorOf(qint64 colorCode);
    // Barcode, " / ", description (either alone when the other is empty), or
    // "<unbenanntes Herstellungsvorschrift>".
    static QString displayName(const QString& barcode, const QString& description);
    // Values are not escaped in the line: the id is read from its end.
    static TProductListLine parseEditListLine(const QString& line);
    // The last row (0-based) with the barcode; 0 when none has it.
    static int rowOfBarcode(const QStringList& lines, const QString& barcode);
    // The codes and labels (descriptions) of the products with a barcode.
    static void buildBarcodeLists(const QStringList& lines, QStringList& codes, QStringList& labels);

private:
    TProductManager& products;
    TSetupManager& setups;
    TProductInformation stored;
    TProductInformation edited;
    TRegExpr barcodePattern;
    TRegExpr namePattern;
};
