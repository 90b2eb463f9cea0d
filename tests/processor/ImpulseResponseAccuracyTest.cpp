// The designed filter between its design bins: its magnitude response on a grid of an
// eighth of a bin against the continuous curve that the captured spectra sample.
#include "common/MatchingMeasurement.h"
#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

using namespace MatchingMeasurement;

namespace
{
    constexpr int size = MatchEngine::spectrumSize;

    // TARGET magnitudes follow (f / 1 kHz)^exponent; the SOURCE is flat.
    struct Shape
    {
        const char* name;
        double exponent;
    };

    // The curve the engine's band rules make of the shape, in dB: the plain ratio up to
    // Highs, then faded linearly in log frequency to 0 dB at twice Highs. Lows at 0
    // leaves every bin above DC alone.
    double continuousCurveDb (const Shape& shape, double hz, double highsHz)
    {
        const auto ratioDb = 20.0 * shape.exponent * std::log10 (hz / 1000.0);
        return ratioDb * std::clamp (1.0 - std::log2 (hz / highsHz), 0.0, 1.0);
    }

    // Both spectra captured from the shape as a user's would hold them, through the
    // engine's own curve: Smooth 0, Lows 0, Highs at the top, full Amount, unity gains.
    std::vector<float> designFromShape (MatchEngine& engine, const Shape& shape, int rate, int length)
    {
        using namespace ParameterIndex;

        for (const auto& [index, value] : { std::pair { smooth, 0.0 }, { lows, 0.0 }, { highs, 1.0 }, { amount, 1.0 },
                                            { gainTarget, 0.5 }, { gainSource, 0.5 }, { outputLevel, 0.0 } })
            engine.setParameter (index, value);

        engine.sampleRate = rate;
        engine.irSampleRate = rate;
        engine.irLength = length;

        const std::lock_guard<std::mutex> lock (engine.stateLock);

        for (int k = 0; k < size; ++k)
        {
            // A power law has no value at DC: bin 0 reads bin 1's (the curve's is 1 anyway).
            const auto bin = std::max (1, std::min (k, size - k));
            engine.target.magnitudes[(size_t) k] = (float) std::pow (bin * (double) rate / size / 1000.0, shape.exponent);
            engine.source.magnitudes[(size_t) k] = 1.0f;
        }

        engine.target.blocksProcessed = 1;
        engine.source.blocksProcessed = 1;
        engine.updateMatchCurve();
        return engine.designImpulseResponse();
    }

    // The error of larger magnitude, with its sign.
    double larger (double a, double b) { return std::abs (b) > std::abs (a) ? b : a; }
}

TEST (ImpulseResponseAccuracy, FollowsTheContinuousCurveBetweenTheDesignBins)
{
    const Shape shapes[] = { { "flat", 0.0 }, { "pink over flat", -0.5 }, { "rising tilt f^0.25", 0.25 } };

    // Short filters cannot resolve the lowest octaves, so their range starts higher.
    const struct { int length; double lowestHz, toleranceDb; } lengths[] = {
        { 1024, 60.0, 1.5 },
        { 2048, 60.0, 1.5 },
        { 4096, 30.0, 0.5 },
        { 8192, 30.0, 0.5 },
    };

    // Worst error per band, printed for each case.
    const double bandEdges[] = { 20.0, 50.0, 100.0, 200.0, 1000.0, 16000.0 };
    constexpr auto numBands = std::size (bandEdges) - 1;

    MatchEngine engine { MatchEngine::Worker::manual };
    std::printf ("worst error of |H| in dB: checked range, then 20-50, 50-100, 100-200, 200-1k, 1k-16k Hz\n");

    for (const auto rate : { 44100, 48000, 96000 })
    {
        for (const auto& length : lengths)
        {
            for (const auto& shape : shapes)
            {
                const auto ir = designFromShape (engine, shape, rate, length.length);
                ASSERT_EQ (ir.size(), (size_t) length.length) << shape.name << " at " << rate;

                const auto response = fineResponseDb (ir);
                const auto highsHz = (double) engine.highsHz.load();
                const auto highestHz = 0.8 * rate / 2.0;

                auto worst = 0.0, worstHz = 0.0;
                double bands[numBands] {};

                for (size_t m = 1; m < response.size(); ++m)
                {
                    const auto hz = (double) m * rate / fineGridSize;
                    const auto error = response[m] - continuousCurveDb (shape, hz, highsHz);

                    for (size_t band = 0; band < numBands; ++band)
                        if (hz >= bandEdges[band] && hz < bandEdges[band + 1])
                            bands[band] = larger (bands[band], error);

                    if (hz >= length.lowestHz && hz <= highestHz && std::abs (error) > std::abs (worst))
                    {
                        worst = error;
                        worstHz = hz;
                    }
                }

                std::printf ("  %-19s %5d Hz %4d taps: %+6.2f at %7.1f Hz |", shape.name, rate, length.length, worst, worstHz);

                for (const auto band : bands)
                    std::printf (" %+6.2f", band);

                std::printf ("\n");

                EXPECT_LE (std::abs (worst), length.toleranceDb)
                    << shape.name << ", " << rate << " Hz, " << length.length << " taps: " << worst << " dB at " << worstHz << " Hz";
            }
        }
    }
}

