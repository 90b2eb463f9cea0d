/*
 * Checks the transform helpers against slow double-precision reference versions and against exact
 * closed forms. It covers the forward and 1/N-scaled transforms, the sizes for which they return
 * empty, the analytic signal, minimum-phase conversion, two-neighbour interpolation over a table
 * and the per-element conversions. Inputs come from seeded noise or formulas, so every run sees
 * the same data. Errors are taken as the largest per-element difference, and most bounds are
 * scaled to the largest expected magnitude, so they are relative rather than absolute.
 */
#include "processor/TransformOperations.h"
#include "ReferenceTransforms.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
    // Uniform samples in [-1, 1) from a fixed seed, so a failing size always reproduces the same
    // input; nextFloat gives [0, 1), which the scale and shift map onto [-1, 1).
    std::vector<float> randomSignal (size_t size, int64_t seed)
    {
        juce::Random random (seed);
        std::vector<float> x (size);

        for (auto& value : x)
            value = random.nextFloat() * 2.0f - 1.0f;

        return x;
    }

    // Worst elementwise distance, computed in double, between a float result and a reference. It
    // reads actual at expected's indices, so the result passed in must be at least as long as
    // expected.
    double largestError (const std::vector<std::complex<float>>& actual, const std::vector<reference::Complex>& expected)
    {
        double error = 0.0;

        for (size_t i = 0; i < expected.size(); ++i)
            error = std::max (error, std::abs (reference::Complex (actual[i]) - expected[i]));

        return error;
    }

    // Largest modulus in a reference spectrum, used to turn a relative tolerance into an absolute
    // one; an empty input gives 0.
    double largestMagnitude (const std::vector<reference::Complex>& x)
    {
        double largest = 0.0;

        for (const auto& value : x)
            largest = std::max (largest, std::abs (value));

        return largest;
    }
}

TEST (TransformOperations, ForwardTransformsMatchTheDefinition)
{
    // Powers of two from the accepted range, including its smallest size; each size also serves as
    // its own noise seed.
    for (const size_t size : { 64u, 512u, 8192u })
    {
        std::vector<std::complex<float>> x (size);
        // Seeds size and size + 1 give the real and imaginary parts different noise.
        const auto re = randomSignal (size, (int64_t) size);
        const auto im = randomSignal (size, (int64_t) size + 1);

        for (size_t i = 0; i < size; ++i)
            x[i] = { re[i], im[i] };

        // The reference runs on a copy widened to double, so the difference measures only the
        // float transform's rounding.
        const auto expected = reference::forward (std::vector<reference::Complex> (x.begin(), x.end()));
        // One part in a million of the spectrum's peak: a spectrum peaking at 100 allows 1e-4 in
        // every bin.
        const auto tolerance = 1e-6 * largestMagnitude (expected);

        EXPECT_LT (largestError (fftForward (x), expected), tolerance) << "size " << size;

        // Scaled by 1/N, and still a forward transform.
        auto scaled = expected;

        for (auto& value : scaled)
            value /= (double) size;

        // The scaled spectrum is N times smaller, so the tolerance shrinks by the same factor to
        // keep the same relative bound.
        EXPECT_LT (largestError (scaledTransform (x), scaled), tolerance / (double) size) << "size " << size;
    }
}

TEST (TransformOperations, OnlyPowersOfTwoFrom64To65536AreTransformed)
{
    // Zero, one, sizes below 64 or above 65536, and sizes that are not powers of two (63, 96,
    // 1000) must all come back empty rather than transformed.
    for (const size_t size : { 0u, 1u, 32u, 63u, 96u, 1000u, 131072u })
    {
        // Only the size matters here, so the contents are simply ones.
        const std::vector<std::complex<float>> x (size, 1.0f);
        EXPECT_TRUE (fftForward (x).empty()) << "size " << size;
        EXPECT_TRUE (scaledTransform (x).empty()) << "size " << size;
    }

    // An impulse transforms to all ones at both ends of the range.
    for (const size_t size : { 64u, 65536u })
    {
        std::vector<std::complex<float>> impulse (size);
        // A unit impulse at n = 0 has every DFT bin equal to 1, which checks both ends of the
        // range without a reference transform.
        impulse[0] = 1.0f;
        const auto spectrum = fftForward (impulse);

        ASSERT_EQ (spectrum.size(), size);
        // Each bin must lie within 1e-6 of 1 + 0i; the bound is absolute since every expected
        // magnitude is 1.
        EXPECT_TRUE (std::all_of (spectrum.begin(), spectrum.end(), [] (auto v) { return std::abs (v - std::complex<float> (1.0f)) < 1e-6f; }))
            << "size " << size;
    }
}

