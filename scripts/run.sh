#!/usr/bin/env bash
# Fresh machine to a running program: installs the dependencies, builds, and starts Duzozar.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/src/app/duzozar
