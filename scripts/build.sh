#!/usr/bin/env bash
# Configures and builds into ./build (warnings are errors here, as in CI): the targets named as arguments, else the
# whole tree with every test program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
configure build
targets=()
[ "$#" -eq 0 ] || targets=(--target "$@")
cmake --build build "${targets[@]}"
