#pragma once

#include "comm/RunRecordLookupClass.h"

#include <QString>
#include <QtGlobal>

// What the run manager asks the master-data managers while a run is assembled: the ids
// behind the barcodes entered at a centrifuge, and the records a run refers to.
class TRunReferenceLookup : public virtual TRunRecordLookup
{
public:
    // The id of the stored entry with that barcode (of a product: the active one); 0 when
    // there is none.
    virtual qint64 getUserIdByBarcode(const QString& barcode) = 0;
    virtual qint64 getProductIdByBarcode(const QString& barcode) = 0;
    virtual qint64 getRunResultIdByBarcode(const QString& barcode) = 0;
    virtual qint64 getBagResultIdByBarcode(const QString& barcode) = 0;
};
