// Record TARGET and SOURCE through the processor with the worker running, then listen
// through the designed filter and measure what comes out.
#include "common/MatchingMeasurement.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

using namespace MatchingMeasurement;

namespace
{
    void expectBandsWithin (const char* what, const Levels& errors, double toleranceDb)
    {
        std::cout << what << " (dB per third-octave band):\n";
        const auto centres = bandCentres();

        for (size_t i = 0; i < centres.size(); ++i)
        {
            std::cout << "  " << std::setw (7) << juce::roundToInt (centres[i]) << " Hz  "
                      << std::showpos << std::fixed << std::setprecision (2) << errors[i] << std::noshowpos << "\n";
            EXPECT_LE (std::abs (errors[i]), toleranceDb) << what << ", band " << centres[i] << " Hz";
        }
    }

    //==============================================================================
    class MatchingEndToEnd : public ::testing::Test
    {
    protected:
        void record (std::atomic<bool>& flag, const Stereo& signal) { ASSERT_TRUE (session.record (flag, signal)); }
        void waitForRedesign() { ASSERT_TRUE (session.waitForRedesign()); }
        void setParameter (int index, float value) { session.setParameter (index, value); }
        Stereo audition (const Stereo& input) { return session.audition (input); }

        MatchEngine::Spectrum installedCurve()
        {
            auto hasImpulseResponse = false;
            const auto curve = session.installedCurve (hasImpulseResponse);
            EXPECT_TRUE (hasImpulseResponse);
            return curve;
        }

        MatchEngine& engine() { return session.engine(); }

        MatchingSession session;
    };
}

TEST_F (MatchingEndToEnd, WhiteNoiseThroughTheFilterTakesThePinkTargetsShape)
{
    const auto pink = pinkStereo (11);
    record (engine().recordTarget, pink);
    record (engine().recordSource, whiteStereo (21));

    {
        const std::lock_guard<std::mutex> lock (engine().stateLock);
        EXPECT_GT (engine().target.blocksProcessed, 460);   // (960000 − 8192) / 2048 + 1 = 465 windows
        EXPECT_GT (engine().source.blocksProcessed, 460);
    }

    const auto curve = curveBands (installedCurve());

    // Between the bins as well: the rough curve of a capture, the filter's own length.
    {
        const std::lock_guard<std::mutex> lock (engine().stateLock);
        const auto worst = worstErrorAgainstCurve (engine().impulseResponse, engine().matchCurve, sampleRate);
        EXPECT_LE (std::abs (worst.db), 1.5) << "filter against its curve at " << worst.hz << " Hz";
    }

    const auto input = whiteStereo (31);
    const auto output = audition (input);

    for (const auto& bands : measureChannels (pink, input, output))
    {
        expectBandsWithin ("output against the TARGET's shape, level removed", difference (bands.output, bands.target, true), 1.5);

        // The filter realises the curve at its level: measured gain against the curve's.
        expectBandsWithin ("measured gain against the matching curve", difference (bands.gain(), curve, false), 1.5);
    }
}

// Without a SOURCE the curve is the scaled TARGET average itself, not a ratio: the
// filter gives the input the TARGET's shape, at the level of the TARGET's magnitudes.
TEST_F (MatchingEndToEnd, TargetOnlyGivesTheInputTheTargetsShapeAtTheTargetsLevel)
{
    const auto pink = pinkStereo (41);
    record (engine().recordTarget, pink);

    {
        const std::lock_guard<std::mutex> lock (engine().stateLock);
        EXPECT_EQ (engine().source.blocksProcessed, 0);
    }

    // A coloured input: the gain, not the output, takes the TARGET's shape.
    const auto curve = curveBands (installedCurve());
    const auto input = pinkStereo (51);
    const auto output = audition (input);

    for (const auto& bands : measureChannels (pink, input, output))
    {
        expectBandsWithin ("gain against the TARGET's shape, level removed", difference (bands.gain(), bands.target, true), 1.5);
        expectBandsWithin ("measured gain against the scaled TARGET average", difference (bands.gain(), curve, false), 1.5);
    }
}

// Amount 0 makes the curve exactly 1, DC and Nyquist included, so the filter is a
// single unit tap and the output is the input sample for sample.
TEST_F (MatchingEndToEnd, AmountZeroPassesTheInputUnchanged)
{
    record (engine().recordTarget, pinkStereo (61));
    record (engine().recordSource, whiteStereo (71));

    setParameter (ParameterIndex::amount, 0.0f);
    waitForRedesign();

    const auto curve = installedCurve();

    for (size_t k = 1; k < 4096; ++k)
        ASSERT_EQ (curve[k], 1.0f) << "bin " << k;

    const auto input = whiteStereo (81);
    const auto output = audition (input);

    for (const auto channel : { &Stereo::left, &Stereo::right })
    {
        const auto& in = input.*channel;
        const auto& out = output.*channel;
        ASSERT_EQ (out.size(), in.size() / blockSize * blockSize);

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], in[i], 1e-5f) << "sample " << i;
    }
}
