#!/usr/bin/env bash
# Fresh machine to a running program: installs the dependencies, builds, and starts Duzozar with a simulated
# instrument (duzozar-sim on a pseudo-terminal) as its COM1, so that a first start finds a working instrument.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the three programs it runs: the test programs are scripts/test.sh's to build.
scripts/build.sh duzozar duzozar-cli duzozar-sim

# A copy of the program in a folder of its own: its settings file, which lives beside the program, maps COM1 to the
# simulator's link without touching the settings of the plain build. Later runs keep the operator's own changes.
demo=build/demo
mkdir -p "$demo"
cp build/src/app/duzozar "$demo/duzozar"
# The bus probe beside it reads the same settings file.
cp build/tools/cli/duzozar-cli "$demo/duzozar-cli"
link="$PWD/$demo/instrument"
if [ ! -e "$demo/duzozar.ini" ]; then
    printf '[Ports]\r\nCOM1=%s\r\n\r\n[Modbus]\r\nPort=COM1\r\n' "$link" >"$demo/duzozar.ini"
fi

build/tools/simulator/duzozar-sim --link "$link" --model R412-A-LP --serial 1234567 >"$demo/simulator.out" &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true; wait "$simulator" 2>/dev/null || true' EXIT
# The simulator prints the port it serves on once it is ready.
for _ in $(seq 50); do
    [ -s "$demo/simulator.out" ] && break
    kill -0 "$simulator" 2>/dev/null || break
    sleep 0.1
done
# Without the simulator the program would start with no instrument and no hint why; its own error is on stderr.
if ! kill -0 "$simulator" 2>/dev/null; then
    echo "run.sh: the instrument simulator did not start" >&2
    exit 1
fi
"$demo/duzozar"
