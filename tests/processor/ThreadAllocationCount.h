#pragma once

#include <cstddef>

// Counts the calls of the global operator new and operator delete (every form, the aligned
// ones included) that the constructing thread makes while the object lives; other threads
// are not counted. ThreadAllocationCount.cpp replaces the global operators of this test program.
class ThreadAllocationCount
{
public:
    ThreadAllocationCount() noexcept;
    ~ThreadAllocationCount();

    ThreadAllocationCount (const ThreadAllocationCount&) = delete;
    ThreadAllocationCount& operator= (const ThreadAllocationCount&) = delete;

    size_t allocations() const noexcept;
    size_t releases() const noexcept;
};
