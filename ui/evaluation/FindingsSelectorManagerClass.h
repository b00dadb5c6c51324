#pragma once

#include "data/BagFindingInformationClass.h"
#include "data/ResultTableClass.h"
#include "data/RunFindingInformationClass.h"
#include "data/RunSearchClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

// What the findings selector ("Befundverwaltung") works with: the result-code catalogue of
// runs or bags, the history of the first run or bag chosen, and the one finding to be added
// to all of them.  The window shows and asks; the rules are here.
class TFindingsSelectorManager
{
public:
    enum Kind
    {
        runFindings = 0,
        bagFindings = 1
    };

    // Results of preparing, which run management turns into its messages.
    enum Preparation
    {
        prepared = 0,
        noStatement = 2,
        catalogueQueryFailed = 3,
        noCatalogueTable = 4,
        emptyCatalogue = 5
    };

    TFindingsSelectorManager() = default;
    TFindingsSelectorManager(const TFindingsSelectorManager&) = delete;
    TFindingsSelectorManager& operator=(const TFindingsSelectorManager&) = delete;

    // Reads the catalogue of the kind for the runs or bags with the ids; nothing is pending
    // afterwards.
    Preparation prepare(qint32 kind, const TIdList& ids);
    // Why the selector cannot open, for the run findings or the bag findings; a result it
    // does not name gets the general text.
    static QString refusalText(int preparation, bool runs);
    qint32 getKind() const { return kind; }
    const TIdList& getIds() const { return ids; }

    // The catalogue's barcodes and descriptions, each sorted on its own with repeated
    // texts once: the positions of the two lists do not correspond.
    QStringList getBarcodes() const;
    QStringList getDescriptions() const;
    // From the first catalogue row with the text; empty when none has it.
    QString getDescriptionForBarcode(const QString& barcode) const;
    QString getBarcodeForDescription(const QString& description) const;
    // 0 when no catalogue row has the barcode.
    qint64 getResultCodeIdForBarcode(const QString& barcode) const;

    // The history of the one run or bag chosen: its result code as the unloading user gave
    // it, then every finding given later, or the note that there is none.
    QString buildHistoryText() const;
    // With several chosen, their histories may differ, so none is shown.
    static QString multipleSelectionText();

    // Makes the finding of the result code with the barcode pending and returns what the
    // history adds for it; an empty comment is replaced by a note.
    QString addPendingFinding(const QString& barcode, const QString& comment);
    bool hasPendingFinding() const;
    // The pending finding for every id at once; false, with nothing written and the finding
    // still pending, when the database refused it.
    [[nodiscard]] bool writePendingFinding();

private:
    QString buildResultCodeEntry() const;
    void appendFindingsHistory(QString& history) const;
    // The rows of the query for the first id, from the first; nil when it fails.
    std::unique_ptr<TResultTable> queryFirstId(const QString& sql) const;

    qint32 kind = runFindings;
    TIdList ids;
    std::unique_ptr<TResultTable> catalogue;
    TRunFindingInformation pendingRunFinding;
    TBagFindingInformation pendingBagFinding;
};
