#!/usr/bin/env bash
# Runs GoogleTest programs under qemu-user on a processor model without AVX (Nehalem), so
# that an AVX or AVX2 instruction reached before the run-time check of the processor fails
# with an illegal instruction. Each program runs in shards side by side; a shard fails on
# a failed test, a signal, or a failed jassert, as under CTest.
# Usage: run-without-avx2.sh <folder of the programs> <program>...
set -euo pipefail
source "$(dirname "$0")/common.sh"

folder="$(realpath "$1")"; shift
logs="$folder/without-avx2"
rm -rf "$logs"
mkdir -p "$logs/home"

# Programs that check the processor themselves see Nehalem's features through CPUID.
cpu=Nehalem
failed=0

for program in "$@"; do
    pids=()
    for ((shard = 0; shard < jobs; shard++)); do
        HOME="$logs/home" GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$shard" \
            qemu-x86_64 -cpu "$cpu" "$folder/$program" --gtest_brief=1 > "$logs/$program.$shard.log" 2>&1 &
        pids+=("$!")
    done

    for ((shard = 0; shard < jobs; shard++)); do
        log="$logs/$program.$shard.log"
        if ! wait "${pids[$shard]}" || grep -q "JUCE Assertion failure" "$log"; then
            echo "FAILED: $program, shard $shard of $jobs on $cpu (whole log: $log):" >&2
            grep -E "^\[  FAILED  \]|Failure|JUCE Assertion failure|Illegal instruction|uncaught target signal" "$log" | head -40 >&2 || true
            tail -5 "$log" >&2
            failed=1
        fi
    done

    passed="$(cat "$logs/$program".*.log | sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' | awk '{ n += $1 } END { print n + 0 }')"
    echo "$program on $cpu: $passed tests passed in $jobs shards"
done

exit "$failed"
