/*
 * Compares the barcode and description that both result-code kinds share, lists changes between
 * them and writes their fingerprint data.
 */
#include "data/ResultCodeInformationClass.h"

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

bool TResultCodeInformation::isEqual(const TResultCodeInformation& other) const
{
    return BARCODE == other.BARCODE && DESCRIPTION == other.DESCRIPTION;
}

bool TResultCodeInformation::getChanges(const TResultCodeInformation& other, QStringList& list) const
{
    list.clear();
    // The result is true only when the change writer added nothing for either field.
    TChangeListWriter(list)
        .change("barcode", BARCODE, other.BARCODE)
        .change("description", DESCRIPTION, other.DESCRIPTION);
    return list.isEmpty();
}

void TResultCodeInformation::writeFingerprintData(QByteArray& stream, const TColumnNames& absent) const
{
    TFingerprintWriter writer(stream, absent);
    writeAuditNumbers(writer);
    // The audit numbers come first, then BARCODE and DESCRIPTION, then the audit times; reordering
    // these changes every record's fingerprint.
    writer.write(BARCODE).write(DESCRIPTION);
    writeAuditTimes(writer);
}
