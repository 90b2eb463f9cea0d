#!/usr/bin/env bash
# Redraws the README's pictures in docs/ from the editor itself, headlessly: the picture
# tests paint the window on a virtual display and this copies what they wrote.
set -euo pipefail
source "$(dirname "$0")/common.sh"

configure build/debug Debug >/dev/null
cmake --build "$repo/build/debug" --parallel "$jobs" --target tonegraft_editorwindow_tests
ctest --test-dir "$repo/build/debug" --output-on-failure -R '^EditorScreenshot\.'

shots="$repo/build/debug/tests/screenshots"
cp "$shots/editor-1400.png" "$repo/docs/editor.png"
cp "$shots/controls.png" "$repo/docs/controls.png"
cp "$shots/first-start.png" "$repo/docs/first-start.png"
echo "Pictures written to $repo/docs"
