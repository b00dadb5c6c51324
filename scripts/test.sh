#!/usr/bin/env bash
# Installs what is missing, then builds and runs the test suite twice: with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-test/), and as scripts/run.sh builds the program
# people run, optimised with static libraries and no sanitizers (build-release/).  Faults
# that depend on the order of start-up or on where the allocator puts an object show in one
# build only.  Arguments go to both ctest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

# The end-to-end tests wait for programs that run in real time and use little of a
# processor: a few run beside one test per processor.  More of them at once make the
# started programs miss their answer times on a small machine.
run_tests() {
  local dir=$1
  shift
  cd "$root/$dir"
  local processors desktops
  processors=$(nproc)
  desktops=$((processors < 3 ? processors : 3))
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": [{"id": "0", "slots": %d}]}]}\n' \
    "$desktops" >desktops.json
  echo "== Tests in $dir"
  ctest --output-on-failure --parallel "$((processors + desktops))" --resource-spec-file desktops.json \
    --timeout 600 "$@"
}

# Line tables are all the sanitizers' reports and a debugger's backtrace need, and a fifth
# less to compile than full debug information; debugging with variables wants a tree of its
# own built with -g.  Both builds keep them: the optimised code is the same with any level.
# The end-to-end tests are built and run in the optimised build only: they wait in real time
# for the real programs, two builds' worth would double the longest part of a run on a small
# machine, and the optimised programs are the ones people start.  build-test configured with
# -DQUORLANE_E2E_TESTS=ON and `ctest -L e2e` there runs them sanitized.
build_sanitized() {
  "$root/scripts/build.sh" build-test -DCMAKE_BUILD_TYPE=Debug -DQUORLANE_SANITIZE=ON -DQUORLANE_BENCH=OFF \
    -DQUORLANE_E2E_TESTS=OFF -DQUORLANE_WERROR=ON -DQUORLANE_SHARED_LIBRARIES=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
}
build_optimised() {
  "$root/scripts/build.sh" build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLANE_BENCH=OFF -DQUORLANE_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
}

# TREES names the trees to build and test, both unless set: while iterating,
# `TREES=build-test scripts/test.sh -R Suite` builds and runs the sanitized tree alone.
trees=" ${TREES:-build-test build-release} "
failed=0
if [[ $trees == *" build-test "* && $trees == *" build-release "* ]]; then
  # The end-to-end tests mostly wait for the programs they start, and on two processors
  # leave them idle for most of a quarter of an hour.  So the optimised tree is built
  # first, and while its tests run, the sanitized tree is built and tested at the lowest
  # priority, in the processor time they leave: the programs under test get it whenever
  # they ask.  The optimised tree's test output follows once both have ended.
  build_optimised
  # In a process group of their own, the tests and the programs they start end with the
  # script however it ends, and what they printed is shown then too.
  set -m
  run_tests build-release "$@" </dev/null >"$root/build-release/tests.log" 2>&1 &
  optimised=$!
  set +m
  trap 'kill -- -"$optimised" 2>/dev/null || true; cat "$root/build-release/tests.log"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  echo "== Tests in build-release run beside the sanitized build (build-release/tests.log)"
  renice -n 19 -p $$ >/dev/null
  { build_sanitized && run_tests build-test "$@"; } || failed=1
  wait "$optimised" || failed=1
elif [[ $trees == *" build-test "* ]]; then
  build_sanitized
  run_tests build-test "$@" || failed=1
elif [[ $trees == *" build-release "* ]]; then
  build_optimised
  run_tests build-release "$@" || failed=1
fi
exit "$failed"
