#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>

namespace convolution
{

// An owned, zero-initialised array whose size changes only through resize and clear.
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
                storage = std::make_unique<ValueType[]> (n);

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
    std::unique_ptr<ValueType[]> storage;   // null when empty
    size_t count = 0;
};

} // namespace convolution
