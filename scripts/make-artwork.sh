#!/usr/bin/env bash
# Redraws resources/bg-100.png from its generator (resources/generator).
set -euo pipefail
source "$(dirname "$0")/common.sh"

configure build/artwork Release -DTONEGRAFT_BUILD_ARTWORK=ON -DTONEGRAFT_BUILD_TESTS=OFF -DTONEGRAFT_BUILD_SMOKE_HOST=OFF >/dev/null &&
    cmake --build "$repo/build/artwork" --target TonegraftArtwork &&
    "$repo/build/artwork/resources/generator/TonegraftArtwork_artefacts/Release/TonegraftArtwork" "$repo/resources"
