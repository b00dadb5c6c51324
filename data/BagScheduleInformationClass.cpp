/*
 * Feeds a whitelist entry's barcodes and expiry into the fingerprint stream, leaving out its ID.
 */
#include "data/BagScheduleInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TBagScheduleInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter(stream).write(BAG_BARCODE).write(PRODUCT_BARCODE).times({TIME_INVALIDATED});
}
