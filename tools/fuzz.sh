#!/usr/bin/env bash
# Builds one libFuzzer target and runs it on its corpus.
# Usage: tools/fuzz.sh TARGET [SECONDS [SEED]]   (TARGET: a file name under fuzz/ without .cpp;
#        SECONDS: how long to run, 60 by default; SEED: a fixed seed makes the run repeat the
#        same inputs, as CI does; a fresh random seed by default)
# The committed corpus fuzz/corpus/TARGET is read, never changed: inputs that reach new code go
# to build/fuzz/runs/TARGET/new, and an input that breaks a property or crashes is saved in
# build/fuzz/runs/TARGET/findings. Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
seconds=${2:-60}
seed=${3:-0}
if [ -z "$target" ] || [ "$target" = fuzz_support ] || [ ! -f "fuzz/$target.cpp" ]; then
  echo "usage: tools/fuzz.sh TARGET [SECONDS]; targets:" >&2
  ls fuzz/*.cpp | sed -e 's|fuzz/||' -e 's|\.cpp$||' | grep -v '^fuzz_support$' >&2
  exit 2
fi

tools/setup-deps.sh native fuzz
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "fuzz_$target" >/dev/null

case "$target" in
  json_reader | inventory_roundtrip | compare_page) dict=(-dict=fuzz/json.dict) ;;
  yaml_references) dict=(-dict=fuzz/yaml.dict) ;;
  *) dict=() ;;
esac

runs=build/fuzz/runs/$target
mkdir -p "$runs/new" "$runs/findings"
echo "== fuzz $target for ${seconds}s" >&2
# Stored inventories are a few KiB; larger inputs only slow the search down.
build/fuzz/fuzz/"$target" "$runs/new" "fuzz/corpus/$target" "${dict[@]}" \
  -max_total_time="$seconds" -seed="$seed" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$runs/findings/" -print_final_stats=1
