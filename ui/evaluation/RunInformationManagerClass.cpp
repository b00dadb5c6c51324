/*
 * Loads one stored run through the run manager, reads its actual-value file into graph samples,
 * and turns those samples into chart points and axis ranges picked from tables of round spans.
 * openRun must succeed first: openActualValueFile and the review methods all use the runId it
 * stores, and releaseRun hands the run back. The range choice lives in static methods that take
 * bare numbers; the instance axis methods only feed them the sample extremes. Long curves are cut
 * down to at most four points per pixel column before drawing.
 */
#include "ui/evaluation/RunInformationManagerClass.h"

#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"

#include <algorithm>
#include <cmath>

namespace {

// One possible time-axis span and how many intervals its ticks divide it into. The table is
// ascending by minutes, and tickCount is intervals + 1.
struct TTimeSpan
{
    int minutes;
    int intervals;
};

// Example: a 7-minute run does not fit 1, 2, 4, 5 or 6 minutes, but fits 8. Its axis then runs 8
// minutes with 4 intervals, which gives 5 ticks 2 minutes apart.
constexpr TTimeSpan timeSpans[] = {
    {1, 4},   {2, 4},   {4, 4},   {5, 5},   {6, 3},   {8, 4},    {10, 5},   {15, 3},   {20, 4},   {25, 5},
    {30, 3},  {40, 4},  {50, 5},  {60, 3},  {80, 4},  {90, 3},   {100, 5},  {120, 4},  {150, 5},  {180, 3},
    {240, 4}, {270, 3}, {300, 5}, {360, 4}, {450, 5}, {480, 4},  {540, 3},  {600, 5},  {630, 3},  {720, 4},
    {750, 5}, {810, 3}, {840, 4}, {900, 5}, {960, 4}, {1050, 5}, {1080, 4}, {1200, 5}, {1350, 5}, {1500, 5},
};

// Beyond the table, whole multiples of its longest span, in five intervals of whole hours.
constexpr int longRunSpanMinutes = 300;
constexpr int longRunIntervals = 5;

// The spans are kept as days in single precision; a duration is compared with that value.
double spanDays(int minutes)
{
    // The same rounded value serves both the comparison and the axis end, so a duration that
    // passes the test never runs past the axis maximum.
    return double(float(minutes / 1440.0));
}

// Ascending. The last step equals the bound of speedAxisFor's reduce loop, so find_if always finds
// a step.
constexpr int speedSteps[] = {250, 500, 1000, 1250, 2000};
constexpr int temperatureSpans[] = {10, 20, 50, 100, 200, 500};

} // namespace

TRunInformationManager::TRunInformationManager(TRunManager& runManager) : runs(runManager) {}

bool TRunInformationManager::openRun(qint64 id)
{
    // Samples and the RCF flag are cleared even when loading fails; after a failure runId stays 0,
    // because releaseRun set it so.
    releaseRun();
    samples.clear();
    rcf = false;
    if (!runs.loadStoredRun(id))
        return false;
    runId = id;
    return true;
}

void TRunInformationManager::releaseRun()
{
    // runId 0 means no run is open, so a second call does nothing.
    if (runId != 0)
        runs.releaseRun(runId);
    runId = 0;
}

bool TRunInformationManager::openActualValueFile(const QString& runDataDirectory)
{
    samples.clear();
    rcf = false;
    const QString path = TActualValueFile(runDataDirectory)
                             .getPath(runs.getProcessStart(runId), runs.getActualValueFileName(runId));
    TActualValueSamples read;
    bool firstElementUsed = false;
    // With no open run, an empty path or a failed read, the method returns false with the samples
    // empty.
    if (runId == 0 || path.isEmpty() || !TActualValueFile::readUsable(path, read, firstElementUsed))
        return false;
    // Speeds count as RCF only when the file's first element was used and the first sample has an
    // RCF value. Each sample then takes its RCF where present, else its rpm.
    rcf = firstElementUsed && !read.empty() && read.front().rcf.has_value();
    samples.reserve(read.size());
    for (const TActualValueEntry& entry : read)
        samples.push_back(
            {entry.time, qint32(entry.rcf ? *entry.rcf : *entry.rpm), qint32(*entry.temperature)});
    return !samples.empty();
}

TAxisRange TRunInformationManager::timeAxis() const
{
    // Samples keep file order, so the duration is taken from the first sample's time to the last
    // sample's time.
    return timeAxisFor(samples.front().time, samples.back().time);
}

TAxisRange TRunInformationManager::speedAxis() const
{
    const auto highest = std::max_element(samples.begin(), samples.end(),
                                          [](const auto& a, const auto& b) { return a.speed < b.speed; });
    // The speed axis always starts at zero, so only the highest speed matters.
    return speedAxisFor(highest->speed);
}

TAxisRange TRunInformationManager::temperatureAxis() const
{
    const auto [lowest, highest] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const auto& a, const auto& b) { return a.temperature < b.temperature; });
    return temperatureAxisFor(lowest->temperature, highest->temperature);
}

TAxisRange TRunInformationManager::timeAxisFor(TDateTime first, TDateTime last)
{
    const double duration = last - first;
    for (const TTimeSpan& span : timeSpans) {
        if (spanDays(span.minutes) >= duration)
            return {first, first + spanDays(span.minutes), span.intervals + 1};
    }
    // Past the table's 1500 minutes. Example: 2000 minutes gives ceil(6.67) = 7 units of 300, so
    // 2100 minutes, with 6 ticks 420 minutes apart.
    const int minutes = int(std::ceil(duration * 1440 / longRunSpanMinutes)) * longRunSpanMinutes;
    return {first, first + minutes / 1440.0, longRunIntervals + 1};
}

