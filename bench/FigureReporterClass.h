#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One printed ratio: the time of one benchmark over the time of another, both named as
// the table shows them without the run options ("BM_ReadOurs/200000").
struct TBenchRatio
{
    std::string label;
    std::string numerator;
    std::string denominator;
    // The ratio must not exceed it.
    double target;
    // Multiplies the ratio of times, so that costs per unit of work compare.
    double scale = 1;
};

// The console table, then every ratio.  With repetitions on, each benchmark's median is
// taken: the other aggregates (the coefficient of variation above all) are no times.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit TRatioReporter(std::vector<TBenchRatio> printed) : ratios(std::move(printed)) {}

    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    void printRatio(const TBenchRatio& ratio) const;

    std::vector<TBenchRatio> ratios;
    // Seconds of the time each benchmark is measured by (real time with UseRealTime, else
    // CPU time): the median where repetitions gave one, else the last run.
    std::map<std::string, double> medians;
    std::map<std::string, double> singles;
};

// The whole body of a benchmark program's main that prints ratios; five interleaved
// repetitions unless the command line asks for others.
int runBenchmarksWithRatios(int argc, char** argv, std::vector<TBenchRatio> ratios);
