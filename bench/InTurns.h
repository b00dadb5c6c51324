#pragma once

#include "ThreadCpuTime.h"

#include <benchmark/benchmark.h>
#include <cstdint>

// Our side and its baseline once each a turn, each going first every other turn, so that
// both meet the same spells of a busy machine, which two benchmarks of their own, each
// repeated in its own turns, do not.  The counter `ratio` is our CPU time over the
// baseline's.  Each side is given the turn's number and says whether it did its work (it
// may say why not with state.SkipWithError).  `prepare` runs off the clock before each
// side, for a side whose work changes what the next one would start from.
template <class TOurs, class TBaseline, class TPrepare>
void inTurns(benchmark::State& state, TOurs ours, TBaseline baseline, TPrepare prepare)
{
    double seconds[2] = {0, 0};
    std::int64_t turn = 0;
    for (auto _ : state) {
        bool done = true;
        for (const std::int64_t side : {turn % 2, 1 - turn % 2}) {
            done = done && prepare();
            const double start = threadCpuSeconds();
            done = done && (side == 0 ? ours(turn) : baseline(turn));
            seconds[side] += threadCpuSeconds() - start;
        }
        if (!done) {
            if (!state.error_occurred())
                state.SkipWithError("a side failed");
            break;
        }
        ++turn;
    }
    if (seconds[1] > 0)
        state.counters["ratio"] = seconds[0] / seconds[1];
}

template <class TOurs, class TBaseline>
void inTurns(benchmark::State& state, TOurs ours, TBaseline baseline)
{
    inTurns(state, ours, baseline, [] { return true; });
}
