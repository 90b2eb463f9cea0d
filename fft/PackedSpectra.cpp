/*
 * Sizes, zeroes and copies the packed spectra held in one Buffer; resize sets the padded bin count
 * before sizing the Buffer, because stride derives from it.
 */
#include "fft/PackedSpectra.h"

#include <algorithm>

namespace convolution
{

void PackedSpectra::resize (size_t newCount, size_t binCount)
{
    // Rounds up to whole vectors: 1025 bins become 1032.
    paddedBins = (binCount + vectorBins - 1) / vectorBins * vectorBins;
    count = newCount;
    values.resize (count * stride());
}

void PackedSpectra::clear() noexcept
{
    values.clear();
    count = 0;
    paddedBins = 0;
}

void PackedSpectra::zero() noexcept
{
    std::fill_n (values.data(), values.size(), 0.0f);
}

void PackedSpectra::zero (size_t index) noexcept
{
    std::fill_n (re (index), stride(), 0.0f);
}

void PackedSpectra::copy (size_t index, const PackedSpectra& from, size_t fromIndex) noexcept
{
    std::copy_n (from.re (fromIndex), stride(), re (index));
}

} // namespace convolution
