/*
 * Copies a run deeply and writes its row into a fingerprint stream. assign copies the plain fields
 * one by one and then replaces each child list with clones of the other run's entries. clone
 * builds an empty run and assigns into it, because the class forbids copying.
 */
#include "data/RunInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TRunInformation::assign(const TRunInformation& other)
{
    ID = other.ID;
    INSTRUMENT_ID = other.INSTRUMENT_ID;
    LOAD_USER_ID = other.LOAD_USER_ID;
    UNLOAD_USER_ID = other.UNLOAD_USER_ID;
    PRODUCT_ID = other.PRODUCT_ID;
    PROCESS_START = other.PROCESS_START;
    RUN_START = other.RUN_START;
    RUN_END = other.RUN_END;
    PROCESS_END = other.PROCESS_END;
    FINAL_STATE = other.FINAL_STATE;
    RUN_RESULT_ID = other.RUN_RESULT_ID;
    LOGFILE = other.LOGFILE;
    LOGFILE_PENDING = other.LOGFILE_PENDING;
    EXPORT_PENDING = other.EXPORT_PENDING;
    FINGERPRINT = other.FINGERPRINT;
    // The entries are cloned, so the two runs share no child entry.
    assignClones(bags, other.bags);
    assignClones(runErrors, other.runErrors);
    assignClones(runFindings, other.runFindings);
    assignClones(runReviews, other.runReviews);
}

std::unique_ptr<TRunInformation> TRunInformation::clone() const
{
    auto copy = std::make_unique<TRunInformation>();
    copy->assign(*this);
    return copy;
}

void TRunInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter writer(stream);
    // ID and FINGERPRINT stay out, so the fingerprint depends only on the row's content.
    writer.write(INSTRUMENT_ID).write(LOAD_USER_ID).write(UNLOAD_USER_ID).write(PRODUCT_ID);
    writer.write(FINAL_STATE).write(RUN_RESULT_ID);
    // The export flag comes first here, the reverse of the column order.
    writer.write(isExportPending()).write(isLogFilePending());
    writer.write(LOGFILE);
    // All four times go through one times() call, after every other field.
    writer.times({PROCESS_START, RUN_START, RUN_END, PROCESS_END});
}
