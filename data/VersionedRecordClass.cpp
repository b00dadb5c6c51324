#include "data/VersionedRecordClass.h"

void TVersionedRecord::writeAuditNumbers(TFingerprintWriter& writer) const
{
    writer.write(CREATED_BY).write(MODIFIED_BY).write(DELETED_BY).write(ACTIVATED_BY);
    writer.write(isActive()).write(PARENT_DATASET);
}

void TVersionedRecord::writeAuditTimes(TFingerprintWriter& writer) const
{
    writer.times({TIME_CREATED, TIME_MODIFIED, TIME_DELETED, TIME_ACTIVATED});
}
