#!/usr/bin/env bash
# Installs every Debian package the build, the program, the simulator and the tests need.
set -euo pipefail

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

packages=(
    # build
    g++ cmake ninja-build make pkg-config clang-format
    # fuzz targets: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-dev
    # libraries
    qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev googletest
    # running the program under a real or virtual display, screenshots
    xvfb xdotool imagemagick fonts-dejavu-core fonts-dejavu-extra
    # independent Modbus peers for the interoperability tests
    socat python3 python3-pymodbus python3-serial python3-serial-asyncio mbpoll
    # the Debian package: its dependencies, and the checks of its desktop entry, metainfo and manual pages
    dpkg-dev desktop-file-utils appstream groff-base
)

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq -o DPkg::Lock::Timeout=120
$sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "${packages[@]}"
