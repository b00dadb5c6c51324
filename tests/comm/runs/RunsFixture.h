/*
 * Test doubles and a run builder shared by the run tests. TFakeRunReferences answers the run
 * manager's reference lookups from plain barcode maps and one set of known ids. assembleRun fills
 * a new run through the manager's setters and returns its temporary key. A test fills knownIds and
 * the maps it needs, then hands the fake to a TRunManager before assembling.
 */
#pragma once

#include "comm/RunManagerClass.h"

#include <QSet>
#include <map>

// The master-data managers as the run manager sees them: barcodes with their ids, and the
// ids the managers know, each filled with its id.
class TFakeRunReferences : public TRunReferenceLookup
{
public:
    // The maps are empty by default, so every barcode lookup returns 0 until a test fills them.
    std::map<QString, qint64> userIds, productIds, runResultIds, bagResultIds;
    QSet<qint64> knownIds;

    // Each barcode lookup goes through idOf on its own map.
    qint64 getUserIdByBarcode(const QString& barcode) override { return idOf(userIds, barcode); }
    qint64 getProductIdByBarcode(const QString& barcode) override { return idOf(productIds, barcode); }
    qint64 getRunResultIdByBarcode(const QString& barcode) override { return idOf(runResultIds, barcode); }
    qint64 getBagResultIdByBarcode(const QString& barcode) override { return idOf(bagResultIds, barcode); }

    // Every record lookup is answered by fill, whatever the record type.
    bool getInstrument(qint64 id, TInstrumentInformation& record) override { return fill(id, record); }
    bool getUser(qint64 id, TUserInformation& record) override { return fill(id, record); }
    bool getUserRow(qint64 id, TUserInformation& record) override { return fill(id, record); }
    bool getProduct(qint64 id, TProductInformation& record) override { return fill(id, record); }
    bool getRunResult(qint64 id, TRunResultInformation& record) override { return fill(id, record); }
    bool getBagResult(qint64 id, TBagResultInformation& record) override { return fill(id, record); }

private:
    // 0 stands for an unknown barcode.
    static qint64 idOf(const std::map<QString, qint64>& ids, const QString& barcode)
    {
        const auto found = ids.find(barcode);
        return found == ids.end() ? 0 : found->second;
    }

    // Only ID is filled, and it is filled even for unknown ids. With knownIds {31}, fill(31)
    // returns true and fill(99) sets ID 99 but returns false.
    template <class TRecord>
    bool fill(qint64 id, TRecord& record) const
    {
        record.ID = id;
        return knownIds.contains(id);
    }
};

// A run of a fieldbus centrifuge as its run end assembles it: references, times, two bags
// (the first with a result code), two device errors and a review.
inline const TDateTime assembledStart = encodeDateTime(2024, 3, 5, 9, 0, 0);

inline qint64 assembleRun(TRunManager& runs)
{
    // The setter results are not checked, so a refused setter shows up only in later comparisons.
    const qint64 key = runs.createRun();
    runs.setInstrumentId(3, key);
    runs.setLoadingUserId(11, key);
    runs.setUnloadingUserId(12, key);
    runs.setProductId(21, key);
    runs.setRunResultId(41, key);
    runs.setProcessStart(assembledStart, key);
    runs.setRunStart(assembledStart + encodeTime(0, 1, 0, 0), key);
    runs.setRunEnd(assembledStart + encodeTime(0, 11, 0, 0), key);
    runs.setProcessEnd(assembledStart + encodeTime(0, 12, 30, 0), key);
    runs.setFinalState(2, key);
    runs.setActualValueFileName(QStringLiteral("F0003C01D20240305090000.log"), key);
    runs.addBag(QStringLiteral("=A99971234567800"), key);
    runs.addBag(QStringLiteral("12345678"), key);
    // The bag result is set by barcode, so it has to follow the addBag of that barcode.
    runs.setBagResultId(QStringLiteral("=A99971234567800"), 31, key);
    runs.addRunError(30, 0, assembledStart + encodeTime(0, 2, 0, 0), key);
    // The two errors are one minute apart, and the second carries -4 as its second argument.
    runs.addRunError(31, -4, assembledStart + encodeTime(0, 3, 0, 0), key);
    runs.addRunReview(12, 250, assembledStart + encodeTime(0, 5, 0, 0), key);
    runs.setLogFilePending(key);
    return key;
}
