#!/usr/bin/env bash
# Installs every Debian package the build, the program, the simulator and the tests need; with --build only those the
# build needs; with --deep-checks also clang, for the sanitizer and fuzz builds of scripts/deep-checks.sh.
set -euo pipefail

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps.sh: run it as root, or install sudo and run it as a user allowed to use it" >&2
        exit 1
    fi
    sudo="sudo"
fi

# What compiling and linking the tree needs, and the fonts the build's icon rendering draws with.
build_packages=(
    # mold links the test programs several times faster than GNU ld
    g++ cmake ninja-build make pkg-config mold
    # libraries
    qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev googletest
    # the runtime monitor's trend chart (Qt Charts finds itself only with the OpenGL module's CMake files, which
    # qt6-charts-dev does not bring)
    qt6-charts-dev libqt6opengl6-dev
    fonts-dejavu-core fonts-dejavu-extra
)
# What running the program, the tests and the package checks need besides.
other_packages=(
    clang-format
    # running the program under a real or virtual display (xvfb-run needs xauth), screenshots
    xvfb xauth xdotool imagemagick
    # independent Modbus peers for the interoperability tests
    socat python3 python3-pymodbus python3-serial python3-serial-asyncio mbpoll
    # the Debian package: CPack's scan of the programs' libraries (file, dpkg-shlibdeps), and the checks of the
    # package, its desktop entry, metainfo and manual pages
    file dpkg-dev lintian desktop-file-utils appstream groff-base
)
case "${1:-}" in
"")
    packages=("${build_packages[@]}" "${other_packages[@]}")
    ;;
--build)
    packages=("${build_packages[@]}")
    ;;
--deep-checks)
    # fuzz targets: clang with libFuzzer and the sanitizer runtimes
    packages=("${build_packages[@]}" "${other_packages[@]}" clang libclang-rt-dev)
    ;;
*)
    echo "usage: install-deps.sh [--build|--deep-checks]" >&2
    exit 1
    ;;
esac

# sudo clears the environment, so the frontend goes on the command line: no package may stop to ask a question.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq -o DPkg::Lock::Timeout=120
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 \
    "${packages[@]}"
