#!/usr/bin/env bash
# How long `duzozar-cli scan` takes with its defaults over addresses 1-247 at one speed and framing, with the
# simulated instrument paced at wire time on the last address (247), in RTU and in ASCII at 9600 baud.
# usage: tools/bench/scan-bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target duzozar-cli duzozar-sim -j2 >/dev/null
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
printf '[Modbus]\r\nPort=COM1\r\n' >"$work/duzozar.ini"
for protocol in rtu ascii; do
    "$build/tools/simulator/duzozar-sim" --link "$work/instrument" --address 247 --protocol "$protocol" --pace \
        >"$work/sim.out" &
    sim_pid=$!
    until [ -s "$work/sim.out" ]; do sleep 0.1; done
    start=$(date +%s.%N)
    "$build/tools/cli/duzozar-cli" scan --settings "$work/duzozar.ini" --port "$work/instrument" \
        --protocol "$protocol" --baud 9600
    end=$(date +%s.%N)
    printf '%s 9600, addresses 1-247, instrument at 247: %.1f s\n' "$protocol" "$(echo "$end - $start" | bc)"
    kill "$sim_pid"
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
    rm -f "$work/sim.out"
done
