/*
 * Checks the engine's bin smoothing, its match curve and a few spectrum helpers against values
 * worked out here in closed form. The MatchCurve fixture fills the TARGET and SOURCE accumulators
 * with a block count times a known average, so the expected per-bin ratio can be written down
 * directly, and so can each fade, blend and swap result. Each curve is rebuilt through
 * updatedCurve, which runs updateMatchCurve under the engine's stateLock and returns the engine's
 * own matchCurve. referenceSmoothed is the independent model for smoothing, used both on raw
 * magnitudes and on the ratio inside the curve.
 */
#include "processor/MatchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr int size = MatchEngine::spectrumSize;
    // Index of the Nyquist bin. Bins above it are treated throughout as the mirror of the bins
    // below, with bin size - k matching bin k.
    constexpr int half = size / 2;
    constexpr double pi = 3.141592653589793238;
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();

    // Smoothing of one bin as the kernel is described: a raised-cosine kernel of
    // min(100, ceil(width)) taps, bin 0 read again below the left edge.
    double referenceSmoothed (const float* in, float smoothingAmount, int bin)
    {
        // The width grows with the log of the bin, so low bins barely smooth. With full smoothing,
        // bin 1 gets 4 · log2(2) = 4 and bin 4095 gets 4 · log2(4096) = 48, the tap counts used in
        // the cases below.
        const auto width = (4.0f * smoothingAmount) * std::log2 ((float) (bin + 1));
        // A width up to 1 keeps only the centre tap, so a smoothing of 0 copies the bin. Otherwise
        // the count is rounded up and capped: 0.3 at bin 100 gives 1.2 · log2(101) ≈ 7.99, hence 8
        // taps.
        const auto taps = width <= 1.0f ? 1 : std::min (100, (int) std::ceil (width));
        // The centre tap weighs 1. Each further tap adds its weight twice, once per side, so
        // dividing by weight keeps a flat input flat.
        double sum = in[bin], weight = 1.0;

        for (int j = 1; j < taps; ++j)
        {
            // A raised cosine that falls from 1 at j = 0 toward 0 at j = width. For width 4, taps
            // j = 1, 2 and 3 weigh about 0.8536, 0.5 and 0.1464.
            const auto w = (std::cos (j * pi / width) + 1.0) * 0.5;
            // Only the left index is clamped, so bins below 0 reread bin 0. The right side runs on
            // past the Nyquist bin into the mirror half, which the case for bin 4095 relies on.
            sum += w * ((double) in[std::max (bin - j, 0)] + (double) in[bin + j]);
            weight += 2.0 * w;
        }

        return sum / weight;
    }

    // Plain == is false for NaN, so two NaNs count as the same value here.
    bool sameValue (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }

    // Asserts the fixed shape of the curve: bin 0 and the Nyquist bin exactly 1, and each upper
    // bin equal to its mirror, with NaN matching NaN.
    void expectCurveShape (const MatchEngine::Spectrum& curve)
    {
        EXPECT_EQ (curve[0], 1.0f);
        EXPECT_EQ (curve[half], 1.0f);

        for (int k = 1; k < half; ++k)
            ASSERT_TRUE (sameValue (curve[(size_t) (size - k)], curve[(size_t) k])) << "mirror of bin " << k;
    }

    // Averages with a known ratio; both symmetric like captured spectra.
    double targetAverage (int k) { return 2.0 + std::sin (0.003 * std::min (k, size - k)); }
    // Taking min(k, size - k) makes bin k and bin size - k equal, as in the mirror halves. At bin
    // 0 the two averages are 2 and 2.5.
    double sourceAverage (int k) { return 1.5 + std::cos (0.002 * std::min (k, size - k)); }

    // With smoothing 0 and amount 1, an in-band bin of the curve is just the gained ratio, and
    // only the fades change it.
    class MatchCurve : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            engine.sampleRate = 48000;
            engine.smoothing = 0.0f;
            engine.amount = 1.0f;
            // 468.75 = 80 · 48000 / size, since one bin is 5.859375 Hz wide at this rate.
            engine.lowsHz = 468.75f;     // bin 80 at 48 kHz
            engine.highsHz = 2343.75f;   // bin 400
            engine.gainTarget = 2.0f;
            engine.gainSource = 0.5f;
            // The two captures use different block counts, 3 and 5. The expected ratios are built
            // from the averages, so they hold only if the curve divides each sum by its own count.
            capture (engine.target, 3, targetAverage);
            capture (engine.source, 5, sourceAverage);
        }

        // Each bin gets count times the average, the form of a sum over count blocks.
        static void capture (MagnitudeAccumulator& accumulator, int count, double (*average) (int))
        {
            accumulator.blocksProcessed = count;

            for (int k = 0; k < size; ++k)
                accumulator.magnitudes[(size_t) k] = (float) (count * average (k));
        }

        // The TARGET average over the SOURCE average, each with its gain.
        double ratio (int k) const
        {
            // At bin 0: (2 · 2) / (0.5 · 2.5) = 3.2.
            return (engine.gainTarget * targetAverage (k)) / (engine.gainSource * sourceAverage (k));
        }

        const MatchEngine::Spectrum& updatedCurve()
        {
            // The stateLock is held only for the update. The returned reference points at
            // engine.matchCurve, so a later update overwrites what an earlier caller still holds.
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            engine.updateMatchCurve();
            return engine.matchCurve;
        }

        MatchEngine engine { MatchEngine::Worker::manual };
    };
}

