#!/usr/bin/env bash
# Starts the real program with no display, from a folder of its own (its settings and default files live beside it),
# and checks that it comes up quietly and keeps running: a crash or an exception during start-up ends it early, and a
# message box (an error box included, which would keep it running) shows as a "Message box" line on its output.
# Start-up is over once the main window is shown, which Qt's accessibility log tells (the program itself prints
# nothing then), however long a busy machine takes to get there; the program is watched a few seconds more.
set -u
program=$1
folder=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$folder/duzozar"

# What the program wrote, without the accessibility log that only marks the window.
show_output() {
    grep -v '^qt\.accessibility' "$folder/output"
}

QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.accessibility.cache.debug=true" "$folder/duzozar" \
    >"$folder/output" 2>&1 &
pid=$!
watch_after_shown=3
give_up=$((SECONDS + 50))
shown_at=""
while :; do
    if grep -q '^Message box "' "$folder/output"; then
        echo "duzozar showed a message box during start-up; its output:"
        show_output
        exit 1
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "duzozar ended by itself with status $?; its output:"
        pid=""
        show_output
        exit 1
    fi
    if [ -z "$shown_at" ] && grep -q 'obj=TDarizForm(' "$folder/output"; then
        shown_at=$SECONDS
    fi
    if [ -n "$shown_at" ] && [ $((SECONDS - shown_at)) -ge "$watch_after_shown" ]; then
        break
    fi
    if [ "$SECONDS" -ge "$give_up" ]; then
        echo "duzozar did not show its main window within 50 s; its output:"
        show_output
        exit 1
    fi
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
pid=""
echo "duzozar showed its main window without a message box and was still running ${watch_after_shown} s later"
