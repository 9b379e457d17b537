#!/usr/bin/env bash
# Fresh machine to green: installs the dependencies, builds, and runs every test with no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j2
