#include "RatioReporterClass.h"

#include <cstdio>

namespace {

std::string nameWithArguments(const benchmark::BenchmarkReporter::Run& run)
{
    const benchmark::BenchmarkName& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

} // namespace

void TRatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        if (run.error_occurred)
            continue;
        // Real time where the benchmark asks for it (waiting for the disk counts), else
        // CPU time, which other programs on a busy machine do not stretch.
        const bool realTime = !run.run_name.time_type.empty();
        const double time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        const double seconds = time / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Iteration)
            singles[nameWithArguments(run)] = seconds;
        else if (run.aggregate_name == "median")
            medians[nameWithArguments(run)] = seconds;
    }
    ConsoleReporter::ReportRuns(reports);
}

void TRatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const TBenchRatio& ratio : ratios)
        printRatio(ratio);
    std::fflush(stdout);
}

void TRatioReporter::printRatio(const TBenchRatio& ratio) const
{
    const auto timeOf = [this](const std::string& name, bool& median) {
        const auto found = medians.find(name);
        median = found != medians.end();
        if (median)
            return found->second;
        const auto single = singles.find(name);
        return single != singles.end() ? single->second : 0.0;
    };
    bool numeratorMedian = false;
    bool denominatorMedian = false;
    const double numerator = timeOf(ratio.numerator, numeratorMedian);
    const double denominator = timeOf(ratio.denominator, denominatorMedian);
    // A pair left out by a filter or ended by an error has nothing to print.
    if (numerator <= 0 || denominator <= 0)
        return;
    const double value = numerator / denominator * ratio.scale;
    std::printf("%s = %.2f (%s; target at most %.1f: %s)\n", ratio.label.c_str(), value,
                numeratorMedian && denominatorMedian ? "medians" : "single runs", ratio.target,
                value <= ratio.target ? "holds" : "MISSED");
}

int runBenchmarksWithRatios(int argc, char** argv, std::vector<TBenchRatio> ratios)
{
    // Repeated unless the command line says otherwise, so that the ratios come from
    // medians, and interleaved, so that a machine growing busier during the run weighs on
    // both sides of a ratio alike.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    std::vector<char*> arguments{argv[0], repetitions, interleaving, aggregatesOnly};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    TRatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
