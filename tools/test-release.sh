#!/usr/bin/env bash
# Tries every release file in dist/ (made by tools/release.sh) as a user would:
# - SHA256SUMS matches the files; the licence texts carry what the LGPL asks of a static link;
# - the zip holds its four files; both programs carry their manifest and version information;
#   under Wine its console program scans the examples and its window opens;
# - the .deb installs with dpkg -i, its program runs from the PATH and scans the example, its man
#   page renders, and it is removed again. As root on a machine without the package (CI), into
#   the system itself; otherwise into a dpkg root of its own, so the machine is left as it was;
# - both Linux programs are static, and the aarch64 one under qemu-aarch64-static gives byte for
#   byte the inventories of the x86_64 one for examples/before and examples/after (so does the
#   Windows console program).
set -euo pipefail
cd "$(dirname "$0")/.."

# Release programs say the version number alone (the release flavour of src/base/version.h).
version=$(sed -n 's/^#define CORVANTO_VERSION_NUMBER "\([0-9]*\.[0-9]*\.[0-9]*\)".*/\1/p' src/base/version.h)
version_text=$version
zip=dist/corvanto-$version-windows-x64.zip
deb=dist/corvanto_${version}_amd64.deb
x64=dist/corvanto-$version-linux-x86_64
arm=dist/corvanto-$version-linux-aarch64
licences=dist/corvanto-$version-linux-LICENCIAS-TERCEROS.txt
for f in "$zip" "$deb" "$x64" "$arm" "$licences" dist/SHA256SUMS; do
  [ -f "$f" ] || { echo "test-release: $f missing (run tools/release.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
deb_installed=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && tools/wine-session.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$deb_installed" ] && dpkg --purge corvanto >/dev/null 2>&1 || true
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
# prints PATTERN command...: the command's whole output holds a line matching the extended
# pattern. The output is read to its end first: `cmd | grep -q` under pipefail fails whenever
# grep stops reading early.
prints() {
  local pattern=$1 out
  shift
  out=$("$@" 2>&1) || return 1
  grep -qE -- "$pattern" <<<"$out"
}
# A program's run limited in time, so a hung program fails its check instead of the whole run.
limited() { timeout 120 "$@" </dev/null; }
# The inventory of a folder, without its capture time (the one field that differs between runs).
inventory() { limited "$@" | tr -d '\r' | grep -v '"captured_utc"'; }
same_inventory() { # expected actual
  grep -q '"entities"' "$1" || { echo "  $1 is no inventory"; return 1; }
  cmp -s "$1" "$2" || { diff "$1" "$2" | head -n 20; return 1; }
}

sums_match() { (cd dist && sha256sum --quiet -c SHA256SUMS) && [ "$(wc -l <dist/SHA256SUMS)" -eq 5 ]; }
check "SHA256SUMS matches the five files" sums_match

# The notices that must travel with the statically linked LGPL libraries: each library named,
# the offer of sources and object files with its contact, the exact source packages and the
# licence's own text.
lgpl_notice() { # file library...
  local file=$1 text
  shift
  text=$(tr -d '\r' <"$file")
  for needle in "$@" "a quien lo pida a " "tres años" "archivos" "objeto de Corvanto" \
    "GNU LESSER GENERAL PUBLIC LICENSE" "Version 2.1, February 1999"; do
    grep -qF -- "$needle" <<<"$text" || { echo "  $file: no \"$needle\""; return 1; }
  done
  ! grep -q '@[A-Z_]*@' <<<"$text"
}
check "the Linux programs' licences carry the LGPL notice and offer" lgpl_notice "$licences" \
  "libgcrypt20 " "libgpg-error " "glibc " "Apache License"

# Linux programs: static, the version they report, the same inventories on both architectures.
static_for() { # file machine
  prints "Machine: *$2" readelf -h "$1" && ! prints INTERP readelf -l "$1" &&
    ! prints NEEDED readelf -d "$1"
}
version_line="^corvanto ${version_text//./\\.}\$"
check "linux-x86_64 is a static x86-64 program" static_for "$x64" 'Advanced Micro Devices X86-64'
check "linux-aarch64 is a static AArch64 program" static_for "$arm" AArch64
check "linux-aarch64 runs under qemu and reports the version" \
  prints "$version_line" limited qemu-aarch64-static "$arm" --version
for ex in before after; do
  inventory "$x64" scan --config "examples/$ex" >"$work/x64-$ex.json" || true
  inventory qemu-aarch64-static "$arm" scan --config "examples/$ex" >"$work/arm-$ex.json" || true
  check "aarch64 and x86_64 inventories of examples/$ex are the same" \
    same_inventory "$work/x64-$ex.json" "$work/arm-$ex.json"
done

# Debian package: installed with dpkg -i, run from the PATH, removed.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W corvanto >/dev/null 2>&1; then
  root=""
  dpkg_deb() { dpkg --log=/dev/null "$@" >/dev/null; }
  deb_installed=1
else
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  dpkg_deb() {
    dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null "$@" >/dev/null
  }
fi
on_path=(env "PATH=$root/usr/bin:$PATH") # the installed program first, found by its name
check "the .deb installs with dpkg -i" dpkg_deb -i "$deb"
check "corvanto is on the PATH at /usr/bin/corvanto" \
  [ "$("${on_path[@]}" sh -c 'command -v corvanto')" = "$root/usr/bin/corvanto" ]
check "corvanto --help shows its commands" prints '^ +capture' "${on_path[@]}" corvanto --help
check "the installed program reports the version" prints "$version_line" "${on_path[@]}" corvanto --version
inventory "${on_path[@]}" corvanto scan --config examples/before >"$work/deb-before.json" || true
check "the installed program scans examples/before" \
  same_inventory "$work/x64-before.json" "$work/deb-before.json"
# The man page: UTF-8 that renders without a replaced character, every command and option of the
# installed program's help described, the exit codes, files and examples there.
man_page() { env LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/corvanto.1.gz" 2>&1; }
man_clean() {
  local text help option
  text=$(man_page) || return 1
  if grep -nE '\?\?|\xEF\xBF\xBD' <<<"$text"; then return 1; fi
  for needle in "auditoría de solo lectura" "ESTADO DE SALIDA" "ARCHIVOS" "EJEMPLOS" \
    "corvanto $version"; do
    grep -qF -- "$needle" <<<"$text" || { echo "  no \"$needle\" in the man page"; return 1; }
  done
  for command in "" capture audit analyze scan help; do
    help=$("${on_path[@]}" corvanto $command --help) || return 1
    for option in $(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u); do
      grep -qF -- "$option" <<<"$text" || { echo "  $option (help of '$command') not in the man page"; return 1; }
    done
    [ -z "$command" ] || grep -qE "^ +$command" <<<"$text" || { echo "  no $command"; return 1; }
  done
}
check "the man page is clean UTF-8 and describes every command and option" man_clean
debian_copyright() {
  local file=$root/usr/share/doc/corvanto/copyright
  grep -q '^License: LGPL-2.1+$' "$file" && grep -qF 'gives anyone who asks at' "$file" &&
    grep -qE '^  libgcrypt20 [0-9]' "$file" && ! grep -q '@[A-Z_]*@' "$file"
}
check "the installed copyright file makes the LGPL offer" debian_copyright
removes() { dpkg_deb --purge corvanto && deb_installed="" && [ ! -e "$root/usr/bin/corvanto" ]; }
check "the .deb removes cleanly" removes

# Windows zip: its files, their resources, the console program and the window under Wine.
unzip -q "$zip" -d "$work/zip"
zip_files() { [ "$(cd "$work/zip" && LC_ALL=C ls | tr '\n' ' ')" = "$1" ]; }
check "the zip holds the two programs, LEEME.txt and the licences" \
  zip_files 'Corvanto.exe LEEME.txt LICENCIAS-TERCEROS.txt corvanto-cli.exe '
# An exe's resources: its manifest (no elevation; the window also themed controls and per-monitor
# DPI awareness) and its version information (each name followed by its value).
resources() { # exe manifest-pattern...
  local exe=$1 version_info
  shift
  prints 'Resource Directory \[\.rsrc\]' x86_64-w64-mingw32-objdump -p "$exe" || return 1
  for pattern in 'level="asInvoker"' "$@"; do prints "$pattern" strings "$exe" || return 1; done
  version_info=$(strings -el "$exe" | tr '\n' '|')
  for pair in "CompanyName|Quillmere Hub|" "ProductName|Corvanto|" "FileVersion|$version|" \
    "ProductVersion|$version_text|" "OriginalFilename|$(basename "$exe")|"; do
    [[ "$version_info" == *"|$pair"* ]] || { echo "  $exe: no $pair in its version information"; return 1; }
  done
}
check "the zip's licences carry the LGPL notice and offer" lgpl_notice \
  "$work/zip/LICENCIAS-TERCEROS.txt" "libgcrypt20 " "libgpg-error " "zlib"
# Statically linked: a program needing a DLL of the toolchain or of a library (libstdc++,
# winpthread, zlib, libgcrypt...) would not start on a PC that lacks it.
system_dlls_only() { # exe
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || return 1
  for dll in $dlls; do
    case "$dll" in
      kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | shell32.dll | \
        ole32.dll | advapi32.dll | bcrypt.dll | ntdll.dll | iphlpapi.dll | ws2_32.dll | msvcrt.dll) ;;
      *) echo "  $1 needs $dll"; return 1 ;;
    esac
  done
}
for exe in Corvanto corvanto-cli; do
  check "$exe.exe needs only Windows' own DLLs" system_dlls_only "$work/zip/$exe.exe"
