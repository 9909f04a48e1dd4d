#!/usr/bin/env bash
# The main job on the bundled example: builds the release program and prints the inventory of
# the example configuration folder.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-deps.sh native
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target corvanto >/dev/null
build/release/src/ui/corvanto scan --config examples/before
