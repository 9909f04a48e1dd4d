#!/usr/bin/env bash
# Whether two builds of the program write the same inventories: scans each folder with both and
# compares the texts byte for byte, the capture time (the one field that differs between runs)
# left out. Used to show that a change meant only for speed changed no result.
# Usage: bench/same_inventories.sh OLD_PROGRAM NEW_PROGRAM CONFIG_DIR...
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 OLD_PROGRAM NEW_PROGRAM CONFIG_DIR..." >&2
  exit 2
fi
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for config in "$@"; do
  "$old" scan --config "$config" | grep -v '"captured_utc"' >"$work/old.json"
  "$new" scan --config "$config" | grep -v '"captured_utc"' >"$work/new.json"
  if cmp -s "$work/old.json" "$work/new.json"; then
    echo "same: $config ($(wc -c <"$work/new.json") bytes)"
  else
    echo "DIFFERENT: $config" >&2
    diff "$work/old.json" "$work/new.json" | head -n 20 >&2
    status=1
  fi
done
exit $status
