/*
 * Tests how the engine turns its match curve into an impulse response: a minimum-phase filter with
 * the curve's magnitude, resampled from the host rate to the IR rate, faded out over its last
 * tenth and optionally normalised, with its peak kept in irPeak. The fixture fills a mirrored
 * match curve, and design sets the rates, length and normalise flag and calls
 * designImpulseResponse under stateLock. One test drives updateMatchCurve from spectra first and
 * then designs. Others check the results against the reference transforms, cover failure on
 * missing or non-finite input, and test resampleWithFade and applyOutputLevel on their own.
 */
#include "processor/MatchEngine.h"
#include "processor/TransformOperations.h"
#include "ReferenceTransforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // The spectra hold size bins (8192: an 8192-tap design at equal rates gives exactly size
    // samples), and bin half is Nyquist.
    constexpr int size = MatchEngine::spectrumSize;
    constexpr int half = size / 2;

    class ImpulseResponseDesign : public ::testing::Test
    {
    protected:
        // Bin k is mirrored into size - k so the curve is the magnitude of a real, even spectrum.
        // Gains run from a 0.6 to 1.4 tilt times a factor between exp(-0.7), about 0.50, and
        // exp(0.7), about 2.01. That puts the peak above 1, which the normalising test relies on.
        // redesignPending is cleared so a later check sees only what a design does to it.
        void SetUp() override
        {
            // A smooth tilt with a wide bump, as a captured ratio might look.
            for (int k = 1; k < half; ++k)
                engine.matchCurve[(size_t) k] = engine.matchCurve[(size_t) (size - k)]
                    = (float) ((0.6 + 0.8 * k / half) * std::exp (0.7 * std::sin (2.0 * reference::pi * 3.0 * k / size)));

            engine.matchCurve[0] = engine.matchCurve[half] = 1.0f;
            engine.redesignPending = false;
        }

        // Holds stateLock only around the design call. Callers that also touch the spectra must
        // release the lock first, because std::mutex is not recursive.
        std::vector<float> design (int hostRate, int irRate, int length, bool normalise = false)
        {
            engine.sampleRate = hostRate;
            engine.irSampleRate = irRate;
            engine.irLength = length;
            engine.normalise = normalise;

            const std::lock_guard<std::mutex> lock (engine.stateLock);
            return engine.designImpulseResponse();
        }

        MatchEngine engine { MatchEngine::Worker::manual };
    };

    // This is the signed maximum, not the largest magnitude, which matches what irPeak holds.
    float largest (const std::vector<float>& x) { return *std::max_element (x.begin(), x.end()); }
}

TEST_F (ImpulseResponseDesign, IsAMinimumPhaseFilterWithTheCurvesMagnitude)
{
    // At equal rates and a length of size, the taps are the designed response with no resampling.
    const auto ir = design (48000, 48000, 8192);
    ASSERT_EQ (ir.size(), (size_t) size);

    // Every bin, DC and Nyquist with their neighbours' gains: nothing but the fade
    // shortens the response.
    const auto spectrum = reference::forward (std::vector<reference::Complex> (ir.begin(), ir.end()));
    // Clamping makes DC read bin 1 and Nyquist read bin half - 1, the neighbouring gains that the
    // design is expected to pass there.
    const auto curveAt = [this] (int k) { return (double) engine.matchCurve[(size_t) std::clamp (k, 1, half - 1)]; };

    for (int k = 0; k <= half; ++k)
        ASSERT_NEAR (std::abs (spectrum[(size_t) k]), curveAt (k), 5e-4 * curveAt (k)) << "bin " << k;

    // The minimum-phase response of that spectrum, below the fade.
    std::vector<reference::Complex> curve ((size_t) size);

    // The modulo keeps k = 0 at index 0 instead of writing past the end, so the buffer is a real,
    // even spectrum.
    for (int k = 0; k <= half; ++k)
        curve[(size_t) k] = curve[(size_t) ((size - k) % size)] = curveAt (k);

    const auto zeroPhase = reference::inverse (curve);
    std::vector<float> centred ((size_t) size);

    // Rotating by half moves the zero-phase response, which wraps around sample 0, into one
    // contiguous peak in the middle of the buffer for reference::minimumPhase.
    for (int n = 0; n < size; ++n)
        centred[(size_t) n] = (float) zeroPhase[(size_t) ((n + half) % size)].real();

    const auto expected = reference::minimumPhase (centred);

    // 7372 is where the fade starts for 8192 taps ((int) (8192 * 0.9)). The tolerance is relative
    // to the first tap.
    for (int n = 0; n < 7372; ++n)
        ASSERT_NEAR (ir[(size_t) n], expected[(size_t) n], 5e-6 * expected[0]) << "sample " << n;
}

