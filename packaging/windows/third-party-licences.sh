#!/usr/bin/env bash
# Prints the notices of the libraries compiled into the Windows programs (LICENCIAS-TERCEROS.txt
# of the zip), taken from the copyright files of the Debian packages they were built from.
set -euo pipefail

doc=/usr/share/doc
section() { printf '\n==============================================================================\n%s\n==============================================================================\n\n' "$1"; }

cat <<'HEAD'
Corvanto.exe y corvanto-cli.exe incluyen las bibliotecas siguientes, compiladas dentro de
los programas. Sus avisos de copyright y licencias se reproducen a continuación.

- CLI11 (solo corvanto-cli.exe): licencia BSD de 3 cláusulas.
- Boost (JSON, URL, Regex): Boost Software License 1.0.
- Tiempo de ejecución de mingw-w64, incluida winpthreads: ZPL 2.1, MIT (expat) y otras
  licencias permisivas, detalladas abajo.
- Bibliotecas de tiempo de ejecución de GCC (libstdc++, libgcc): GPL 3 con la excepción de
  bibliotecas de tiempo de ejecución de GCC, que no impone condiciones a los programas
  compilados con GCC.
HEAD

section "CLI11"
cat "$doc/libcli11-dev/copyright"

section "Boost"
# Only the licence paragraph: the package's file lists run to tens of thousands of lines.
awk 'f && /^[A-Z][a-zA-Z-]*:/ { exit }
     f { print }
     /^License: BSL-1.0$/ && getline next_line { if (next_line ~ /^ /) { f = 1; print "License: BSL-1.0"; print next_line } }' \
  "$doc/libboost1.81-dev/copyright"

section "mingw-w64 (runtime, winpthreads)"
cat "$doc/mingw-w64-common/copyright"

section "GCC runtime libraries"
awk '/^GCC RUNTIME LIBRARY EXCEPTION/ { f = 1 } f { print } f && /requirements of the license of GCC/ { exit }' \
  "$doc/gcc-mingw-w64-base/copyright"
