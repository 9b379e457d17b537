# The steps scripts/build.sh, scripts/test.sh and scripts/deep-checks.sh share; sourced from the repository's root.

# step NAME COMMAND...: runs the command and says how long it took.
step() {
    local started=$SECONDS
    echo "== $1"
    "${@:2}"
    echo "== $1: $((SECONDS - started)) s"
}

# wait_for_install PID LOG: waits for an install-deps.sh started in the background; on failure shows its log.
wait_for_install() {
    if ! wait "$1"; then
        cat "$2" >&2
        echo "installing the test dependencies failed" >&2
        return 1
    fi
}

# configure FOLDER [CMAKE-ARGUMENTS...]: a build folder with warnings as errors, as in CI. Optimised as the package
# is, without debug information: nothing in the suite reads it, and it makes the build a good deal slower (the
# package strips it anyway). A folder for the debugger is configured by hand, with RelWithDebInfo.
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DDUZOZAR_WERROR=ON "${@:2}"
}

# run_tests FOLDER [CTEST-ARGUMENTS...]: the folder's tests with no display. The tests spend most of their time
# waiting on serial lines and time-outs, not on the processor, so four run on each core; TEST_JOBS sets another
# number (the sanitizer runs, whose programs are several times slower, use fewer).
run_tests() {
    local jobs=${TEST_JOBS:-$((4 * $(nproc)))}
    (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j"$jobs" "${@:2}")
}
