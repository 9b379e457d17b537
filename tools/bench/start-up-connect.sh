#!/usr/bin/env bash
# Starts of the main window on the simulated instrument with "Connect device" clicked the moment the window is up, in
# RTU and ASCII: how many identified the instrument (all must), and the time from the window's show to the answer.
# usage: tools/bench/start-up-connect.sh [build-dir] [starts per framing, default 100]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target start_up_connect_bench -j2 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tools/bench/start_up_connect_bench" ${2:+"$2"}
