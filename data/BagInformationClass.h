#pragma once

#include "data/BagFindingInformationClass.h"
#include "data/RecordArrays.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A bag of a run, owning the findings given to it.
class TBagInformation
{
public:
    qint64 ID = 0;
    qint64 RUN_ID = 0;
    QString BARCODE;
    // 0 when the bag has no result code.
    qint64 BAG_RESULT_ID = 0;
    QString FINGERPRINT;

    TBagInformation() = default;
    TBagInformation(const TBagInformation&) = delete;
    TBagInformation& operator=(const TBagInformation&) = delete;
    ~TBagInformation() = default;

    int getFindingCount() const { return int(findings.size()); }
    // Nil when the index is not below the count.
    TBagFindingInformation* getFinding(int index) { return recordAt(findings, index); }
    const TBagFindingInformation* getFinding(int index) const { return recordAt(findings, index); }
    // The bag keeps a clone; the caller keeps its finding.
    void addFinding(const TBagFindingInformation& finding) { appendClone(findings, finding); }

    // Deep: the clone owns clones of the findings.
    std::unique_ptr<TBagInformation> clone() const;
    // The bag row only; the findings carry fingerprints of their own.
    void writeFingerprintData(QByteArray& stream) const;

private:
    // It stores the findings under the bag's new ID and reads them back into the list.
    friend class TDatabaseHandler;

    TBagFindingsDataArray findings;
};

using TBagsDataArray = TOwnedRecords<TBagInformation>;