// A SOURCE bin that holds nothing (a sum of 0, as the top of low-passed material saved to a
// file reads back) takes its neighbours' ratio. The filter is still designed, it boosts
// nothing there, and wherever the SOURCE holds something it matches the filter of the
// complete SOURCE. A SOURCE that holds nothing anywhere counts as no SOURCE.
TEST (ImpulseResponseAccuracy, SourceBinsThatHoldNothingKeepTheFilterAndAddNoBoost)
{
    constexpr int rate = 48000;
    constexpr int half = size / 2;

    // The spectra as files hold them: bins 0 to 4095.
    const auto targetFile = [] (int k) { return 0.1f * (float) std::pow (std::max (k, 1) * (double) rate / size / 1000.0, -0.5); };
    const auto sourceFile = [] (int k) { return 0.5f * (1.0f + 0.3f * (float) std::sin (0.01 * k)); };

    struct Design
    {
        MatchEngine::Spectrum curve;
        std::vector<float> ir;
    };

    // Smooth at 50 %, so that the kernels reach the empty bins and the Nyquist bin, which no
    // file holds and so stays 0.
    const auto design = [&] (const std::function<bool (int)>& empty, bool withSource)
    {
        using namespace ParameterIndex;
        MatchEngine engine { MatchEngine::Worker::manual };

        for (const auto& [index, value] : { std::pair { smooth, 0.5 }, { lows, 0.0 }, { highs, 1.0 }, { amount, 1.0 },
                                            { gainTarget, 0.5 }, { gainSource, 0.5 }, { outputLevel, 0.0 } })
            engine.setParameter (index, value);

        engine.sampleRate = rate;
        engine.irSampleRate = rate;
        engine.irLength = 4096;

        std::vector<float> target (half), source (half);

        for (int k = 0; k < half; ++k)
        {
            target[(size_t) k] = targetFile (k);
            source[(size_t) k] = empty (k) ? 0.0f : sourceFile (k);
        }

        engine.loadSpectrum (false, target.data());

        if (withSource)
            engine.loadSpectrum (true, source.data());

        const std::lock_guard<std::mutex> lock (engine.stateLock);
        engine.updateMatchCurve();
        return Design { engine.matchCurve, engine.designImpulseResponse() };
    };

    const auto none = [] (int) { return false; };
    const auto complete = design (none, true);
    const auto withoutSource = design (none, false);
    ASSERT_FALSE (complete.ir.empty());

    const auto db = [] (float gain) { return 20.0 * std::log10 ((double) gain); };
    const auto loudest = db (*std::max_element (complete.curve.begin(), complete.curve.end()));

    const struct { const char* name; std::function<bool (int)> empty; bool nothingAnywhere = false; } cases[] = {
        { "one bin at 5.9 kHz",         [] (int k) { return k == 1000; } },
        { "the top, from 20.5 kHz",     [] (int k) { return k >= 3500; } },
        { "bins 1 and 4095",            [] (int k) { return k == 1 || k == 4095; } },
        { "DC and a run at 11.7 kHz",   [] (int k) { return k == 0 || (k >= 2000 && k < 2040); } },
        { "every bin",                  [] (int) { return true; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = design (c.empty, true);

        ASSERT_TRUE (std::all_of (result.curve.begin(), result.curve.end(), [] (float g) { return std::isfinite (g); }));
        ASSERT_FALSE (result.ir.empty());
        ASSERT_TRUE (std::all_of (result.ir.begin(), result.ir.end(), [] (float s) { return std::isfinite (s); }));
        EXPECT_LE (db (*std::max_element (result.curve.begin(), result.curve.end())), loudest + 0.01);

        if (c.nothingAnywhere)
        {
            EXPECT_EQ (result.curve, withoutSource.curve);
            EXPECT_EQ (result.ir, withoutSource.ir);
            continue;
        }

        auto worstCurveDb = 0.0;

        for (int k = 1; k < half; ++k)
            if (! c.empty (k))
                worstCurveDb = larger (worstCurveDb, db (result.curve[(size_t) k]) - db (complete.curve[(size_t) k]));

        // Both within the bound that the filter keeps to its own curve. The curve moves most
        // beside bin 1, where this TARGET falls 3 dB per bin and the bridge is a straight line.
        const auto worst = worstErrorAgainstCurve (result.ir, complete.curve, rate);
        std::printf ("  %-26s curve %+6.3f dB, filter %+6.3f dB at %7.1f Hz from the complete SOURCE's\n",
                     c.name, worstCurveDb, worst.db, worst.hz);

        EXPECT_LE (std::abs (worstCurveDb), 0.5);
        EXPECT_LE (std::abs (worst.db), 0.5) << "at " << worst.hz << " Hz";
    }
}
