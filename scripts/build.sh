#!/usr/bin/env bash
# Installs the dependencies, builds the Release VST3 and Standalone, runs the smoke
# check on the VST3 bundle and the match check on the processor, and installs the
# bundle to ~/.vst3. With --linux-only it installs only what this build needs, not
# what the tests and the Windows cross build need.
set -euo pipefail
source "$(dirname "$0")/common.sh"

step "Installing dependencies"
"$repo/scripts/install-deps.sh" "$@"

step "Building Release"
configure build/release Release -DTONEGRAFT_BUILD_TESTS=OFF
cmake --build "$repo/build/release" --parallel "$jobs" --target Tonegraft_VST3 Tonegraft_Standalone TonegraftSmoke TonegraftMatchCheck

bundle="$repo/build/release/Tonegraft_artefacts/Release/VST3/Tonegraft.vst3"

step "Smoke check of $bundle"
# HOME in the build tree, so that the check leaves the user's settings alone.
mkdir -p "$repo/build/release/smoke-home"
HOME="$repo/build/release/smoke-home" \
    "$repo/build/release/host/TonegraftSmoke_artefacts/Release/TonegraftSmoke" "$bundle"

step "Match check: record, design and audition through the processor"
HOME="$repo/build/release/smoke-home" "$repo/build/release/host/TonegraftMatchCheck"

step "Installing $bundle to ~/.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Tonegraft.vst3"
cp -r "$bundle" "$HOME/.vst3/"

echo "Built: $bundle"
echo "Standalone: $repo/build/release/Tonegraft_artefacts/Release/Standalone/Tonegraft"
