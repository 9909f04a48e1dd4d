#!/usr/bin/env bash
# Peak memory and time of `corvanto scan --backup` on backups that hold a 1 GiB incompressible
# file beside the configuration (examples/before), plain and SecureTar v3, and of refusing a wrong
# key for the v3 one. Needs: tools/setup-deps.sh native backups
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target corvanto >/dev/null
program=build/release/src/cli/corvanto
data=bench/data/backups
mkdir -p "$data"
key=ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12
measure() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    grep -E "Elapsed \(wall|User time|System time|Maximum resident|Exit status|^corvanto:" || true
}
for form in plain v3; do
  file="$data/grande_$form.tar"
  [ -e "$file" ] || /usr/bin/python3 tools/make-test-backup.py --config examples/before \
    --out "$file" --form "$form" --key "$key" --big-file 1073741824 --level 1
  echo "== scan --backup $form ($(stat -L -c %s "$file") bytes)"
  CORVANTO_BACKUP_KEY=$key measure "$program" scan --backup "$file"
done
echo "== the same scan of the folder"
measure "$program" scan --config examples/before
echo "== wrong key, v3"
CORVANTO_BACKUP_KEY=ZZZZ-EFGH-IJKL-MNOP-QRST-UVWX-YZ12 measure "$program" scan --backup "$data/grande_v3.tar"
