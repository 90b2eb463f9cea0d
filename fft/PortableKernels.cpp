#include "fft/SpectralKernels.h"

#include <algorithm>

namespace convolution::detail
{

namespace
{
    // Plain loops over split arrays, which the compiler vectorises for the baseline target.
    void complexMultiplyAdd (float* out, const float* base, const float* a, const float* b,
                             size_t count, size_t stride, size_t bins) noexcept
    {
        float* outRe = out;
        float* outIm = out + bins;

        if (base == nullptr)
            std::fill_n (out, 2 * bins, 0.0f);
        else if (base != out)
            std::copy_n (base, 2 * bins, out);

        for (size_t i = 0; i < count; ++i)
        {
            const float* aRe = a + i * stride;
            const float* aIm = aRe + bins;
            const float* bRe = b + i * stride;
            const float* bIm = bRe + bins;

            // Bin 0 holds two real values, DC and Nyquist, which multiply on their own.
            const float dc = outRe[0] + aRe[0] * bRe[0];
            const float nyquist = outIm[0] + aIm[0] * bIm[0];

            for (size_t k = 0; k < bins; ++k)
            {
                outRe[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
                outIm[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
            }

            outRe[0] = dc;
            outIm[0] = nyquist;
        }
    }

    void sumBuffers (float* out, const float* a, const float* b, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            out[i] = a[i] + b[i];
    }
    // The real FFT serves every size.
    size_t noTransform (size_t) noexcept
    {
        return 0;
    }
} // namespace

const SpectralKernels portableKernels { complexMultiplyAdd, sumBuffers, noTransform, nullptr, nullptr, nullptr };

} // namespace convolution::detail
