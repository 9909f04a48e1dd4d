#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, every finding an error) over the product's portable
# sources, in parallel, with the compile commands of a native build folder. clang-tidy 14 parses
# each file with clang 14, so this also keeps the sources open to an older clang.
# Usage: tools/tidy.sh BUILD_DIR [FILE...]   (default: every portable .cpp of src/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/tidy.sh BUILD_DIR [FILE...]}
shift
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || { echo "tidy: clang-tidy missing" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: $build/compile_commands.json missing" >&2; exit 2; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  # Windows-only files need the Windows headers (win_error.cpp is built only there); the
  # third-party units are not ours.
  mapfile -t files < <(git ls-files 'src/*.cpp' | grep -vE '_windows\.cpp$|^src/window/|^src/thirdparty/|win_error\.cpp$')
fi
jobs=$(nproc 2>/dev/null || echo 2)
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
# GCC's own warning names in the compile commands mean nothing to clang.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
  '"$1" -p "$2" --quiet --warnings-as-errors="*" --extra-arg=-Wno-unknown-warning-option "$3" \
     >"$4/$(echo "$3" | tr / _).log" 2>&1 || echo "$3" >>"$4/failed"' _ "$tidy" "$build" {} "$log"
if [ -s "$log/failed" ]; then
  while read -r f; do cat "$log/$(echo "$f" | tr / _).log"; done <"$log/failed"
  echo "tidy: $(wc -l <"$log/failed") of ${#files[@]} files have findings" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
