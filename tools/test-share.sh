#!/usr/bin/env bash
# The scan over an SMB share with 1 ms of round trip (bench/share_lib.sh), in seconds: the bundled
# example must give the same inventory as the local scan within its request budget, and a link
# loop on the served side (`packages/up -> ..`) must end quickly with the local result (that of the
# example: a local scan never enters the link) or with the coverage marked partial. Runs the native build, and the Windows build under Wine when it is
# built; the Windows build's own calls on the example are also sent as a Windows PC sends them
# (bench/share_replay.py, with Debian's python3-impacket), within a budget of their own. Prints "skipped: ..." and succeeds where the share cannot be stood up (it needs root,
# /dev/fuse and network namespaces). Every wait is bounded and everything started is stopped on
# every path.
# Usage: tools/test-share.sh [NATIVE_BUILD_DIR]   (default: build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Requests for one scan of the example at most: what the scan takes today (about 305 and 515 at
# this round trip; 432 and 726 before the scan kept its listings and small files) with room for
# the client's caches expiring on a slow machine. The rest is the client's own cost per file and
# folder (a lookup, an open, the reads and a close each), which the scan cannot lower.
budget_linux=450
budget_windows=760
# The Windows build's own calls on the example, sent as a Windows PC sends them (205 today, where
# nothing expires): a call pattern that asks more of a share fails here even where Wine's own
# requests would hide it.
budget_pc=250
scan_limit=60 # seconds for one scan
rtt_half_us=500

# The whole test is bounded too; a stuck step ends in a clean failure, never a hung CI.
if [ -z "${CORVANTO_SHARE_TEST_INNER:-}" ]; then
  CORVANTO_SHARE_TEST_INNER=1 exec timeout --kill-after=20 300 "$0" "$@"
fi

source bench/share_lib.sh
# The most recently built program of that name under a folder (older layouts may leave others).
newest() { find "$1" -name "$2" -type f -printf '%T@ %p\n' 2>/dev/null | sort -rn | head -n1 | cut -d' ' -f2-; }
why=$(share_can_run)
if [ -n "$why" ]; then
  echo "skipped: scan over an SMB share: $why"
  exit 0
fi

native_dir=${1:-build/asan}
linux_exe=$(newest "$native_dir/src" corvanto)
[ -n "$linux_exe" ] || { echo "test-share: no corvanto program in $native_dir" >&2; exit 1; }
windows_exe=$(newest build/windows/src corvanto-cli.exe)
if [ -n "$windows_exe" ] && ! command -v wine >/dev/null; then windows_exe=; fi

work=$(mktemp -d /tmp/corvanto-share-test.XXXXXX)
chmod 755 "$work" # smbd serves the folders inside as the guest account
wine_started=
cleanup() {
  share_down
  [ -n "$wine_started" ] && tools/wine-session.sh stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 124' INT TERM

mkdir -p "$work/served/ready"
cp -a examples/before "$work/served/example"
cp -a examples/before "$work/served/loop"
ln -s .. "$work/served/loop/packages/up"
shares=(ready="$work/served/ready" example="$work/served/example" loop="$work/served/loop")

builds=(linux)
if [ -n "$windows_exe" ]; then
  export WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all
  wine_started=1
  timeout 120 tools/wine-session.sh start
  builds+=(windows)
fi

# scan BUILD DIR OUT: the inventory in OUT; sets rc.
scan() {
  rc=0
  if [ "$1" = linux ]; then
    timeout "$scan_limit" "$linux_exe" scan --config "$2" >"$3" 2>"$3.err" || rc=$?
  else
    timeout "$scan_limit" wine "$windows_exe" scan --config "Z:${2//\//\\}" >"$3" 2>"$3.err" ||
      rc=$?
  fi
}

# The inventory without its capture time.
body() { grep -v '"captured_utc"' "$1" | tr -d '\r'; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for build in "${builds[@]}"; do
  budget=$budget_linux
  [ "$build" = windows ] && budget=$budget_windows

  # The reference for both cases: a local scan never enters a link, so the loop adds nothing.
  scan "$build" "$work/served/example" "$work/local.json"
  [ $rc = 0 ] || { fail "$build: the local scan of the example ended with $rc"; continue; }
  body "$work/local.json" >"$work/a"
  for case in example loop; do
    share_up "$work/share" "$rtt_half_us" "${shares[@]}" ||
      { fail "$build: the share could not be stood up"; share_down; continue; }
    share_mark
    start=$(date +%s)
    scan "$build" "$SHARE_MNT/$case" "$work/share-$case.json"
    seconds=$(($(date +%s) - start))
    share_spent
    share_down
    body "$work/share-$case.json" >"$work/b"
    echo "$build, $case over the share: $requests requests, $trips round trips, ${seconds} s, exit $rc"
    if [ $rc != 0 ]; then
      fail "$build: the scan of the $case folder over the share ended with $rc"
      sed -n 1,5p "$work/share-$case.json.err"
    elif [ $case = example ]; then
      cmp -s "$work/a" "$work/b" || fail "$build: the example gives another inventory over the share"
      [ "$requests" -le "$budget" ] ||
        fail "$build: the example took $requests requests over the share (budget $budget)"
    elif ! cmp -s "$work/a" "$work/b" && ! grep -q '"extended_scan_status": ".*lectura parcial' "$work/b"; then
      fail "$build: the link loop over the share gives neither the local inventory nor a partial mark"
      grep '"extended_scan_status"' "$work/b" || true
    fi
  done
done

if [ -n "$windows_exe" ] && /usr/bin/python3 -c "import impacket" 2>/dev/null; then
  windir="Z:${work//\//\\}\\served\\example"
  share_trace_calls "$windows_exe" "$windir" "$work/calls.txt"
  if share_up "$work/share" "$rtt_half_us" "${shares[@]}"; then
    summary=$(share_replay_calls "$work/calls.txt" "$windir" example) || summary=
    share_down
    echo "windows, the example's calls as a Windows PC sends them: ${summary:-replay failed}"
    requests=$(sed -n 's/.* requests=\([0-9]*\).*/\1/p' <<<"$summary")
    if [ -z "$requests" ]; then
      fail "windows: the build's calls could not be replayed"
    else
      [ "$requests" -le "$budget_pc" ] ||
        fail "windows: the example's calls take $requests requests from a PC (budget $budget_pc)"
      [[ "$summary" == *" opens_answered_otherwise=0"* ]] ||
        fail "windows: the share answered opens otherwise than the traced scan saw them"
    fi
  else
    fail "windows: the share could not be stood up for the replay"
    share_down
  fi
fi

[ $failures = 0 ] && echo "scan over an SMB share: all checks passed"
[ $failures = 0 ]
