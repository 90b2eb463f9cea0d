#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    // Only totals are read, so no ordering with other memory is needed.
    std::atomic<size_t> allocations { 0 };

    void* allocate (std::size_t size) noexcept
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
        return std::malloc (size == 0 ? 1 : size);
    }

    // aligned_alloc wants a size that is a multiple of the alignment.
    void* allocate (std::size_t size, std::align_val_t alignment) noexcept
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
        const auto align = static_cast<std::size_t> (alignment);
        return std::aligned_alloc (align, (size + align - 1) / align * align + (size == 0 ? align : 0));
    }

    template <typename... Alignment>
    void* allocateOrThrow (std::size_t size, Alignment... alignment)
    {
        if (void* p = allocate (size, alignment...))
            return p;

        throw std::bad_alloc();
    }
} // namespace

size_t allocationCount() noexcept
{
    return allocations.load (std::memory_order_relaxed);
}

// Every form is replaced, so that allocation and release always pair up (also under ASan,
// whose runtime brings its own forms).
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, a); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
