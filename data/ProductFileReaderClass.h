#pragma once

#include "data/ProductInformationClass.h"

#include <QString>
#include <functional>

class TLegacyRecordReader;
class TSetupManager;

// Reads the old product files (".par", versions 1 to 7): fixed-size records whose version
// byte is the file's first byte, each record one product of one step.  A field the version
// does not carry keeps the value of a cleared product.
//
// The old files hold no screen name.  Versions 1 to 5 carry an eight-character name that
// marks a used record; it becomes the screen name, and for versions 6 and 7 the barcode
// does, so that the products of one file do not all clash on an empty screen name.
class TProductFileReader
{
public:
    enum class TResult
    {
        Read,
        UnknownVersion,
        // Cannot be opened, is empty, ends inside a record or holds a text wider than its
        // field; the products before the broken record were handed out.
        Unreadable,
    };

    explicit TProductFileReader(const TSetupManager& setups) : setups(setups) {}

    // Hands every used record to addProduct as a product with all IDs 0, in file order.
    TResult readFile(const QString& fileName, const std::function<void(TProductInformation&)>& addProduct);

private:
    // Each fills the product from the current record; false for a record that is not used.
    bool readShortRecord(TLegacyRecordReader& reader, int version, TProductInformation& product) const;
    bool readLongRecord(TLegacyRecordReader& reader, int version, TProductInformation& product) const;
    bool readVersion7Record(TLegacyRecordReader& reader, TProductInformation& product) const;

    const TSetupManager& setups;
};
