/*
 * Builds deep copies of bags and the byte stream that each bag's fingerprint is computed from.
 */
#include "data/BagInformationClass.h"

#include "data/FingerprintWriterClass.h"

std::unique_ptr<TBagInformation> TBagInformation::clone() const
{
    auto copy = std::make_unique<TBagInformation>();
    copy->ID = ID;
    copy->RUN_ID = RUN_ID;
    copy->BARCODE = BARCODE;
    copy->BAG_RESULT_ID = BAG_RESULT_ID;
    copy->FINGERPRINT = FINGERPRINT;
    assignClones(copy->findings, findings);
    return copy;
}

void TBagInformation::writeFingerprintData(QByteArray& stream) const
{
    // Run, result code, then barcode, in that order; the ID and the stored fingerprint are left
    // out.
    TFingerprintWriter(stream).write(RUN_ID).write(BAG_RESULT_ID).write(BARCODE);
}
