#!/usr/bin/env bash
# The scan over a real SMB share with LAN latency: Samba's smbd in a network namespace of its own, a
# forwarder holding each chunk RTT/2 in each direction and counting the SMB requests, and the
# smbnetfs FUSE client (see bench/share_lib.sh). Measures the Linux build and the Windows build
# (under Wine) on the bundled example and the large benchmark folder, locally and over the share,
# each share run on a fresh mount (no client cache from an earlier run), then the link-loop case
# (`packages/up -> ..` on the served side). Needs root, /dev/fuse and network namespaces.
# Wine reaches the share through a Linux client and examines every entry of every listing, so the
# Windows build is also measured the way a Windows PC would send its calls: Wine's relay trace of
# a local scan gives the build's own file calls, and bench/share_replay.py sends each to the share
# as the Windows redirector asks it (one request per call, no caching, no compounding).
#
# Usage: bench/share.sh [--rtt "0 1 4"] [--rounds N] [--large-windows-rtt "1"] [--no-large]
#                       [--no-windows] [--no-loop] [--loop-rtt MS] [--no-replay]
#   --rounds N   rounds for the example (median time); the large folder runs once per cell
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

rtts="0 1 4"
rounds=3
large_windows_rtts="1"
large=1
windows=1
loop=1
loop_rtt=1
replay=1
while [ $# -gt 0 ]; do
  case "$1" in
    --rtt) rtts=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --large-windows-rtt) large_windows_rtts=$2; shift 2 ;;
    --no-large) large=0; shift ;;
    --no-windows) windows=0; shift ;;
    --no-loop) loop=0; shift ;;
    --loop-rtt) loop_rtt=$2; shift 2 ;;
    --no-replay) replay=0; shift ;;
    *) sed -n '2,/^set /p' "$0" | sed '$d' >&2; exit 2 ;;
  esac
done

source bench/share_lib.sh
# The most recently built program of that name under a folder (older layouts may leave others).
newest() { find "$1" -name "$2" -type f -printf '%T@ %p\n' 2>/dev/null | sort -rn | head -n1 | cut -d' ' -f2-; }
groups=(share bench)
[ $windows = 1 ] && groups+=(windows)
tools/setup-deps.sh "${groups[@]}"
why=$(share_can_run)
[ -z "$why" ] || { echo "bench/share.sh: cannot stand the share up here: $why" >&2; exit 1; }

echo "building ..." >&2
cmake --preset release >/dev/null
nice cmake --build --preset release -j2 --target corvanto >/dev/null
linux_exe=$(newest build/release/src corvanto)
if [ $windows = 1 ]; then
  cmake --preset windows >/dev/null
  nice cmake --build --preset windows -j2 --target corvanto >/dev/null
  windows_exe=$(newest build/windows/src corvanto-cli.exe)
fi

if [ $large = 1 ]; then
  stamp=$(sha256sum bench/gen_config.py | cut -c1-64)
  if [ "$(cat bench/data/large.stamp 2>/dev/null)" != "$stamp" ]; then
    echo "generating bench/data/large ..." >&2
    nice python3 bench/gen_config.py bench/data/large --scale large
    echo "$stamp" >bench/data/large.stamp
  fi
fi

