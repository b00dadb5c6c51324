#include "comm/StoredTwinFinderClass.h"

#include "comm/RunRecordLookupClass.h"
#include "data/DatabaseHandlerClass.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double secondsPerDay = 86400.0;
// The database keeps times to six decimals of a day.
constexpr double storedStep = 1e-6;
// A protocol's times are rounded to the second, from a time that may lie up to a step
// beside the one the database keeps.
constexpr double protocolTolerance = 0.5 / secondsPerDay + storedStep;

// Every process start, as the database keeps it, that a protocol writes as the same minute
// as this one: a protocol writes the minute of the start rounded to the second.
std::pair<TDateTime, TDateTime> protocolMinute(TDateTime start)
{
    const double minute = std::floor(double(roundHalfEven(start * secondsPerDay)) / 60.0);
    return {(minute * 60.0 - 0.5) / secondsPerDay - storedStep,
            (minute * 60.0 + 59.5) / secondsPerDay + storedStep};
}

bool isSameStoredTime(TDateTime time, TDateTime storedTime)
{
    return std::abs(roundTo6Decimals(time) - roundTo6Decimals(storedTime)) < storedStep / 2;
}

// A time that one of them does not hold says nothing against it.
bool agreeWhereBothHold(TDateTime time, TDateTime storedTime)
{
    return time == 0 || storedTime == 0 || isSameStoredTime(time, storedTime);
}

// As the protocol's 8-bit text holds them.
bool isSameText(const QString& text, const QString& storedText)
{
    return text == storedText || toWindows1252(text) == toWindows1252(storedText);
}

// A sample's speed is in rpm or RCF, whichever the device sent; a protocol read in gives
// either as its speed.
std::optional<qint64> speedOf(const TActualValueEntry& sample)
{
    return sample.rpm ? sample.rpm : sample.rcf;
}

bool isSameSample(const TActualValueEntry& sample, const TActualValueEntry& stored)
{
    return speedOf(sample) == speedOf(stored) &&
           (!sample.temperature || !stored.temperature || sample.temperature == stored.temperature);
}

// Pairs each entry of the run with an entry of the stored run that `same` accepts, each
// stored entry at most once; with `whole`, none of the stored run's entries may be left.
template <class TEntry, class TSame>
bool pairUp(const TRunInformation& run, const TRunInformation& stored, int (TRunInformation::*count)() const,
            const TEntry* (TRunInformation::*at)(int) const, bool whole, TSame same)
{
    const int wanted = (run.*count)();
    const int held = (stored.*count)();
    if (whole ? wanted != held : wanted > held)
        return false;
    std::vector<bool> taken(std::size_t(held), false);
    for (int i = 0; i < wanted; ++i) {
        int j = 0;
        while (j < held && (taken[std::size_t(j)] || !same(*(run.*at)(i), *(stored.*at)(j))))
            ++j;
        if (j == held)
            return false;
        taken[std::size_t(j)] = true;
    }
    return true;
}

} // namespace

TStoredTwinFinder::TStoredTwinFinder(TDatabaseHandler& database, TRunRecordLookup& records)
    : database(database), records(records)
{}

// The row alone tells most candidates apart; only the others are read with their children.
bool TStoredTwinFinder::findStoredTwin(const TRunInformation& run, const TRunTwinEvidence& evidence,
                                       qint64& runId)
{
    runId = 0;
    TRunsDataArray candidates;
    if (!readCandidates(run, candidates))
        return false;
    for (const auto& candidate : candidates) {
        if (!haveSameTimes(run, *candidate, evidence.origin))
            continue;
        if (!database.getRun(*candidate))
            return false;
        if (isSameRun(run, *candidate, evidence)) {
            runId = candidate->ID;
            return true;
        }
    }
    return true;
}

bool TStoredTwinFinder::readCandidates(const TRunInformation& run, TRunsDataArray& candidates)
{
    const auto [from, to] = protocolMinute(run.PROCESS_START);
    return database.queryInstrumentRuns(run.INSTRUMENT_ID, from, to, candidates);
}

bool TStoredTwinFinder::isSameRun(const TRunInformation& run, const TRunInformation& stored,
                                  const TRunTwinEvidence& evidence)
{
    return haveSameReferences(run, stored) && haveSameBags(run, stored) &&
           haveSameEvents(run, stored, evidence.origin) && haveSameSamples(stored, evidence);
}

// A protocol's start is its minute, which every candidate shares.
bool TStoredTwinFinder::haveSameTimes(const TRunInformation& run, const TRunInformation& stored,
                                      TRunOrigin origin) const
{
    if (origin == TRunOrigin::Protocol)
        return true;
    return isSameStoredTime(run.PROCESS_START, stored.PROCESS_START) &&
           agreeWhereBothHold(run.RUN_START, stored.RUN_START) &&
           agreeWhereBothHold(run.RUN_END, stored.RUN_END) &&
           agreeWhereBothHold(run.PROCESS_END, stored.PROCESS_END) && run.FINAL_STATE == stored.FINAL_STATE;
}

