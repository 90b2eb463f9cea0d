#!/usr/bin/env bash
# Installs everything Tonegraft needs on Debian 12, from Debian's own packages.
#   install-deps.sh               everything: the Linux build, the tests and the Windows
#                                 x64 cross build with its check under Wine
#   install-deps.sh --linux-only  only what the Linux plug-in's build needs (build.sh)
#   install-deps.sh --check       installs nothing; lists what the full install would add
#                                 and fails if anything is missing
set -euo pipefail

mode=all
case "${1:-}" in
    "") ;;
    --linux-only) mode=linux-only ;;
    --check) mode=check ;;
    *) echo "usage: $0 [--linux-only | --check]" >&2; exit 2 ;;
esac

packages=(
    # build
    g++ cmake ninja-build pkg-config ccache
    # JUCE 7.0.5 with its CMake support and juceaide
    juce-modules-source
)

if [ "$mode" != linux-only ]; then
    packages+=(
        # tests, benchmarks, headless windows, fonts
        libgtest-dev libbenchmark-dev libfftw3-dev xvfb xauth fonts-open-sans
        # the window test: finding the window (xwininfo), a screenshot (xwd), PNG (convert)
        x11-utils x11-apps imagemagick
        # the fft and processor tests once more on an emulated processor without AVX2
        qemu-user
        # Windows x64 cross build (MinGW-w64, its zlib, dpkg-source for Debian's libpng and
        # libjpeg sources) and its smoke check under Wine
        g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64
    )
fi

if [ "$mode" = check ]; then
    missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed || missing+=("$package")
    done
    [ "${#missing[@]}" = 0 ] && exit 0
    echo "Missing packages: ${missing[*]}" >&2
    exit 1
fi

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

export DEBIAN_FRONTEND=noninteractive
run apt-get update
run apt-get install -y --no-install-recommends "${packages[@]}"
