#!/usr/bin/env bash
# Installs what is missing, builds and starts the main program (under Xvfb when there
# is no display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLANE_TESTS=OFF -DQUORLANE_BENCH=OFF
program="$root/build/bin/quorlane-plus"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program" "$@"
fi
exec "$program" "$@"