// Only the bins the expected kernel may read get values; the rest stay NaN, so any extra tap turns
// the result NaN and fails the near check. out starts at -7 to show which bins smoothMagnitudes
// writes.
TEST (SmoothMagnitudes, KernelWidthAndEdges)
{
    // taps: the kernel's size; everything outside it is NaN, so a read past it shows.
    const struct { float smoothing; int bin; int taps; } cases[] = {
        { 1.0f,  0,    1 },
        { 1.0f,  1,    4 },
        { 1.0f,  4095, 48 },   // reads into the Nyquist bin and the mirror half
        { 0.5f,  2,    4 },
        { 0.2f,  2,    2 },
        { 0.25f, 1,    1 },    // a width of exactly 1 is a single tap
        { 0.3f,  100,  8 },
        { 0.0f,  4095, 1 },
    };

    for (const auto& c : cases)
    {
        std::vector<float> in ((size_t) size, notANumber);

        // Fills bins bin - taps + 1 to bin + taps - 1, floored at 0. For bin 1 with 4 taps, that
        // is bins 0 to 4.
        for (int k = std::max (0, c.bin - c.taps + 1); k < c.bin + c.taps; ++k)
            in[(size_t) k] = 1.0f + 0.37f * (float) k + (float) std::sin (k);

        std::vector<float> out ((size_t) size, -7.0f);
        MatchEngine::smoothMagnitudes (c.smoothing, in.data(), out.data());

        const auto expected = referenceSmoothed (in.data(), c.smoothing, c.bin);
        EXPECT_NEAR (out[(size_t) c.bin], expected, 1e-6 * std::abs (expected)) << "smoothing " << c.smoothing << " bin " << c.bin;

        if (c.bin > 0)
        {
            // Checked only for bin > 0, since bin 0 has no mirror.
            EXPECT_TRUE (sameValue (out[(size_t) (size - c.bin)], out[(size_t) c.bin])) << "mirror of bin " << c.bin;
        }

        EXPECT_EQ (out[half], -7.0f) << "the Nyquist bin belongs to the caller";
    }
}

TEST (SmoothMagnitudes, FullSmoothingAtBinOneUsesFourTaps)
{
    float in[size] {};
    in[0] = 3.0f; in[1] = 5.0f; in[2] = 7.0f; in[3] = 11.0f; in[4] = 13.0f;

    float out[size] {};
    MatchEngine::smoothMagnitudes (1.0f, in, out);

    // Bin 1 with full smoothing has width 4. The side weights are the raised cosine at j = 1, 2
    // and 3, and every left tap reads bin 0's 3.0. The total weight is 1 + 2 · (0.8536 + 0.5 +
    // 0.1464) = 4.
    const auto expected = (5.0 + 0.8535534 * (3.0 + 7.0) + 0.5 * (3.0 + 11.0) + 0.1464466 * (3.0 + 13.0)) / 4.0;
    EXPECT_NEAR (out[1], expected, 1e-6 * expected);
}

