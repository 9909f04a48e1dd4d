#!/usr/bin/env bash
# Starts or stops the Wine session the Windows tests run in (ctest calls it around the suite).
# start: prepares the prefix once (~10-35 s), keeps a Wine server resident (each test process
#        then starts in ~0.05 s instead of ~3 s) and starts the prefix's background services.
# stop:  ends the server and every process of the prefix.
# Every Wine process started here gets /dev/null as its input and output: a service that inherited
# ctest's output pipe would keep ctest waiting after the last test.
# Usage: tools/wine-session.sh start|stop   (WINEPREFIX names the prefix)
set -euo pipefail
export WINEDEBUG=-all
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

case "${1:-}" in
  start)
    mkdir -p "${WINEPREFIX:?WINEPREFIX must name the prefix}"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i </dev/null >/dev/null 2>&1
      wineserver -w </dev/null >/dev/null 2>&1
    fi
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
