#!/usr/bin/env bash
# duzozar-cli over the network, as separate processes on loopback addresses only: against pymodbus, an independent
# Modbus TCP server, and against duzozar-sim serving Modbus TCP (--tcp) and frames over TCP (--socket). Every step is
# bounded in time; the trap removes what it started.
# usage: network_test.sh PATH/TO/duzozar-cli PATH/TO/duzozar-sim PATH/TO/pymodbus_tcp_server.py
set -u
cli="$1"
simulator="$2"
server_script="$3"
python=/usr/bin/python3

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
cli_timeout=30
source "$(dirname "${BASH_SOURCE[0]}")/../support/cli_expect.sh"

# A simulator on a port the system chooses; its first line, written once it listens, is the address to open. Sets
# started to that address and started_pid to the process.
start_simulator() {
    local name="$1"
    shift
    "$simulator" "$@" --serial 654321 --model R412-A-LP >"$work/$name.out" 2>"$work/$name.err" &
    started_pid=$!
    pids+=("$started_pid")
    for _ in $(seq 100); do
        [ -s "$work/$name.out" ] && break
        sleep 0.05
    done
    started=$(head -n 1 "$work/$name.out")
}

start_simulator tcp --tcp 0
tcp=$started
tcp_pid=$started_pid
start_simulator socket --socket 0
socket=$started
start_simulator ascii --socket 127.0.0.1:0 --protocol ascii
ascii=$started
for address in "$tcp" "$socket" "$ascii"; do
    case "$address" in
    tcp://127.0.0.1:* | socket://127.0.0.1:*) ;;
    *) echo "FAIL: a simulator gave no loopback address: \"$address\""; exit 1 ;;
    esac
done
protocol=(--protocol rtu)
for address in "$tcp" "$socket" "$ascii"; do
    [ "$address" = "$ascii" ] && protocol=(--protocol ascii)
    expect "$address: the serial number" 0 "Value: 654321 (0x09FBF1)" -- \
        read --port "$address" "${protocol[@]}" --register 165 --bytes 3
    expect "$address: identify" 0 "serialNumber: 0654321" -- identify --port "$address" "${protocol[@]}"
    expect "$address: scan" 0 "${protocol[1]^^} 9600 address 1: 0654321 R412-A-LP 03:01:05" -- \
        scan --port "$address" "${protocol[@]}" --addresses 1-3
done
expect "a scan over Modbus TCP tries neither speeds nor framings" 0 \
    "scanning addresses 1-2 over $tcp, RTU: 2 probes, one try of 58 ms each, about 1 s" -- \
    scan --port "$tcp" --addresses 1-2 --bauds 9600,19200 --protocols rtu,ascii
expect "Modbus TCP carries RTU contents whatever the framing set" 0 "Value: 654321 (0x09FBF1)" -- \
    read --port "$tcp" --protocol ascii --register 165 --bytes 3

# A port nothing listens on: the simulator's, once it has stopped.
closed_port=${tcp##*:}
kill "$tcp_pid" && wait "$tcp_pid" 2>/dev/null
expect "connection refused" 2 "duzozar-cli: cannot connect to tcp://127.0.0.1:$closed_port: Connection refused" -- \
    read --port "tcp://127.0.0.1:$closed_port" --register 165 --bytes 3
expect "a malformed address" 1 \
    "duzozar-cli: --port must be COM1..COM255, a device path, tcp://HOST[:PORT] or socket://HOST:PORT" -- \
    read --port socket://127.0.0.1 --register 165 --bytes 3

# The peer comes from scripts/install-deps.sh; a test never installs anything.
if "$python" -c 'import pymodbus' 2>/dev/null; then
    port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$python" "$server_script" "$port" >"$work/pymodbus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        timeout 5 "$cli" read --port "tcp://127.0.0.1:$port" --register 165 --bytes 1 --tries 1 >/dev/null 2>&1 && break
        sleep 0.1
    done
    expect "pymodbus: the serial number it holds" 0 "Value: 1193046 (0x123456)" -- \
        read --port "tcp://127.0.0.1:$port" --register 165 --bytes 3
    expect "pymodbus: a write" 0 "Last Result: Success" -- \
        write --port "tcp://127.0.0.1:$port" --register 10 --bytes 2 --value 0xBEEF
    expect "pymodbus: the write read back" 0 "Value: 48879 (0xBEEF)" -- \
        read --port "tcp://127.0.0.1:$port" --register 10 --bytes 2
else
    echo "SKIP: python3-pymodbus is not installed (scripts/install-deps.sh installs it)"
    [ "$failures" -eq 0 ] && exit 77
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all network checks passed"
