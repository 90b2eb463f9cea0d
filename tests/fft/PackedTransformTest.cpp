/*
 * Checks PackedTransform, built from the kernels that each test parameter selects, against
 * realfft::RealFFT. For each block size b, 2b samples of noise become b real and b imaginary
 * values, with DC in slot 0 of the real array and Nyquist in slot 0 of the imaginary array. The
 * forward transform must match fftPacked, and the inverse must return the input without
 * allocating. A separate test checks that RealFFT's packed form matches its unpacked form bit for
 * bit. Tolerances scale with the largest value and with the number of transform stages.
 */
#include "AllocationCounter.h"
#include "ConvolverTestSupport.h"
#include "TestSignals.h"

#include "fft/PackedTransform.h"
#include "fft/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using convolution::PackedTransform;
using namespace convolvertest;

// The suite's parameter reaches the tests through GetParam() and is passed to kernelsFor, so every
// test body runs once for each instantiated value.
class PackedTransformTest : public OnEachPath
{
};

INSTANTIATE_TEST_SUITE_P (Paths, PackedTransformTest, eachPath, nameOfPath);

struct Packed
{
    std::vector<float> re, im;
};

// Returns 0 for an empty vector; the tolerances scale with this value.
double peakOf (const std::vector<float>& x)
{
    double peak = 0.0;

    for (const auto v : x)
        peak = std::max (peak, std::abs (static_cast<double> (v)));

    return peak;
}

// Single-precision rounding through log2 (2B) stages, relative to the largest value.
double roundingOf (double peak, size_t blockSize)
{
    // For b = 64: log2 (128) = 7, so the factor is 8 + 28 = 36 and the tolerance is peak * 36 /
    // 16777216.
    return peak / 16777216.0 * (8.0 + 4.0 * std::log2 (2.0 * static_cast<double> (blockSize)));
}

// Block sizes below 64 go to the real FFT on every path; from 64 on the vector path has its own.
const size_t blockSizes[] = { 1, 2, 8, 32, 64, 128, 256, 1024, 4096 };

TEST_P (PackedTransformTest, ForwardMatchesTheRealFft)
{
    for (const auto b : blockSizes)
    {
        SCOPED_TRACE ("block size " + std::to_string (b));
        // Seeding with b gives each size its own noise.
        const auto x = testsignals::noise (2 * b, static_cast<uint32_t> (b));

        realfft::RealFFT reference;
        reference.init (2 * b);
        // Only b bins are needed because DC and Nyquist share index 0.
        Packed expected { std::vector<float> (b), std::vector<float> (b) };
        reference.fftPacked (x.data(), expected.re.data(), expected.im.data());

        PackedTransform transform (convolution::detail::kernelsFor (GetParam()));
        transform.init (b);
        Packed actual { std::vector<float> (b), std::vector<float> (b) };
        transform.forward (x.data(), actual.re.data(), actual.im.data());

        // One tolerance covers both arrays, taken from whichever spectrum has the larger peak.
        const auto tolerance = roundingOf (std::max (peakOf (expected.re), peakOf (expected.im)), b);

        for (size_t k = 0; k < b; ++k)
        {
            ASSERT_NEAR (actual.re[k], expected.re[k], tolerance) << "bin " << k << (k == 0 ? " (DC)" : "");
            ASSERT_NEAR (actual.im[k], expected.im[k], tolerance) << "bin " << k << (k == 0 ? " (Nyquist)" : "");
        }
    }
}

TEST_P (PackedTransformTest, InverseUndoesForward)
{
    for (const auto b : blockSizes)
    {
        SCOPED_TRACE ("block size " + std::to_string (b));
        const auto x = testsignals::noise (2 * b, static_cast<uint32_t> (b + 1));

        PackedTransform transform (convolution::detail::kernelsFor (GetParam()));
        transform.init (b);
        Packed spectrum { std::vector<float> (b), std::vector<float> (b) };
        transform.forward (x.data(), spectrum.re.data(), spectrum.im.data());

        std::vector<float> y (2 * b);
        // Only the inverse call falls between the two counts; construction, init and forward
        // allocate before it.
        const auto before = allocationCount();
        transform.inverse (y.data(), spectrum.re.data(), spectrum.im.data());
        EXPECT_EQ (allocationCount(), before);

        // Scaled by the input's peak, since a correct inverse brings back x itself.
        const auto tolerance = roundingOf (peakOf (x), b);

        for (size_t t = 0; t < 2 * b; ++t)
            ASSERT_NEAR (y[t], x[t], tolerance) << "sample " << t;
    }
}

TEST (RealFFT, PackedFormHoldsTheSameSpectrum)
{
    // n = 2 gives half = 1, so the loop over the middle bins is empty and only DC and Nyquist are
    // compared.
    for (const size_t n : { 2, 4, 128, 1024 })
    {
        SCOPED_TRACE ("size " + std::to_string (n));
        const auto x = testsignals::noise (n, static_cast<uint32_t> (n));
        const auto half = n / 2;

        realfft::RealFFT fft;
        fft.init (n);
        // The unpacked form needs half + 1 bins to hold Nyquist separately; the packed form needs
        // half.
        std::vector<float> re (half + 1), im (half + 1), packedRe (half), packedIm (half);
        fft.fft (x.data(), re.data(), im.data());
        fft.fftPacked (x.data(), packedRe.data(), packedIm.data());

        EXPECT_EQ (packedRe[0], re[0]) << "DC";
        // The Nyquist bin of a real signal has no imaginary part, so the packed form stores its
        // real part in im[0].
        EXPECT_EQ (packedIm[0], re[half]) << "Nyquist";

        for (size_t k = 1; k < half; ++k)
        {
            EXPECT_EQ (packedRe[k], re[k]) << "bin " << k;
            EXPECT_EQ (packedIm[k], im[k]) << "bin " << k;
        }

        std::vector<float> y (n), packedY (n);
        fft.ifft (y.data(), re.data(), im.data());
        fft.ifftPacked (packedY.data(), packedRe.data(), packedIm.data());
        // Exact comparison: both inverses must produce identical floats from the same spectrum.
        EXPECT_EQ (packedY, y);
    }
}

} // namespace
