#pragma once

#include "data/ReadOutcomesClass.h"

#include <QString>

// What the editors of users, instruments and result codes share in checking an entry.

// The outcome of checking the displayed record.
enum class TEnteredData
{
    Changed = 0,
    Unchanged = 1,
    // A message was shown.
    Invalid = 2,
};

// A barcode that staff scan: 1 to 16 letters, digits, blanks and the signs a reader sends.
extern const QString barcodeExpression;

// Two names of a record joined by " / ", either alone when the other is empty, `unnamed`
// when both are.
QString joinedRecordName(const QString& first, const QString& second, const QString& unnamed);

// Whether the catalogue answered the lookups of an entry check since the mark.  When it did
// not (another program's lock, a read that failed), the entry is refused with a message that
// says why, never checked or stored on the empty answer.
bool catalogueAnswered(const TReadOutcomes& reads, const TReadOutcomes::TMark& mark);
// That message.
void tellCatalogueRefused(bool byLock);
