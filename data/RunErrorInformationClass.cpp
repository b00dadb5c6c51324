/*
 * Feeds a run error's run, code, value and time, in that order, into its fingerprint stream.
 */
#include "data/RunErrorInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TRunErrorInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter(stream).write(RUN_ID).write(ERROR_CODE).write(ERROR_VALUE).times({ERROR_TIME});
}
