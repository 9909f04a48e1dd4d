# Stands up a Samba share with LAN latency on this machine, for bench/share.sh and
# tools/test-share.sh (sourced; bash). Needs root (or CAP_SYS_ADMIN + CAP_NET_ADMIN), /dev/fuse and
# network namespaces; the packages come from `tools/setup-deps.sh share`.
#
#   share_can_run                 prints why the share cannot be stood up here, or nothing
#   share_up WORK DELAY_US NAME=DIR...
#                                 smbd in a network namespace of its own (loopback, port 4445),
#                                 a forwarder holding each chunk DELAY_US in each direction, and an
#                                 smbnetfs FUSE mount; share NAME is then at "$SHARE_MNT/NAME"
#   share_mark, then share_spent  sets `requests` and `trips` to the SMB requests sent through the
#                                 forwarder since the mark and the round trips they took (a
#                                 request sent while none waits for its reply starts one)
#   SHARE_NS                      the network namespace (nsenter --net="$SHARE_NS") where the
#                                 forwarder listens on 127.0.0.1:$SHARE_CLIENT_PORT
#   share_down                    stops everything share_up started, by pid; safe to call twice
#   share_trace_calls EXE WINDIR OUT
#                                 the Windows build's file calls in a scan of WINDIR under Wine
#                                 (its relay trace, the lines bench/share_replay.py reads), in OUT
#   share_replay_calls TRACE WINDIR NAME
#                                 sends the standing share NAME those calls as a Windows PC sends
#                                 them (bench/share_replay.py); prints its summary line
#
# Every process started here is recorded in SHARE_PIDS and stopped by its pid.

SHARE_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SHARE_SERVER_PORT=4445
SHARE_CLIENT_PORT=445 # the port every SMB client tries first
SHARE_PIDS=()
SHARE_MNT=
SHARE_WORK=
SHARE_NS=

share_can_run() {
  if [ "$(id -u)" -ne 0 ]; then echo "not running as root"; return; fi
  if [ ! -c /dev/fuse ]; then echo "no /dev/fuse"; return; fi
  local tool
  for tool in smbd smbnetfs fusermount3 nsenter unshare ip python3; do
    if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
      echo "$tool is not installed (tools/setup-deps.sh share)"
      return
    fi
  done
  if ! timeout 10 unshare --net true 2>/dev/null; then
    echo "network namespaces are not allowed here"
    return
  fi
}

