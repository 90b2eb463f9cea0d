#!/usr/bin/env bash
# Cross-builds the Release VST3 for 64-bit Windows with MinGW-w64, checks what the
# module exports and imports, and runs the smoke check on it under Wine.
# The bundle lands in build/windows/release/Tonegraft_artefacts/Release/VST3/Tonegraft.vst3.
set -euo pipefail
source "$(dirname "$0")/common.sh"

out="$repo/build/windows"
sysroot="$out/sysroot"
build="$out/release"
bundle="$build/Tonegraft_artefacts/Release/VST3/Tonegraft.vst3"
module="$bundle/Contents/x86_64-win/Tonegraft.vst3"
smoke="$build/host/TonegraftSmoke_artefacts/Release/TonegraftSmoke.exe"
objdump=x86_64-w64-mingw32-objdump

# What the module may export, and the Windows system DLLs it may import (JUCE's own
# list for MinGW plus the Windows core and the C runtime); anything else is a fault.
expected_exports="ExitDll GetPluginFactory InitDll"
system_dlls=(advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 opengl32 rpcrt4
             shell32 shlwapi user32 version wininet winmm ws2_32 wsock32)

is_system_dll() {
    local name="${1%.dll}" known
    for known in "${system_dlls[@]}"; do [ "$known" = "$name" ] && return 0; done
    return 1
}

"$repo/scripts/windows-sysroot.sh" "$sysroot"

step "Cross-building the Release VST3 for Windows x64"
configure build/windows/release Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DTONEGRAFT_MINGW_SYSROOT="$sysroot" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DTONEGRAFT_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$jobs" --target Tonegraft_VST3 TonegraftSmoke

step "Checking the module's exports and imports"
exports="$("$objdump" -p "$module" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
           | awk '/^\t\[/ { print $3 }' | sort | xargs)"
echo "exports: $exports"
if [ "$exports" != "$expected_exports" ]; then
    echo "The module must export exactly: $expected_exports" >&2
    exit 1
fi

imports="$("$objdump" -p "$module" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | xargs)"
echo "imports: $imports"
for dll in $imports; do
    if ! is_system_dll "$dll"; then
        echo "The module imports $dll, which is not a Windows system DLL" >&2
        exit 1
    fi
done

step "Smoke check under Wine"
# A fresh prefix each time, without display, menus, Mono or Gecko: audio and state only.
# (Debian's Wine here is 64-bit only; wineboot's note on syswow64 is harmless.)
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
rm -rf "$WINEPREFIX"
env -u DISPLAY -u WAYLAND_DISPLAY wine wineboot --init
env -u DISPLAY -u WAYLAND_DISPLAY wine "$smoke" "$(winepath -w "$bundle")"
wineserver --wait

echo "Windows bundle: $bundle"
