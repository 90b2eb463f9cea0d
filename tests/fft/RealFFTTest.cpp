/*
 * Checks realfft::RealFFT against direct long-double DFT sums, forward-then-inverse round trips,
 * hand-worked small spectra and unit impulses, and checks its size rules, its re-initialisation
 * and that transforms allocate nothing. The helpers wrap an instance: forward fills a Spectrum of
 * complexSize(N) bins, inverse reads one back into N samples, and an instance needs init with its
 * size before either call. Tolerances combine float rounding of each expected value with a small
 * residue, so they tighten as values shrink.
 */
#include "AllocationCounter.h"
#include "TestSignals.h"

#include "fft/RealFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

// Used as a relative bound: multiplied by the size of an expected value, it gives the float
// rounding allowed on it.
constexpr double floatRounding = 1.0 / 16777216.0;   // 2^-24, half an ulp of 1.0f relative
constexpr double pi = 3.141592653589793238462643383279502884;

// One half-spectrum: re[k] and im[k] hold bin k for k from 0 to N/2.
struct Spectrum
{
    std::vector<float> re, im;
};

Spectrum forward (realfft::RealFFT& fft, const std::vector<float>& x)
{
    // For N samples this is N/2 + 1 bins, as ComplexSizeIsHalfPlusOne requires; 8 samples give 5
    // bins.
    const auto bins = realfft::RealFFT::complexSize (x.size());
    Spectrum s { std::vector<float> (bins), std::vector<float> (bins) };
    fft.fft (x.data(), s.re.data(), s.im.data());
    return s;
}

// Builds a throwaway instance sized to the input, which the re-initialisation tests use as the
// fresh reference.
Spectrum forward (const std::vector<float>& x)
{
    realfft::RealFFT fft;
    fft.init (x.size());
    return forward (fft, x);
}

// The spectrum must hold N/2 + 1 bins for the given n, and fft must already be initialised to n.
std::vector<float> inverse (realfft::RealFFT& fft, const Spectrum& s, size_t n)
{
    std::vector<float> x (n);
    fft.ifft (x.data(), s.re.data(), s.im.data());
    return x;
}

std::vector<size_t> powersOfTwo (size_t from, size_t to)
{
    std::vector<size_t> sizes;

    // Each size doubles the last and stops past to, so from = 2, to = 16 gives 2, 4, 8, 16.
    for (auto n = from; n <= to; n *= 2)
        sizes.push_back (n);

    return sizes;
}

// The bins a size is checked at: all of them up to 4096, beyond that the edges, a few
// landmarks and a random sample (the direct sums cost N operations per bin).
std::vector<size_t> binsToCheck (size_t n, std::mt19937& rng)
{
    const auto half = n / 2;

    if (n <= 4096)
    {
        std::vector<size_t> all (half + 1);

        for (size_t k = 0; k <= half; ++k)
            all[k] = k;

        return all;
    }

    // For n = 8192, half is 4096 and the fixed bins are 0 to 3, 1024, 2047, 2048, 2049, 4095 and
    // 4096; the 40 random picks from [0, 4096] may repeat these, which only checks a bin twice.
    std::vector<size_t> bins { 0, 1, 2, 3, n / 8, n / 4 - 1, n / 4, n / 4 + 1, half - 1, half };
    std::uniform_int_distribution<size_t> pick (0, half);

    for (int i = 0; i < 40; ++i)
        bins.push_back (pick (rng));

    return bins;
}

