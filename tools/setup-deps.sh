#!/usr/bin/env bash
# Installs the Debian packages a task needs, only when some are missing.
# Usage: tools/setup-deps.sh GROUP...   (groups: native, windows, browser, bench)
set -euo pipefail

packages=()
for group in "$@"; do
  case "$group" in
    native) packages+=(cmake make ninja-build g++ libboost1.81-dev libcli11-dev libgtest-dev libssl-dev
                       clang-format ccache) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth xdotool imagemagick) ;;
    browser) packages+=(chromium) ;;
    bench) packages+=(ripgrep hyperfine python3 coreutils findutils time) ;;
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
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
