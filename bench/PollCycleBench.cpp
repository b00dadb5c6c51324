// The CPU time of one fieldbus poll cycle over 30 bus addresses against a simulated
// interface program that answers at once, next to the bare cost of carrying as many
// answers through the event loop.  A cycle must stay under 1% of its 2000 ms grid: the
// counter cycleCpuPercent is that share.
#include "QtBenchmarkMain.h"
#include "ThreadCpuTime.h"
#include "tests/support/SimulatedFieldbus.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int addressCount = 30;
constexpr double gridSeconds = TFieldbusPollCycle::cycleIntervalMs / 1000.0;
// Every device is asked for its status, its text input and its changed speed page.
constexpr int telegramsPerCycle = 3 * addressCount;

std::unique_ptr<TSimulatedFieldbus> busyBus()
{
    auto f = std::make_unique<TSimulatedFieldbus>();
    std::vector<int> addresses;
    for (int address = 1; address <= addressCount; ++address)
        addresses.push_back(address);
    f->startWith(addresses, 3); // a step polled in every cycle
    for (auto& [address, centrifuge] : f->bus.centrifuges)
        centrifuge.changedActualValues = 0x0004;
    return f;
}

void BM_PollCycle(benchmark::State& state)
{
    const auto f = busyBus();
    if (!f->intervalTimer.isActive()) {
        state.SkipWithError("the bus did not start");
        return;
    }
    std::size_t telegrams = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        f->runPollCycle();
        cpu += threadCpuSeconds() - before;
        telegrams = f->bus.sent.size();
        f->forgetHistory();
    }
    state.counters["telegrams"] = double(telegrams);
    state.counters["cycleCpuPercent"] = cpu / double(state.iterations()) / gridSeconds * 100;
}
BENCHMARK(BM_PollCycle)->Unit(benchmark::kMicrosecond);

// The baseline: the same number of answers, each handed to the next through the event
// loop, with nothing done on them.
void BM_EventLoopOnly(benchmark::State& state)
{
    QObject context;
    int left = 0;
    std::function<void()> next = [&] {
        if (--left > 0)
            QTimer::singleShot(0, &context, next);
    };
    for (auto _ : state) {
        left = telegramsPerCycle;
        QTimer::singleShot(0, &context, next);
        while (left > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["telegrams"] = telegramsPerCycle;
}
BENCHMARK(BM_EventLoopOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv,
                           {counterFigure("poll cycle of 30 devices: CPU share of the 2000 ms grid (%)",
                                          "BM_PollCycle", "cycleCpuPercent", 1.0)});
}