// A smoothing of 0 gives a single tap. The lower half must therefore come back bit-exact, and the
// upper half as its mirror.
TEST (SmoothMagnitudes, NoSmoothingCopiesAndMirrors)
{
    std::vector<float> in ((size_t) size), out ((size_t) size, -7.0f);

    for (int k = 0; k < size; ++k)
        in[(size_t) k] = (float) std::exp (std::sin (0.01 * k));

    MatchEngine::smoothMagnitudes (0.0f, in.data(), out.data());

    for (int k = 0; k < half; ++k)
        ASSERT_EQ (out[(size_t) k], in[(size_t) k]) << "bin " << k;

    for (int k = 1; k < half; ++k)
        ASSERT_EQ (out[(size_t) (size - k)], in[(size_t) k]) << "mirror of bin " << k;

    EXPECT_EQ (out[half], -7.0f);
}

// Lows sits at bin 80 and highs at bin 400, and each fade spans one octave. Bin 60 gets log2(120 /
// 80) = log2(1.5), and bin 600 gets 1 - log2(600 / 400).
TEST_F (MatchCurve, FadesToUnityOutsideTheBandOnTheLogAxis)
{
    // The curve is ratio^e: e = 0 is exactly 1, e = 1 the unchanged ratio, and in the
    // fades e = log2(2f / L) or 1 - log2(f / H).
    const struct { int sampleRate; float lows, highs; int bin; double exponent; } cases[] = {
        { 48000, 468.75f, 2343.75f, 0,    0.0 },
        { 48000, 468.75f, 2343.75f, 40,   0.0 },                         // L/2
        { 48000, 468.75f, 2343.75f, 60,   std::log2 (1.5) },
        { 48000, 468.75f, 2343.75f, 79,   std::log2 (2.0 * 79 / 80) },
        { 48000, 468.75f, 2343.75f, 80,   1.0 },                         // L
        { 48000, 468.75f, 2343.75f, 200,  1.0 },
        { 48000, 468.75f, 2343.75f, 400,  1.0 },                         // H
        { 48000, 468.75f, 2343.75f, 600,  1.0 - std::log2 (1.5) },
        { 48000, 468.75f, 2343.75f, 799,  1.0 - std::log2 (799.0 / 400) },
        { 48000, 468.75f, 2343.75f, 800,  0.0 },                         // 2H
        { 48000, 468.75f, 2343.75f, 4095, 0.0 },
        { 48000, 0.0f,    2343.75f, 0,    0.0 },
        { 48000, 0.0f,    2343.75f, 1,    1.0 },
        { 48000, 500.0f,  24000.0f, 4095, 1.0 },                         // nothing lies above H
        { 96000, 500.0f,  24000.0f, 2048, 1.0 },                         // H
        { 96000, 500.0f,  24000.0f, 3072, 1.0 - std::log2 (1.5) },
        { 96000, 500.0f,  24000.0f, 4095, 1.0 - std::log2 (4095.0 / 2048) },
    };

    for (const auto& c : cases)
    {
        // Bin 0 stays 1 even with lows at 0, where bin 1 already takes the full ratio. 24000 Hz is
        // the Nyquist bin at 48 kHz but bin 2048 at 96 kHz, so only at 96 kHz do bins fade above
        // it.
        engine.sampleRate = c.sampleRate;
        engine.lowsHz = c.lows;
        engine.highsHz = c.highs;
        const auto& curve = updatedCurve();

        const auto actual = curve[(size_t) c.bin];
        const auto expected = std::pow (ratio (c.bin), c.exponent);

        // An exponent of 0 must give exactly 1, not merely a value near it, so those bins are
        // compared exactly.
        if (c.exponent == 0.0)
            EXPECT_EQ (actual, 1.0f) << "rate " << c.sampleRate << " lows " << c.lows << " highs " << c.highs << " bin " << c.bin;
        else
            EXPECT_NEAR (actual, expected, 1e-5 * expected) << "rate " << c.sampleRate << " lows " << c.lows << " highs " << c.highs << " bin " << c.bin;

        expectCurveShape (curve);
    }
}

