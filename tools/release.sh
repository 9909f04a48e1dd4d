#!/usr/bin/env bash
# Builds the release files into dist/ (made anew on every run), each from a release build folder
# of its own (build/release-*):
#   corvanto-VERSION-windows-x64.zip    Corvanto.exe, corvanto-cli.exe, LEEME.txt and the
#                                       licences of the libraries inside the programs
#   corvanto_VERSION_amd64.deb          /usr/bin/corvanto with its man page
#   corvanto-VERSION-linux-x86_64       static program for any 64-bit PC Linux
#   corvanto-VERSION-linux-aarch64      static program for 64-bit ARM Linux (Raspberry Pi)
#   corvanto-VERSION-linux-LICENCIAS-TERCEROS.txt
#                                       the licences of the libraries inside the Linux programs
#   SHA256SUMS                          the sums of the five files above
# File dates, archive entries and the man page date come from the last commit, so a rebuild of
# the same commit gives the same archives. The programs are the release flavour (CORVANTO_RELEASE):
# they say the version number alone, "3.4.2", where a development build says "3.4.2-dev-private".
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-deps.sh native windows release sysroot-aarch64
jobs=$(nproc 2>/dev/null || echo 2)
# The release presets build the release flavour, which says the version number alone.
version=$(sed -n 's/^#define CORVANTO_VERSION_NUMBER "\([0-9]*\.[0-9]*\.[0-9]*\)".*/\1/p' src/base/version.h)
[ -n "$version" ] || { echo "release: no version in src/base/version.h" >&2; exit 1; }
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

# Each build folder is configured afresh, so no setting cached by an earlier run (a shared
# library found before the static one was asked for) reaches a release file. Low priority: the
# machine that builds releases is usually busy with other work too.
build() { # preset target...
  local preset=$1 log=build/$1.log
  shift
  echo "== $preset" >&2
  mkdir -p build
  if ! { cmake --preset "$preset" --fresh &&
    nice -n 19 cmake --build --preset "$preset" -j "$jobs" --target "$@"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "release: $preset failed (whole log: $log)" >&2
    exit 1
  fi
}
build release-windows Corvanto corvanto
build release-linux-x86_64 corvanto
build release-linux-aarch64 corvanto
win=build/release-windows/bin
x64=build/release-linux-x86_64/bin/corvanto
arm=build/release-linux-aarch64/bin/corvanto

rm -rf dist build/release-stage
mkdir -p dist build/release-stage
dist=$PWD/dist
stage=$PWD/build/release-stage
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# Windows: the two programs and two texts for Notepad (UTF-8, CRLF line ends).
zipdir=$stage/windows
mkdir -p "$zipdir"
cp "$win/Corvanto.exe" "$win/corvanto-cli.exe" "$zipdir/"
sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows/LEEME.txt >"$zipdir/LEEME.txt"
packaging/third-party-licences.sh windows | sed 's/$/\r/' >"$zipdir/LICENCIAS-TERCEROS.txt"
stamp "$zipdir"
(cd "$zipdir" &&
  TZ=UTC zip -q -X -D "$dist/corvanto-$version-windows-x64.zip" Corvanto.exe corvanto-cli.exe \
    LEEME.txt LICENCIAS-TERCEROS.txt)

# Linux: the static programs as they are, and beside them the notices of the libraries inside.
install -m 0755 "$x64" "dist/corvanto-$version-linux-x86_64"
install -m 0755 "$arm" "dist/corvanto-$version-linux-aarch64"
packaging/third-party-licences.sh linux >"dist/corvanto-$version-linux-LICENCIAS-TERCEROS.txt"

# Debian package: the x86_64 program, its man page (packaging/corvanto.1, UTF-8, kept in step with
# the help by the tests) and the licences.
deb=$stage/deb
install -D -m 0755 "$x64" "$deb/usr/bin/corvanto"
mkdir -p "$deb/usr/share/man/man1" "$deb/usr/share/doc/corvanto" "$deb/DEBIAN"
man_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
sed "s/@VERSION@/$version/; s/@DATE@/$man_date/" packaging/corvanto.1 |
  gzip -9n >"$deb/usr/share/man/man1/corvanto.1.gz"
# The copyright file names the contact of the package and the exact sources of the LGPL
# libraries inside the program.
contact=$(sed -n 's/^Maintainer: .*<\(.*\)>$/\1/p' packaging/debian/control)
lgpl_sources=$(dpkg-query -W -f='  ${source:Package} ${source:Version}\n' libgcrypt20-dev \
  libgpg-error-dev libc6-dev:amd64 | sort -u)
awk -v contact="$contact" -v sources="$lgpl_sources" '{ gsub("@CONTACT@", contact) }
  $0 == "@LGPL_SOURCES@" { print sources; next } { print }' packaging/debian/copyright \
  >"$deb/usr/share/doc/corvanto/copyright"
size=$(du -sk --exclude=DEBIAN "$deb" | cut -f1)
sed "s/@VERSION@/$version/; s/@INSTALLED_SIZE@/$size/" packaging/debian/control \
  >"$deb/DEBIAN/control"
find "$deb" -type d -exec chmod 0755 {} +
find "$deb/usr/share" -type f -exec chmod 0644 {} +
stamp "$deb"
dpkg-deb --root-owner-group -Zxz --build "$deb" "dist/corvanto_${version}_amd64.deb" >/dev/null

(cd dist && sha256sum -- corvanto-* corvanto_* >SHA256SUMS)
echo "release: dist/" >&2
(cd dist && ls -l)
