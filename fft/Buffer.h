#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace convolution
{

// An owned, zero-initialised array whose size changes only through resize and clear. The
// array starts on a cache line, so that vector code never splits a load across two.
template <typename ValueType>
class Buffer
{
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    // Reallocates only when n differs from size(); always leaves n zeros, so a resize to
    // the current size is how a buffer is zeroed without allocating.
    void resize (size_t n)
    {
        if (n != count)
        {
            storage.reset();
            count = 0;

            if (n > 0)
                storage.reset (static_cast<ValueType*> (::operator new[] (n * sizeof (ValueType), alignment)));

            count = n;
        }

        std::fill_n (storage.get(), count, ValueType {});
    }

    void clear() noexcept
    {
        storage.reset();
        count = 0;
    }

    // Both buffers hold the same number of values.
    void copyFrom (const Buffer& other) noexcept
    {
        if (&other == this)
            return;

        assert (other.count == count);
        std::copy_n (other.storage.get(), count, storage.get());
    }

    ValueType* data() noexcept { return storage.get(); }
    const ValueType* data() const noexcept { return storage.get(); }
    size_t size() const noexcept { return count; }

private:
    static_assert (std::is_trivial_v<ValueType>, "the array's values are never constructed or destroyed");
    static constexpr std::align_val_t alignment { 64 };

    struct AlignedDelete
    {
        void operator() (ValueType* p) const noexcept { ::operator delete[] (p, alignment); }
    };

    std::unique_ptr<ValueType[], AlignedDelete> storage;   // null when empty
    size_t count = 0;
};

} // namespace convolution
