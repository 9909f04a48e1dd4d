#!/usr/bin/env bash
# The benchmark in one command: builds the release program and the stage timer, generates the
# small and large configuration folders (once, again when the generator changes), and measures
# the scan against standard tools, interleaved over several rounds on a warm cache.
# Usage: bench/run.sh [--rounds N] [CONFIG_DIR...]     (defaults: 7 rounds, small and large)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target corvanto corvanto_bench_stages >/dev/null

stamp=$(sha256sum bench/gen_config.py | cut -c1-64)
for scale in small large; do
  if [ "$(cat "bench/data/$scale.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "generating bench/data/$scale ..." >&2
    python3 bench/gen_config.py "bench/data/$scale" --scale "$scale"
    echo "$stamp" >"bench/data/$scale.stamp"
  fi
done

python3 bench/measure.py "$@"
