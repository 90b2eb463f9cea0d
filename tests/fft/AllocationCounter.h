#pragma once

#include <cstddef>

// Number of calls of the global operator new (every form) in this test
// program so far; AllocationCounter.cpp replaces the global operators to count them.
size_t allocationCount() noexcept;
