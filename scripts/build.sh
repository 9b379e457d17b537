#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (warnings are errors here, as in CI).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUZOZAR_WERROR=ON
cmake --build build
