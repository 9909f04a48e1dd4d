#!/usr/bin/env bash
# Prints the notices of the libraries compiled into the release programs, taken from the
# copyright files of the Debian packages they were built from:
#   windows  LICENCIAS-TERCEROS.txt of the zip (Corvanto.exe, corvanto-cli.exe)
#   linux    the text published beside the static Linux programs
# libgcrypt, libgpg-error and (on Linux) the GNU C library are LGPL-2.1+ and linked statically:
# the text says so, carries the licence and makes the offer of the sources and of the object
# files that let a user link the program again with a changed library.
# Usage: packaging/third-party-licences.sh windows|linux
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
case "$target" in windows | linux) ;; *) echo "usage: $0 windows|linux" >&2; exit 2 ;; esac

doc=/usr/share/doc
licences=/usr/share/common-licenses
section() { printf '\n==============================================================================\n%s\n==============================================================================\n\n' "$1"; }
# "source-package version" of the Debian packages given, one per line.
sources() { dpkg-query -W -f='    ${source:Package} ${source:Version}\n' "$@" | sort -u; }
# The offer names the same contact as the Debian package.
contact=$(sed -n 's/^Maintainer: .*<\(.*\)>$/\1/p' packaging/debian/control)
[ -n "$contact" ] || { echo "third-party-licences: no Maintainer in packaging/debian/control" >&2; exit 1; }
distribution=$(. /etc/os-release && echo "${PRETTY_NAME:-Debian}")

if [ "$target" = windows ]; then
  cat <<'HEAD'
Corvanto.exe y corvanto-cli.exe incluyen las bibliotecas siguientes, compiladas dentro de
los programas. Sus avisos de copyright y licencias se reproducen a continuación.

- CLI11 (solo corvanto-cli.exe): licencia BSD de 3 cláusulas.
- Boost (JSON, URL, Regex): Boost Software License 1.0.
- LibYAML (el lector de YAML): licencia MIT.
- zlib: licencia zlib.
- libgcrypt y libgpg-error: GNU Lesser General Public License 2.1 o posterior (LGPL).
- Tiempo de ejecución de mingw-w64, incluida winpthreads: ZPL 2.1, MIT (expat) y otras
  licencias permisivas, detalladas abajo.
- Bibliotecas de tiempo de ejecución de GCC (libstdc++, libgcc): GPL 3 con la excepción de
  bibliotecas de tiempo de ejecución de GCC, que no impone condiciones a los programas
  compilados con GCC.
HEAD
  lgpl_libraries="libgcrypt y libgpg-error"
  lgpl_sources=$(sources libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev)
else
  cat <<'HEAD'
Los programas corvanto-*-linux-x86_64 y corvanto-*-linux-aarch64 están enlazados
estáticamente: incluyen las bibliotecas siguientes. Sus avisos de copyright y licencias se
reproducen a continuación.

- CLI11: licencia BSD de 3 cláusulas.
- Boost (JSON, URL, Regex): Boost Software License 1.0.
- LibYAML (el lector de YAML): licencia MIT.
- OpenSSL (libcrypto): Apache License 2.0.
- zlib: licencia zlib.
- libedit (edición de las líneas escritas en el terminal): licencia BSD de 3 cláusulas.
- ncurses (libtinfo, descripciones de terminales): licencia MIT/X11.
- libbsd (strlcpy y las funciones vis, que usa libedit): licencias BSD.
- libmd (SHA-512, que usa libbsd): licencia BSD de 3 cláusulas.
- libgcrypt y libgpg-error: GNU Lesser General Public License 2.1 o posterior (LGPL).
- Biblioteca de C de GNU (glibc): LGPL 2.1 o posterior.
- Bibliotecas de tiempo de ejecución de GCC (libstdc++, libgcc): GPL 3 con la excepción de
  bibliotecas de tiempo de ejecución de GCC, que no impone condiciones a los programas
  compilados con GCC.
HEAD
  lgpl_libraries="libgcrypt, libgpg-error y la biblioteca de C de GNU"
  lgpl_sources=$(sources libgcrypt20-dev libgpg-error-dev libc6-dev:amd64)
  lgpl_sources+=$'\n'"    cross-toolchain-base (glibc $(dpkg-query -W -f='${Version}' libc6-dev-arm64-cross), aarch64)"
fi

cat <<OFFER

Bibliotecas LGPL
----------------
Estas bibliotecas: ${lgpl_libraries}.
Se distribuyen bajo la GNU Lesser General Public License, versión 2.1 o posterior; su texto
completo está al final de este archivo. Están enlazadas dentro de los programas, y la licencia
le permite cambiarlas y usar los programas con sus cambios. Para ello, Quillmere Hub entregará
a quien lo pida a ${contact}, durante al menos tres años desde la
publicación de esta versión y sin más coste que el de la entrega, el código fuente completo de
esas bibliotecas tal como se usaron y los archivos objeto de Corvanto necesarios para volver
a enlazar los programas con ellas. Son las de estos paquetes fuente de
${distribution} (también en https://snapshot.debian.org):
${lgpl_sources}
OFFER

section "CLI11"
cat "$doc/libcli11-dev/copyright"

section "Boost"
# Only the licence paragraph: the package's file lists run to tens of thousands of lines.
awk 'f && /^[A-Z][a-zA-Z-]*:/ { exit }
     f { print }
     /^License: BSL-1.0$/ && getline next_line { if (next_line ~ /^ /) { f = 1; print "License: BSL-1.0"; print next_line } }' \
  "$doc/libboost1.81-dev/copyright"

section "LibYAML"
# Compiled from Debian's source package libyaml 0.2.5-1 on every platform (src/thirdparty/libyaml).
cat src/thirdparty/libyaml/License

if [ "$target" = windows ]; then
  section "zlib"
  cat "$doc/libz-mingw-w64-dev/copyright"
  section "libgcrypt"
  cat "$doc/libgcrypt-mingw-w64-dev/copyright"
  section "libgpg-error"
  cat "$doc/libgpg-error-mingw-w64-dev/copyright"
  section "mingw-w64 (runtime, winpthreads)"
  cat "$doc/mingw-w64-common/copyright"
  section "GCC runtime libraries"
  awk '/^GCC RUNTIME LIBRARY EXCEPTION/ { f = 1 } f { print } f && /requirements of the license of GCC/ { exit }' \
    "$doc/gcc-mingw-w64-base/copyright"
else
  section "OpenSSL"
  cat "$doc/libssl-dev/copyright"
  section "zlib"
  cat "$doc/zlib1g-dev/copyright"
  section "libedit"
  cat "$doc/libedit-dev/copyright"
  section "ncurses (libtinfo)"
  cat "$doc/libtinfo6/copyright"
  section "libbsd"
  cat "$doc/libbsd-dev/copyright"
  section "libmd"
  cat "$doc/libmd-dev/copyright"
  section "libgcrypt"
  cat "$doc/libgcrypt20-dev/copyright"
  section "libgpg-error"
  cat "$doc/libgpg-error-dev/copyright"
  section "GNU C Library"
  cat "$doc/libc6-dev/copyright"
  section "GCC runtime libraries"
  awk '/^GCC RUNTIME LIBRARY EXCEPTION/ { f = 1 } f { print } f && /requirements of the license of GCC/ { exit }' \
    "$doc/libstdc++-12-dev/copyright"
  section "Apache License 2.0 (OpenSSL)"
  cat "$licences/Apache-2.0"
fi

section "GNU Lesser General Public License 2.1"
cat "$licences/LGPL-2.1"
