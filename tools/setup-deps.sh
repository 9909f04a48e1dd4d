#!/usr/bin/env bash
# Installs the Debian packages a task needs, only when some are missing.
# Usage: tools/setup-deps.sh GROUP...
#   (groups: native, windows, browser, bench, backups, release, share, fuzz)
set -euo pipefail

packages=()
for group in "$@"; do
  case "$group" in
    native) packages+=(cmake make ninja-build g++ libboost1.81-dev libcli11-dev libgtest-dev libssl-dev
                       zlib1g-dev libgcrypt20-dev clang-format ccache) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth xdotool imagemagick
                        libz-mingw-w64-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev) ;;
    # Writes the test backups (plain and encrypted) from a configuration folder.
    backups) packages+=(python3 python3-cryptography python3-nacl) ;;
    browser) packages+=(chromium) ;;
    bench) packages+=(ripgrep hyperfine python3 coreutils findutils time) ;;
    # The release files: the ARM cross compiler with Debian's arm64 libcrypto and zlib (multiarch),
    # the emulator that runs its program here, the man page, the archives. libgcrypt's and
    # libgpg-error's -dev packages cannot sit beside their native versions: never list them here.
    release) packages+=(g++-aarch64-linux-gnu libssl-dev:arm64 zlib1g-dev:arm64
                      qemu-user-static help2man man-db zip unzip) ;;
    # The network-share benchmark and its short CI test.
    share) packages+=(samba smbnetfs fuse3 iproute2 util-linux procps python3) ;;
    # libFuzzer ships with clang from version 16 on (the fuzz preset also needs the native
    # group); the older clang checks that the sources still compile there.
    fuzz) packages+=(clang-16 libclang-rt-16-dev clang-14) ;;
    *) echo "setup-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup-deps: installing ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
for p in "${missing[@]}"; do
  case "$p" in
    *:*) arch=${p#*:}
         dpkg --print-foreign-architectures | grep -qx "$arch" ||
           "${sudo_cmd[@]}" dpkg --add-architecture "$arch" ;;
  esac
done
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
