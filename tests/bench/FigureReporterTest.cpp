#include "bench/FigureReporterClass.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

void BM_Counted(benchmark::State& state)
{
    for (auto _ : state) {
    }
    state.counters["share"] = double(state.range(0));
}
BENCHMARK(BM_Counted)->Arg(1)->Iterations(1)->UseRealTime();

void BM_Other(benchmark::State& state)
{
    for (auto _ : state) {
    }
    state.counters["share"] = 1;
}
BENCHMARK(BM_Other)->Iterations(1);

void BM_Broken(benchmark::State& state)
{
    state.SkipWithError("broken");
    for (auto _ : state) {
    }
}
BENCHMARK(BM_Broken)->Iterations(1);

// Fails one repetition in five, so that the aggregates come from the other four.
void BM_OnceBroken(benchmark::State& state)
{
    static int calls = 0;
    if (++calls % 5 == 2)
        state.SkipWithError("broken once");
    for (auto _ : state) {
    }
    state.counters["share"] = 1;
}
BENCHMARK(BM_OnceBroken)->Iterations(1);

// Waits without work: a few milliseconds of real time, hardly any of CPU time.
void BM_Waiting(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
BENCHMARK(BM_Waiting)->Arg(1)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Waiting)->Arg(2)->Iterations(1)->UseRealTime();

struct TOutcome
{
    std::string verdict;
    int exitCode = -1;
};

// The program run with one figure under a filter: the verdict of the figure's summary line,
// and the exit code.
TOutcome runWithFigure(const TBenchFigure& figure, const std::string& filter)
{
    // In the program's private folder, so that two runs of the test never share the file.
    static const QTemporaryDir folder;
    const std::string summary = folder.filePath(QStringLiteral("figures.tsv")).toStdString();
    std::remove(summary.c_str());
    setenv("QUORLANE_BENCH_FIGURES", summary.c_str(), 1);
    char program[] = "bench_Figures";
    std::string filterArgument = "--benchmark_filter=" + filter;
    std::vector<char*> arguments{program, filterArgument.data()};
    TOutcome outcome;
    outcome.exitCode = runBenchmarksWithFigures(int(arguments.size()), arguments.data(), {figure});
    std::ifstream lines(summary);
    std::string line;
    std::getline(lines, line);
    outcome.verdict = line.substr(line.rfind('\t') + 1);
    unsetenv("QUORLANE_BENCH_FIGURES");
    return outcome;
}

TEST(FigureReporter, FailsAFigureWhoseBenchmarkDidNotRunUnlessFilteredOut)
{
    struct Case
    {
        TBenchFigure figure;
        const char* filter;
        const char* verdict;
        int exitCode;
    };
    const auto share = [](const char* name, const char* benchmark, std::optional<double> limit) {
        return counterFigure(name, benchmark, "share", limit);
    };
    const Case cases[] = {
        {share("measured", "BM_Counted/1", 2), "all", "holds", 0},
        {share("over its limit", "BM_Counted/1", 0.5), "all", "MISSED", 1},
        {share("misspelt", "BM_Countd/1", 2), "all", "FAILED", 1},
        {share("misspelt, others filtered", "BM_Countd/1", 2), "BM_Other", "FAILED", 1},
        {share("without its argument", "BM_Counted", 2), "all", "FAILED", 1},
        {share("misspelt, without a limit", "BM_Countd/1", std::nullopt), "all", "FAILED", 1},
        {share("without a limit", "BM_Counted/1", std::nullopt), "all", "shown", 0},
        {share("filtered out", "BM_Counted/1", 2), "BM_Other", "not run", 0},
        {share("ended in an error", "BM_Broken", 2), "all", "FAILED", 1},
        {share("one repetition in error", "BM_OnceBroken", 2), "BM_OnceBroken", "FAILED", 1},
        // Measured by process CPU time, the wait hardly counts against the same wait by
        // real time.
        {ratioFigure("by the clock asked for", "BM_Waiting/1", "BM_Waiting/2", 0.5), "BM_Waiting", "holds",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure.label);
        const TOutcome outcome = runWithFigure(c.figure, c.filter);
        EXPECT_EQ(outcome.verdict, c.verdict);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
    }
}

} // namespace
