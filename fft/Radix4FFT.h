#pragma once

#include "fft/RealFFTImpl.h"

#include <vector>

namespace realfft
{

// The real DFT in double precision: a radix-4 complex FFT of N/2 points followed by the
// split step that turns it into the N-point real transform (see RealDft.h). All tables
// are built in init, once per size.
class Radix4FFT final : public detail::RealFFTImpl
{
public:
    Radix4FFT() = default;
    ~Radix4FFT() override = default;

    void init (size_t newSize) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;
    void fftPacked (const float* data, float* re, float* im) override;
    void ifftPacked (float* data, const float* re, const float* im) override;

private:
    void forward (const float* data);
    void backward (float* data);

    size_t size = 0;
    std::vector<int> bitReversalWork;   // [0], [1]: table lengths; then bit-reversal scratch
    std::vector<double> trigTable;      // twiddle table (N/4), then cosine table (N/4)
    std::vector<double> workBuffer;     // N values, transformed in place
};

} // namespace realfft