TEST_F (ImpulseResponseDesign, PassesDcAndNyquistAtTheGainsOfTheirNeighbouringBins)
{
    // A +20 dB bass boost and a treble cut, captured and shaped as a user's would be.
    const auto shape = [] (double hz) { return (1.0 + 9.0 / (1.0 + (hz / 80.0) * (hz / 80.0))) * (1.0 - 0.5 * hz / (hz + 4000.0)); };

    // With Lows at 0 a DC offset takes the boost of the lowest bin. Below half the Lows
    // frequency the curve is 1, and once the filter resolves that flat stretch DC
    // passes at its own level: a short filter needs a higher Lows.
    const struct { int rate; float lowsHz; int length; bool unityAtDc; } cases[] = {
        { 48000, 0.0f,   8192, false },
        { 48000, 0.0f,   1024, false },
        { 44100, 0.0f,   2048, false },
        { 96000, 0.0f,   4096, false },
        { 48000, 20.0f,  8192, true },
        { 96000, 30.0f,  8192, true },
        { 44100, 100.0f, 4096, true },
        { 48000, 100.0f, 2048, true },
        { 48000, 100.0f, 1024, true },
        { 96000, 200.0f, 1024, true },
    };

    for (const auto& c : cases)
    {
        // The bin spacing: at 48000 Hz, 48000 / 8192 is about 5.86 Hz.
        const auto binHz = c.rate / (double) size;
        {
            // The lock is scoped so that it is released before design, which takes it again.
            const std::lock_guard<std::mutex> lock (engine.stateLock);

            for (int k = 0; k < size; ++k)
            {
                // min (k, size - k) mirrors the upper half. With a flat SOURCE the ratio is the
                // shape itself.
                engine.target.magnitudes[(size_t) k] = (float) shape (std::min (k, size - k) * binHz);
                engine.source.magnitudes[(size_t) k] = 1.0f;
            }

            engine.target.blocksProcessed = engine.source.blocksProcessed = 1;
            engine.gainTarget = engine.gainSource = 1.0f;
            engine.smoothing = 0.0f;
            engine.amount = 1.0f;
            engine.lowsHz = c.lowsHz;
            engine.highsHz = 0.5f * (float) c.rate;   // no bin faded at the top
            engine.sampleRate = c.rate;
            engine.updateMatchCurve();
        }

        const auto ir = design (c.rate, c.rate, c.length);
        auto dc = 0.0, nyquist = 0.0;

        // Summing the taps gives the gain at DC. Alternating signs give the gain at Nyquist.
        for (size_t n = 0; n < ir.size(); ++n)
        {
            dc += ir[n];
            nyquist += (n % 2 == 0 ? 1.0 : -1.0) * ir[n];
        }

        // Within 0.25 dB.
        const auto expectedDc = c.unityAtDc ? 1.0 : shape (binHz);
        const auto expectedNyquist = shape ((half - 1) * binHz);
        EXPECT_NEAR (dc, expectedDc, 0.03 * expectedDc) << c.rate << " Hz, Lows " << c.lowsHz << ", " << c.length << " taps";
        EXPECT_NEAR (nyquist, expectedNyquist, 0.03 * expectedNyquist) << c.rate << " Hz, Lows " << c.lowsHz << ", " << c.length << " taps";
    }
}

