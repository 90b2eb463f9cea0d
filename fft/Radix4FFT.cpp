#include "fft/Radix4FFT.h"

#include "fft/RealDft.h"
#include "fft/RealFFT.h"

#include <cmath>
#include <stdexcept>

namespace realfft
{

namespace
{
    bool isValidSize (size_t n) noexcept
    {
        return n == 0 || (n >= 2 && (n & (n - 1)) == 0);
    }
} // namespace

void Radix4FFT::init (size_t newSize)
{
    if (newSize == size)
        return;

    // A size the routines cannot transform would corrupt memory on the first call.
    if (! isValidSize (newSize))
        throw std::invalid_argument ("RealFFT size must be 0 or a power of two of at least 2");

    // Size 0 releases the tables without allocating, as the convolver's reset must.
    if (newSize == 0)
    {
        std::vector<double>().swap (trigTable);
        std::vector<double>().swap (workBuffer);
        bitReversalWork.assign (2, 0);
        size = 0;
        return;
    }

    // Built aside and swapped in, so that a failed allocation leaves the instance as it was.
    std::vector<int> newWork (static_cast<size_t> (std::sqrt (static_cast<double> (newSize))) + 2, 0);
    std::vector<double> newTrig (newSize / 2, 0.0);
    std::vector<double> newBuffer (newSize, 0.0);

    const auto quarter = newSize / 4;
    detail::makeTwiddleTable (quarter, newWork.data(), newTrig.data());
    detail::makeCosineTable (quarter, newWork.data(), newTrig.data() + quarter);

    bitReversalWork.swap (newWork);
    trigTable.swap (newTrig);
    workBuffer.swap (newBuffer);
    size = newSize;
}

void Radix4FFT::forward (const float* data)
{
    double* work = workBuffer.data();

    for (size_t i = 0; i < size; ++i)
        work[i] = data[i];

    detail::realDft (size, 1, work, bitReversalWork.data(), trigTable.data());
}

// The backward routine returns N/2 times the inverse.
void Radix4FFT::backward (float* data)
{
    detail::realDft (size, -1, workBuffer.data(), bitReversalWork.data(), trigTable.data());
    scaleToFloat (data, workBuffer.data(), 2.0 / static_cast<double> (size), size);
}

// The routine's sine terms carry a positive sign; the usual forward DFT has a negative one.
void Radix4FFT::fft (const float* data, float* re, float* im)
{
    forward (data);
    const double* work = workBuffer.data();
    const auto half = size / 2;

    for (size_t k = 0; k < half; ++k)
    {
        re[k] = static_cast<float> (work[2 * k]);
        im[k] = static_cast<float> (-work[2 * k + 1]);
    }

    re[half] = static_cast<float> (work[1]);   // Nyquist, stored where I[0] would be
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void Radix4FFT::ifft (float* data, const float* re, const float* im)
{
    const auto half = size / 2;
    double* work = workBuffer.data();

    for (size_t k = 0; k < half; ++k)
    {
        work[2 * k] = re[k];
        work[2 * k + 1] = -im[k];
    }

    work[1] = re[half];   // im[0] and im[N/2] of a real signal's spectrum are zero
    backward (data);
}

// The routine's own layout already keeps the Nyquist value beside the DC value.
void Radix4FFT::fftPacked (const float* data, float* re, float* im)
{
    forward (data);
    const double* work = workBuffer.data();
    re[0] = static_cast<float> (work[0]);
    im[0] = static_cast<float> (work[1]);

    for (size_t k = 1; k < size / 2; ++k)
    {
        re[k] = static_cast<float> (work[2 * k]);
        im[k] = static_cast<float> (-work[2 * k + 1]);
    }
}

void Radix4FFT::ifftPacked (float* data, const float* re, const float* im)
{
    double* work = workBuffer.data();
    work[0] = re[0];
    work[1] = im[0];

    for (size_t k = 1; k < size / 2; ++k)
    {
        work[2 * k] = re[k];
        work[2 * k + 1] = -im[k];
    }

    backward (data);
}

} // namespace realfft
