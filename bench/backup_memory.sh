#!/usr/bin/env bash
# Peak memory and time of reading a backup that holds a 1 GiB incompressible file beside the
# configuration (examples/before), plain and SecureTar v3. Needs: tools/setup-deps.sh bench backups
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target corvanto_bench_backup >/dev/null
data=bench/data/backups
mkdir -p "$data"
export CORVANTO_BACKUP_KEY=ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12
for form in plain v3; do
  file="$data/grande_$form.tar"
  [ -e "$file" ] || /usr/bin/python3 tools/make-test-backup.py --config examples/before \
    --out "$file" --form "$form" --key "$CORVANTO_BACKUP_KEY" --big-file 1073741824 --level 1
  echo "== $form ($(stat -L -c %s "$file") bytes)"
  /usr/bin/time -f "%e s, %U s user, %S s system, peak %M KiB" \
    build/release/bench/corvanto_bench_backup "$file"
done
