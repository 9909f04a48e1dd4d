#!/usr/bin/env bash
# Takes screenshots of the window program under Wine in a virtual display, as a person would see
# it, driving it with the keyboard (Tab, Enter and the Alt + letter keys underlined in its texts):
# the opening question, the capture screen and the audit screen; the capture screen while it
# captures a large generated folder (the window keeps painting) and once that capture has been
# stopped; then an encrypted backup of examples/before chosen with the backup button in the
# system's open dialog, the dialog asking for its key (typed, masked) and the capture read from
# it; the audit screen offering that capture with its date, and the capture put in the box with
# Alt+U; the folder picker; the window shrunk to its minimum and maximised; and, in a Wine desktop
# that draws title bars, the window's title bar with its icon. The program's inventories go to a
# folder of this run, not to the prefix's own, and the folder it remembers is forgotten again.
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

# Each run starts with no remembered folder, and leaves none behind.
forget_folder() {
  wine reg delete 'HKCU\Software\QuillmereHub\Corvanto' /v CarpetaConfig /f \
    </dev/null >/dev/null 2>&1 || true
}
forget_folder

wine "$exe" </dev/null >/dev/null 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Corvanto v3" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
[ -n "$wid" ] || { echo "screenshot-windows: the window did not appear" >&2; exit 1; }

shot() { sleep 1; import -window root "$out/$1-dpi$dpi.png"; echo "$out/$1-dpi$dpi.png"; }
# Keys go to the window that has the keyboard; Wine takes them in slowly.
key() {
  xdotool key --delay 150 "$@"
  sleep 1
}

xdotool windowfocus "$wid" 2>/dev/null || true
shot 1-question
key alt+n            # NO · Todavía no
shot 2-capture
key alt+r Tab Return # ← Cambiar respuesta, then Tab to SÍ · Ya he actualizado and Enter
shot 3-audit

# A capture of a folder large enough to take a few seconds even on an idle machine (the small
# benchmark folder is scanned before the photograph), photographed while it runs. The benchmark's
# own large folder is used when it is there.
work=bench/data/large
if [ ! -f bench/data/large/configuration.yaml ]; then
  work=$build/screenshots-config-large
  [ -d "$work" ] || python3 bench/gen_config.py "$work" --scale large >/dev/null
fi
key alt+r alt+n      # back to the question, NO: the keyboard is in the empty folder box
xdotool type "Z:$(realpath "$work" | tr / '\\')"
sleep 3 # Wine takes the typed keys in slowly
# Enter starts the capture, photographed at once: the scan takes only a few seconds.
xdotool key Return
sleep 0.4
import -window root "$out/4-capture-working-dpi$dpi.png"
echo "$out/4-capture-working-dpi$dpi.png"
key alt+d            # Detener, in the place of the export button
shot 5-capture-stopped

# A capture from the encrypted backup: the backup button opens the open dialog, where its path is
# typed; the capture then asks for the key in its own dialog.
key alt+s            # Copia de seguridad...
sleep 1
xdotool type "Z:$(realpath "$backup" | tr / '\\')"
sleep 3
key Return
sleep 1
shot 6-backup-chosen
key alt+g            # Guardar inventario ANTES de actualizar
sleep 2              # the worker reaches the encrypted archive and asks for the key
xdotool type "$backup_key"
sleep 3
shot 7-key-dialog
xdotool key Return
sleep 8              # the key derivation and the scan of the backup
shot 8-capture-from-backup

# The audit screen offers the capture just saved, with its date; Alt+U puts it in the box.
key alt+r Tab Return
shot 9-audit-offers-capture
key alt+u
shot 10-audit-capture-used
# The folder picker: the system's item dialog in folder mode. Escape closes it.
key alt+e
sleep 1
shot 11-folder-picker
key Escape

kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# Xvfb has no window manager, so no title bars: a Wine desktop draws them, with the icon, and
# sizes the window itself. On the audit screen, dragged by its corner towards the top left, the
# window stops at its minimum; a double click on its title bar maximises it.
wine explorer /desktop=corvanto,${screen_w}x${screen_h} "$exe" </dev/null >/dev/null 2>&1 &
app_pid=$!
sleep 6
shot 12-title-bar
key Tab Return       # SÍ: the audit screen, with the newest capture offered
# The window is centred (994 x 688 at 96 dpi on this screen): its bottom right corner, just inside.
corner_x=$(((screen_w + 994 * dpi / 96) / 2 - 3))
corner_y=$(((screen_h + 688 * dpi / 96) / 2 - 3))
xdotool mousemove "$corner_x" "$corner_y" mousedown 1 sleep 0.5 mousemove 400 300 sleep 0.5 \
  mousemove 300 200 sleep 1 mouseup 1
shot 13-shrunk
xdotool mousemove $((screen_w / 2)) $(((screen_h - 688 * dpi / 96) / 2 + 10)) click --repeat 2 --delay 100 1
shot 14-maximised
kill "$app_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true
app_pid=""
forget_folder

mkdir -p "$out/inventories"
for f in "$WINEPREFIX"/drive_c/users/*/AppData/Local/QuillmereHub/Corvanto/antes_*.json; do
  [ -f "$f" ] || continue
  grep -qxF "$(basename "$f")" <<<"$saved_before" && continue
  mv -n "$f" "$out/inventories/" && echo "$out/inventories/$(basename "$f")"
done
