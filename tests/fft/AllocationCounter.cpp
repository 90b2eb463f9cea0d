#include "AllocationCounter.h"
#include "common/ReplacedGlobalOperators.h"

#include <atomic>

namespace
{
    // Only totals are read, so no ordering with other memory is needed.
    std::atomic<size_t> allocations { 0 };
}

void noteAllocation() noexcept { allocations.fetch_add (1, std::memory_order_relaxed); }
void noteRelease() noexcept {}

size_t allocationCount() noexcept
{
    return allocations.load (std::memory_order_relaxed);
}
