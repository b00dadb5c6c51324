#pragma once

#include "data/BagInformationClass.h"
#include "data/RecordArrays.h"
#include "data/RunErrorInformationClass.h"
#include "data/RunFindingInformationClass.h"
#include "data/RunReviewInformationClass.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A processing run with its bags, the device errors and reviews recorded during it and
// the findings given to it afterwards.
class TRunInformation
{
public:
    qint64 ID = 0;
    qint64 INSTRUMENT_ID = 0;
    // The users who loaded and unloaded the centrifuge; 0 when not recorded.
    qint64 LOAD_USER_ID = 0;
    qint64 UNLOAD_USER_ID = 0;
    // The product version the run used.
    qint64 PRODUCT_ID = 0;
    TDateTime PROCESS_START = 0;
    TDateTime RUN_START = 0;
    TDateTime RUN_END = 0;
    TDateTime PROCESS_END = 0;
    qint32 FINAL_STATE = 0;
    // 0 when the run has no result code.
    qint64 RUN_RESULT_ID = 0;
    // Name of the run's actual-value file.
    QString LOGFILE;
    QString FINGERPRINT;

    TRunInformation() = default;
    TRunInformation(const TRunInformation&) = delete;
    TRunInformation& operator=(const TRunInformation&) = delete;
    ~TRunInformation() = default;

    // The run protocol export is still to be done.
    bool isLogFilePending() const { return LOGFILE_PENDING != 0; }
    void setLogFilePending(bool value) { LOGFILE_PENDING = value ? 1 : 0; }
    // The run table export is still to be done.
    bool isExportPending() const { return EXPORT_PENDING != 0; }
    void setExportPending(bool value) { EXPORT_PENDING = value ? 1 : 0; }

    // Each list keeps clones of what is added; getters give nil when the index is not
    // below the count.
    int getBagCount() const { return int(bags.size()); }
    TBagInformation* getBag(int index) { return recordAt(bags, index); }
    const TBagInformation* getBag(int index) const { return recordAt(bags, index); }
    void addBag(const TBagInformation& bag) { appendClone(bags, bag); }
    void clearBags() { bags.clear(); }

    int getRunErrorCount() const { return int(runErrors.size()); }
    TRunErrorInformation* getRunError(int index) { return recordAt(runErrors, index); }
    const TRunErrorInformation* getRunError(int index) const { return recordAt(runErrors, index); }
    void addRunError(const TRunErrorInformation& error) { appendClone(runErrors, error); }
    void clearRunErrors() { runErrors.clear(); }

    int getRunFindingCount() const { return int(runFindings.size()); }
    TRunFindingInformation* getRunFinding(int index) { return recordAt(runFindings, index); }
    const TRunFindingInformation* getRunFinding(int index) const { return recordAt(runFindings, index); }
    void addRunFinding(const TRunFindingInformation& finding) { appendClone(runFindings, finding); }
    void clearRunFindings() { runFindings.clear(); }

    int getRunReviewCount() const { return int(runReviews.size()); }
    TRunReviewInformation* getRunReview(int index) { return recordAt(runReviews, index); }
    const TRunReviewInformation* getRunReview(int index) const { return recordAt(runReviews, index); }
    void addRunReview(const TRunReviewInformation& review) { appendClone(runReviews, review); }
    void clearRunReviews() { runReviews.clear(); }

    // Deep: every list is replaced by clones of the other run's entries.
    void assign(const TRunInformation& other);
    std::unique_ptr<TRunInformation> clone() const;
    // The run row only; bags, errors, reviews and findings carry fingerprints of their own.
    void writeFingerprintData(QByteArray& stream) const;

private:
    // It stores the children under the run's new ID and reads them back into the lists.
    friend class TDatabaseHandler;

    quint8 LOGFILE_PENDING = 0;
    quint8 EXPORT_PENDING = 0;
    TBagsDataArray bags;
    TRunErrorsDataArray runErrors;
    TRunFindingsDataArray runFindings;
    TRunReviewsDataArray runReviews;
};

using TRunsDataArray = TOwnedRecords<TRunInformation>;