# Waits up to $2 tenths of a second for the command "$1" to succeed.
share_wait_for() {
  local i
  for ((i = 0; i < $2; i++)); do
    if eval "$1" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

share_write_configs() {
  local work=$1
  shift
  mkdir -p "$work/server"/{lock,state,cache,pid,private,ncalrpc,log} "$work/home/.smb" "$work/mnt"
  {
    cat <<EOF
[global]
  server role = standalone server
  smb ports = $SHARE_SERVER_PORT
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  server min protocol = SMB2_02
  server max protocol = SMB3
  unix extensions = no
  follow symlinks = yes
  wide links = no
  map to guest = Bad User
  guest account = nobody
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  lock directory = $work/server/lock
  state directory = $work/server/state
  cache directory = $work/server/cache
  pid directory = $work/server/pid
  private dir = $work/server/private
  ncalrpc dir = $work/server/ncalrpc
  log file = $work/server/log/smbd.log
  log level = 0
EOF
    local share
    for share in "$@"; do
      printf '[%s]\n  path = %s\n  read only = yes\n  guest ok = yes\n  guest only = yes\n' \
        "${share%%=*}" "${share#*=}"
    done
  } >"$work/server/smb.conf"
  cat >"$work/home/.smb/smb.conf" <<EOF
[global]
  client min protocol = SMB2_02
  client max protocol = SMB3
  disable netbios = yes
  name resolve order = host
EOF
  cat >"$work/home/.smb/smbnetfs.conf" <<EOF
auth "guest" ""
smb_query_browsers false
show_hidden_hosts true
EOF
  chmod 600 "$work/home/.smb/smbnetfs.conf" # smbnetfs ignores passwords in a readable file
}

share_up() {
  local work=$1 delay_us=$2
  shift 2
  SHARE_WORK=$work
  SHARE_MNT=
  mkdir -p "$work"
  chmod 755 "$work" # the guest account reads the served folders inside
  rm -f "$work/forward.stats"
  share_write_configs "$work" "$@"

  # The namespace lives as long as this holder process.
  unshare --net sleep 1000000 &
  SHARE_PIDS+=($!)
  local ns=/proc/$!/ns/net
  SHARE_NS=$ns
  share_wait_for "[ \"\$(readlink $ns)\" != \"\$(readlink /proc/self/ns/net)\" ]" 50 ||
    { echo "share: no network namespace" >&2; return 1; }
  nsenter --net="$ns" ip link set lo up || return 1

  # A session of its own: on SIGTERM smbd signals its whole process group.
  nsenter --net="$ns" setsid nice smbd --foreground --no-process-group \
    --configfile="$work/server/smb.conf" </dev/null >"$work/server/log/stdout" 2>&1 &
  SHARE_PIDS+=($!)
  nsenter --net="$ns" nice python3 "$SHARE_LIB_DIR/share_forward.py" "$SHARE_CLIENT_PORT" \
    "$SHARE_SERVER_PORT" "$delay_us" "$work/forward.stats" </dev/null \
    >"$work/forward.log" 2>&1 &
  SHARE_PIDS+=($!)
  share_wait_for "nsenter --net=$ns bash -c 'exec 3<>/dev/tcp/127.0.0.1/$SHARE_SERVER_PORT'" 100 ||
    { echo "share: smbd did not start (see $work/server/log)" >&2; return 1; }
  share_wait_for "[ -s $work/forward.stats ]" 100 ||
    { echo "share: the forwarder did not start (see $work/forward.log)" >&2; return 1; }

  # smbnetfs joins only the network namespace, so its mount is seen by the whole machine.
  HOME=$work/home nsenter --net="$ns" nice smbnetfs "$work/mnt" -f \
    -o smb_query_browsers=false,smb_timeout=10000,reply_timeout=15 </dev/null \
    >"$work/smbnetfs.log" 2>&1 &
  SHARE_PIDS+=($!)
  share_wait_for "grep -q ' $work/mnt ' /proc/self/mounts" 100 ||
    { echo "share: smbnetfs did not mount (see $work/smbnetfs.log)" >&2; return 1; }
  SHARE_MNT=$work/mnt/127.0.0.1
  local first=${1%%=*}
  share_wait_for "timeout 10 ls $SHARE_MNT/$first" 30 ||
    { echo "share: $SHARE_MNT/$first cannot be listed" >&2; return 1; }
}

# The forwarder's request and round-trip counts so far, on one line.
share_counts() {
  sleep 0.2 # the forwarder rewrites its counts every 50 ms
  sed -n "1s/.*requests=\([0-9]*\).*round_trips=\([0-9]*\).*/\1 \2/p" "$SHARE_WORK/forward.stats"
}

share_mark() {
  read -r SHARE_MARK_REQUESTS SHARE_MARK_TRIPS < <(share_counts)
}

share_spent() {
  local now_requests now_trips
  read -r now_requests now_trips < <(share_counts)
  requests=$((now_requests - SHARE_MARK_REQUESTS))
  trips=$((now_trips - SHARE_MARK_TRIPS))
}

# Stops a process and the children it started (smbd and smbnetfs fork workers), by pid.
share_stop_pid() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" 2>/dev/null); do share_stop_pid "$child"; done
  kill "$pid" 2>/dev/null || return 0
  local i
  for ((i = 0; i < 30; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

share_down() {
  if [ -n "$SHARE_WORK" ] && grep -q " $SHARE_WORK/mnt " /proc/self/mounts 2>/dev/null; then
    timeout 10 fusermount3 -u -z "$SHARE_WORK/mnt" 2>/dev/null ||
      timeout 10 umount -l "$SHARE_WORK/mnt" 2>/dev/null || true
  fi
  local i
  for ((i = ${#SHARE_PIDS[@]} - 1; i >= 0; i--)); do share_stop_pid "${SHARE_PIDS[i]}"; done
  for i in "${SHARE_PIDS[@]}"; do wait "$i" 2>/dev/null || true; done
  SHARE_PIDS=()
  SHARE_MNT=
  SHARE_NS=
}

# The calls the replay knows how to send; the program's other calls never reach a share.
SHARE_TRACED_CALLS="CreateFileW|GetFileAttributesW|GetFileInformationByHandle|GetFileInformationByHandleEx|NtQueryInformationFile|ReadFile|CloseHandle"

share_trace_calls() {
  WINEDEBUG=+relay timeout 600 wine "$1" scan --config "$2" 2>&1 >/dev/null |
    grep -E "(Call|Ret) +(KERNEL32|ntdll)\.($SHARE_TRACED_CALLS)\(" >"$3" || true
}

# Debian's own interpreter: impacket is a Debian package, not in another Python's path.
share_replay_calls() {
  nsenter --net="$SHARE_NS" /usr/bin/python3 "$SHARE_LIB_DIR/share_replay.py" "$1" "$2" \
    "$SHARE_CLIENT_PORT" "$3"
}
