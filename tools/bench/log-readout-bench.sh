#!/usr/bin/env bash
# The data-log readout of a 5,000-record list against the simulator paced at wire time at 115200 baud RTU, in the
# default and the fast link mode: records per second next to what the traffic allows, and the CPU share.
# usage: tools/bench/log-readout-bench.sh [build-dir] [rounds] [records]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target log_readout_bench -j2 >/dev/null
"$build/tools/bench/log_readout_bench" "${2:-3}" ${3:+"$3"}
