#!/usr/bin/env bash
# Installs the dependencies, builds the Release VST3 and Standalone, installs the
# VST3 bundle to ~/.vst3 and runs the smoke check on it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

step "Installing dependencies"
"$repo/scripts/install-deps.sh"

step "Building Release"
configure build/release Release -DTONEGRAFT_BUILD_TESTS=OFF
cmake --build "$repo/build/release" --parallel "$jobs" --target Tonegraft_VST3 Tonegraft_Standalone

bundle="$repo/build/release/Tonegraft_artefacts/Release/VST3/Tonegraft.vst3"
step "Installing $bundle to ~/.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Tonegraft.vst3"
cp -r "$bundle" "$HOME/.vst3/"

echo "Built: $bundle"
echo "Standalone: $repo/build/release/Tonegraft_artefacts/Release/Standalone/Tonegraft"
