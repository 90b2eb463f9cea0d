#pragma once

#include <cstddef>

namespace realfft::detail
{

// What RealFFT forwards to. Sizes are powers of two; re and im hold size / 2 + 1 bins.
class RealFFTImpl
{
public:
    virtual ~RealFFTImpl() = default;

    virtual void init (size_t size) = 0;
    virtual void fft (const float* data, float* re, float* im) = 0;
    virtual void ifft (float* data, const float* re, const float* im) = 0;
    virtual void fftPacked (const float* data, float* re, float* im) = 0;
    virtual void ifftPacked (float* data, const float* re, const float* im) = 0;
};

} // namespace realfft::detail
