#!/usr/bin/env bash
# Takes screenshots of the window program under Wine in a virtual display, as a person would see
# it: the opening question, then (clicking the buttons) the capture screen, the audit screen and
# the capture screen while it captures a large generated folder (the window keeps painting) and
# once that capture has been stopped with its button; then an encrypted backup of examples/before
# chosen with the backup button, the dialog asking for its key (typed, masked) and the capture
# read from it. The program's inventories go to a folder of this run, not to the prefix's own.
# DPI (default 96) is the screen's density, Wine's LogPixels: 144 is a screen scaled to 150 %,
# shown on a virtual screen as much larger as a real one of that scaling (1366 x 768 at 96).
# Another density gets a Wine prefix of its own, so the test prefix stays at 96.
# Needs the windows build (tools/test-windows.sh) or CORVANTO_EXE.
# Usage: [CORVANTO_EXE=PATH] tools/screenshot-windows.sh [OUTDIR] [DPI]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/windows
out=${1:-$build/screenshots}
# CORVANTO_EXE names another build of the window program, such as the one in the release zip.
exe=${CORVANTO_EXE:-$build/src/window/Corvanto.exe}
[ -f "$exe" ] || { echo "screenshot-windows: build $exe first (tools/test-windows.sh)" >&2; exit 2; }
mkdir -p "$out"

dpi=${2:-96}
case "$dpi" in '' | *[!0-9]*) echo "screenshot-windows: DPI must be a number" >&2; exit 2 ;; esac
screen_w=$((1366 * dpi / 96))
screen_h=$((768 * dpi / 96))

export WINEPREFIX="$PWD/$build/wineprefix"
[ "$dpi" -eq 96 ] || WINEPREFIX="$PWD/$build/wineprefix-dpi$dpi"
export WINEDEBUG=-all

xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  tools/wine-session.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

for n in $(seq 130 160); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  break
done
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done

tools/wine-session.sh start
if [ "$dpi" -ne 96 ]; then
  # Wine takes the density when its processes start: set it, then start the session again.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  tools/wine-session.sh stop
  tools/wine-session.sh start
fi

# A backup of the example folder in the encrypted form of Home Assistant's automatic backups
# (tools/setup-deps.sh backups installs what the generator needs).
backup_key=WXYZ-2345-ABCD-6789-EFGH-JKLM-NPQR
backup=$out/backup/copia_antes_v3.tar
if [ ! -f "$backup" ]; then
  mkdir -p "$out/backup"
  # Debian's own Python, which has the generator's modules, also where another comes first.
  python=python3
  [ -x /usr/bin/python3 ] && python=/usr/bin/python3
  "$python" tools/make-test-backup.py --config examples/before --out "$backup" --form v3 \
    --key "$backup_key" >/dev/null
fi
# The inventories this run's captures save in the prefix's application folder are moved out at
# the end, so later runs and tests in the prefix do not find them.
saved_before=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/QuillmereHub/Corvanto/ 2>/dev/null || true)

wine "$exe" </dev/null >/dev/null 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Corvanto v3" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || { echo "screenshot-windows: the window did not appear" >&2; exit 1; }

# The layout is 940 x 650 units scaled to the window's width; clicks go to the middle of a button.
width=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
click() { # x y w h in layout units
  local x=$(( ($1 + $3 / 2) * width / 940 )) y=$(( ($2 + $4 / 2) * width / 940 ))
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  sleep 1
}
shot() { sleep 1; import -window root "$out/$1-dpi$dpi.png"; echo "$out/$1-dpi$dpi.png"; }

shot 1-question
click 128 215 300 64 # NO · Todavía no
shot 2-capture
click 26 89 215 33   # ← Cambiar respuesta
click 480 215 300 64 # SÍ · Ya he actualizado
shot 3-audit

# A capture of a folder large enough to take a few seconds even on an idle machine (the small
# benchmark folder is scanned before the photograph), photographed while it runs. The benchmark's
# own large folder is used when it is there.
work=bench/data/large
if [ ! -f bench/data/large/configuration.yaml ]; then
  work=$build/screenshots-config-large
  [ -d "$work" ] || python3 bench/gen_config.py "$work" --scale large >/dev/null
fi
click 26 89 215 33   # ← Cambiar respuesta
click 128 215 300 64 # NO · Todavía no
click 26 175 725 29  # the folder box
xdotool type "Z:$(realpath "$work" | tr / '\\')"
sleep 3 # Wine takes the typed keys in slowly
# The capture button, photographed at once: the scan takes only a few seconds.
xdotool mousemove --window "$wid" $(( (26 + 195) * width / 940 )) $(( (309 + 22) * width / 940 )) click 1
sleep 0.4
import -window root "$out/4-capture-working-dpi$dpi.png"
echo "$out/4-capture-working-dpi$dpi.png"
click 435 309 280 45 # Detener, in the place of the export button
shot 5-capture-stopped

# A capture from the encrypted backup: the backup button opens the open dialog, where its path is
# typed; the capture then asks for the key in its own dialog.
click 663 89 243 33  # Copia de seguridad...
sleep 1
xdotool type "Z:$(realpath "$backup" | tr / '\\')"
sleep 3
xdotool key Return
sleep 2
shot 6-backup-chosen
click 26 309 390 45  # Guardar inventario ANTES de actualizar
sleep 2              # the worker reaches the encrypted archive and asks for the key
xdotool type "$backup_key"
sleep 3
shot 7-key-dialog
xdotool key Return
sleep 8              # the key derivation and the scan of the backup
shot 8-capture-from-backup
mkdir -p "$out/inventories"
for f in "$WINEPREFIX"/drive_c/users/*/AppData/Local/QuillmereHub/Corvanto/antes_*.json; do
  [ -f "$f" ] || continue
  grep -qxF "$(basename "$f")" <<<"$saved_before" && continue
  mv -n "$f" "$out/inventories/" && echo "$out/inventories/$(basename "$f")"
done