TEST (TransformOperations, AnalyticSignalComesBackTimeReversed)
{
    // x[n] = A cos(2 pi bin n / N + phase); its analytic signal is A e^(i(2 pi bin n / N + phase))
    // except at DC and Nyquist, which stay real. The forward transform back reverses time.
    struct Component { int bin; double amplitude, phase; };
    struct Case { const char* name; std::vector<Component> components; };

    // With 256 samples, bin 128 is the Nyquist bin that the expected value keeps real, like DC.
    constexpr size_t size = 256;
    const Case cases[] = {
        { "dc",      { { 0, 0.75, 0.0 } } },
        { "nyquist", { { 128, 1.0, 0.0 } } },
        { "cosine",  { { 3, 1.0, 0.0 } } },
        { "sine",    { { 5, 1.0, -reference::pi / 2 } } },
        { "mixture", { { 0, 0.5, 0.0 }, { 7, 2.0, 1.0 }, { 100, 0.3, -2.0 }, { 128, -0.25, 0.0 } } },
    };

    for (const auto& c : cases)
    {
        std::vector<float> x (size);
        std::vector<reference::Complex> analytic (size);

        for (size_t n = 0; n < size; ++n)
        {
            for (const auto& component : c.components)
            {
                const auto angle = 2.0 * reference::pi * component.bin * (double) n / (double) size + component.phase;
                x[n] += (float) (component.amplitude * std::cos (angle));
                // DC and Nyquist components add only their real cosine, while every other bin adds
                // the complex exponential A e^(i angle); the mixture's negative Nyquist amplitude
                // checks that its sign survives.
                analytic[n] += (component.bin == 0 || component.bin == (int) size / 2)
                                 ? reference::Complex (component.amplitude * std::cos (angle))
                                 : std::polar (component.amplitude, angle);
            }
        }

        const auto result = analyticSignal (x);
        ASSERT_EQ (result.size(), size) << c.name;

        // result[n] is compared with analytic[(N - n) mod N]: n = 0 maps to 0 and n = 1 to 255,
        // which is the time reversal described above.
        for (size_t n = 0; n < size; ++n)
            EXPECT_LT (std::abs (reference::Complex (result[n]) - analytic[(size - n) % size]), 1e-5) << c.name << " n " << n;
    }
}

TEST (TransformOperations, MinimumPhaseMatchesTheFoldedRealCepstrum)
{
    constexpr size_t size = 8192;

    // A zero-phase response centred at sample 4096 from a smooth positive magnitude.
    std::vector<reference::Complex> smoothSpectrum (size);

    // The magnitude 1 + 0.6 cos(2 pi 5 k / N) stays between 0.4 and 1.6, so it is positive; e^(i
    // pi k) alternates +1 and -1 and moves the response from sample 0 to sample N/2 = 4096.
    for (size_t k = 0; k < size; ++k)
        smoothSpectrum[k] = (1.0 + 0.6 * std::cos (2.0 * reference::pi * 5.0 * (double) k / (double) size))
                            * std::polar (1.0, reference::pi * (double) k);   // the shift to the centre

    // The spectrum is real and symmetric in k and N - k, so its inverse is real up to rounding and
    // only the real parts are kept.
    const auto centred = reference::inverse (smoothSpectrum);
    std::vector<float> zeroPhase (size);

    for (size_t n = 0; n < size; ++n)
        zeroPhase[n] = (float) centred[n].real();

    // A first difference, 1 then -1, sums to zero, so its spectrum has a zero magnitude at DC,
    // whose natural log is minus infinity.
    std::vector<float> difference (size);   // empty DC bin
    difference[0] = 1.0f;
    difference[1] = -1.0f;

    const struct { const char* name; std::vector<float> h; } cases[] = {
        { "zero-phase", zeroPhase },
        { "random",     randomSignal (size, 7) },
        { "difference", difference },
    };

    for (const auto& c : cases)
    {
        const auto expected = reference::minimumPhase (c.h);
        const auto result = makeMinimumPhase (c.h);
        ASSERT_EQ (result.size(), size) << c.name;

        // The bound is one millionth of the expected sequence's largest absolute value; the
        // comparator orders elements by |a| < |b|.
        const auto peak = std::abs (*std::max_element (expected.begin(), expected.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); }));
        double error = 0.0;

        for (size_t n = 0; n < size; ++n)
            error = std::max (error, std::abs ((double) result[n] - expected[n]));

        EXPECT_LT (error, 1e-6 * peak) << c.name;

    }
}