TEST (RealFFT, ForwardMatchesDirectDftAtEveryPowerOfTwoSize)
{
    std::mt19937 rng (1234);

    // Seeding the noise with n gives each size its own reproducible signal.
    for (const auto n : powersOfTwo (2, 65536))
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        const auto x = testsignals::noise (n, static_cast<uint32_t> (n));
        const auto s = forward (x);

        // exp(-2 pi i k j / N) through a table indexed by k * j mod N, in long double.
        const long double longPi = 3.141592653589793238462643383279502884L;
        // A table of one full turn lets every bin reuse the same N angles instead of calling cos
        // and sin for each product.
        std::vector<long double> cosine (n), sine (n);

        for (size_t j = 0; j < n; ++j)
        {
            const long double angle = 2.0L * longPi * static_cast<long double> (j) / static_cast<long double> (n);
            cosine[j] = std::cos (angle);
            sine[j] = std::sin (angle);
        }

        // The transform runs in double and narrows its result once: each bin is off by at
        // most float rounding of its value plus a double-precision residue.
        const double doubleResidue = 1e-12 * std::sqrt (static_cast<double> (n));

        // ASSERT_NEAR returns on the first wrong bin, so a bad size ends the whole test with one
        // failure rather than thousands.
        for (const auto k : binsToCheck (n, rng))
        {
            long double sumRe = 0, sumIm = 0;

            for (size_t j = 0; j < n; ++j)
            {
                // Reducing k * j modulo N picks the same angle as 2 pi k j / N; with N at most
                // 65536 and k at most N/2 the product stays below 2^31.
                const auto index = (k * j) % n;
                sumRe += x[j] * cosine[index];
                // Subtracting the sine gives the minus sign of exp(-i angle), so the expected bins
                // follow X[k] = sum x[j] exp(-2 pi i k j / N).
                sumIm -= x[j] * sine[index];
            }

            const auto expectedRe = static_cast<double> (sumRe);
            const auto expectedIm = static_cast<double> (sumIm);
            // At N = 65536 the residue is 1e-12 * 256, about 2.6e-10, so for large bins the
            // relative float term dominates.
            ASSERT_NEAR (s.re[k], expectedRe, floatRounding * std::abs (expectedRe) + doubleResidue) << "bin " << k;
            ASSERT_NEAR (s.im[k], expectedIm, floatRounding * std::abs (expectedIm) + doubleResidue) << "bin " << k;
        }

        // A real input's DC and Nyquist bins have no imaginary part, and the transform must store
        // them as exact zeros.
        EXPECT_EQ (s.im[0], 0.0f);
        EXPECT_EQ (s.im[n / 2], 0.0f);
    }
}

TEST (RealFFT, InverseUndoesForwardWithinFloatRounding)
{
    for (const auto n : powersOfTwo (2, 65536))
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        const auto x = testsignals::noise (n, static_cast<uint32_t> (n + 1));

        realfft::RealFFT fft;
        fft.init (n);
        // y can only match x if ifft carries the 1/N scale itself, since the helpers apply none.
        const auto y = inverse (fft, forward (fft, x), n);

        double power = 0;

        for (const auto v : x)
            power += static_cast<double> (v) * v;

        // The spectrum's own rounding spreads over all samples at about its rms; the output's
        // rounding comes on top.
        const double rms = std::sqrt (power / static_cast<double> (n));

        // For uniform noise in [-1, 1) the rms is about 0.58, so each sample may be off by about
        // 2^-24 times (|x| + 3.5), under 2.7e-7.
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR (y[i], x[i], floatRounding * (std::abs (x[i]) + 6.0 * rms)) << "sample " << i;
    }
}

struct KnownTransform
{
    const char* name;
    std::vector<float> input;
    std::vector<float> re, im;
};

