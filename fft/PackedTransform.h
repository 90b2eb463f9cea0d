#pragma once

#include "fft/Buffer.h"
#include "fft/RealFFT.h"
#include "fft/SpectralKernels.h"

#include <cstddef>

namespace convolution
{

// The real transform of size 2B between a time block and a packed spectrum of B bins (see
// PackedSpectra): the vector path's own transform where it has one of that size, the real
// FFT otherwise. One thread at a time; the transforms allocate nothing.
class PackedTransform
{
public:
    explicit PackedTransform (const detail::SpectralKernels& kernels) noexcept;

    PackedTransform (const PackedTransform&) = delete;
    PackedTransform& operator= (const PackedTransform&) = delete;

    void init (size_t blockSize);   // B, a power of two
    void clear();

    // data holds 2B samples.
    void forward (const float* data, float* re, float* im) noexcept;
    void inverse (float* data, const float* re, const float* im) noexcept;

private:
    const detail::SpectralKernels& kernels;
    size_t bins = 0;
    Buffer<float> vectorState;   // empty where the real FFT does the work
    realfft::RealFFT realFft;
};

} // namespace convolution