TEST (TransformOperations, MinimumPhaseTurnsADecayAround)
{
    // A rising exponential has its zeros outside the unit circle; the minimum-phase
    // sequence of the same magnitude is the decaying one. It ends one sample early so
    // that its Nyquist bin, which the conversion keeps, has the decay's sign.
    constexpr size_t size = 8192;
    std::vector<float> rising (size);

    // Writes 0.9^n backwards: index 8190 gets 1, index 8189 gets 0.9, down to index 0, which gets
    // 0.9^8190; index 8191 stays 0, the one-sample-early end.
    for (size_t n = 0; n + 1 < size; ++n)
        rising[size - 2 - n] = (float) std::pow (0.9, (double) n);

    const auto result = makeMinimumPhase (rising);
    ASSERT_EQ (result.size(), size);

    // The expected output is the decay 0.9^n starting at 1 for n = 0, held to the same 1e-6
    // absolute tolerance at every index.
    for (size_t n = 0; n < size; ++n)
        EXPECT_NEAR (result[n], std::pow (0.9, (double) n), 1e-6) << "n " << n;
}

TEST (TransformOperations, InterpolateReadsTwoNeighboursAndStopsAtTheTop)
{
    // One entry past the end, poisoned, so that a read of it shows.
    std::vector<float> values (8193);

    // A smooth, slightly curved table in which all entries differ, so a wrong neighbour or a wrong
    // weight changes the result.
    for (size_t i = 0; i < 8192; ++i)
        values[i] = 0.5f + 0.001f * (float) i + 1e-7f * (float) (i * i);

    // Any read of index 8192, even one with a zero weight, turns the result into NaN and fails
    // EXPECT_NEAR.
    values[8192] = std::numeric_limits<float>::quiet_NaN();

    const auto v = [&values] (int i) { return (double) values[(size_t) i]; };

    // From 8191.0 up to just below 8192, the expected value is the last entry alone, so the read
    // must stop at index 8191. At 2.25, entries 2 and 3 get weights 0.75 and 0.25.
    const struct { float x; double expected; } cases[] = {
        { 0.0f,     v (0) },
        { 2.25f,    0.75 * v (2) + 0.25 * v (3) },
        { 100.5f,   0.5 * v (100) + 0.5 * v (101) },
        { 8190.75f, 0.25 * v (8190) + 0.75 * v (8191) },
        { 8191.0f,  v (8191) },
        { 8191.5f,  v (8191) },
        { std::nextafter (8192.0f, 0.0f), v (8191) },
    };

    // The tolerance is relative: one part in a million of the expected value.
    for (const auto& c : cases)
        EXPECT_NEAR (interpolate (values.data(), c.x), c.expected, 1e-6 * std::abs (c.expected)) << "x " << c.x;
}

TEST (TransformOperations, ElementOperations)
{
    const auto inf = std::numeric_limits<float>::infinity();
    // The 3-4-5 and 5-12-13 triangles give exact magnitudes, so EXPECT_EQ can compare floats
    // exactly; a zero and a purely real element cover the edges.
    const std::vector<std::complex<float>> z { { 3.0f, 4.0f }, { -5.0f, -12.0f }, { 0.0f, 0.0f }, { 2.0f, 0.0f } };

    EXPECT_EQ (toMagnitudes (z), (std::vector<float> { 5.0f, 13.0f, 0.0f, 2.0f }));
    EXPECT_EQ (realParts (z), (std::vector<float> { 3.0f, -5.0f, 0.0f, 2.0f }));

    const auto negated = negatedImaginaryParts (z);
    EXPECT_EQ (negated, (std::vector<float> { -4.0f, 12.0f, 0.0f, 0.0f }));
    // -0.0f equals 0.0f under ==, so only signbit shows that the zero imaginary part was negated
    // rather than passed through.
    EXPECT_TRUE (std::signbit (negated[3]));   // the sign bit flips on 0 too

    const auto logs = naturalLog ({ 1.0f, 0.0f, (float) std::exp (2.0) });
    EXPECT_EQ (logs[0], 0.0f);
    EXPECT_EQ (logs[1], -inf);
    EXPECT_NEAR (logs[2], 2.0f, 1e-6f);

    const float values[] = { 1.5f, -2.0f, 0.25f };
    const std::vector<std::complex<float>> expected { { 1.5f, 0.0f }, { -2.0f, 0.0f }, { 0.25f, 0.0f } };
    EXPECT_EQ (toComplex (values, 3), expected);
    EXPECT_EQ (toComplex (std::vector<float> (values, values + 3)), expected);
    // A count of zero or a negative count gives an empty vector without reading the array.
    EXPECT_TRUE (toComplex (values, 0).empty());
    EXPECT_TRUE (toComplex (values, -1).empty());
}
