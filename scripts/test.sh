#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build-test -DCMAKE_BUILD_TYPE=Debug -DQUORLANE_SANITIZE=ON -DQUORLANE_BENCH=OFF -DQUORLANE_WERROR=ON \
  -DQUORLANE_SHARED_LIBRARIES=ON
cd "$root/build-test"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
