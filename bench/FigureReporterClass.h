#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One figure that a benchmark program prints with its verdict: the time of one benchmark
// over the time of another, or a counter of one benchmark.  Benchmarks are named as the
// table shows them without the run options ("BM_ReadOurs/200000").
struct TBenchFigure
{
    std::string label;
    std::string benchmark;
    // The benchmark whose time divides the first one's; empty for a counter.
    std::string denominator;
    // The counter of `benchmark` that is the figure; empty for a ratio.
    std::string counter;
    // The figure must not exceed it; a figure without one is only shown.
    std::optional<double> limit;
    // Multiplies a ratio of times, so that costs per unit of work compare.
    double scale = 1;
};

TBenchFigure ratioFigure(std::string label, std::string numerator, std::string denominator, double limit,
                         double scale = 1);
TBenchFigure counterFigure(std::string label, std::string benchmark, std::string counter,
                           std::optional<double> limit);

// The console table, then every figure with its verdict.  With repetitions on, each
// benchmark's median is taken: the other aggregates (the coefficient of variation above
// all) are no times.  A figure fails whose benchmark ended in an error, in any repetition,
// or is not registered at all (a misspelt name); one whose registered benchmark a filter
// left out is not run.  Where the environment names a file in QUORLANE_BENCH_FIGURES, every
// figure is added to it as a line of tab-separated fields (program, figure, value, limit,
// verdict) for scripts/bench.sh's summary.
class TFigureReporter : public benchmark::ConsoleReporter
{
public:
    // `registered` holds every benchmark of the program as figures name them, whether the
    // filter selected it or not.
    TFigureReporter(std::string programName, std::vector<TBenchFigure> printed,
                    std::set<std::string> registered);

    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

    // Whether no figure failed and every figure with a limit holds it.
    bool allHeld() const { return held; }

private:
    struct TMeasured
    {
        // Seconds of the time the benchmark is measured by (real time with UseRealTime,
        // else CPU time), and its counters.
        double seconds = 0;
        std::map<std::string, double> counters;
    };

    void report(const TBenchFigure& figure);
    // The median where repetitions gave one, else the last run; nothing when none ran.
    const TMeasured* measured(const std::string& name, bool& median) const;

    std::string program;
    std::vector<TBenchFigure> figures;
    std::set<std::string> registeredNames;
    std::map<std::string, TMeasured> medians;
    std::map<std::string, TMeasured> singles;
    std::map<std::string, std::string> errors;
    bool held = true;
};

// The whole body of a benchmark program's main that prints figures: five interleaved
// repetitions unless the command line asks for others; 1 when a figure missed its limit
// or failed.
int runBenchmarksWithFigures(int argc, char** argv, std::vector<TBenchFigure> figures);
