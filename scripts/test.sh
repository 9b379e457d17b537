#!/usr/bin/env bash
# Fresh machine to green: installs the dependencies, builds, and runs every test with no display. Each step says how
# long it took. The sanitizer builds and the fuzz runs that CI adds are scripts/deep-checks.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

step "dependencies" scripts/install-deps.sh
step "build" scripts/build.sh
step "tests" run_tests build
