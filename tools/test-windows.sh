#!/usr/bin/env bash
# Cross-builds everything for Windows and runs the whole test suite under Wine, with a Wine prefix
# of its own inside the build folder and one virtual display for the window tests. Arguments go to
# ctest (for example -R windows_).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
build=build/windows
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Windows cannot create a window without a display: one virtual display for the whole run,
# started before the first Wine call and kept until the end.
if [ -z "${DISPLAY:-}" ] || [ -n "${CORVANTO_OWN_XVFB:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi

# A cold prefix costs ~10 s once; a resident server makes each test process start in ~0.05 s
# instead of ~3 s.
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
fi
wineserver -p
# Start the prefix's background services now, detached from ctest's output pipes (a service
# that inherits them keeps ctest waiting after the test has ended).
wine cmd /c exit </dev/null >/dev/null 2>&1

ctest --preset windows -j "$jobs" "$@"
