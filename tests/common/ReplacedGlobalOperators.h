#pragma once

// Replaces every form of the global operator new and delete, the aligned ones included, in
// the test program whose one source file includes this header. That file defines the two
// hooks declared below: each allocation calls noteAllocation, each release of memory calls
// noteRelease. Every form is replaced, so that allocation and release always pair up (also
// under ASan, whose runtime brings its own forms).

#include <cstdlib>
#include <new>

void noteAllocation() noexcept;
void noteRelease() noexcept;

namespace ReplacedGlobalOperators
{
    inline void* allocate (std::size_t size) noexcept
    {
        noteAllocation();
        return std::malloc (size == 0 ? 1 : size);
    }

    // aligned_alloc wants a size that is a non-zero multiple of the alignment.
    inline void* allocate (std::size_t size, std::align_val_t alignment) noexcept
    {
        noteAllocation();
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

    inline void release (void* p) noexcept
    {
        if (p != nullptr)
            noteRelease();

        std::free (p);
    }
}

void* operator new (std::size_t size) { return ReplacedGlobalOperators::allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return ReplacedGlobalOperators::allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return ReplacedGlobalOperators::allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return ReplacedGlobalOperators::allocate (size); }
void operator delete (void* p) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete[] (void* p) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete (void* p, std::size_t) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete[] (void* p, std::size_t) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { ReplacedGlobalOperators::release (p); }

void* operator new (std::size_t size, std::align_val_t a) { return ReplacedGlobalOperators::allocateOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return ReplacedGlobalOperators::allocateOrThrow (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return ReplacedGlobalOperators::allocate (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return ReplacedGlobalOperators::allocate (size, a); }
void operator delete (void* p, std::align_val_t) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { ReplacedGlobalOperators::release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { ReplacedGlobalOperators::release (p); }
