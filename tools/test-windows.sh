#!/usr/bin/env bash
# Cross-builds everything for Windows and runs the whole test suite under Wine (in a prefix of its
# own inside the build folder; ctest starts and stops the Wine session) with one virtual display
# for the window tests. Arguments go to ctest (for example -R windows_).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

xvfb_pid=""
cleanup() {
  WINEPREFIX="$PWD/build/windows/wineprefix" tools/wine-session.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Windows cannot create a window without a display: one virtual display for the whole run,
# started before the first Wine call and kept until the end.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi

ctest --preset windows -j "$jobs" "$@"
