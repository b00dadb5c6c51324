#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# Line tables are all the sanitizers' reports need, and a fifth less to compile than full
# debug information; debugging with variables wants a tree of its own built with -g.
"$root/scripts/build.sh" build-test -DCMAKE_BUILD_TYPE=Debug -DQUORLANE_SANITIZE=ON -DQUORLANE_BENCH=OFF -DQUORLANE_WERROR=ON \
  -DQUORLANE_SHARED_LIBRARIES=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
cd "$root/build-test"
# The end-to-end tests wait for programs that run in real time and use little of a
# processor: a few run beside one test per processor.  More of them at once make the
# started programs miss their answer times on a small machine.
processors=$(nproc)
desktops=$((processors < 3 ? processors : 3))
printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": [{"id": "0", "slots": %d}]}]}\n' \
  "$desktops" >desktops.json
ctest --output-on-failure --parallel "$((processors + desktops))" --resource-spec-file desktops.json --timeout 600 "$@"