work=$(mktemp -d /tmp/corvanto-share.XXXXXX)
chmod 755 "$work" # smbd serves the folders inside as the guest account
export WINEPREFIX=$root/build/windows/share-wineprefix WINEDEBUG=-all
cleanup() {
  share_down
  [ $windows = 1 ] && tools/wine-session.sh stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
[ $windows = 1 ] && tools/wine-session.sh start

# The served folders: the example, the large folder and the example with a link loop.
mkdir -p "$work/served/ready"
cp -a examples/before "$work/served/loop"
ln -s .. "$work/served/loop/packages/up"
shares=(ready="$work/served/ready" before="$root/examples/before" loop="$work/served/loop")
[ $large = 1 ] && shares+=(large="$root/bench/data/large")

# run_scan BUILD CONFIG_DIR OUT_FILE TIMEOUT_S: sets ms (wall time) and rc.
run_scan() {
  local build=$1 dir=$2 out=$3 limit=$4 start end
  start=$(date +%s%N)
  rc=0
  if [ "$build" = linux ]; then
    nice timeout "$limit" "$linux_exe" scan --config "$dir" >"$out" 2>"$out.err" || rc=$?
  else
    local windir="Z:${dir//\//\\}"
    nice timeout "$limit" wine "$windows_exe" scan --config "$windir" >"$out" 2>"$out.err" || rc=$?
  fi
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
}

# The inventory without its capture time, for comparing a share run with the local one.
inventory_body() { grep -v '"captured_utc"' "$1" | tr -d '\r'; }

median() { tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

seconds() { awk -v ms="$1" 'BEGIN {printf (ms < 10000 ? "%.2f s" : "%.0f s"), ms / 1000}'; }

declare -A cell
# measure_local NAME BUILD DIR
measure_local() {
  local name=$1 build=$2 dir=$3 times=() n=$rounds
  [ "$name" = large ] && n=1
  for ((r = 0; r < n; r++)); do
    run_scan "$build" "$dir" "$work/local-$name-$build.json" 600
    [ $rc = 0 ] || { echo "local scan of $name ($build) failed: $rc" >&2; cat "$work/local-$name-$build.json.err" >&2; }
    times+=("$ms")
  done
  cell[$name,$build,local]=$(seconds "$(echo "${times[@]}" | median)")
  echo "local $name $build: ${cell[$name,$build,local]}" >&2
}

# measure_share NAME BUILD RTT_MS: one fresh mount per round.
measure_share() {
  local name=$1 build=$2 rtt=$3 times=() n=$rounds requests=0 trips=0 same=same
  [ "$name" = large ] && n=1
  for ((r = 0; r < n; r++)); do
    share_up "$work/share" "$((rtt * 500))" "${shares[@]}"
    share_mark
    run_scan "$build" "$SHARE_MNT/$name" "$work/share-$name-$build.json" 900
    share_spent
    share_down
    times+=("$ms")
    [ $rc = 0 ] || same="failed ($rc)"
    inventory_body "$work/local-$name-$build.json" >"$work/a"
    inventory_body "$work/share-$name-$build.json" >"$work/b"
    cmp -s "$work/a" "$work/b" || { [ "$same" = same ] && same="DIFFERS"; }
  done
  cell[$name,$build,$rtt]="$(seconds "$(echo "${times[@]}" | median)"), $requests req / $trips rt"
  echo "share $name $build rtt $rtt ms: ${cell[$name,$build,$rtt]} (inventory $same as local)" >&2
  cell[$name,$build,$rtt]+=" ($same)"
  [ "$same" = same ] && cell[$name,$build,$rtt]=${cell[$name,$build,$rtt]% (same)}
  return 0
}

rows=("before linux")
[ $windows = 1 ] && rows+=("before windows")
[ $large = 1 ] && rows+=("large linux")
[ $large = 1 ] && [ $windows = 1 ] && rows+=("large windows")

for row in "${rows[@]}"; do
  set -- $row
  dir=$root/examples/before
  [ "$1" = large ] && dir=$root/bench/data/large
  measure_local "$1" "$2" "$dir"
done
for rtt in $rtts; do
  for row in "${rows[@]}"; do
    set -- $row
    if [ "$1 $2" = "large windows" ] && [[ " $large_windows_rtts " != *" $rtt "* ]]; then
      cell[$1,$2,$rtt]="—"
      continue
    fi
    measure_share "$1" "$2" "$rtt"
  done
done

echo
echo "Scan times (median of $rounds rounds for the example, one for the large folder), SMB requests"
echo "sent over the share and the round trips they took; each share run on a fresh mount."
echo "$(date -u +%F), $(nproc) cores."
echo
header="| scan | local |"
rule="|---|---|"
for rtt in $rtts; do header+=" share, RTT $rtt ms |"; rule+="---|"; done
echo "$header"
echo "$rule"
for row in "${rows[@]}"; do
  set -- $row
  label="realistic example"
  [ "$1" = large ] && label="large benchmark folder"
  [ "$2" = linux ] && label+=", Linux build" || label+=", Windows build under Wine"
  line="| $label | ${cell[$1,$2,local]} |"
  for rtt in $rtts; do line+=" ${cell[$1,$2,$rtt]} |"; done
  echo "$line"
done

# replay_calls NAME DIR: the Windows build's file calls in a local scan of DIR, sent to share
# NAME at the loop's round trip as a Windows PC sends them; sets replayed. (Not in a subshell, so
# that the exit trap knows what share_up started.)
replay_calls() {
  local name=$1 windir="Z:${2//\//\\}" summary start end
  share_trace_calls "$windows_exe" "$windir" "$work/relay-$name.txt"
  share_up "$work/share" "$((loop_rtt * 500))" "${shares[@]}"
  share_mark
  start=$(date +%s%N)
  summary=$(share_replay_calls "$work/relay-$name.txt" "$windir" "$name") || summary="replay failed"
  end=$(date +%s%N)
  share_spent
  share_down
  replayed="$(seconds $(((end - start) / 1000000))), $requests req / $trips rt ($summary)"
}

if [ $windows = 1 ] && [ $replay = 1 ]; then
  echo
  echo "The Windows build's file calls sent as a Windows PC sends them (bench/share_replay.py),"
  echo "RTT $loop_rtt ms, fresh connection:"
  replay_calls before "$root/examples/before"
  echo "- realistic example: $replayed"
  if [ $large = 1 ]; then
    replay_calls large "$root/bench/data/large"
    echo "- large benchmark folder: $replayed"
  fi
fi

if [ $loop = 1 ]; then
  echo
  echo "Link loop (packages/up -> .. on the served side), RTT $loop_rtt ms, limit 120 s:"
  builds=(linux)
  [ $windows = 1 ] && builds+=(windows)
  for build in "${builds[@]}"; do
    share_up "$work/share" "$((loop_rtt * 500))" "${shares[@]}"
    share_mark
    run_scan "$build" "$SHARE_MNT/loop" "$work/share-loop-$build.json" 120
    share_spent
    share_down
    # A local scan never enters the link: the example's own inventory is the right result.
    inventory_body "$work/local-before-$build.json" >"$work/a"
    inventory_body "$work/share-loop-$build.json" >"$work/b"
    if [ $rc = 124 ]; then
      outcome="did not finish in 120 s"
    elif cmp -s "$work/a" "$work/b"; then
      outcome="same inventory as the local scan"
    else
      outcome=$(python3 - "$work/share-loop-$build.json" "$work/local-before-$build.json" <<'EOF'
import json, sys
try:
    share, local = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
except ValueError as e:
    sys.exit(print("no inventory (%s)" % e))
mark = "partial mark" if "lectura parcial" in share["extended_scan_status"] else "NO partial mark"
print("%s; coverage \"%s\" (local \"%s\"); %d references (local %d)" % (
    mark, share["extended_scan_status"], local["extended_scan_status"],
    len(share["references"]), len(local["references"])))
EOF
      )
    fi
    echo "- $build build: $(seconds "$ms"), $requests req / $trips rt, exit $rc: $outcome"
  done
fi
