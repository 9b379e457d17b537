#!/usr/bin/env bash
# Fresh machine to green: installs the dependencies, builds, and runs every test with no display. Then every test
# again built by clang with AddressSanitizer and UndefinedBehaviorSanitizer, where each fuzz target (libFuzzer) runs
# for a few seconds, and the tests of the link's, ports' and simulator's threads built with ThreadSanitizer. Each
# build has its own folder: build, build-asan, build-tsan. Each step says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() {
    local started=$SECONDS
    echo "== $1"
    "${@:2}"
    echo "== $1: $((SECONDS - started)) s"
}

configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUZOZAR_WERROR=ON "${@:2}"
}

run_tests() {
    (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j2 "${@:2}")
}

tsan_build() {
    configure build-tsan -DDUZOZAR_SANITIZE=thread
    cmake --build build-tsan --target thread_tests
}

# Light optimisation and line tables only: the instrumented build takes far less time, and reports still name lines.
asan_build() {
    configure build-asan -DCMAKE_CXX_COMPILER=clang++ -DDUZOZAR_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only"
    cmake --build build-asan
}

step "dependencies" scripts/install-deps.sh
step "build" scripts/build.sh
step "tests" run_tests build
step "AddressSanitizer build" asan_build

UBSAN_OPTIONS="print_stacktrace=1" \
    step "tests and fuzz targets under AddressSanitizer" run_tests build-asan

step "ThreadSanitizer build" tsan_build
# Some tests start programs from a process whose threads run (the simulator, duzozar-cli).
TSAN_OPTIONS="suppressions=$root/tests/tsan-suppressions.txt:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
    step "thread tests under ThreadSanitizer" run_tests build-tsan -L threads
