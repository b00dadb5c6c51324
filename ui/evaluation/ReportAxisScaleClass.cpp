/*
 * Picks printed-graph axis scales from three fixed tables. Each row gives an axis span, its number
 * of major intervals and the minor intervals within each major, and the first row whose span
 * exceeds the asked value wins. Time axes start at 0 and grow past the table in fixed steps, speed
 * axes start at 0 with a margin of 5 above the largest speed, and temperature axes are centred on
 * the measured range.
 */
#include "ui/evaluation/ReportAxisScaleClass.h"

#include <array>
#include <cmath>

namespace {

// maximum is the axis span and majors the labelled intervals within it, so the label step is
// maximum / majors; for example {90, 6, 3} puts a label every 15.
struct TScaleRow
{
    int maximum;
    int majors;
    int minors;
};

// Time axes up to 80 hours; longer runs continue in steps of 40 hours.
constexpr std::array<TScaleRow, 84> timeRows{{
    {5, 5, 1},        {6, 6, 1},        {7, 7, 1},        {8, 8, 1},        {10, 5, 2},
    {12, 6, 2},       {14, 7, 2},       {16, 8, 2},       {25, 5, 5},       {30, 6, 5},
    {35, 7, 5},       {40, 8, 5},       {50, 5, 2},       {60, 6, 2},       {70, 7, 2},
    {75, 5, 3},       {80, 8, 2},       {90, 6, 3},       {105, 7, 3},      {120, 8, 3},
    {150, 5, 3},      {180, 6, 3},      {210, 7, 3},      {240, 8, 3},      {300, 5, 4},
    {360, 6, 4},      {420, 7, 4},      {480, 8, 4},      {600, 5, 2},      {720, 6, 2},
    {840, 7, 2},      {900, 5, 3},      {960, 8, 2},      {1080, 6, 3},     {1200, 5, 4},
    {1260, 7, 3},     {1440, 8, 3},     {1500, 5, 5},     {1680, 7, 4},     {1800, 6, 5},
    {1920, 8, 4},     {2100, 7, 5},     {2400, 8, 5},     {3000, 5, 2},     {3600, 6, 2},
    {4200, 7, 2},     {4500, 5, 3},     {4800, 8, 2},     {5400, 6, 3},     {6000, 5, 4},
    {6300, 7, 3},     {7200, 8, 3},     {8400, 7, 4},     {9000, 5, 3},     {9600, 8, 4},
    {10800, 6, 3},    {12600, 7, 3},    {13500, 5, 3},    {14400, 8, 3},    {16200, 6, 3},
    {18000, 5, 4},    {18900, 7, 3},    {21600, 6, 4},    {25200, 7, 4},    {28800, 8, 4},
    {36000, 5, 4},    {43200, 6, 4},    {50400, 7, 4},    {54000, 5, 3},    {57600, 8, 4},
    {64800, 6, 3},    {72000, 5, 4},    {75600, 7, 3},    {86400, 8, 3},    {90000, 5, 5},
    {100800, 7, 4},   {108000, 6, 5},   {115200, 8, 4},   {126000, 7, 5},   {144000, 8, 5},
    {172800, 6, 4},   {201600, 7, 4},   {230400, 8, 4},   {288000, 8, 5},
}};
constexpr int longRunStep = 144000;

constexpr std::array<TScaleRow, 71> speedRows{{
    {25, 5, 5},       {50, 5, 2},       {75, 5, 3},       {100, 5, 4},      {125, 5, 5},
    {150, 6, 5},      {175, 7, 5},      {250, 5, 2},      {300, 6, 2},      {350, 7, 2},
    {375, 5, 3},      {450, 6, 3},      {500, 5, 4},      {525, 7, 3},      {600, 6, 4},
    {625, 5, 5},      {700, 7, 2},      {750, 5, 3},      {900, 6, 3},      {1000, 5, 4},
    {1200, 6, 4},     {1400, 7, 2},     {1500, 5, 3},     {1800, 6, 3},     {2000, 5, 4},
    {2100, 7, 3},     {2400, 6, 4},     {2500, 5, 5},     {2800, 7, 4},     {3000, 6, 2},
    {3500, 7, 2},     {3750, 5, 3},     {4500, 6, 3},     {5000, 5, 5},     {5250, 7, 3},
    {6000, 6, 2},     {6250, 5, 5},     {7000, 7, 2},     {7500, 5, 3},     {9000, 6, 3},
    {10000, 5, 4},    {12000, 6, 4},    {14000, 7, 2},    {15000, 5, 3},    {18000, 6, 3},
    {20000, 5, 4},    {21000, 7, 3},    {24000, 6, 2},    {25000, 5, 5},    {28000, 7, 2},
    {30000, 5, 3},    {36000, 6, 3},    {40000, 5, 4},    {42000, 6, 7},    {45000, 5, 9},
    {48000, 6, 4},    {50000, 5, 5},    {54000, 6, 9},    {56000, 7, 4},    {60000, 6, 5},
    {63000, 7, 9},    {70000, 7, 5},    {72000, 6, 6},    {75000, 5, 3},    {84000, 7, 6},
    {90000, 6, 3},    {100000, 5, 4},   {105000, 7, 3},   {120000, 6, 4},   {140000, 7, 4},
    {150000, 6, 5},
}};

// Each row's minors are its span over its majors: the minor ticks fall on whole degrees.
constexpr std::array<TScaleRow, 30> temperatureRows{{
    {10, 10, 1}, {12, 12, 1}, {14, 7, 2},  {15, 5, 3},  {18, 6, 3},  {20, 5, 4},
    {21, 7, 3},  {24, 6, 4},  {25, 5, 5},  {28, 7, 4},  {30, 6, 5},  {35, 7, 5},
    {36, 6, 6},  {40, 5, 8},  {42, 7, 6},  {45, 5, 9},  {48, 6, 8},  {49, 7, 7},
    {50, 5, 10}, {54, 6, 9},  {56, 7, 8},  {60, 6, 10}, {63, 7, 9},  {66, 6, 11},
    {70, 7, 10}, {72, 6, 12}, {77, 7, 11}, {84, 7, 12}, {90, 6, 15}, {100, 5, 20},
}};

// The first row whose maximum is strictly greater than the value, or the last row.
template <std::size_t N>
const TScaleRow& firstRowAbove(const std::array<TScaleRow, N>& rows, long long value)
{
    // A linear scan; each table is in ascending order of maximum, so the first hit is the smallest
    // axis that reaches past the value.
    for (const TScaleRow& row : rows) {
        if (row.maximum > value)
            return row;
    }
    // A value at or past every maximum gets the largest row; forTime handles such values in its
    // own branch before calling this.
    return rows.back();
}

} // namespace

