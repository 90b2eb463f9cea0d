/*
 * Keeps a spectrum as two parallel float arrays, with count held equal to their length by resize
 * and clear, and provides two free loops over plain arrays: an element-wise sum and an
 * accumulating complex multiply.
 */
#include "fft/SplitBins.h"

namespace convolution
{

SplitBins::SplitBins (size_t binCount)
{
    resize (binCount);
}

void SplitBins::resize (size_t binCount)
{
    realParts.resize (binCount);
    imagParts.resize (binCount);
    count = binCount;
}

void SplitBins::clear() noexcept
{
    realParts.clear();
    imagParts.clear();
    count = 0;
}

void SplitBins::copyFrom (const SplitBins& other) noexcept
{
    // count is left untouched, so size() stays right only when both objects already share it.
    realParts.copyFrom (other.realParts);
    imagParts.copyFrom (other.imagParts);
}

void sumBuffers (float* out, const float* a, const float* b, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        out[i] = a[i] + b[i];
}

// The convolver's inner loop: plain loops over split arrays, which the compiler vectorises.
void complexMultiplyAdd (SplitBins& result, const SplitBins& a, const SplitBins& b) noexcept
{
    // The bin count comes from result alone, so a and b must hold at least that many bins; for
    // example, (1+2i)(3+4i) adds -5 to the real part and 10 to the imaginary part.
    const auto count = result.size();
    float* resultRe = result.re();
    float* resultIm = result.im();
    const float* aRe = a.re();
    const float* aIm = a.im();
    const float* bRe = b.re();
    const float* bIm = b.im();

    for (size_t i = 0; i < count; ++i)
    {
        resultRe[i] += aRe[i] * bRe[i] - aIm[i] * bIm[i];
        resultIm[i] += aRe[i] * bIm[i] + aIm[i] * bRe[i];
    }
}

} // namespace convolution
