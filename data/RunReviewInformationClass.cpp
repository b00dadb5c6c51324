/*
 * Feeds a run review's run, code, value and time, in that order, into its fingerprint stream.
 */
#include "data/RunReviewInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TRunReviewInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter(stream).write(RUN_ID).write(REVIEW_CODE).write(REVIEW_VALUE).times({REVIEW_TIME});
}
