/*
 * Writes a finding's run, result code, creator, comment and creation time into its fingerprint
 * stream in that order. The row's own ID and fingerprint are left out.
 */
#include "data/RunFindingInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TRunFindingInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter(stream)
        .write(RUN_ID)
        .write(RUN_RESULT_ID)
        .write(CREATED_BY)
        .write(COMMENT)
        .times({TIME_CREATED});
}
