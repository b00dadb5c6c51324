#pragma once

#include "comm/ActualValueFileClass.h"
#include "data/RunInformationClass.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class TDatabaseHandler;
class TRunRecordLookup;

// Where a run about to be stored comes from, which tells how much of itself it holds.
enum class TRunOrigin
{
    // Sent by its centrifuge: every time as exactly as the database keeps it, the final
    // state and the error values; its reviews are those of the device's own data, since
    // the road checks the run against its product only once it knows the run is new.
    Device,
    // Read from a run protocol: the process start to the minute, the times of errors and
    // reviews to the second (as offsets from the start or as times of day), references by
    // barcode, and no end times, final state or error values.
    Protocol,
};

// What a run about to be stored brings besides its record.
struct TRunTwinEvidence
{
    TRunOrigin origin;
    // Empty when the run brings no actual values.
    const TActualValueSamples& samples;
    // Where the stored runs' actual-value files lie.
    QString runDataDirectory;
};

// Tells whether a run about to be stored is stored already: a centrifuge offers a run again
// when its confirmation was lost, and a protocol may be read in again, under another name,
// or be the program's own export of a stored run.  Only the same run counts, never a similar
// one: it must agree with the stored run in all that both of them hold, at the precision
// both hold it: the instrument through every version of its record, the times, product,
// users and run result (as the same record or by barcode), every bag with its result, the
// errors and reviews, and the actual values where both have them.  Findings are left out:
// they are given to a run later, also after its protocol was written.
class TStoredTwinFinder
{
public:
    TStoredTwinFinder(TDatabaseHandler& database, TRunRecordLookup& records);

    // The id of the stored run that is the same run, 0 when there is none; false when the
    // database cannot tell.
    bool findStoredTwin(const TRunInformation& run, const TRunTwinEvidence& evidence, qint64& runId);

private:
    // The stored runs whose process start a protocol would write as the run's minute, of
    // every version of the run's instrument.
    bool readCandidates(const TRunInformation& run, TRunsDataArray& candidates);
    bool isSameRun(const TRunInformation& run, const TRunInformation& stored,
                   const TRunTwinEvidence& evidence);
    bool haveSameTimes(const TRunInformation& run, const TRunInformation& stored, TRunOrigin origin) const;
    bool haveSameReferences(const TRunInformation& run, const TRunInformation& stored);
    bool haveSameBags(const TRunInformation& run, const TRunInformation& stored);
    bool haveSameEvents(const TRunInformation& run, const TRunInformation& stored, TRunOrigin origin) const;
    bool haveSameEventTime(TDateTime time, const TRunInformation& run, TDateTime storedTime,
                           const TRunInformation& stored, TRunOrigin origin) const;
    static bool haveSameSamples(const TRunInformation& stored, const TRunTwinEvidence& evidence);
    // The same record, or records of the same barcode (a protocol names them by barcode,
    // and the record may have got a new version since).
    template <class TRecord>
    bool isSameReference(qint64 id, qint64 storedId, bool (TRunRecordLookup::*read)(qint64, TRecord&));

    TDatabaseHandler& database;
    TRunRecordLookup& records;
};
