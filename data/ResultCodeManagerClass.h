#pragma once

#include "data/BagResultInformationClass.h"
#include "data/ResultCodeCatalogueClass.h"
#include "data/RunResultInformationClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TDatabaseHandler;
class TInstrumentManager;

// Manager error codes of the result codes.
enum ResultCodeManagerErrorCode : int
{
    rcmUnknownFileVersion = 60001,
    rcmOldFileVersion = 60002,
    rcmBagBarcodeUsed = 60003,
    rcmRunBarcodeUsed = 60004,
    // The result-code file cannot be opened, ends inside its record or holds a text wider
    // than its field.
    rcmFileUnreadable = 60005,
    rcmBagListEmpty = 60101,
    rcmRunListEmpty = 60102,
    rcmNoSuchBagBarcode = 60401,
    rcmNoSuchRunBarcode = 60402,
    rcmNoSuchBagId = 60403,
    rcmNoSuchRunId = 60404,
    rcmImportWithoutEditing = 40401,
};

// Bits of the kinds that an import of an old result-code file takes.
enum ResultCodeKind : qint32
{
    rckRunCodes = 1,
    rckBagCodes = 2,
};

// The two catalogues of result codes that staff assign to bags and to runs.  It keeps the
// active codes of both as last read (the stored lists) for the lookups of the whole
// program, runs the editing phase of the result-code window over both catalogues at once,
// builds the code lists that network centrifuges receive, and reads old result-code files
// (".cfg") into the working copies.  Each catalogue is checked on its own: a bag code may
// carry the barcode of a run code.
//
// Lookups that find nothing return an empty value and leave their code in the collector.
// Main thread only.
class TResultCodeManager
{
public:
    explicit TResultCodeManager(TDatabaseHandler& handler);
    TResultCodeManager(const TResultCodeManager&) = delete;
    TResultCodeManager& operator=(const TResultCodeManager&) = delete;

    // The instrument manager that a commit asks for the device updates; it is created after
    // this manager.  Without one a commit only writes.
    void setInstrumentManager(TInstrumentManager* manager) { instruments = manager; }

    // Clears the collector and reads the active bag codes, then the active run codes; the
    // run codes are not read when the bag read fails.
    bool loadResultCodes();

    // --- Bag codes ---
    // Cleared, then every stored barcode, sorted.
    void getBagResultBarcodes(QStringList& list) const;
    // These three clear the collector first.
    bool bagResultBarcodeExists(const QString& barcode) const;
    qint64 getBagResultIdByBarcode(const QString& barcode) const;
    QString getBagResultBarcode(qint64 id) const;
    // Fills the code whose ID it holds: from the stored list, or for an older version or a
    // deleted code from the database.
    bool getBagResult(TBagResultInformation& code) const;
    bool getBagResultHistory(const TBagResultInformation& code, TBagResultsDataArray& list) const;

    // --- Run codes ---
    void getRunResultBarcodes(QStringList& list) const;
    bool runResultBarcodeExists(const QString& barcode) const;
    qint64 getRunResultIdByBarcode(const QString& barcode) const;
    bool getRunResult(TRunResultInformation& code) const;
    bool getRunResultHistory(const TRunResultInformation& code, TRunResultsDataArray& list) const;

    // --- Editing phase, always over both catalogues ---
    void startEditing();
    // From the start to the commit or cancel, whatever the working copies hold.
    bool isEditing() const;
    void cancelEditing();

    // One line per active working entry: "BARCODE","DESCRIPTION","ID".
    void getBagResultEditListLines(QStringList& lines) const;
    void getRunResultEditListLines(QStringList& lines) const;
    bool readEditBagResult(TBagResultInformation& code) const;
    bool readEditRunResult(TRunResultInformation& code) const;
    // Each of the following clears the collector first and returns whether it stayed empty.
    bool checkBagResultUnique(const TBagResultInformation& code) const;
    bool checkRunResultUnique(const TRunResultInformation& code) const;
    // The code takes the next temporary ID of its catalogue and is active.
    bool addEditBagResult(TBagResultInformation& code);
    bool addEditRunResult(TRunResultInformation& code);
    bool updateEditBagResult(const TBagResultInformation& code);
    bool updateEditRunResult(const TRunResultInformation& code);
    // The entry stays in the working copy, inactive.
    bool deleteEditBagResult(const TBagResultInformation& code);
    bool deleteEditRunResult(const TRunResultInformation& code);

    // Writes the bag codes, then the run codes, and reads both catalogues again, in one write
    // transaction, as TEditingPhase::commit() writes one list, each catalogue's failures under
    // its own table's codes: the first write that fails takes the whole back and both editing
    // phases stay open.  A catalogue of which something was written is then sent to every
    // network instrument.  True when nothing failed.
    [[nodiscard]] bool commitEditing();

    // --- Network bodies: "[]" when the catalogue is empty ---
    void buildBagResultCodesJson(QByteArray& text) const;
    void buildRunResultCodesJson(QByteArray& text) const;

    // Adds the codes of an old result-code file to the working copies: the run codes when
    // kinds holds rckRunCodes, then the bag codes when it holds rckBagCodes.  A code that
    // is already in use is left out.  The file is read whole before anything is added, so a
    // file that cannot be read adds nothing.  Every add clears the collector, so the result
    // only tells whether the last added code (or the file check) failed.
    bool importResultCodeFile(const QString& fileName, qint32 kinds);

private:
    TDatabaseHandler& database;
    TResultCodeCatalogue<TBagResultInformation> bagCodes;
    TResultCodeCatalogue<TRunResultInformation> runCodes;
    TInstrumentManager* instruments = nullptr;
};

// Created with the program's single objects, released by the main window's close handler.
extern TResultCodeManager* ResultCodeManager;