// Highs at 24000 Hz puts every bin from 80 upward inside the band, so there the curve must equal
// the smoothed ratio itself. Bin 4095's 48 taps read past the Nyquist bin, which the full,
// symmetric ratios vector covers.
TEST_F (MatchCurve, SmoothsTheRatioBeforeTheFades)
{
    engine.smoothing = 1.0f;
    engine.highsHz = 24000.0f;
    const auto& curve = updatedCurve();

    std::vector<float> ratios ((size_t) size);

    for (int k = 0; k < size; ++k)
        ratios[(size_t) k] = (float) ratio (k);

    for (const int bin : { 80, 200, 1000, 4095 })
    {
        const auto expected = referenceSmoothed (ratios.data(), 1.0f, bin);
        EXPECT_NEAR (curve[(size_t) bin], expected, 1e-5 * expected) << "bin " << bin;
    }
}

// Each bin must be amount · ratio + (1 - amount). At 0.25, bin 200 gets a quarter of the ratio
// plus 0.75. The NaN bin stays NaN at every amount, even 0.
TEST_F (MatchCurve, AmountBlendsTheMagnitudeTowardUnity)
{
    // Bin 300 of the TARGET holds no number, as in a corrupted state.
    engine.target.magnitudes[300] = engine.target.magnitudes[size - 300] = notANumber;

    for (const float amount : { 0.0f, 0.25f, 1.0f })
    {
        engine.amount = amount;
        const auto& curve = updatedCurve();

        EXPECT_TRUE (std::isnan (curve[300])) << "amount " << amount;
        EXPECT_NEAR (curve[200], amount * ratio (200) + (1.0 - amount), 1e-6) << "amount " << amount;
        expectCurveShape (curve);

        // The loop condition includes amount == 0, so this runs only for amount 0 and requires
        // every other bin to be exactly 1.
        for (int k = 0; amount == 0.0f && k < size; ++k)
        {
            if (k == 300 || k == size - 300)
                continue;

            ASSERT_EQ (curve[(size_t) k], 1.0f) << "bin " << k;
        }
    }
}

// With no SOURCE blocks, the curve in the band is gainTarget times the TARGET average, here 2 ·
// targetAverage.
TEST_F (MatchCurve, WithoutSourceTheCurveIsTheScaledTarget)
{
    // The SOURCE's sums are ignored while its count is 0.
    engine.source.blocksProcessed = 0;

    for (const int bin : { 80, 200, 400 })
        EXPECT_NEAR (updatedCurve()[(size_t) bin], 2.0 * targetAverage (bin), 1e-5) << "bin " << bin;
}

TEST_F (MatchCurve, WithoutTargetTheBandIsNaN)
{
    engine.target = {};

    // firstNaN is one bin above L/2. Bin 40 keeps exponent 0 and stays 1, bins 41 to 799 are NaN,
    // and with lows at 0 the NaN run starts at bin 1, with or without a SOURCE.
    const struct { float lows; int firstNaN; bool withSource; } cases[] = {
        { 468.75f, 41, true },
        { 468.75f, 41, false },
        { 0.0f,    1,  true },
    };

    for (const auto& c : cases)
    {
        engine.lowsHz = c.lows;
        engine.source.blocksProcessed = c.withSource ? 5 : 0;
        const auto& curve = updatedCurve();

        for (int k = 0; k < half; ++k)
        {
            if (k >= c.firstNaN && k < 800)
                ASSERT_TRUE (std::isnan (curve[(size_t) k])) << "lows " << c.lows << " bin " << k;
            else
                ASSERT_EQ (curve[(size_t) k], 1.0f) << "lows " << c.lows << " bin " << k;
        }

        expectCurveShape (curve);
    }
}

