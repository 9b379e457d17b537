#!/usr/bin/env bash
# "Read device" of an R412-A-LP over loopback TCP (Modbus TCP, RTU frames over TCP) and over the serial line in the
# fast mode (paced at 115200 and 9600 baud): requests per second and the program's CPU share.
# usage: tools/bench/network-bench.sh [build-dir] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target network_bench -j2 >/dev/null
"$build/tools/bench/network_bench" "${2:-3}"
