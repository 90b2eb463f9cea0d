// Record TARGET and SOURCE through the processor with the worker running, then listen
// through the designed filter and measure what comes out.
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <vector>

using namespace EngineTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int twentySeconds = 20 * 48000;

    using Signal = std::vector<float>;

    struct Stereo
    {
        Signal left, right;
    };

    Signal whiteNoise (int length, juce::int64 seed)
    {
        juce::Random random (seed);
        Signal x ((size_t) length);

        for (auto& sample : x)
            sample = 0.2f * (2.0f * random.nextFloat() - 1.0f);

        return x;
    }

    // White noise shaped by 1/sqrt(f) in one long transform: -3 dB per octave, so every
    // third-octave band carries the same power.
    Signal pinkNoise (int length, juce::int64 seed)
    {
        constexpr int order = 20;
        constexpr int size = 1 << order;
        jassert (length <= size);

        auto data = whiteNoise (size, seed);
        data.resize (2 * size);

        juce::dsp::FFT fft (order);
        fft.performRealOnlyForwardTransform (data.data());

        data[0] = data[1] = 0.0f;

        for (int k = 1; k < size; ++k)
        {
            const auto gain = 1.0f / std::sqrt ((float) std::min (k, size - k));
            data[(size_t) (2 * k)] *= gain;
            data[(size_t) (2 * k + 1)] *= gain;
        }

        fft.performRealOnlyInverseTransform (data.data());
        data.resize ((size_t) length);

        const auto rms = std::sqrt (std::inner_product (data.begin(), data.end(), data.begin(), 0.0) / length);

        for (auto& sample : data)
            sample = (float) (0.1 * sample / rms);

        return data;
    }

    Stereo pinkStereo (juce::int64 seed) { return { pinkNoise (twentySeconds, seed), pinkNoise (twentySeconds, seed + 1) }; }
    Stereo whiteStereo (juce::int64 seed) { return { whiteNoise (twentySeconds, seed), whiteNoise (twentySeconds, seed + 1) }; }

    //==============================================================================
    using Levels = std::vector<double>;   // dB per band, in the order of bandCentres()

    // Third-octave bands whose nominal centres run from 100 Hz to 10 kHz.
    std::vector<double> bandCentres()
    {
        std::vector<double> centres;

        for (int n = -10; n <= 10; ++n)
            centres.push_back (1000.0 * std::pow (2.0, n / 3.0));

        return centres;
    }

    bool inBand (double frequency, double centre)
    {
        return frequency >= centre * std::pow (2.0, -1.0 / 6.0) && frequency < centre * std::pow (2.0, 1.0 / 6.0);
    }

    // Long-term spectrum (averaged Hann-windowed 8192-point transforms, half overlapping)
    // as the mean power per bin in each band: the level a filter's gain is compared with.
    Levels thirdOctaveBands (const Signal& x)
    {
        constexpr int order = 13;
        constexpr int size = 1 << order;

        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> hann ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<double> power (size / 2 + 1, 0.0);
        std::vector<float> frame (2 * size);

        for (size_t start = 0; start + size <= x.size(); start += size / 2)
        {
            std::copy_n (x.begin() + (std::ptrdiff_t) start, size, frame.begin());
            std::fill (frame.begin() + size, frame.end(), 0.0f);
            hann.multiplyWithWindowingTable (frame.data(), (size_t) size);
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);

            for (size_t k = 0; k < power.size(); ++k)
                power[k] += (double) frame[k] * frame[k];
        }

        Levels levels;

        for (const auto centre : bandCentres())
        {
            auto sum = 0.0;
            auto count = 0;

            for (size_t k = 0; k < power.size(); ++k)
            {
                if (inBand ((double) k * sampleRate / size, centre))
                {
                    sum += power[k];
                    ++count;
                }
            }

            levels.push_back (10.0 * std::log10 (sum / count));
        }

        return levels;
    }

    // The band gain of the engine's matching curve: mean power of its bins in each band.
    Levels curveBands (const MatchEngine::Spectrum& curve)
    {
        Levels levels;

        for (const auto centre : bandCentres())
        {
            auto sum = 0.0;
            auto count = 0;

            for (int k = 1; k < 4096; ++k)
            {
                if (inBand ((double) k * sampleRate / MatchEngine::spectrumSize, centre))
                {
                    sum += (double) curve[(size_t) k] * curve[(size_t) k];
                    ++count;
                }
            }

            levels.push_back (10.0 * std::log10 (sum / count));
        }

        return levels;
    }

    // a − b per band, and the same with its mean removed.
    Levels difference (const Levels& a, const Levels& b, bool removeMean)
    {
        Levels d;

        for (size_t i = 0; i < a.size(); ++i)
            d.push_back (a[i] - b[i]);

        if (removeMean)
        {
            const auto mean = std::accumulate (d.begin(), d.end(), 0.0) / (double) d.size();

            for (auto& value : d)
                value -= mean;
        }

        return d;
    }

    // Band levels of one channel of the recorded TARGET, the auditioned input and its output.
    struct ChannelBands
    {
        Levels target, input, output;

        Levels gain() const { return difference (output, input, false); }
    };

    std::vector<ChannelBands> measureChannels (const Stereo& target, const Stereo& input, const Stereo& output)
    {
        std::vector<ChannelBands> channels;

        for (const auto channel : { &Stereo::left, &Stereo::right })
            channels.push_back ({ thirdOctaveBands (target.*channel), thirdOctaveBands (input.*channel), thirdOctaveBands (output.*channel) });

        return channels;
    }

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
        void SetUp() override
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void setParameter (int index, float value)
        {
            processor.parameters.getParameter (parameterIds[(size_t) index])->setValueNotifyingHost (value);
        }

        // Waits until the worker has taken the window just published and finished its analysis.
        void waitForAnalysis()
        {
            ASSERT_TRUE (waitUntil ([this] { return ! engine().analysisBlock.hasFresh(); }));
            const std::lock_guard<std::mutex> lock (engine().stateLock);
        }

        // Waits until a redesign requested before this call has been installed.
        void waitForRedesign()
        {
            ASSERT_TRUE (waitUntil ([this] { return ! engine().redesignPending.load(); }));
            const std::lock_guard<std::mutex> lock (engine().stateLock);
        }

        // Records one capture as the TARGET or SOURCE button does, giving the worker time
        // for every window (a window it has not taken would be replaced by the next).
        void record (std::atomic<bool>& flag, const Stereo& signal)
        {
            engine().restartAnalysisWindow();
            flag = true;

            for (size_t start = 0; start + blockSize <= signal.left.size(); start += blockSize)
            {
                play (signal, start, nullptr);

                if (engine().analysisBlock.hasFresh())
                    waitForAnalysis();
            }

            flag = false;
            waitForRedesign();
        }

        // Runs the signal through processBlock; the output is kept when asked for.
        void play (const Stereo& signal, size_t start, Stereo* output)
        {
            const float* channels[] = { signal.left.data() + start, signal.right.data() + start };
            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, channels[c], blockSize);

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            if (output != nullptr)
            {
                output->left.insert (output->left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
                output->right.insert (output->right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
            }
        }

        Stereo audition (const Stereo& input)
        {
            setParameter (ParameterIndex::audition, 1.0f);
            Stereo output;

            for (size_t start = 0; start + blockSize <= input.left.size(); start += blockSize)
                play (input, start, &output);

            return output;
        }

        MatchEngine::Spectrum installedCurve()
        {
            const std::lock_guard<std::mutex> lock (engine().stateLock);
            EXPECT_FALSE (engine().impulseResponse.empty());
            return engine().matchCurve;
        }

        MatchEngine& engine() { return processor.matcher; }

        HushwardenAudioProcessor processor;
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

// Amount 0 makes the curve exactly 1. The design still takes out DC and Nyquist, and
// the minimum-phase form of those two notches shifts the phase of the lowest and highest
// frequencies, so the output is not the input sample for sample (about -26 dB of residual
// for white noise); its spectrum is the input's.
TEST_F (MatchingEndToEnd, AmountZeroPassesTheInputsSpectrum)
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

    for (const auto& bands : measureChannels (input, input, output))
    {
        const auto gain = bands.gain();
        expectBandsWithin ("output against input", gain, 0.2);

        // From 630 Hz up the notches leave no trace.
        for (size_t band = 8; band < gain.size(); ++band)
            EXPECT_NEAR (gain[band], 0.0, 0.02) << "band " << bandCentres()[band] << " Hz";
    }
}
