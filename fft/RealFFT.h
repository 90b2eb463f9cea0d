#pragma once

#include "fft/RealFFTImpl.h"

#include <cstddef>
#include <memory>

namespace realfft
{

// Real DFT of a power-of-two size N in split form.
//
// fft:  re[k] + i*im[k] = sum_n data[n] * exp(-2*pi*i*k*n/N) for k = 0 ... N/2, unscaled;
//       im[0] and im[N/2] are always 0.
// ifft: the exact inverse (scaled by 1/N); im[0] and im[N/2] are ignored.
//
// fftPacked and ifftPacked hold the same half spectrum in N/2 bins: re[0] is the DC value
// and im[0] the Nyquist value (both real), bins 1 ... N/2 - 1 as above.
//
// init with the size before the first transform; init(0) releases the tables. Sizes other
// than 0 and powers of two from 2 on throw std::invalid_argument and leave the instance as
// it was. One instance serves one thread at a time; fft and ifft allocate nothing.
class RealFFT
{
public:
    RealFFT();
    ~RealFFT();

    RealFFT (const RealFFT&) = delete;
    RealFFT& operator= (const RealFFT&) = delete;

    void init (size_t size);
    void fft (const float* data, float* re, float* im);
    void ifft (float* data, const float* re, const float* im);
    void fftPacked (const float* data, float* re, float* im);
    void ifftPacked (float* data, const float* re, const float* im);

    // Bins of a transform of that size.
    static constexpr size_t complexSize (size_t size) noexcept { return size / 2 + 1; }

private:
    std::unique_ptr<detail::RealFFTImpl> impl;
};

// dst[i] = float (src[i] * factor): multiplied in double, narrowed once.
void scaleToFloat (float* dst, const double* src, double factor, size_t count);

} // namespace realfft
