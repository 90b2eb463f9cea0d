#pragma once

#include <array>
#include <atomic>

// Hands the newest value from one writer thread to one reader thread without either
// of them ever waiting. Each side owns one slot; the third is the one being handed
// over. A publish that the reader has not taken yet is replaced by the next one.
//
// Whatever the writer overwrites in its own slot is released on the writer's thread,
// so a value whose destruction is costly never dies on the reader's thread.
template <typename T>
class TripleBuffer
{
public:
    TripleBuffer() = default;

    //==============================================================================
    // Writer side: fill back(), then publish().
    T& back() noexcept { return slots[(size_t) backIndex]; }

    void publish() noexcept
    {
        // release: the reader that takes this slot sees everything written into it.
        const auto previous = handOver.exchange (backIndex | freshBit, std::memory_order_acq_rel);
        backIndex = previous & indexMask;
    }

    //==============================================================================
    // Reader side: takeNewest(), then front().
    bool hasFresh() const noexcept { return (handOver.load (std::memory_order_acquire) & freshBit) != 0; }

    // Takes the newest published value, if any arrived since the last take.
    bool takeNewest() noexcept
    {
        if (! hasFresh())
            return false;

        const auto previous = handOver.exchange (frontIndex, std::memory_order_acq_rel);
        frontIndex = previous & indexMask;
        return true;
    }

    const T& front() const noexcept { return slots[(size_t) frontIndex]; }
    T& front() noexcept { return slots[(size_t) frontIndex]; }

private:
    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    std::array<T, 3> slots {};
    int backIndex = 0;                  // writer only
    int frontIndex = 1;                 // reader only
    std::atomic<int> handOver { 2 };    // index of the slot in between, plus freshBit

    static_assert (std::atomic<int>::is_always_lock_free);
};
