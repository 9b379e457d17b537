#!/usr/bin/env bash
# Builds the Debian package: installs the dependencies, builds, and leaves build/duzozar_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
cpack -G DEB
ls "$PWD"/duzozar_*.deb
