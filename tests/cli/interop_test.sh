#!/usr/bin/env bash
# Interoperability: duzozar-cli against pymodbus, an independent Modbus implementation, serving RTU and then ASCII
# on one end of a socat pseudo-terminal pair. Every step is bounded in time; the trap removes what it started.
# usage: interop_test.sh PATH/TO/duzozar-cli PATH/TO/pymodbus_slave.py
set -u
cli="$1"
slave_script="$2"
python=/usr/bin/python3

# The peers come from scripts/install-deps.sh; a test never installs anything.
if ! "$python" -c 'import pymodbus' 2>/dev/null || ! command -v socat >/dev/null; then
    echo "SKIP: python3-pymodbus or socat is not installed (scripts/install-deps.sh installs them)"
    exit 77
fi

work=$(mktemp -d)
socat_pid=""
slave_pid=""
cleanup() {
    [ -n "$slave_pid" ] && kill "$slave_pid" 2>/dev/null && wait "$slave_pid" 2>/dev/null
    [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null && wait "$socat_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

socat pty,raw,echo=0,link="$work/master" pty,raw,echo=0,link="$work/slave" 2>"$work/socat.log" &
socat_pid=$!
for _ in $(seq 50); do
    [ -e "$work/master" ] && [ -e "$work/slave" ] && break
    sleep 0.1
done
[ -e "$work/master" ] || { echo "FAIL: socat made no pseudo-terminals"; cat "$work/socat.log"; exit 1; }

failures=0
cli_timeout=20
source "$(dirname "${BASH_SOURCE[0]}")/../support/cli_expect.sh"

# Starts the slave and waits until it answers (a loaded machine may take a while to start Python), about 20 s at most.
start_slave() {
    "$python" "$slave_script" "$work/slave" "$1" >"$work/slave-$1.log" 2>&1 &
    slave_pid=$!
    sleep 0.5
    for _ in $(seq 20); do
        timeout 5 "$cli" read --port "$work/master" --protocol "$1" --register 2 --bytes 2 --tries 1 \
            >/dev/null 2>&1 && return
        sleep 0.2
    done
    echo "FAIL: the $1 slave never answered"
    cat "$work/slave-$1.log"
    exit 1
}

stop_slave() {
    kill "$slave_pid" 2>/dev/null
    wait "$slave_pid" 2>/dev/null
    slave_pid=""
}

for protocol in rtu ascii; do
    start_slave "$protocol"
    port=(--port "$work/master" --protocol "$protocol" --timeout 1000)
    expect "$protocol read register 2" 0 "Value: 4660 (0x1234)" -- read "${port[@]}" --register 2 --bytes 2
    expect "$protocol read registers 2-3" 0 "Value: 305419896 (0x12345678)" -- \
        read "${port[@]}" --register 2 --bytes 4
    expect "$protocol odd read drops the pad" 0 "Value: 3430008 (0x345678)" -- read "${port[@]}" --register 2 --bytes 3
    expect "$protocol write register 10" 0 "Last Result: Success" -- \
        write "${port[@]}" --register 10 --bytes 2 --value 0xBEEF
    expect "$protocol read back register 10" 0 "Value: 48879 (0xBEEF)" -- read "${port[@]}" --register 10 --bytes 2
    expect "$protocol write one byte" 0 "Last Result: Success" -- write "${port[@]}" --register 11 --bytes 1 --value 7
    expect "$protocol read back one byte" 0 "Value: 7 (0x07)" -- read "${port[@]}" --register 11 --bytes 1
    expect "$protocol trace ends in success" 0 "Success" -- read "${port[@]}" --register 2 --bytes 2 --trace
    expect "$protocol exception for a missing register" 2 "Last Result: Reading not possible (ErrorCode: 2)" -- \
        read "${port[@]}" --register 60000 --bytes 2 --tries 1
    expect "$protocol silent slave address" 2 "Last Result: Response Timed Out" -- \
        read "${port[@]}" --register 2 --bytes 2 --address 9 --tries 2 --timeout 300
    stop_slave
done

expect "bad arguments" 1 "duzozar-cli: --bytes must be a number from 1 to 254" -- \
    read --port "$work/master" --register 2 --bytes 0

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all interoperability checks passed"
