/*
 * Writes a bag finding's bag, result code, author, comment and creation time into the fingerprint
 * stream; its ID and fingerprint are left out.
 */
#include "data/BagFindingInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TBagFindingInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter(stream)
        .write(BAG_ID)
        .write(BAG_RESULT_ID)
        .write(CREATED_BY)
        .write(COMMENT)
        .times({TIME_CREATED});
}
