/*
 * The replaced global operators call these hooks, which count allocations and releases per thread,
 * but only while a ThreadAllocationCount on that thread has switched counting on.
 */
#include "ThreadAllocationCount.h"
#include "common/ReplacedGlobalOperators.h"

namespace
{
    // Per thread, so that the worker's allocations never count for the audio thread's.
    thread_local bool counting = false;
    thread_local size_t allocationCount = 0;
    thread_local size_t releaseCount = 0;
}

void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

void noteRelease() noexcept
{
    if (counting)
        ++releaseCount;
}

ThreadAllocationCount::ThreadAllocationCount() noexcept
{
    // Resets this thread's counts before enabling counting, so the readings cover only this
    // object's lifetime.
    allocationCount = 0;
    releaseCount = 0;
    counting = true;
}

ThreadAllocationCount::~ThreadAllocationCount() { counting = false; }

size_t ThreadAllocationCount::allocations() const noexcept { return allocationCount; }
size_t ThreadAllocationCount::releases() const noexcept { return releaseCount; }
