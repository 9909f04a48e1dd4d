#!/usr/bin/env bash
# The main job on the bundled example: builds the release program, captures the before-inventory
# of examples/before into a temporary application folder, audits examples/after (the same
# installation after the update) against it, and writes the HTML report and its JSON to a new
# folder under out/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-deps.sh native
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target corvanto >/dev/null
bin=build/release/src/cli/corvanto

# The capture goes to a throw-away application folder, never to the user's own.
appdata=$(mktemp -d)
trap 'rm -rf "$appdata"' EXIT
export LOCALAPPDATA="$appdata"

# Every output file is created new: each run writes to a folder of its own.
mkdir -p out
run=$(mktemp -d "out/$(date +%Y%m%d_%H%M%S)_XXXX")
run=$(cd "$run" && pwd)

echo "== Antes de actualizar: corvanto capture --config examples/before"
"$bin" capture --config examples/before
before=$(find "$appdata" -name 'antes_*.json' | sort | tail -n 1)

echo
echo "== Después de actualizar: corvanto audit --config examples/after --before ..."
"$bin" audit --config examples/after --before "$before" \
  --report "$run/informe.html" --json "$run/informe.json" </dev/null

echo
echo "Informe HTML: $run/informe.html"
echo "Informe JSON: $run/informe.json"
