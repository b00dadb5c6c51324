#pragma once

#include "comm/ActualValueFileClass.h"
#include "platform/DayCountDateTime.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class TRunManager;

// One sample as the graph draws it: the speed in rpm or RCF, as the file's first element
// decides.
struct TRunGraphSample
{
    TDateTime time = 0;
    qint32 speed = 0;
    qint32 temperature = 0;
};

// Where an axis runs and how many tick marks it shows (both ends included).
struct TAxisRange
{
    double minimum = 0;
    double maximum = 0;
    int tickCount = 0;

    bool operator==(const TAxisRange&) const = default;
};

// What the run information window shows of one stored run: the samples of its actual-value
// file, the axes they are drawn on and its reviews.  The run stays open in the run manager
// from openRun until releaseRun.
class TRunInformationManager
{
public:
    explicit TRunInformationManager(TRunManager& runs);

    // Releases a run still open first; false when the run cannot be read.
    bool openRun(qint64 runId);
    void releaseRun();
    qint64 getRunId() const { return runId; }

    // Reads the open run's actual-value file from its month's folder under the run-data
    // folder, skipping samples that cannot be drawn; true when at least one sample was
    // taken.
    bool openActualValueFile(const QString& runDataDirectory);
    const std::vector<TRunGraphSample>& getSamples() const { return samples; }
    // The speeds are RCF ("xg") rather than rpm ("Upm").
    bool isRcf() const { return rcf; }

    // The axes of the samples read; each needs at least one sample.
    TAxisRange timeAxis() const;
    TAxisRange speedAxis() const;
    TAxisRange temperatureAxis() const;
    // The time axis spans the next span of its table that holds the duration; the speed
    // axis a step of 250, 500, 1000, 1250 or 2000 times a power of ten; the temperature
    // axis a span of 10 to 500 with the values in its middle.
    static TAxisRange timeAxisFor(TDateTime first, TDateTime last);
    static TAxisRange speedAxisFor(qint64 highestSpeed);
    static TAxisRange temperatureAxisFor(qint64 lowest, qint64 highest);

    // One point per sample.
    QList<QPointF> speedPoints() const;
    // A step curve: each temperature holds until the next sample.
    QList<QPointF> temperaturePoints() const;

    // A curve reduced to what a graph of that many pixel columns across the range can show:
    // per column the first, lowest, highest and last point, in their order.  Drawing every
    // one of a long run's thousands of samples costs far more than it shows.
    static QList<QPointF> thinnedToColumns(const QList<QPointF>& points, double from, double to, int columns);

    int getReviewCount() const;
    TDateTime getReviewTime(int index) const;
    // "Zeit", "Fehler", "Beschreibung", "Abweichung" of the review, its time in the format.
    QStringList reviewTexts(int index, const QString& timeFormat) const;

private:
    TRunManager& runs;
    qint64 runId = 0;
    std::vector<TRunGraphSample> samples;
    bool rcf = false;
};