done
check "Corvanto.exe carries its manifest and version information" resources \
  "$work/zip/Corvanto.exe" 'Microsoft\.Windows\.Common-Controls" version="6' 'PerMonitorV2'
check "corvanto-cli.exe carries its manifest and version information" resources \
  "$work/zip/corvanto-cli.exe"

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

check "corvanto-cli.exe under Wine reports the version" \
  prints "$version_line" limited wine "$work/zip/corvanto-cli.exe" --version
for ex in before after; do
  inventory wine "$work/zip/corvanto-cli.exe" scan --config "examples/$ex" >"$work/win-$ex.json" ||
    true
  check "corvanto-cli.exe under Wine gives the x86_64 inventory of examples/$ex" \
    same_inventory "$work/x64-$ex.json" "$work/win-$ex.json"
done

# The window: found by its title, shown, and at least the size of its layout at 96 DPI.
wine "$work/zip/Corvanto.exe" </dev/null >/dev/null 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 150); do
  wid=$(xdotool search --onlyvisible --name "Corvanto v3" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
window_shown() {
  [ -n "$wid" ] || return 1
  local geometry width height
  geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p')
  width=${geometry%x*} height=${geometry#*x}
  echo "  window $geometry"
  [ "${width:-0}" -ge 600 ] && [ "${height:-0}" -ge 400 ]
}
check "Corvanto.exe opens its window under Wine" window_shown

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
