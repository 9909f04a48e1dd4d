#!/usr/bin/env bash
# The benchmark in one command: builds the release program and the stage timer, generates the
# small and large configuration folders and a plain backup of each (once, again when the generator
# changes), and measures the scan of each against standard tools, interleaved over several rounds
# on a warm cache.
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
    # A plain backup of it, for the backup scan's comparison.
    rm -f "bench/data/$scale.tar"
    python3 tools/make-test-backup.py --config "bench/data/$scale" --out "bench/data/$scale.tar"
    echo "$stamp" >"bench/data/$scale.stamp"
  fi
done

python3 bench/measure.py "$@"