TAxisRange TRunInformationManager::speedAxisFor(qint64 highestSpeed)
{
    qint64 highest = highestSpeed;
    qint64 scale = 1;
    // Adding 9 rounds up, so the scaled step still covers the speed. Examples: 4500 becomes 451
    // with scale 10, giving step 500 and an axis of 0 to 5000. 20001 becomes 2001 and then 201
    // with scale 100, giving 25000. 1800 stays and gives 2000.
    while (highest >= 2000) {
        highest = (highest + 9) / 10;
        scale *= 10;
    }
    const int step = *std::find_if(std::begin(speedSteps), std::end(speedSteps),
                                   [&](int candidate) { return candidate >= highest; });
    return {0, double(step * scale), 11};
}

TAxisRange TRunInformationManager::temperatureAxisFor(qint64 lowest, qint64 highest)
{
    const qint64 range = highest - lowest;
    const auto fitting = std::find_if(std::begin(temperatureSpans), std::end(temperatureSpans),
                                      [&](int candidate) { return candidate > range; });
    // Wider ranges than the table holds get the next multiple of its widest span.
    const qint64 span = fitting != std::end(temperatureSpans) ? *fitting : (range / 500 + 1) * 500;
    // The values sit centred in the span. Example: 18 to 43 is a range of 25, which takes span 50;
    // minimum = 18 - 25 / 2 = 6, so the axis runs from 6 to 56. Range 700 takes span 1000 and
    // starts 150 below the lowest value.
    const qint64 minimum = lowest - (span - range) / 2;
    return {double(minimum), double(minimum + span), 11};
}

QList<QPointF> TRunInformationManager::speedPoints() const
{
    QList<QPointF> points;
    points.reserve(qsizetype(samples.size()));
    for (const TRunGraphSample& sample : samples)
        points.append({sample.time, double(sample.speed)});
    return points;
}

QList<QPointF> TRunInformationManager::temperaturePoints() const
{
    QList<QPointF> points;
    points.reserve(qsizetype(samples.size() * 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        points.append({samples[i].time, double(samples[i].temperature)});
        // Adds the old temperature again at the next sample's time. Example: (t0, 20), (t1, 20),
        // (t2, 25) becomes (t0, 20), (t1, 20), (t2, 20), (t2, 25), which draws a vertical step at
        // t2.
        if (i + 1 < samples.size() && samples[i + 1].temperature != samples[i].temperature)
            points.append({samples[i + 1].time, double(samples[i].temperature)});
    }
    return points;
}

QList<QPointF> TRunInformationManager::thinnedToColumns(const QList<QPointF>& points, double from, double to,
                                                        int columns)
{
    // With at most four points per column on average, or an empty time range, the curve comes back
    // unchanged.
    if (points.size() <= 4 * qsizetype(columns) || to <= from)
        return points;
    QList<QPointF> thinned;
    thinned.reserve(4 * qsizetype(columns));
    const auto columnOf = [&](const QPointF& point) {
        // Points are expected in x order; each run of consecutive points in the same column is
        // reduced. A point at `to` falls into column `columns`, just past the last one.
        return qint64(std::floor((point.x() - from) / (to - from) * columns));
    };
    qsizetype first = 0;
    while (first < points.size()) {
        const qint64 column = columnOf(points[first]);
        qsizetype last = first;
        qsizetype lowest = first;
        qsizetype highest = first;
        while (last + 1 < points.size() && columnOf(points[last + 1]) == column) {
            ++last;
            if (points[last].y() < points[lowest].y())
                lowest = last;
            if (points[last].y() > points[highest].y())
                highest = last;
        }
        // first ≤ min ≤ max ≤ last, so comparing neighbours drops every repeated index. Example: y
        // values 5, 9, 2, 7, 3, 4 in one column keep 5, 9, 2, 4.
        const qsizetype kept[] = {first, std::min(lowest, highest), std::max(lowest, highest), last};
        for (qsizetype i = 0; i < 4; ++i) {
            if (i == 0 || kept[i] != kept[i - 1])
                thinned.append(points[kept[i]]);
        }
        first = last + 1;
    }
    return thinned;
}

int TRunInformationManager::getReviewCount() const
{
    return runs.getRunReviewCount(runId);
}

TDateTime TRunInformationManager::getReviewTime(int index) const
{
    TRunReviewInformation review;
    // 0 when the review cannot be read.
    return runs.getRunReview(index, review, runId) ? review.REVIEW_TIME : 0;
}

QStringList TRunInformationManager::reviewTexts(int index, const QString& timeFormat) const
{
    TRunReviewInformation review;
    // Returns an empty list when the review cannot be read; the caller then clears that row.
    if (!runs.getRunReview(index, review, runId))
        return {};
    QString text;
    RunReviewMessageHandler->getReviewText(review.REVIEW_CODE, text);
    QString deviation;
    // A value of 0 leaves the deviation column empty. The code is padded to two digits, so 7 gives
    // "F-07".
    if (review.REVIEW_VALUE != 0) {
        QString unit;
        RunReviewMessageHandler->getReviewUnit(review.REVIEW_CODE, unit);
        deviation = QString::number(review.REVIEW_VALUE) + u' ' + unit;
    }
    return {formatStoredDateTime(timeFormat, review.REVIEW_TIME),
            QStringLiteral("F-%1").arg(review.REVIEW_CODE, 2, 10, QLatin1Char('0')), text, deviation};
}
