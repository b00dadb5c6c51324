#pragma once

#include "data/FingerprintWriterClass.h"
#include "platform/DayCountDateTime.h"

#include <QtGlobal>

// The audit block, the current-version flag and the back link that products, users,
// instruments and the two result-code catalogues carry after their own fields.  A record
// class derives from it; it is never used on its own.
class TVersionedRecord
{
public:
    TDateTime TIME_CREATED = 0;
    qint64 CREATED_BY = 0;
    TDateTime TIME_MODIFIED = 0;
    qint64 MODIFIED_BY = 0;
    TDateTime TIME_DELETED = 0;
    qint64 DELETED_BY = 0;
    TDateTime TIME_ACTIVATED = 0;
    qint64 ACTIVATED_BY = 0;
    qint64 PARENT_DATASET = 0;

    bool isActive() const { return DATASET_ACTIVE != 0; }
    void setActive(bool value) { DATASET_ACTIVE = value ? 1 : 0; }

protected:
    TVersionedRecord() = default;
    TVersionedRecord(const TVersionedRecord&) = default;
    TVersionedRecord& operator=(const TVersionedRecord&) = default;
    ~TVersionedRecord() = default;

    void clearVersioning() { *this = TVersionedRecord(); }
    void assignVersioning(const TVersionedRecord& other) { *this = other; }

    // The user ids, DATASET_ACTIVE and PARENT_DATASET: they follow a record's own numbers.
    void writeAuditNumbers(TFingerprintWriter& writer) const;
    // The four times: they close every versioned record's stream.
    void writeAuditTimes(TFingerprintWriter& writer) const;

private:
    quint8 DATASET_ACTIVE = 0;
};
