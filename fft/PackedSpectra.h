#pragma once

#include "fft/Buffer.h"

#include <cstddef>

namespace convolution
{

// Spectra of real signals, all of one size, in one zeroed block of aligned memory.
//
// Spectrum i holds `bins` real parts, then `bins` imaginary parts. Bin 0 is packed: its
// real part is the DC value and its imaginary part the Nyquist value, both real for a
// real signal, so a transform of size 2B fits in B bins. The bin count is padded to whole
// vectors with zeros, so every spectrum starts on a cache line.
class PackedSpectra
{
public:
    static constexpr size_t vectorBins = 8;   // floats in the widest vector used on them

    PackedSpectra() = default;

    PackedSpectra (const PackedSpectra&) = delete;
    PackedSpectra& operator= (const PackedSpectra&) = delete;

    // count spectra of at least binCount bins, zeroed; allocates only on a change of size.
    void resize (size_t count, size_t binCount);
    void clear() noexcept;

    void zero() noexcept;
    void zero (size_t index) noexcept;
    void copy (size_t index, const PackedSpectra& from, size_t fromIndex) noexcept;   // same bins

    float* re (size_t index) noexcept { return values.data() + index * stride(); }
    const float* re (size_t index) const noexcept { return values.data() + index * stride(); }
    float* im (size_t index) noexcept { return re (index) + paddedBins; }
    const float* im (size_t index) const noexcept { return re (index) + paddedBins; }

    size_t size() const noexcept { return count; }
    size_t bins() const noexcept { return paddedBins; }        // padded
    size_t stride() const noexcept { return 2 * paddedBins; }  // floats from one spectrum to the next

private:
    Buffer<float> values;
    size_t count = 0;
    size_t paddedBins = 0;
};

} // namespace convolution
