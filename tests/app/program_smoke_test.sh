#!/usr/bin/env bash
# Starts the real program with no display, from a folder of its own (its settings and default files live beside it),
# and checks that it comes up quietly and keeps running: a crash or an exception during start-up ends it early, and a
# message box (an error box included, which would keep it running) shows as a "Message box" line on its output.
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/duzozar"

QT_QPA_PLATFORM=offscreen timeout --signal=TERM 4 "$folder/duzozar" >"$folder/output" 2>&1
status=$?
if [ "$status" -ne 124 ]; then
    echo "duzozar ended by itself with status $status; its output:"
    cat "$folder/output"
    exit 1
fi
if grep -q '^Message box "' "$folder/output"; then
    echo "duzozar showed a message box during start-up; its output:"
    cat "$folder/output"
    exit 1
fi
echo "duzozar started without a message box and was still running after 4 s"
