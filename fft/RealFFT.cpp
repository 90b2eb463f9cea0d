/*
 * Forwards every RealFFT call to a Radix4FFT, created in the constructor and held through the
 * RealFFTImpl interface. It also defines scaleToFloat, which the backward transform uses to turn
 * its double results into floats.
 */
#include "fft/RealFFT.h"

#include "fft/Radix4FFT.h"

namespace realfft
{

RealFFT::RealFFT() : impl (std::make_unique<Radix4FFT>()) {}

RealFFT::~RealFFT() = default;

void RealFFT::init (size_t size) { impl->init (size); }

void RealFFT::fft (const float* data, float* re, float* im) { impl->fft (data, re, im); }

void RealFFT::ifft (float* data, const float* re, const float* im) { impl->ifft (data, re, im); }

void RealFFT::fftPacked (const float* data, float* re, float* im) { impl->fftPacked (data, re, im); }

void RealFFT::ifftPacked (float* data, const float* re, const float* im) { impl->ifftPacked (data, re, im); }

// Radix4FFT::backward passes 2/N to undo the routine's N/2 scaling; for N = 8 the factor is 0.25.
void scaleToFloat (float* dst, const double* src, double factor, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = static_cast<float> (src[i] * factor);
}

} // namespace realfft