TReportAxisScale TReportAxisScale::forTime(double lastSampleSeconds)
{
    // Rounds the last sample up to whole seconds: 119.2 s counts as 120, and since the maximum
    // must be strictly greater, the row chosen is {150, 5, 3}.
    const long long duration = (long long)std::ceil(lastSampleSeconds);
    if (duration < timeRows.back().maximum) {
        const TScaleRow& row = firstRowAbove(timeRows, duration);
        return {0, row.maximum, row.majors, row.minors};
    }
    // Example: 300000 s gives (300000 - 288000) / 144000 + 1 = 1 step, an axis to 432000 with 8
    // majors of 54000; exactly 288000 also gives one step, so the maximum stays above the
    // duration.
    const long long steps = (duration - timeRows.back().maximum) / longRunStep + 1;
    return {0, int(timeRows.back().maximum + steps * longRunStep), 8, 1};
}

TReportAxisScale TReportAxisScale::forSpeed(std::optional<int> largestSpeed)
{
    // No speeds count as 0. The margin of 5 means the axis end lies above the top speed plus 5:
    // for 1995 the value is 2000, so the row is {2100, 7, 3} with labels every 300.
    const TScaleRow& row = firstRowAbove(speedRows, (long long)largestSpeed.value_or(0) + 5);
    return {0, row.maximum, row.majors, row.minors};
}

TReportAxisScale TReportAxisScale::forTemperature(int lowest, int highest)
{
    // Asks for a span more than 4 wider than the measured range, then centres it: 18 to 30 gives
    // 12 + 4 = 16, the row {18, 6, 3}, lower (18 + 30 - 18) / 2 = 15 and an axis from 15 to 33 in
    // steps of 3. An odd sum is truncated toward zero by the division.
    const TScaleRow& row = firstRowAbove(temperatureRows, (long long)highest - lowest + 4);
    const int lower = (lowest + highest - row.maximum) / 2;
    return {lower, lower + row.maximum, row.majors, row.minors};
}
