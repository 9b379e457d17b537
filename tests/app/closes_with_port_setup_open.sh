#!/usr/bin/env bash
# The real program on a display (Xvfb), with a port that opens but refuses its line settings (/dev/ptmx as COM1, which
# shows the "SetCommState - GetLastError" box at start-up): the box answered, Port Setup opened, the main window closed
# as a window manager closes it. The program must end by itself, Port Setup still shown or not.
# usage: closes_with_port_setup_open.sh PROGRAM CLOSE_WINDOW_SCRIPT; exit code 77 when Xvfb, xdotool or python3 is
# missing.
set -u
program=$1
close_window=$2
for tool in xvfb-run xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/duzozar"
printf '[Ports]\r\nCOM1=/dev/ptmx\r\n[Modbus]\r\nPort=COM1\r\n' >"$folder/duzozar.ini"
cp "$close_window" "$folder/close_window.py"
# In a sanitizer build the D-Bus library's own buffer would fail the exit status; it is not the program's.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

cat >"$folder/session.sh" <<'SESSION'
set -u
cd "$1"
# A window of that title on screen, within 20 s; its id on standard output.
shown() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
QT_QPA_PLATFORM=xcb ./duzozar >output 2>&1 &
pid=$!
box=$(shown '^SetCommState - GetLastError$')
[ -n "$box" ] || { echo "no SetCommState box came up"; exit 1; }
xdotool windowfocus --sync "$box" key Return
main=$(shown '^Duzozar$')
[ -n "$main" ] || { echo "the main window did not come up"; exit 1; }
xdotool windowfocus --sync "$main" key alt+p
[ -n "$(shown '^Port Setup$')" ] || { echo "Port Setup did not open"; exit 1; }
python3 close_window.py "$main"
# The program has 20 s to end by itself.
if ! timeout 20 tail --pid="$pid" -f /dev/null; then
    echo "duzozar was still running 20 s after its main window was closed"
    kill -KILL "$pid"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "duzozar did not end by itself after its main window was closed (exit status $status)"
    exit 1
fi
echo "duzozar ended by itself after its main window was closed with Port Setup open"
SESSION

xvfb-run -a -s "-screen 0 1280x1024x24" bash "$folder/session.sh" "$folder"
status=$?
echo "program output:"
cat "$folder/output"
if [ "$status" -eq 0 ] && ! grep -q '^Message box "SetCommState - GetLastError": ' "$folder/output"; then
    echo "the port took its settings: the case of a refused setting was not reached"
    exit 1
fi
exit "$status"