TEST_F (ImpulseResponseDesign, ResamplesTheResponseToTheIrRate)
{
    // At equal rates the IR is the response itself below the fade.
    const auto response = design (48000, 48000, 8192);
    ASSERT_EQ (response.size(), (size_t) size);

    // produced counts the read positions j * hostRate / irRate that stay below size. For 48000 to
    // 44100 the step is about 1.0884, and 8192 / 1.0884 is about 7526.5, so j runs from 0 to 7526:
    // 7527 samples.
    const struct { int hostRate, irRate, length, produced; } cases[] = {
        { 48000, 96000, 1024, 1024 },
        { 44100, 88200, 2048, 2048 },
        { 48000, 44100, 8192, 7527 },   // the response runs out: the rest is 0
        { 96000, 44100, 4096, 3764 },
        { 96000, 48000, 8192, 4096 },
    };

    for (const auto& c : cases)
    {
        const auto ir = design (c.hostRate, c.irRate, c.length);
        ASSERT_EQ (ir.size(), (size_t) c.length) << "rates " << c.hostRate << " " << c.irRate;

        // Position 0 reads response[0] with no interpolation, so the two are exactly equal.
        EXPECT_EQ (ir[0], response[0]) << "rates " << c.hostRate << " " << c.irRate;
        EXPECT_NE (ir[(size_t) c.produced - 1], 0.0f) << "rates " << c.hostRate << " " << c.irRate;
        EXPECT_TRUE (std::all_of (ir.begin() + c.produced, ir.end(), [] (float v) { return v == 0.0f; }))
            << "rates " << c.hostRate << " " << c.irRate;
        EXPECT_EQ (engine.irPeak.load(), largest (ir)) << "rates " << c.hostRate << " " << c.irRate;

        // Half steps: every other sample is the response, the ones between the mean.
        const auto fadeStart = (int) (c.length * 0.9);

        // This check runs only for a step of 0.5, and it stops before the fade, which would scale
        // the samples.
        for (int j = 0; c.irRate == 2 * c.hostRate && j + 1 < fadeStart; j += 2)
        {
            const auto m = (size_t) j / 2;
            ASSERT_EQ (ir[(size_t) j], response[m]) << "sample " << j;
            // The tolerance covers float rounding of the midpoint.
            ASSERT_NEAR (ir[(size_t) j + 1], (response[m] + response[m + 1]) / 2.0f, 3e-7f) << "sample " << j + 1;
        }
    }
}

TEST_F (ImpulseResponseDesign, NormalisedPeakIsOne)
{
    const auto plain = design (48000, 48000, 4096, false);
    const auto plainPeak = engine.irPeak.load();
    EXPECT_EQ (plainPeak, largest (plain));
    EXPECT_GT (plainPeak, 1.001f);   // this curve clips, so the two modes differ

    const auto normalised = design (48000, 48000, 4096, true);
    EXPECT_EQ (engine.irPeak.load(), 1.0f);
    // These bounds allow the largest sample one float step on either side of 1.
    EXPECT_GE (largest (normalised), std::nextafter (1.0f, 0.0f));
    EXPECT_LE (largest (normalised), std::nextafter (1.0f, 2.0f));

    ASSERT_EQ (normalised.size(), plain.size());

    // Normalising only divides by the peak, so every sample is the plain one scaled.
    for (size_t j = 0; j < plain.size(); ++j)
        ASSERT_FLOAT_EQ (normalised[j], plain[j] / plainPeak) << "sample " << j;
}

// A failed design leaves no peak behind, so the editor shows no "Clipping" while no
// filter is installed; it asks for nothing itself (the worker retries when the spectra change).
TEST_F (ImpulseResponseDesign, FailsWithoutATargetAndLeavesNoPeak)
{
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    // Only a NaN in bins 1 to 4095 reaches the response; an infinite bin makes the first
    // sample NaN through the transforms.
    const struct { const char* name; int nanBin; float value; bool fails; } cases[] = {
        { "no target",         -1,   notANumber, true },
        { "NaN at bin 1",      1,    notANumber, true },
        { "NaN at bin 4095",   4095, notANumber, true },
        { "infinity at bin 9", 9,    infinity,   true },
        { "NaN at DC",         0,    notANumber, false },
        { "NaN at Nyquist",    4096, notANumber, false },
        { "NaN in mirror",     6000, notANumber, false },
    };

    for (const auto& c : cases)
    {
        // SetUp runs again for each case because earlier cases write NaN or infinity into the
        // curve.
        SetUp();
        // 0.37 is a stale peak. A failed design must reset it to 0, and a successful one must
        // replace it.
        engine.irPeak = 0.37f;
        engine.sampleRate = 48000;
        engine.irSampleRate = 48000;
        engine.irLength = 1024;

        std::vector<float> ir;
        {
            const std::lock_guard<std::mutex> lock (engine.stateLock);

            if (c.nanBin < 0)
            {
                // An empty TARGET passed through updateMatchCurve is how "no target" reaches the
                // design.
                engine.target = {};
                engine.amount = 1.0f;
                engine.updateMatchCurve();
            }
            else
            {
                // The value goes straight into the curve, bypassing updateMatchCurve, so only the
                // design's own reading of the bins is tested.
                engine.matchCurve[(size_t) c.nanBin] = c.value;
            }

            ir = engine.designImpulseResponse();
        }

        EXPECT_EQ (ir.empty(), c.fails) << c.name;
        // Design never sets redesignPending, whether it fails or succeeds.
        EXPECT_FALSE (engine.redesignPending.load()) << c.name;
        EXPECT_EQ (engine.irPeak.load(), c.fails ? 0.0f : largest (ir)) << c.name;
    }
}

