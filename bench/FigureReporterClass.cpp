#include "FigureReporterClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <utility>

namespace {

std::string nameWithArguments(const benchmark::BenchmarkReporter::Run& run)
{
    const benchmark::BenchmarkName& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// Enough digits for ratios near 1 and for small shares of a grid alike.
std::string formatted(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(value) >= 1 ? "%.2f" : "%.3g", value);
    return text;
}

std::string baseName(const char* path)
{
    const std::string whole(path);
    const auto slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

// Every benchmark the program registered, as figures name them: the function and its
// arguments, without the run options the library lists after them
// ("BM_ReadStoredRun/1000/min_time:0.200/repeats:15/real_time" is "BM_ReadStoredRun/1000").
std::set<std::string> registeredBenchmarks(char* programPath)
{
    // Asked on its command line, the library lists the benchmarks instead of running them;
    // the run's own command line, parsed afterwards, switches that off again.
    static char listOnly[] = "--benchmark_list_tests=true";
    char* arguments[] = {programPath, listOnly};
    int count = 2;
    benchmark::Initialize(&count, arguments);
    std::ostringstream listed;
    benchmark::ConsoleReporter lister;
    lister.SetOutputStream(&listed);
    lister.SetErrorStream(&listed);
    benchmark::RunSpecifiedBenchmarks(&lister, ".");

    static const std::regex runOption("/(min_time:|min_warmup_time:|iterations:|repeats:|threads:)[^/]*$|/"
                                      "(real_time|manual_time|process_time)$");
    std::set<std::string> names;
    std::istringstream lines(listed.str());
    for (std::string name; std::getline(lines, name);) {
        for (std::smatch option; std::regex_search(name, option, runOption);)
            name.erase(std::size_t(option.position(0)));
        names.insert(name);
    }
    return names;
}

} // namespace

TBenchFigure ratioFigure(std::string label, std::string numerator, std::string denominator, double limit,
                         double scale)
{
    return {std::move(label), std::move(numerator), std::move(denominator), {}, limit, scale};
}

TBenchFigure counterFigure(std::string label, std::string benchmark, std::string counter,
                           std::optional<double> limit)
{
    return {std::move(label), std::move(benchmark), {}, std::move(counter), limit, 1};
}

TFigureReporter::TFigureReporter(std::string programName, std::vector<TBenchFigure> printed,
                                 std::set<std::string> registered)
    : program(std::move(programName)), figures(std::move(printed)), registeredNames(std::move(registered))
{}

void TFigureReporter::ReportRuns(const std::vector<Run>& reports)
{
    // The library computes aggregates from the repetitions that succeeded and hands them
    // over after these; the table shows those aggregates, but never hides a failed one.
    const auto succeeded = std::count_if(reports.begin(), reports.end(), [](const Run& run) {
        return run.run_type == Run::RT_Iteration && run.repetitions > 1 && !run.error_occurred;
    });
    std::vector<Run> shown;
    for (const Run& run : reports) {
        if (run.error_occurred || run.run_type != Run::RT_Iteration || succeeded < 2)
            shown.push_back(run);
        const std::string name = nameWithArguments(run);
        if (run.error_occurred) {
            errors[name] = run.error_message;
            continue;
        }
        // Real time where the benchmark asks for it (waiting for the disk counts), else
        // CPU time, which other programs on a busy machine do not stretch.  The time type
        // ends in the clock the times were taken by ("process_time/real_time").
        const std::string& timeType = run.run_name.time_type;
        const bool realTime = timeType.ends_with("real_time") || timeType.ends_with("manual_time");
        const double time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        TMeasured measured{time / benchmark::GetTimeUnitMultiplier(run.time_unit), {}};
        for (const auto& [counter, value] : run.counters)
            measured.counters[counter] = value.value;
        if (run.run_type == Run::RT_Iteration)
            singles[name] = std::move(measured);
        else if (run.aggregate_name == "median")
            medians[name] = std::move(measured);
    }
    if (!shown.empty())
        ConsoleReporter::ReportRuns(shown);
}

void TFigureReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const TBenchFigure& figure : figures)
        report(figure);
    std::fflush(stdout);
}

