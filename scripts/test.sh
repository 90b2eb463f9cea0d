#!/usr/bin/env bash
# Runs the whole test suite: the Debug build, its fft and processor tests once more on an
# emulated processor without AVX2, the AddressSanitizer/UBSan build, the ThreadSanitizer
# build of the threading tests, and the Windows x64 cross build of the Release VST3 with
# its smoke check under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if ! "$repo/scripts/install-deps.sh" --check; then
    echo "The tests need the full set of dependencies: run ./scripts/install-deps.sh first." >&2
    exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

run_suite() {
    local dir="$1"; shift
    cmake --build "$repo/$dir" --parallel "$jobs"
    ctest --test-dir "$repo/$dir" --output-on-failure --parallel "$jobs" "$@"
}

step "Debug build and tests"
configure build/debug Debug
run_suite build/debug

step "fft and processor tests on an emulated processor without AVX2 (qemu, Nehalem)"
# Vector code that runs before the run-time check of the processor stops here with an
# illegal instruction. Each program runs in shards side by side, which keeps the emulated
# run to a few minutes.
"$repo/scripts/run-without-avx2.sh" "$repo/build/debug/tests" tonegraft_fft_tests tonegraft_processor_tests

step "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
configure build/asan Debug -DTONEGRAFT_SANITIZE=address,undefined
run_suite build/asan

step "ThreadSanitizer build and threading tests"
# No host tests run here, so the hosting build of JUCE is left out.
configure build/tsan Debug -DTONEGRAFT_SANITIZE=thread -DTONEGRAFT_BUILD_SMOKE_HOST=OFF
run_suite build/tsan -L threading

step "Windows x64 cross build, module check and smoke check under Wine"
"$repo/scripts/build-windows.sh"

step "All test runs passed"
