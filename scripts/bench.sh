#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all (or the ones named), then prints one
# table of every figure with its limit and verdict.  Exits non-zero when a figure missed
# its limit or could not be measured, or when a program failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build-bench -DCMAKE_BUILD_TYPE=Release -DQUORLANE_TESTS=OFF -DQUORLANE_BENCH=ON
cd "$root/build-bench/bench"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
export QUORLANE_BENCH_FIGURES=$figures
failed=0
for b in ${@:-bench_*}; do
  echo "== $b"
  before=$(wc -l <"$figures")
  status=0
  ./"$b" --benchmark_counters_tabular=true || status=$?
  # A program that ended without its figures (a crash, say) still shows in the table.
  if [ "$status" -ne 0 ] && [ "$(wc -l <"$figures")" -eq "$before" ]; then
    printf '%s\t%s\t-\t-\tFAILED\n' "$b" "program ended with exit code $status" >>"$figures"
  fi
  [ "$status" -eq 0 ] || failed=1
done
echo
echo "== Summary"
awk -F'\t' '
  BEGIN { n = 0; w[1] = length("program"); w[2] = length("figure"); w[3] = length("value"); w[4] = length("limit") }
  { n++; for (i = 1; i <= 5; i++) { cell[n, i] = $i; if (i < 5 && length($i) > w[i]) w[i] = length($i) } }
  END {
    format = "%-" w[1] "s  %-" w[2] "s  %" w[3] "s  %-" w[4] "s  %s\n"
    printf format, "program", "figure", "value", "limit", "verdict"
    for (r = 1; r <= n; r++) printf format, cell[r, 1], cell[r, 2], cell[r, 3], cell[r, 4], cell[r, 5]
  }' "$figures"
if grep -q -P '\t(MISSED|FAILED)$' "$figures"; then
  failed=1
fi
exit "$failed"