TEST (RealFFT, KnownSmallTransforms)
{
    // Each entry gives the input and the expected bins 0 to N/2: for the ramp, X[1] = 1 - 2i - 3 +
    // 4i = -2 + 2i and X[2] = 1 - 2 + 3 - 4 = -2; the quarter-rate sine is sin(2 pi * 2j / 8), all
    // of it in bin 2 as -i N / 2 = -4i.
    const KnownTransform cases[] = {
        { "N = 2", { 3.0f, 5.0f }, { 8.0f, -2.0f }, { 0.0f, 0.0f } },
        { "N = 2, negative", { -1.5f, 0.25f }, { -1.25f, -1.75f }, { 0.0f, 0.0f } },
        { "N = 4, ramp", { 1.0f, 2.0f, 3.0f, 4.0f }, { 10.0f, -2.0f, -2.0f }, { 0.0f, 2.0f, 0.0f } },
        { "N = 8, constant", std::vector<float> (8, 0.5f), { 4.0f, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "N = 8, alternating", { 1, -1, 1, -1, 1, -1, 1, -1 }, { 0, 0, 0, 0, 8.0f }, { 0, 0, 0, 0, 0 } },
        { "N = 8, quarter-rate sine", { 0, 1, 0, -1, 0, 1, 0, -1 }, { 0, 0, 0, 0, 0 }, { 0, 0, -4.0f, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto s = forward (c.input);

        for (size_t k = 0; k < c.re.size(); ++k)
        {
            EXPECT_NEAR (s.re[k], c.re[k], 1e-6) << "bin " << k;
            EXPECT_NEAR (s.im[k], c.im[k], 1e-6) << "bin " << k;
        }

        realfft::RealFFT fft;
        fft.init (c.input.size());
        // The spectrum came from another instance of the same size, so the round trip also
        // requires two instances of one size to agree.
        const auto back = inverse (fft, s, c.input.size());

        for (size_t i = 0; i < c.input.size(); ++i)
            EXPECT_NEAR (back[i], c.input[i], 1e-6) << "sample " << i;
    }
}

TEST (RealFFT, UnitImpulsesGiveUnitPhasors)
{
    for (const size_t n : { 2, 4, 8, 16, 128, 1024, 8192 })
    {
        for (const size_t position : { 0, 1 })
        {
            SCOPED_TRACE ("N = " + std::to_string (n) + ", impulse at " + std::to_string (position));
            std::vector<float> x (n, 0.0f);
            x[position] = 1.0f;
            const auto s = forward (x);

            for (size_t k = 0; k <= n / 2; ++k)
            {
                // An impulse at position p has X[k] = exp(-2 pi i k p / N), so position 0 gives 1
                // in every bin and position 1 walks half way round the unit circle over bins 0 to
                // N/2.
                const double angle = 2.0 * pi * static_cast<double> (k * position) / static_cast<double> (n);
                EXPECT_NEAR (s.re[k], std::cos (angle), 1e-7) << "bin " << k;
                EXPECT_NEAR (s.im[k], -std::sin (angle), 1e-7) << "bin " << k;
            }
        }
    }
}

TEST (RealFFT, InverseIgnoresImaginaryPartsOfDcAndNyquist)
{
    for (const size_t n : { 2, 4, 8, 128, 1024 })
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        realfft::RealFFT fft;
        fft.init (n);
        auto s = forward (fft, testsignals::noise (n, 7));
        const auto clean = inverse (fft, s, n);

        // Exact equality afterwards means ifft reads neither of these values.
        s.im[0] = 3.5f;
        s.im[n / 2] = -12.0f;
        EXPECT_EQ (inverse (fft, s, n), clean);
    }
}

TEST (RealFFT, ComplexSizeIsHalfPlusOne)
{
    const std::pair<size_t, size_t> cases[] = { { 2, 2 }, { 4, 3 }, { 128, 65 }, { 2048, 1025 }, { 65536, 32769 } };

    for (const auto& [size, bins] : cases)
        EXPECT_EQ (realfft::RealFFT::complexSize (size), bins) << "size " << size;
}

TEST (RealFFT, ReinitKeepsOrRebuildsTables)
{
    const auto x128 = testsignals::noise (128, 11);
    const auto x1024 = testsignals::noise (1024, 12);
    const auto fresh128 = forward (x128);
    const auto fresh1024 = forward (x1024);

    realfft::RealFFT fft;
    fft.init (128);
    forward (fft, x128);

    // Same size again: nothing is rebuilt or allocated.
    const auto before = allocationCount();
    // A second init with the current size must keep the tables: the allocation count does not
    // move.
    fft.init (128);
    EXPECT_EQ (allocationCount(), before);

    const auto again128 = forward (fft, x128);
    EXPECT_EQ (again128.re, fresh128.re);
    EXPECT_EQ (again128.im, fresh128.im);

    // Through other sizes, including 0, and back: always as a fresh instance of the size.
    for (const size_t size : { 1024, 0, 1024, 128 })
    {
        SCOPED_TRACE ("size " + std::to_string (size));
        // After each resize, including size 0, which is then skipped, results must equal a fresh
        // instance's bit for bit, so no table of an earlier size may survive.
        fft.init (size);

        if (size == 0)
            continue;

        const auto& x = size == 128 ? x128 : x1024;
        const auto& fresh = size == 128 ? fresh128 : fresh1024;
        const auto s = forward (fft, x);
        EXPECT_EQ (s.re, fresh.re);
        EXPECT_EQ (s.im, fresh.im);
        // Both spectra are inverted by the same instance, so equal spectra must give equal
        // samples.
        EXPECT_EQ (inverse (fft, s, size), inverse (fft, fresh, size));
    }
}

TEST (RealFFT, RejectsSizesItCannotTransform)
{
    const auto x = testsignals::noise (64, 5);
    const auto fresh = forward (x);

    // Every size here is 1 or no power of two; 65537 and 3 << 20 also lie above 65536.
    for (const size_t size : { 1, 3, 6, 12, 100, 1000, 65535, 65537, 3 << 20 })
    {
        SCOPED_TRACE ("size " + std::to_string (size));
        realfft::RealFFT fft;
        fft.init (64);
        // The throw must leave the instance as it was: the transform that follows still matches a
        // fresh size-64 instance.
        EXPECT_THROW (fft.init (size), std::invalid_argument);

        // The instance keeps working at its size.
        const auto s = forward (fft, x);
        EXPECT_EQ (s.re, fresh.re);
        EXPECT_EQ (s.im, fresh.im);
    }

    realfft::RealFFT emptied;
    emptied.init (64);
    // Size 0 empties the instance without an error, unlike the sizes above.
    EXPECT_NO_THROW (emptied.init (0));
}

TEST (RealFFT, ScaleToFloatMultipliesInDoubleThenNarrows)
{
    // The first value rounds differently when narrowed before the product.
    const double src[] = { 1.0 + 3.0 * std::ldexp (1.0, -25), -2.5, 0.0, 1e30 };
    float dst[4] = {};
    // dst[i] must equal float(src[i] * 3.0): the product is taken in double and narrowed once.
    realfft::scaleToFloat (dst, src, 3.0, 4);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (dst[i], static_cast<float> (src[i] * 3.0)) << "value " << i;

    // For value 0, in double 3 * (1 + 3 * 2^-25) = 3 + 9 * 2^-25 narrows to 3 + 2^-22, while
    // narrowing first gives 1 + 2^-23, whose float product 3 + 3 * 2^-23 is a tie that rounds to 3
    // + 2^-21.
    EXPECT_NE (dst[0], 3.0f * static_cast<float> (src[0]));
}

TEST (RealFFT, TransformsAllocateNothing)
{
    realfft::RealFFT fft;
    fft.init (1024);
    const auto x = testsignals::noise (1024, 3);
    // 513 is complexSize(1024), the bins fft writes and ifft reads.
    std::vector<float> re (513), im (513), y (1024);

    // Only the two transforms run between the counts, so any allocation inside either fails the
    // test.
    const auto before = allocationCount();
    fft.fft (x.data(), re.data(), im.data());
    fft.ifft (y.data(), re.data(), im.data());
    EXPECT_EQ (allocationCount(), before);
}

} // namespace