const TFigureReporter::TMeasured* TFigureReporter::measured(const std::string& name, bool& median) const
{
    const auto found = medians.find(name);
    median = found != medians.end();
    if (median)
        return &found->second;
    const auto single = singles.find(name);
    return single != singles.end() ? &single->second : nullptr;
}

void TFigureReporter::report(const TBenchFigure& figure)
{
    std::vector<std::string> parts{figure.benchmark};
    if (!figure.denominator.empty())
        parts.push_back(figure.denominator);
    bool allMedians = true;
    std::vector<const TMeasured*> found;
    std::string failure;
    bool missing = false;
    for (const std::string& name : parts) {
        bool median = false;
        const TMeasured* one = measured(name, median);
        allMedians = allMedians && median;
        found.push_back(one);
        if (const auto error = errors.find(name); error != errors.end())
            failure = name + ": " + error->second;
        else if (!one && !registeredNames.contains(name))
            failure = name + ": no such benchmark";
        else if (!one)
            missing = true;
    }

    std::optional<double> value;
    if (failure.empty() && !missing) {
        if (figure.denominator.empty()) {
            const auto counter = found[0]->counters.find(figure.counter);
            if (counter != found[0]->counters.end())
                value = counter->second;
            else
                failure = figure.benchmark + " has no counter " + figure.counter;
        } else if (found[1]->seconds > 0) {
            value = found[0]->seconds / found[1]->seconds * figure.scale;
        } else {
            failure = figure.denominator + " took no time";
        }
    }

    std::string verdict;
    if (!failure.empty())
        verdict = "FAILED";
    else if (!value)
        verdict = "not run";
    else if (!figure.limit)
        verdict = "shown";
    else
        verdict = *value <= *figure.limit ? "holds" : "MISSED";
    if (verdict == "FAILED" || verdict == "MISSED")
        held = false;

    const std::string limit = figure.limit ? "at most " + formatted(*figure.limit) : "-";
    if (!failure.empty())
        std::printf("%s: not measured (%s): %s\n", figure.label.c_str(), failure.c_str(), verdict.c_str());
    else if (!value)
        std::printf("%s: not run\n", figure.label.c_str());
    else if (figure.limit)
        std::printf("%s = %s (%s; limit %s: %s)\n", figure.label.c_str(), formatted(*value).c_str(),
                    allMedians ? "medians" : "single runs", limit.c_str(), verdict.c_str());
    else
        std::printf("%s = %s (%s)\n", figure.label.c_str(), formatted(*value).c_str(),
                    allMedians ? "medians" : "single runs");

    if (const char* summary = std::getenv("QUORLANE_BENCH_FIGURES"); summary && *summary) {
        if (std::FILE* file = std::fopen(summary, "a")) {
            std::fprintf(file, "%s\t%s\t%s\t%s\t%s\n", program.c_str(), figure.label.c_str(),
                         value ? formatted(*value).c_str() : "-", limit.c_str(), verdict.c_str());
            std::fclose(file);
        }
    }
}

int runBenchmarksWithFigures(int argc, char** argv, std::vector<TBenchFigure> figures)
{
    std::set<std::string> registered = registeredBenchmarks(argv[0]);
    // Repeated unless the command line says otherwise, so that the figures come from
    // medians, and interleaved, so that a machine growing busier during the run weighs on
    // both sides of a ratio alike.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char run[] = "--benchmark_list_tests=false";
    std::vector<char*> arguments{argv[0], run, repetitions, interleaving};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    TFigureReporter reporter(baseName(argv[0]), std::move(figures), std::move(registered));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.allHeld() ? 0 : 1;
}
