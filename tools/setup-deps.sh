#!/usr/bin/env bash
# Installs the Debian packages a task needs, only when some are missing.
# Usage: tools/setup-deps.sh GROUP...
#   (groups: native, windows, browser, bench, backups, release, sysroot-aarch64, share, fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=()
want_sysroot=""
for group in "$@"; do
  case "$group" in
    # libedit-dev (with libbsd-dev and libncurses-dev) edits the lines typed on the
    # terminal screens; the static programs link its archives.
    native) packages+=(cmake make ninja-build g++ libboost1.81-dev libcli11-dev libgtest-dev libssl-dev
                       zlib1g-dev libgcrypt20-dev libedit-dev clang-format clang-tidy ccache) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth xdotool imagemagick
                        libz-mingw-w64-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev) ;;
    # Writes the test backups (plain and encrypted) from a configuration folder.
    backups) packages+=(python3 python3-cryptography python3-nacl) ;;
    # Chromium reads and prints the report page; pdftotext reads the printed page back.
    browser) packages+=(chromium poppler-utils) ;;
    bench) packages+=(ripgrep hyperfine python3 coreutils findutils time) ;;
    # The release files: the ARM cross compiler with Debian's arm64 libcrypto and zlib (multiarch),
    # the emulator that runs its program here, the man page's reader, the archives. libgcrypt's
    # and libgpg-error's -dev packages cannot sit beside their native versions: never list them
    # here.
    release) packages+=(g++-aarch64-linux-gnu libssl-dev:arm64 zlib1g-dev:arm64
                      qemu-user-static man-db zip unzip) ;;
    # libgcrypt and libgpg-error for the aarch64 program, unpacked into build/sysroot-aarch64
    # (cmake/aarch64-linux-gnu.cmake searches it): their arm64 -dev packages would replace the
    # native ones if installed, so they are downloaded and unpacked instead. So are libedit and
    # the archives it needs (libtinfo, libbsd, libmd), whose arm64 -dev packages would bring an
    # arm64 C library beside the cross compiler's.
    sysroot-aarch64) want_sysroot=1 ;;
    # The network-share benchmark and its short CI test; impacket replays the Windows build's file
    # calls as a Windows PC sends them.
    share) packages+=(samba smbnetfs fuse3 iproute2 util-linux procps python3 python3-impacket) ;;
    # libFuzzer ships with clang from version 16 on (the fuzz preset also needs the native group).
    fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
    *) echo "setup-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
updated=""
add_arch() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  "${sudo_cmd[@]}" dpkg --add-architecture "$1"
  updated=""
}
update() { [ -n "$updated" ] || "${sudo_cmd[@]}" apt-get update -qq; updated=1; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps: installing ${missing[*]}" >&2
  for p in "${missing[@]}"; do
    case "$p" in *:*) add_arch "${p#*:}" ;; esac
  done
  update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [ -n "$want_sysroot" ]; then
  sysroot=$root/build/sysroot-aarch64
  arm_debs=(libgcrypt20-dev:arm64 libgcrypt20:arm64 libgpg-error-dev:arm64 libgpg-error0:arm64
            libedit-dev:arm64 libedit2:arm64 libncurses-dev:arm64 libtinfo6:arm64
            libbsd-dev:arm64 libbsd0:arm64 libmd-dev:arm64 libmd0:arm64)
  # A sysroot unpacked from another list of packages is made again.
  if [ ! -f "$sysroot/.complete" ] || [ "$(cat "$sysroot/.packages" 2>/dev/null)" != "${arm_debs[*]}" ]; then
    echo "setup-deps: unpacking ${arm_debs[*]} into $sysroot" >&2
    add_arch arm64
    update
    download=$(mktemp -d)
    # apt downloads as its own user where it can write, and warns otherwise.
    chmod 0755 "$download"
    chown _apt "$download" 2>/dev/null || true
    (cd "$download" && apt-get download -qq "${arm_debs[@]}")
    rm -rf "$sysroot.new"
    mkdir -p "$sysroot.new"
    for deb in "$download"/*.deb; do dpkg -x "$deb" "$sysroot.new"; done
    basename -a "$download"/*.deb >"$sysroot.new/.complete"
    echo "${arm_debs[*]}" >"$sysroot.new/.packages"
    rm -rf "$download" "$sysroot"
    mv "$sysroot.new" "$sysroot"
  fi
  # Unpacking never touches the installed packages; the native build still needs its own.
  for p in libgcrypt20-dev libgpg-error-dev; do
    installed "$p" || { echo "setup-deps: native $p is missing" >&2; exit 1; }
  done
fi
