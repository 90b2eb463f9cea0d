#!/usr/bin/env bash
# Builds static MinGW-w64 copies of libpng and libjpeg from Debian's own source
# packages into a local sysroot (Debian ships MinGW zlib but neither of these).
# Usage: windows-sysroot.sh <sysroot folder>. Does nothing when the sysroot is complete.
set -euo pipefail
source "$(dirname "$0")/common.sh"

sysroot="$(realpath -m "$1")"
work="$sysroot.work"
toolchain="$repo/cmake/toolchains/mingw-w64-x86_64.cmake"
stamp="$sysroot/.complete"

required=(include/png.h include/jpeglib.h include/jpegint.h include/jconfig.h lib/libpng.a lib/libjpeg.a)

complete() {
    [ -f "$stamp" ] || return 1
    for f in "${required[@]}"; do [ -f "$sysroot/$f" ] || return 1; done
}

if complete; then
    echo "MinGW sysroot is complete: $sysroot"
    exit 0
fi

rm -rf "$sysroot" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"

# A private apt setup with source entries for the machine's own Debian release, so
# that the machine's apt configuration is left untouched.
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
apt_options=(
    -o Dir::Etc::sourcelist="$work/apt/sources.list"
    -o Dir::Etc::sourceparts="$work/apt/parts"
    -o Dir::State::Lists="$work/apt/lists"
    -o Dir::Cache="$work/apt/cache"
    -o APT::Sandbox::User="$(id -un)"
)

# deb-src twins of the release's own entries (not its updates or security suites,
# whose pools a mirror may not hold), in both of apt's source formats.
touch "$work/apt/sources.list"
shopt -s nullglob
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    awk -v codename="$codename" '
        $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
            if ($(i + 1) == codename) { sub(/^deb[ \t]+/, "deb-src "); print }
        }' "$list" >> "$work/apt/sources.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    awk -v RS= -v codename="$codename" '
    {
        n = split($0, lines, "\n"); release = 0; binary = 0
        for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^Suites:/ && (lines[i] " ") ~ (" " codename " ")) release = 1
            if (lines[i] ~ /^Types:/ && (lines[i] " ") ~ / deb /) binary = 1
        }
        if (!(release && binary)) next
        for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
            if (lines[i] ~ /^Suites:/) lines[i] = "Suites: " codename
            print lines[i]
        }
        print ""
    }' "$sources" >> "$work/apt/parts/release-src.sources"
done
shopt -u nullglob

step "Fetching Debian's libpng and libjpeg-turbo sources"
apt-get "${apt_options[@]}" update
(cd "$work/src" && apt-get "${apt_options[@]}" source libpng1.6 libjpeg-turbo)

png_src="$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
jpeg_src="$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)"

# cross_build <source> <name> [cmake options...]
cross_build() {
    local src="$1" name="$2"; shift 2
    cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$sysroot" "$@"
    cmake --build "$work/build-$name" --parallel "$jobs"
    cmake --install "$work/build-$name"
}

step "Building static libjpeg for MinGW-w64"
# No SIMD (it needs nasm) and no TurboJPEG API: JUCE only links the libjpeg API.
cross_build "$jpeg_src" jpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE's JPEG loader includes the library's internals.
cp "$jpeg_src/jpegint.h" "$sysroot/include/"
# The Windows headers declare boolean as unsigned char before JUCE includes jpeglib.h
# inside a namespace, so the conditional typedef would leave that namespace without
# one; make it unconditional, the same type the library was built with.
sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/c\typedef unsigned char boolean;' "$sysroot/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$sysroot/include/jconfig.h"

step "Building static libpng for MinGW-w64"
cross_build "$png_src" png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

for f in "${required[@]}"; do
    [ -f "$sysroot/$f" ] || { echo "missing from the sysroot: $f" >&2; exit 1; }
done

rm -rf "$work"
touch "$stamp"
echo "MinGW sysroot ready: $sysroot"
