// The axes of the printed run graph: the first table row strictly above the data wins.
#include "ui/evaluation/ReportAxisScaleClass.h"

#include <gtest/gtest.h>

namespace {

// One expected axis: the scale is computed when the case list is built, and the integers are the
// lower and upper bounds, the major and minor tick counts and the step that it must report.
struct AxisCase
{
    const char* name;
    TReportAxisScale scale;
    int lower, upper, majors, minors, step;
};

// Each field is checked with EXPECT, so every case runs even after one fails, and SCOPED_TRACE
// puts the case's name on every failure.
void expectAxes(std::initializer_list<AxisCase> cases)
{
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.scale.lower, c.lower);
        EXPECT_EQ(c.scale.upper, c.upper);
        EXPECT_EQ(c.scale.majors, c.majors);
        EXPECT_EQ(c.scale.minors, c.minors);
        EXPECT_EQ(c.scale.step(), c.step);
    }
}

TEST(ReportAxisScale, TimeAxesRoundTheRunUpToTheNextRowAndBeyondTheTableBy40Hours)
{
    // The run is rounded up to the first row whose maximum lies strictly above it: 1000 s gives 0
    // to 1080 in 6 steps of 180, while exactly 1080 moves on to 1200. From 288000 s on, the upper
    // end is 144000 s (40 hours) past the run: 288000 gives 432000, and 432000 gives 576000.
    expectAxes({
        {"1000 s", TReportAxisScale::forTime(1000), 0, 1080, 6, 3, 180},
        {"exactly a row's maximum", TReportAxisScale::forTime(1080), 0, 1200, 5, 4, 240},
        {"a fraction of a second counts", TReportAxisScale::forTime(1079.2), 0, 1200, 5, 4, 240},
        {"one sample at 0", TReportAxisScale::forTime(0), 0, 5, 5, 1, 1},
        {"the table's last row", TReportAxisScale::forTime(287999), 0, 288000, 8, 5, 36000},
        {"exactly the last row", TReportAxisScale::forTime(288000), 0, 432000, 8, 1, 54000},
        {"300000 s", TReportAxisScale::forTime(300000), 0, 432000, 8, 1, 54000},
        {"exactly one step more", TReportAxisScale::forTime(432000), 0, 576000, 8, 1, 72000},
    });
}

TEST(ReportAxisScale, SpeedAxesLeaveFiveAboveTheLargestSpeed)
{
    // Five is added before the table is searched: 3995 + 5 = 4000 fits the 4500 row, but 4495 + 5
    // = 4500 is not below 4500 and takes the 5000 row.
    expectAxes({
        {"3995 rpm", TReportAxisScale::forSpeed(3995), 0, 4500, 6, 3, 750},
        {"4495 rpm is not below 4500", TReportAxisScale::forSpeed(4495), 0, 5000, 5, 5, 1000},
        {"no speeds", TReportAxisScale::forSpeed(std::nullopt), 0, 25, 5, 5, 5},
        {"beyond the table", TReportAxisScale::forSpeed(200000), 0, 150000, 6, 5, 25000},
    });
}

TEST(ReportAxisScale, TemperatureAxesCentreTheRange)
{
    // The range is centred: 4 to 22 has its middle at 13 and becomes 13 ± 12 = 1 to 25; for -7 to
    // -4 the middle -5.5 becomes -5, giving -10 to 0.
    expectAxes({
        {"4 to 22", TReportAxisScale::forTemperature(4, 22), 1, 25, 6, 4, 4},
        {"one temperature", TReportAxisScale::forTemperature(20, 20), 15, 25, 10, 1, 1},
        {"below zero truncates toward zero", TReportAxisScale::forTemperature(-7, -4), -10, 0, 10, 1, 1},
        {"beyond the table", TReportAxisScale::forTemperature(-50, 60), -45, 55, 5, 20, 20},
    });
}

} // namespace
