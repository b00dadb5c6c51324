#pragma once

#include "data/EditingPhaseClass.h"
#include "data/ProductInformationClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

class TDatabaseHandler;
class TInstrumentManager;
class TJSONBuilder;
class TSetupManager;

// Error codes of the products.
enum ProductManagerErrorCode : int
{
    pmeUnknownFileVersion = 50001,
    // The product file cannot be opened, ends inside a record or holds a text wider than
    // its field.
    pmeFileUnreadable = 50002,
    pmeBarcodeUsed = 50004,
    pmeScreenNameUsed = 50005,
    pmeListEmpty = 50101,
    pmeNoSuchId = 50201,
    pmeNoSuchBarcode = 50203,
    pmeImportWithoutEditing = 50401,
};

// The products (processing programs) in force.  It keeps the active products as last read
// (the stored list) for the lookups of the run, fieldbus, bag-schedule and device-window
// code, runs the editing phase of the product window on a working copy, builds the program
// list that network centrifuges receive and reads old product files (".par") into the
// working copy.  Main thread only.
class TProductManager
{
public:
    // The product that stands for "no product entered": never listed in the editor, never
    // sent to a device.
    static constexpr QStringView noneBarcode = u"NONE";

    TProductManager(TDatabaseHandler& handler, TSetupManager& setups);
    TProductManager(const TProductManager&) = delete;
    TProductManager& operator=(const TProductManager&) = delete;

    // Where a commit asks for the products to be sent, and whose instruments the program
    // lists are built for; created after this manager.  Without one nothing is requested
    // and every instrument counts as unknown.
    void setInstrumentManager(TInstrumentManager* manager) { instruments = manager; }

    // Clears the collector; drops the stored list and the working copy and reads the active
    // products (boot stage 7).
    bool loadProducts();

    // The index in the list, or -1 with 50101 for an empty list, else 50201 or 50203.  They
    // add to the collector without clearing it.
    static int findProductIndexById(const TProductsDataArray& list, qint64 id);
    static int findProductIndexByBarcode(const TProductsDataArray& list, const QString& barcode);

    // Clears the collector first.
    bool productBarcodeExists(const QString& barcode) const;
    // Of the stored product; 0 or empty when none.
    qint64 getProductIdByBarcode(const QString& barcode) const;
    QString getProductBarcode(qint64 id) const;
    QString getProductScreenName(qint64 id) const;
    // Fills the product whose ID it holds: from the stored list, or for an older version
    // (the product of a stored run) from the database.
    bool getProduct(TProductInformation& product) const;
    // Every version, newest first.
    bool getProductHistory(const TProductInformation& product, TProductsDataArray& list) const;

    // --- Editing phase of the product window (working copy) ---
    void startEditing();
    // From the start to the commit or cancel, whatever the working copy holds.
    bool isEditing() const { return phase.isEditing(); }
    void cancelEditing() { phase.cancel(); }
    // Cleared, then one line per active working entry other than "NONE": barcode,
    // description, device type name and ID, each in double quotes, joined by commas.
    void getEditListLines(QStringList& lines) const;
    bool readEditProduct(TProductInformation& product) const;
    // Working entry i differs from stored entry i.
    bool isEditProductChanged(int index) const;
    // Clears the collector; collects 50004 and 50005 for every active entry (other than
    // the candidate's own) with the same barcode or screen name.
    bool checkProductUnique(const TProductInformation& product) const;
    bool updateEditProduct(const TProductInformation& product);
    // The product takes its temporary ID and is active.
    bool addEditProduct(TProductInformation& product);
    // The entry stays in the working copy, inactive.
    bool deleteEditProduct(const TProductInformation& product);
    // Inserts, deletes and writes new versions, then reads the stored list again, all or
    // nothing (TEditingPhase::commit); when something was written, the products are
    // requested for every network instrument.  True when committed.
    [[nodiscard]] bool commitEditing();

    // An old product file (".par") of version 1 to 7 into the working copy of an open
    // editing phase, also an empty one.  Every record is added like a new product in the editor; one
    // that is not unique is left out.  The products read before a broken record stay.
    // Nothing is written to the database.
    bool importProductFile(const QString& fileName);

    // The body of the request "/programs" for one network instrument: a compact JSON array
    // of the stored products of the instrument's device and emulation type.
    void buildProgramsJson(qint64 instrumentId, QByteArray& text) const;

private:
    TEditingWriters<TProductInformation> writers();
    // The stored product that a lookup found, or none.
    const TProductInformation* storedProduct(int index) const;
    void addProgram(TJSONBuilder& json, const TProductInformation& product) const;

    TDatabaseHandler& handler;
    TSetupManager& setups;
    TInstrumentManager* instruments = nullptr;
    TEditingPhase<TProductInformation> phase;
};

// Created with the program's single objects, released by the main window's close handler.
extern TProductManager* ProductManager;
