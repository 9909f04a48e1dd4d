#!/usr/bin/env bash
# Tries every release file in dist/ (made by tools/release.sh) as a user would:
# - SHA256SUMS matches the files;
# - the zip holds its four files; under Wine its console program scans the examples and its
#   window opens (both programs carry their manifest and version information);
# - the .deb installs with dpkg -i (into a root folder of its own, so the machine is left as it
#   was), its program runs from /usr/bin, its man page renders, and it removes cleanly;
# - both Linux programs are static, and the aarch64 one under qemu-aarch64-static gives byte for
#   byte the inventories of the x86_64 one for examples/before and examples/after (so does the
#   Windows console program).
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/.*kToolVersion = "\([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' src/base/version.h)
version_text=$(sed -n 's/.*kToolVersion = "\([^"]*\)".*/\1/p' src/base/version.h)
zip=dist/corvanto-$version-windows-x64.zip
deb=dist/corvanto_${version}_amd64.deb
x64=dist/corvanto-$version-linux-x86_64
arm=dist/corvanto-$version-linux-aarch64
for f in "$zip" "$deb" "$x64" "$arm" dist/SHA256SUMS; do
  [ -f "$f" ] || { echo "test-release: $f missing (run tools/release.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && tools/wine-session.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0
check() { # description command...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok      $what"
  else
    failed=$((failed + 1))
    echo "FAILED  $what"
  fi
}
# The inventory of a folder, without its capture time (the one field that differs between runs).
inventory() { "$@" | grep -v '"captured_utc"'; }
same() { cmp -s "$1" "$2" || { diff "$1" "$2" | head -n 20; return 1; }; }

sums_match() { (cd dist && sha256sum --quiet -c SHA256SUMS) && [ "$(wc -l <dist/SHA256SUMS)" -eq 4 ]; }
check "SHA256SUMS matches the four files" sums_match

# Linux programs: static, the version they report, the same inventories on both architectures.
static_for() { # file machine
  readelf -h "$1" | grep -q "Machine: *$2" && ! readelf -l "$1" | grep -q INTERP &&
    ! readelf -d "$1" | grep -q NEEDED
}
reports_version() { "$@" --version | grep -qxF "$version_text"; }
check "linux-x86_64 is a static x86-64 program" static_for "$x64" 'Advanced Micro Devices X86-64'
check "linux-aarch64 is a static AArch64 program" static_for "$arm" AArch64
check "linux-aarch64 runs under qemu and reports the version" \
  reports_version qemu-aarch64-static "$arm"
for ex in before after; do
  inventory "$x64" scan --config "examples/$ex" >"$work/x64-$ex.json"
  inventory qemu-aarch64-static "$arm" scan --config "examples/$ex" >"$work/arm-$ex.json"
  check "aarch64 and x86_64 inventories of examples/$ex are the same" \
    same "$work/x64-$ex.json" "$work/arm-$ex.json"
done
check "the inventories are not empty" grep -q '"entities"' "$work/x64-before.json"

# Debian package: installed with dpkg into a root of its own, run, removed.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null "$@"; }
check "the .deb installs with dpkg -i" dpkg_root -i "$deb"
check "the installed /usr/bin/corvanto reports the version" reports_version "$root/usr/bin/corvanto"
inventory "$root/usr/bin/corvanto" scan --config examples/before >"$work/deb-before.json" || true
check "the installed program scans examples/before" same "$work/x64-before.json" "$work/deb-before.json"
man_renders() { MANWIDTH=80 man -l "$1" 2>/dev/null | grep -q "corvanto capture"; }
check "the man page renders the program's help" \
  man_renders "$root/usr/share/man/man1/corvanto.1.gz"
removes() { dpkg_root --purge corvanto && [ ! -e "$root/usr/bin/corvanto" ]; }
check "the .deb removes cleanly" removes

# Windows zip: its files, their resources, the console program and the window under Wine.
unzip -q "$zip" -d "$work/zip"
zip_files() { [ "$(cd "$work/zip" && LC_ALL=C ls | tr '\n' ' ')" = "$1" ]; }
check "the zip holds the two programs, LEEME.txt and the licences" \
  zip_files 'Corvanto.exe LEEME.txt LICENCIAS-TERCEROS.txt corvanto-cli.exe '
resources() { # exe: a resource section with the manifest and the original file name
  x86_64-w64-mingw32-objdump -p "$1" | grep -q 'Resource Directory \[.rsrc\]' &&
    strings "$1" | grep -q 'level="asInvoker"' && strings -el "$1" | grep -qxF "$(basename "$1")"
}
for exe in Corvanto corvanto-cli; do
  check "$exe.exe carries its manifest and version information" resources "$work/zip/$exe.exe"
done

export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix}
export WINEDEBUG=-all
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 160 190); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi
tools/wine-session.sh start

for ex in before after; do
  inventory wine "$work/zip/corvanto-cli.exe" scan --config "examples/$ex" </dev/null |
    tr -d '\r' >"$work/win-$ex.json" || true
  check "corvanto-cli.exe under Wine gives the x86_64 inventory of examples/$ex" \
    same "$work/x64-$ex.json" "$work/win-$ex.json"
done

wine "$work/zip/Corvanto.exe" </dev/null >/dev/null 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 150); do
  wid=$(xdotool search --name "Corvanto v3" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
check "Corvanto.exe opens its window under Wine" [ -n "$wid" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
