#!/usr/bin/env bash
# Builds and runs every test from a fresh machine: installs what is missing, checks the
# formatting first (it costs seconds), then runs the native suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the headless-browser tests included), then every fuzz target
# briefly on its corpus, then the Windows build and its suite under Wine, then the release files
# (built and tried), then the scan of the example over an SMB share where the machine allows it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's wall time, printed at the end (also when a stage fails), so a slow stage shows.
stage_names=() stage_times=()
stage_start=$SECONDS stage_name="packages"
stage() {
  stage_names+=("$stage_name") stage_times+=($((SECONDS - stage_start)))
  stage_start=$SECONDS stage_name=$1
  echo "== $1"
}
print_times() {
  stage_names+=("$stage_name") stage_times+=($((SECONDS - stage_start)))
  echo "== time per stage (wall)"
  for i in "${!stage_names[@]}"; do
    printf '%6d:%02d  %s\n' $((stage_times[i] / 60)) $((stage_times[i] % 60)) "${stage_names[i]}"
  done
  printf '%6d:%02d  total\n' $((SECONDS / 60)) $((SECONDS % 60))
}
trap print_times EXIT

tools/setup-deps.sh native browser backups fuzz
jobs=$(nproc 2>/dev/null || echo 2)

stage "formatting"
tools/check-format.sh

stage "native build (ASan+UBSan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# clang-tidy 14 parses every portable source with clang 14, so this also keeps the sources open
# to an older clang than the fuzz targets' 16.
stage "clang-tidy"
tools/tidy.sh build/asan

stage "native tests (ASan+UBSan)"
ctest --preset asan -j "$jobs"

# A fixed seed: every run of this suite tries the same inputs, so a red run is a fault in the
# change, never luck; longer, fresh-seeded runs are tools/fuzz.sh's job.
stage "fuzz targets, ${CORVANTO_FUZZ_SECONDS:-12}s each on their corpus, seed 1"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_all
for source in fuzz/*.cpp; do
  target=$(basename "$source" .cpp)
  [ "$target" = fuzz_support ] && continue
  # A target not yet listed in fuzz/CMakeLists.txt has no program in fuzz_all: said, not run.
  if ! grep -qw "$target" fuzz/CMakeLists.txt; then
    echo "$target: not in fuzz/CMakeLists.txt yet, not run"
    continue
  fi
  log=build/fuzz/runs/$target.log
  mkdir -p build/fuzz/runs
  if ! tools/fuzz.sh "$target" "${CORVANTO_FUZZ_SECONDS:-12}" 1 >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target found a fault; the input is in build/fuzz/runs/$target/findings" >&2
    exit 1
  fi
  echo "$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs"
done

stage "Windows build and tests under Wine"
tools/setup-deps.sh windows
tools/test-windows.sh

# Cost on a fresh machine with two cores: see README, "Making the release files".
stage "release files: built, then tried as a user would (zip under Wine, .deb, qemu)"
tools/release.sh
tools/test-release.sh

stage "scan over an SMB share with 1 ms of round trip (root, /dev/fuse and namespaces needed)"
tools/setup-deps.sh share
tools/test-share.sh build/asan
