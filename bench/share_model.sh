#!/usr/bin/env bash
# The scan on a modelled share: every open, read, folder listing and path question under the
# folder waits a fixed round trip (bench/share_model.cpp, preloaded), so what the scan overlaps
# shows as wall time below its round trips laid end to end. Prints, per program and run, the wall
# time, the round trips, their sum at the modelled wait and the ratio of the two (below 1: the
# waits overlap). Linux only; builds the model with the release preset when it is missing.
# Usage: bench/share_model.sh [--us 300] [--runs 3] CONFIG_DIR PROGRAM...
set -euo pipefail
cd "$(dirname "$0")/.."

us=300
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --us) us=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  sed -n '2,/^set /p' "$0" | sed '$d' >&2
  exit 2
fi
config=$(readlink -f "$1")
shift

model=build/release/bench/libcorvanto_share_model.so
if [ ! -f "$model" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j2 --target corvanto_share_model >/dev/null
fi
model=$(readlink -f "$model")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-50s %8s %12s %12s %7s\n' program wall_s round_trips serial_s ratio
for round in $(seq "$runs"); do
  for program in "$@"; do
    : >"$work/report"
    start=$(date +%s.%N)
    CORVANTO_SHARE_MODEL_ROOT=$config CORVANTO_SHARE_MODEL_US=$us \
      CORVANTO_SHARE_MODEL_REPORT=$work/report LD_PRELOAD=$model \
      "$program" scan --config "$config" >/dev/null
    end=$(date +%s.%N)
    trips=$(sed -n 's/^round_trips=\([0-9]*\).*/\1/p' "$work/report" | tail -n1)
    awk -v p="$program" -v s="$start" -v e="$end" -v t="$trips" -v us="$us" 'BEGIN {
      wall = e - s; serial = t * us / 1e6
      printf "%-50s %8.2f %12d %12.2f %7.2f\n", p, wall, t, serial, wall / serial }'
  done
done
