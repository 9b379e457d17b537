#!/usr/bin/env bash
# Fresh machine to green: installs the dependencies, builds, and runs every test with no display. Each step says how
# long it took. The sanitizer builds and the fuzz runs that CI adds are scripts/deep-checks.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

step "dependencies of the build" scripts/install-deps.sh --build
# The packages only the tests and the package checks use install while the build compiles: fetching and unpacking
# them is mostly waiting on the network and the disk. Their output goes to a log, shown if they fail. Should the build
# fail, the script still waits for them rather than leave a package manager running behind it.
installing_log=$(mktemp)
scripts/install-deps.sh >"$installing_log" 2>&1 &
installing=$!
trap 'wait "$installing" 2>/dev/null; rm -f "$installing_log"' EXIT
step "build" scripts/build.sh
step "dependencies of the tests" wait_for_install "$installing" "$installing_log"
step "tests" run_tests build
