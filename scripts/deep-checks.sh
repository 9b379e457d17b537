#!/usr/bin/env bash
# What CI checks after scripts/test.sh: every test again built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, where each fuzz target (libFuzzer) runs for a few seconds, and the tests of the link's,
# ports' and simulator's threads built with ThreadSanitizer. Each build has its own folder: build-asan, build-tsan.
# Each step says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
root=$PWD

# With debug information: ThreadSanitizer's reports name the lines of both accesses.
tsan_build() {
    configure build-tsan -DDUZOZAR_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build-tsan --target thread_tests
}

# Light optimisation and line tables only: the instrumented build takes far less time, and reports still name lines.
asan_build() {
    configure build-asan -DCMAKE_CXX_COMPILER=clang++ -DDUZOZAR_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only"
    cmake --build build-asan
}

step "dependencies" scripts/install-deps.sh --deep-checks
step "AddressSanitizer build" asan_build

UBSAN_OPTIONS="print_stacktrace=1" TEST_JOBS=$((2 * $(nproc))) \
    step "tests and fuzz targets under AddressSanitizer" run_tests build-asan

step "ThreadSanitizer build" tsan_build
# Some tests start programs from a process whose threads run (the simulator, duzozar-cli).
TSAN_OPTIONS="suppressions=$root/tests/tsan-suppressions.txt:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
    TEST_JOBS=$(nproc) step "thread tests under ThreadSanitizer" run_tests build-tsan -L threads
