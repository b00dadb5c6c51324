#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all (or the ones named).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build-bench -DCMAKE_BUILD_TYPE=Release -DQUORLANE_TESTS=OFF -DQUORLANE_BENCH=ON
cd "$root/build-bench/bench"
for b in ${@:-bench_*}; do
  echo "== $b"
  ./"$b" --benchmark_counters_tabular=true
done
