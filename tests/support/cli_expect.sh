# Sourced by the command-line tool's shell tests, which set cli (the program), cli_timeout (seconds a run may take)
# and failures (the count so far).
# expect NAME EXPECTED-EXIT EXPECTED-OUTPUT-LINE -- ARGS...: runs the program with ARGS; a failure unless it exits
# with EXPECTED-EXIT and prints EXPECTED-OUTPUT-LINE as a whole line.
expect() {
    local name="$1" code="$2" line="$3"
    shift 4
    local output status
    output=$(timeout "$cli_timeout" "$cli" "$@" 2>&1)
    status=$?
    if [ "$status" -ne "$code" ] || ! grep -qxF -- "$line" <<<"$output"; then
        echo "FAIL: $name: exit $status (expected $code), output:"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}
