#include "ThreadAllocationCount.h"

#include <cstdlib>
#include <new>

namespace
{
    // Per thread, so that the worker's allocations never count for the audio thread's.
    thread_local bool counting = false;
    thread_local size_t allocationCount = 0;
    thread_local size_t releaseCount = 0;

    void* allocate (std::size_t size) noexcept
    {
        if (counting)
            ++allocationCount;

        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocateOrThrow (std::size_t size)
    {
        if (void* p = allocate (size))
            return p;

        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
        if (counting && p != nullptr)
            ++releaseCount;

        std::free (p);
    }
}

ThreadAllocationCount::ThreadAllocationCount() noexcept
{
    allocationCount = 0;
    releaseCount = 0;
    counting = true;
}

ThreadAllocationCount::~ThreadAllocationCount() { counting = false; }

size_t ThreadAllocationCount::allocations() const noexcept { return allocationCount; }
size_t ThreadAllocationCount::releases() const noexcept { return releaseCount; }

// Every form is replaced, so that allocation and release always pair up (also under ASan,
// whose runtime brings its own forms).
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
