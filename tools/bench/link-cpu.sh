#!/usr/bin/env bash
# CPU time the link spends while a transaction waits 500 ms for a device that never answers, per thread.
# usage: tools/bench/link-cpu.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target link_cpu_bench -j2 >/dev/null
"$build/tests/modbus/link_cpu_bench"
