#!/usr/bin/env bash
# Runtime polling: polls per second at 9600 and 115200 baud RTU against the simulator paced at wire time, next to what
# the line allows (runtime_poll_bench); then the CPU of duzozar-cli polling once a second for a while, against the
# paced simulator process.
# usage: tools/bench/runtime-poll-bench.sh [build-dir] [rounds] [polls] [seconds of once-a-second polling]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${4:-30}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target runtime_poll_bench duzozar-cli duzozar-sim -j2 >/dev/null
"$build/tools/bench/runtime_poll_bench" "${2:-3}" ${3:+"$3"}

work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$work"' EXIT
"$build/tools/simulator/duzozar-sim" --link "$work/instrument" --pace --flow-profile 600:3,1200:3,0:2 >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/instrument" ] && break; sleep 0.1; done
: >"$work/duzozar.ini"
/usr/bin/time -f "%U %S %e" -o "$work/time" "$build/tools/cli/duzozar-cli" runtime --settings "$work/duzozar.ini" \
    --port "$work/instrument" --interval 1 --count "$seconds" --csv >"$work/poll.csv"
read -r user sys wall <"$work/time"
echo
echo "duzozar-cli runtime --interval 1 --count $seconds (9600 RTU): $(($(wc -l <"$work/poll.csv") - 1)) lines," \
    "CPU ${user}s user + ${sys}s sys over ${wall}s wall:" \
    "$(echo "scale=3; 100 * ($user + $sys) / $wall" | bc) % of one core (start-up included)"
