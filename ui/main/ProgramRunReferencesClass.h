#pragma once

#include "comm/RunExportLookupClass.h"
#include "comm/RunReferenceLookupClass.h"

// The run manager's and the run exports' questions answered by the program's run and
// master-data managers.  They are reached through their globals when asked, since some of
// them are created after the run manager.
class TProgramRunReferences : public TRunReferenceLookup, public TRunExportLookup
{
public:
    qint64 getUserIdByBarcode(const QString& barcode) override;
    qint64 getProductIdByBarcode(const QString& barcode) override;
    qint64 getRunResultIdByBarcode(const QString& barcode) override;
    qint64 getBagResultIdByBarcode(const QString& barcode) override;

    bool getInstrument(qint64 id, TInstrumentInformation& instrument) override;
    bool getUser(qint64 id, TUserInformation& user) override;
    bool getUserRow(qint64 id, TUserInformation& user) override;
    bool getProduct(qint64 id, TProductInformation& product) override;
    bool getRunResult(qint64 id, TRunResultInformation& resultCode) override;
    bool getBagResult(qint64 id, TBagResultInformation& resultCode) override;

    const TRunInformation* findRun(qint64 runKey) override;
    QString getDeviceTypeName(qint64 id) override;
    QString getEmulationTypeName(qint64 id) override;
    QString getRotorTypeName(qint64 id) override;
    QString getBucketTypeName(qint64 id) override;
};
