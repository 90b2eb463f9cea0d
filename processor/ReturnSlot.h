#pragma once

#include <atomic>
#include <utility>

// Hands values back from one producer thread to one consumer thread, one at a time and
// without either side waiting: the producer can put a value only once the consumer has
// taken the previous one. Whatever the value owns is released on the consumer's thread.
template <typename T>
class ReturnSlot
{
public:
    ReturnSlot() = default;

    //==============================================================================
    // Producer: moves value in and returns true, or leaves it untouched and returns false
    // while the slot is still full.
    bool tryPut (T& value) noexcept
    {
        // acquire: the consumer has finished moving the previous value out of the slot.
        if (full.load (std::memory_order_acquire))
            return false;

        slot = std::move (value);   // the slot is empty: nothing is released here

        // release: the consumer that sees the flag sees the value.
        full.store (true, std::memory_order_release);
        return true;
    }

    //==============================================================================
    // Consumer: whether a value waits, and taking it out (an empty value if none waits).
    bool isFull() const noexcept { return full.load (std::memory_order_acquire); }

    T take() noexcept
    {
        if (! isFull())
            return {};

        auto value = std::move (slot);

        // release: the producer sees the slot empty only after the move above.
        full.store (false, std::memory_order_release);
        return value;
    }

private:
    T slot {};
    std::atomic<bool> full { false };

    static_assert (std::atomic<bool>::is_always_lock_free);
};
