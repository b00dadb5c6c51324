#pragma once

#include "comm/RunReferenceLookupClass.h"

// The run manager's questions answered by the program's master-data managers.  They are
// reached through their globals when asked, since some of them are created after the run
// manager.
class TProgramRunReferences : public TRunReferenceLookup
{
public:
    qint64 getUserIdByBarcode(const QString& barcode) override;
    qint64 getProductIdByBarcode(const QString& barcode) override;
    qint64 getRunResultIdByBarcode(const QString& barcode) override;
    qint64 getBagResultIdByBarcode(const QString& barcode) override;

    bool getInstrument(qint64 id, TInstrumentInformation& instrument) override;
    bool getUser(qint64 id, TUserInformation& user) override;
    bool getProduct(qint64 id, TProductInformation& product) override;
    bool getRunResult(qint64 id, TRunResultInformation& resultCode) override;
    bool getBagResult(qint64 id, TBagResultInformation& resultCode) override;
};