// A swap exchanges magnitudes and block counts, leaves both gains and both level values in place,
// recomputes matchCurve and adds one to updateCounter. Two swaps must restore both accumulators.
TEST_F (MatchCurve, SwappingTwiceRestoresBothSpectra)
{
    const auto target = engine.target;
    const auto source = engine.source;
    engine.targetLevelDb = -40.0f;
    engine.sourceLevelDb = -50.0f;
    const auto counter = engine.updateCounter.load();

    engine.swapTargetAndSource();

    EXPECT_EQ (engine.target.magnitudes, source.magnitudes);
    EXPECT_EQ (engine.target.blocksProcessed, 5);
    EXPECT_EQ (engine.source.blocksProcessed, 3);
    // After the swap, bin 200 is the SOURCE average over the TARGET average, still weighted by 2
    // and 0.5.
    EXPECT_NEAR (engine.matchCurve[200], (2.0 * sourceAverage (200)) / (0.5 * targetAverage (200)), 1e-5);   // the gains stay
    EXPECT_EQ (engine.targetLevelDb, -40.0f);
    EXPECT_EQ (engine.sourceLevelDb, -50.0f);

    engine.swapTargetAndSource();

    EXPECT_EQ (engine.target.magnitudes, target.magnitudes);
    EXPECT_EQ (engine.source.magnitudes, source.magnitudes);
    EXPECT_EQ (engine.target.blocksProcessed, 3);
    EXPECT_EQ (engine.source.blocksProcessed, 5);
    EXPECT_NEAR (engine.matchCurve[200], ratio (200), 1e-5);
    EXPECT_EQ (engine.updateCounter.load(), counter + 2);
}

// The scaled SOURCE is gainSource times the per-block average, 0.5 · sourceAverage. An emptied
// SOURCE gives NaN in every bin.
TEST_F (MatchCurve, ScaledSourceIsTheGainedAverage)
{
    std::vector<float> out ((size_t) size);
    engine.copyScaledSource (out.data());

    for (int k = 0; k < size; ++k)
        ASSERT_NEAR (out[(size_t) k], 0.5 * sourceAverage (k), 1e-6) << "bin " << k;

    engine.source = {};
    engine.copyScaledSource (out.data());
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return std::isnan (v); }));
}

// With an empty list, every bin except the Nyquist one is NaN, and the Nyquist bin is left
// untouched. Three spectra at scales 1, 2 and 6 average to 3 · targetAverage. The fixture's
// smoothing of 0 makes the smoothed mean equal the plain mean.
TEST_F (MatchCurve, LiveAverageIsTheSmoothedMean)
{
    std::vector<float> out ((size_t) size, -7.0f);
    engine.averageLiveFrames (out.data());

    for (int k = 0; k < size; ++k)
    {
        if (k == half)
            continue;

        ASSERT_TRUE (std::isnan (out[(size_t) k])) << "empty list, bin " << k;
    }

    EXPECT_EQ (out[half], -7.0f);

    for (const float scale : { 1.0f, 2.0f, 6.0f })
    {
        std::vector<float> spectrum ((size_t) size);

        for (int k = 0; k < size; ++k)
            spectrum[(size_t) k] = scale * (float) targetAverage (k);

        engine.liveSpectra.push_back (spectrum);
    }

    engine.averageLiveFrames (out.data());

    for (int k = 0; k < size; ++k)
    {
        if (k == half)
            continue;

        ASSERT_NEAR (out[(size_t) k], 3.0 * targetAverage (k), 1e-5) << "bin " << k;
    }
}

// Computes dst[i] += scale · src[i] for the first count elements only; a count of 0 or below
// leaves dst alone. With count 3 and scale 0.5 the results are 1 + 0.5, 1 - 1 and 1 + 2, and the
// fourth stays 1.
TEST (AddScaled, AddsOnlyTheGivenCount)
{
    const float src[] = { 1.0f, -2.0f, 4.0f, 8.0f };

    const struct { int count; std::array<float, 4> expected; } cases[] = {
        { -1, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { 0,  { 1.0f, 1.0f, 1.0f, 1.0f } },
        { 3,  { 1.5f, 0.0f, 3.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        std::array<float, 4> dst { 1.0f, 1.0f, 1.0f, 1.0f };
        addScaled (dst.data(), src, 0.5f, c.count);
        EXPECT_EQ (dst, c.expected) << "count " << c.count;
    }
}
