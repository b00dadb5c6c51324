#pragma once

#include <optional>

// One axis of the printed run graph: its range, its major intervals with the minor
// intervals each holds, and the value between two labels.  The tables behind the three
// scales pick round label steps, so that a run's axis never has to be read off odd values.
struct TReportAxisScale
{
    int lower = 0;
    int upper = 0;
    int majors = 1;
    int minors = 1;

    int span() const { return upper - lower; }
    int step() const { return span() / majors; }

    // Seconds from 0 past the last sample's time.
    static TReportAxisScale forTime(double lastSampleSeconds);
    // From 0 past the largest speed; without speeds the smallest axis.
    static TReportAxisScale forSpeed(std::optional<int> largestSpeed);
    // A span around the temperatures, with them in its middle.
    static TReportAxisScale forTemperature(int lowest, int highest);
};
