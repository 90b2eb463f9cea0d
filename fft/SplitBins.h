#pragma once

#include "fft/Buffer.h"

namespace convolution
{

// A complex spectrum as separate arrays of real and imaginary parts, so that the
// per-bin arithmetic runs over plain float arrays.
class SplitBins
{
public:
    SplitBins() = default;
    explicit SplitBins (size_t binCount);   // zeroed

    SplitBins (const SplitBins&) = delete;
    SplitBins& operator= (const SplitBins&) = delete;

    void resize (size_t binCount);          // zeroed; allocates only on a change of size
    void clear() noexcept;
    void copyFrom (const SplitBins& other) noexcept;   // same size

    size_t size() const noexcept { return count; }
    float* re() noexcept { return realParts.data(); }
    const float* re() const noexcept { return realParts.data(); }
    float* im() noexcept { return imagParts.data(); }
    const float* im() const noexcept { return imagParts.data(); }

private:
    size_t count = 0;
    Buffer<float> realParts;
    Buffer<float> imagParts;
};

// out[i] = a[i] + b[i].
void sumBuffers (float* out, const float* a, const float* b, size_t count) noexcept;

// result += a * b, bin by bin over result.size() bins, in single precision.
void complexMultiplyAdd (SplitBins& result, const SplitBins& a, const SplitBins& b) noexcept;

} // namespace convolution