bool TStoredTwinFinder::haveSameReferences(const TRunInformation& run, const TRunInformation& stored)
{
    return isSameReference(run.PRODUCT_ID, stored.PRODUCT_ID, &TRunRecordLookup::getProduct) &&
           isSameReference(run.LOAD_USER_ID, stored.LOAD_USER_ID, &TRunRecordLookup::getUser) &&
           isSameReference(run.UNLOAD_USER_ID, stored.UNLOAD_USER_ID, &TRunRecordLookup::getUser) &&
           isSameReference(run.RUN_RESULT_ID, stored.RUN_RESULT_ID, &TRunRecordLookup::getRunResult);
}

// In any order: a centrifuge that offers a run again may list its bags differently.
bool TStoredTwinFinder::haveSameBags(const TRunInformation& run, const TRunInformation& stored)
{
    return pairUp(run, stored, &TRunInformation::getBagCount, &TRunInformation::getBag, true,
                  [&](const TBagInformation& bag, const TBagInformation& storedBag) {
                      return isSameText(bag.BARCODE, storedBag.BARCODE) &&
                             isSameReference(bag.BAG_RESULT_ID, storedBag.BAG_RESULT_ID,
                                             &TRunRecordLookup::getBagResult);
                  });
}

// A device's run gets the reviews of its checks only after this question, so the stored
// run may hold more of them.
bool TStoredTwinFinder::haveSameEvents(const TRunInformation& run, const TRunInformation& stored,
                                       TRunOrigin origin) const
{
    const bool fromDevice = origin == TRunOrigin::Device;
    return pairUp(run, stored, &TRunInformation::getRunErrorCount, &TRunInformation::getRunError, true,
                  [&](const TRunErrorInformation& error, const TRunErrorInformation& storedError) {
                      return error.ERROR_CODE == storedError.ERROR_CODE &&
                             (!fromDevice || error.ERROR_VALUE == storedError.ERROR_VALUE) &&
                             haveSameEventTime(error.ERROR_TIME, run, storedError.ERROR_TIME, stored, origin);
                  }) &&
           pairUp(run, stored, &TRunInformation::getRunReviewCount, &TRunInformation::getRunReview,
                  !fromDevice,
                  [&](const TRunReviewInformation& review, const TRunReviewInformation& storedReview) {
                      return review.REVIEW_CODE == storedReview.REVIEW_CODE &&
                             review.REVIEW_VALUE == storedReview.REVIEW_VALUE &&
                             haveSameEventTime(review.REVIEW_TIME, run, storedReview.REVIEW_TIME, stored,
                                               origin);
                  });
}

// A protocol holds an event's time either as its offset from the process start (of which it
// keeps only the minute) or as the time of day; an event before the start has offset 0.  A
// time of day holds no date: one before the start's minute is read as the next day's.
bool TStoredTwinFinder::haveSameEventTime(TDateTime time, const TRunInformation& run, TDateTime storedTime,
                                          const TRunInformation& stored, TRunOrigin origin) const
{
    if (origin == TRunOrigin::Device)
        return isSameStoredTime(time, storedTime);
    const TDateTime apart = time - storedTime;
    const TDateTime storedOffset = std::max(0.0, storedTime - stored.PROCESS_START);
    return std::abs(apart - std::round(apart)) <= protocolTolerance ||
           std::abs(time - run.PROCESS_START - storedOffset) <= protocolTolerance;
}

// A protocol carries the actual values only under some settings, and a value file may be
// gone: a side without them says nothing against the run.
bool TStoredTwinFinder::haveSameSamples(const TRunInformation& stored, const TRunTwinEvidence& evidence)
{
    const QString path =
        TActualValueFile(evidence.runDataDirectory).getPath(stored.PROCESS_START, stored.LOGFILE);
    TActualValueSamples storedSamples;
    if (evidence.samples.empty() || path.isEmpty() || !TActualValueFile::read(path, storedSamples))
        return true;
    return std::equal(evidence.samples.begin(), evidence.samples.end(), storedSamples.begin(),
                      storedSamples.end(), isSameSample);
}

template <class TRecord>
bool TStoredTwinFinder::isSameReference(qint64 id, qint64 storedId,
                                        bool (TRunRecordLookup::*read)(qint64, TRecord&))
{
    if (id == storedId)
        return true;
    TRecord record;
    TRecord storedRecord;
    return id != 0 && storedId != 0 && (records.*read)(id, record) &&
           (records.*read)(storedId, storedRecord) && isSameText(record.BARCODE, storedRecord.BARCODE);
}
