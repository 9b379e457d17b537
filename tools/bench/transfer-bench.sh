#!/usr/bin/env bash
# "Read device" and "Write to device" of an R412-A-LP against the simulator paced at wire time, at 9600 and 115200
# baud RTU and 9600 ASCII, in the default and the fast link mode: measured time, the floor of the link's timing tables
# for the same traffic, the bare wire time and turnaround, the ratios and the CPU share.
# usage: tools/bench/transfer-bench.sh [build-dir] [rounds] [setup: part of its name, such as 115200 or ASCII]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target transfer_bench -j2 >/dev/null
"$build/tools/bench/transfer_bench" "${2:-3}" ${3:+"$3"}