TEST (ResampleWithFade, FadeConstants)
{
    const std::vector<float> ones ((size_t) size, 1.0f);

    // fadeStart is (int) (length * 0.9) and fadeLength is the rest. For 1024 taps: 921 and 103.
    // The last tap has t = 102 / 103, and cos (t * pi / 2) is about 0.01525.
    const struct { int length, fadeStart, fadeLength; double lastGain; } cases[] = {
        { 1024, 921,  103, 0.01525 },
        { 2048, 1843, 205, 0.00766 },
        { 4096, 3686, 410, 0.00383 },
        { 8192, 7372, 820, 0.00192 },
    };

    for (const auto& c : cases)
    {
        // A step of 1 over all-ones input leaves only the fade gain in each tap.
        const auto ir = resampleWithFade (ones.data(), 1.0f, c.length);
        ASSERT_EQ (ir.size(), (size_t) c.length);

        for (int j = 0; j < c.length; ++j)
        {
            const auto t = std::max (0, j - c.fadeStart) / (double) c.fadeLength;
            ASSERT_NEAR (ir[(size_t) j], std::cos (t * reference::pi * 0.5), 1e-6) << "length " << c.length << " sample " << j;
        }

        // Tap fadeStart itself has t = 0, so the first tap below 1 is fadeStart + 1.
        EXPECT_EQ (ir[(size_t) c.fadeStart - 1], 1.0f) << "length " << c.length;
        EXPECT_LT (ir[(size_t) c.fadeStart + 1], 1.0f) << "length " << c.length;
        EXPECT_NEAR (ir.back(), c.lastGain, 5e-6) << "length " << c.length;
    }
}

TEST (ResampleWithFade, ReadsItsPositionsAndEndsInZerosWhenTheResponseRunsOut)
{
    // h[n] = n + 1: the interpolated value tells the position read.
    std::vector<float> ramp ((size_t) size);

    for (int n = 0; n < size; ++n)
        ramp[(size_t) n] = (float) (n + 1);

    const struct { float step; int length, produced; } cases[] = {
        { 0.5f,                     1024, 1024 },
        { 1.0f,                     8192, 8192 },
        { 48000.0f / 44100.0f,      8192, 7527 },
        { 96000.0f / 44100.0f,      4096, 3764 },
        { 96000.0f / 44100.0f,      8192, 3764 },
        { 2.0f,                     8192, 4096 },
        { 1.5f,                     8192, 5462 },   // the last position, 8191.5, has no right neighbour
    };

    for (const auto& c : cases)
    {
        const auto ir = resampleWithFade (ramp.data(), c.step, c.length);
        ASSERT_EQ (ir.size(), (size_t) c.length) << "step " << c.step;

        const auto fadeStart = (int) (c.length * 0.9);
        auto position = 0.0f;

        for (int j = 0; j < c.length; ++j, position += c.step)
        {
            const auto t = std::max (0, j - fadeStart) / (double) (c.length - fadeStart);
            // Positions past the last sample read it, clamped to 8191, and the ramp adds 1. Taps
            // from produced onward are expected to be 0.
            const auto value = j < c.produced ? std::min ((double) position, 8191.0) + 1.0 : 0.0;
            const auto expected = value * std::cos (t * reference::pi * 0.5);
            // The tolerance is relative, because the ramp values reach 8192.
            ASSERT_NEAR (ir[(size_t) j], expected, 1e-6 * value) << "step " << c.step << " sample " << j;
        }
    }
}

TEST (OutputLevel, ScalesToThePeakOnlyWhenNormalising)
{
    // When not normalising, the result is the signed maximum if it is positive, and otherwise 1.
    // When normalising, the result is 1, and the taps are divided by the maximum only when it is
    // positive.
    const struct { std::vector<float> ir; bool normalise; float peak; std::vector<float> expected; } cases[] = {
        { { 0.5f, 2.0f, -3.0f },   false, 2.0f, { 0.5f, 2.0f, -3.0f } },    // the signed maximum
        { { 0.5f, 2.0f, -3.0f },   true,  1.0f, { 0.25f, 1.0f, -1.5f } },
        { { -0.5f, 0.0f, -0.25f }, false, 1.0f, { -0.5f, 0.0f, -0.25f } },  // a peak of 0
        { { -0.5f, 0.0f, -0.25f }, true,  1.0f, { -0.5f, 0.0f, -0.25f } },
        { { 0.0f, 0.0f },          true,  1.0f, { 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        auto ir = c.ir;
        EXPECT_EQ (applyOutputLevel (ir, c.normalise), c.peak) << "first " << c.ir[0] << " normalise " << c.normalise;
        EXPECT_EQ (ir, c.expected) << "first " << c.ir[0] << " normalise " << c.normalise;
    }
}
