#!/usr/bin/env bash
# The main window's CPU while its runtime monitor polls once a second at 9600 baud RTU, against the simulator process
# paced at wire time with a changing flow rate (monitor_cpu_bench): offscreen, and on Xvfb when xvfb-run is there, where
# the window is drawn on a display as an operator would see it. Target: under 1 % of one core.
# usage: tools/bench/monitor-cpu-bench.sh [build-dir] [seconds, default 60] [interval seconds, default 1]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
interval=${3:-1}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target monitor_cpu_bench duzozar-sim -j2 >/dev/null

work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$work"' EXIT
"$build/tools/simulator/duzozar-sim" --link "$work/instrument" --pace --flow-profile 600:3,1200:3,0:2 >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/instrument" ] && break; sleep 0.1; done
QT_QPA_PLATFORM=offscreen "$build/tools/bench/monitor_cpu_bench" "$work/instrument" "$seconds" "$interval"
# The same with the home page (ConfigurationSheet) shown: the polling and the link's lamps without the chart and the values.
QT_QPA_PLATFORM=offscreen "$build/tools/bench/monitor_cpu_bench" "$work/instrument" "$seconds" "$interval" ConfigurationSheet
if command -v xvfb-run >/dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a "$build/tools/bench/monitor_cpu_bench" "$work/instrument" "$seconds" "$interval"
fi
