/*
 * Feeds a versioned record's audit fields to a fingerprint writer in a fixed order.
 */
#include "data/VersionedRecordClass.h"

void TVersionedRecord::writeAuditNumbers(TFingerprintWriter& writer) const
{
    // ACTIVATED_BY alone is written as a named field.
    writer.write(CREATED_BY).write(MODIFIED_BY).write(DELETED_BY).field("ACTIVATED_BY", ACTIVATED_BY);
    writer.write(isActive()).write(PARENT_DATASET);
}

void TVersionedRecord::writeAuditTimes(TFingerprintWriter& writer) const
{
    writer.times({TIME_CREATED, TIME_MODIFIED, TIME_DELETED}).timeField("TIME_ACTIVATED", TIME_ACTIVATED);
}
