#!/usr/bin/env bash
# Installs everything Tonegraft needs on Debian 12, from Debian's own packages.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build pkg-config ccache
    # JUCE 7.0.5 with its CMake support and juceaide
    juce-modules-source
    # tests, benchmarks, headless windows, fonts
    libgtest-dev libbenchmark-dev libfftw3-dev xvfb xauth fonts-open-sans
    # the window test: finding the window (xwininfo), a screenshot (xwd), PNG (convert)
    x11-utils x11-apps imagemagick
    # Windows x64 cross build (MinGW-w64, its zlib, dpkg-source for Debian's libpng and
    # libjpeg sources) and its smoke check under Wine
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64
)

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

export DEBIAN_FRONTEND=noninteractive
run apt-get update
run apt-get install -y --no-install-recommends "${packages[@]}"
