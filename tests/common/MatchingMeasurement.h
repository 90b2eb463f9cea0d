#pragma once

// Signals, third-octave measurement and a driver that records and auditions through
// the processor as a user does: shared by the end-to-end tests and the match check
// that the build runs.
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace MatchingMeasurement
{
    inline constexpr double sampleRate = 48000.0;
    inline constexpr int blockSize = 512;
    inline constexpr int twentySeconds = 20 * 48000;

    using Signal = std::vector<float>;

    struct Stereo
    {
        Signal left, right;
    };

    inline Signal whiteNoise (int length, juce::int64 seed)
    {
        juce::Random random (seed);
        Signal x ((size_t) length);

        for (auto& sample : x)
            sample = 0.2f * (2.0f * random.nextFloat() - 1.0f);

        return x;
    }

    // White noise shaped by 1/sqrt(f) in one long transform: -3 dB per octave, so every
    // third-octave band carries the same power.
    inline Signal pinkNoise (int length, juce::int64 seed)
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

    inline Stereo pinkStereo (juce::int64 seed) { return { pinkNoise (twentySeconds, seed), pinkNoise (twentySeconds, seed + 1) }; }
    inline Stereo whiteStereo (juce::int64 seed) { return { whiteNoise (twentySeconds, seed), whiteNoise (twentySeconds, seed + 1) }; }

    //==============================================================================
    using Levels = std::vector<double>;   // dB per band, in the order of bandCentres()

    // Third-octave bands whose nominal centres run from 100 Hz to 10 kHz.
    inline std::vector<double> bandCentres()
    {
        std::vector<double> centres;

        for (int n = -10; n <= 10; ++n)
            centres.push_back (1000.0 * std::pow (2.0, n / 3.0));

        return centres;
    }

    inline bool inBand (double frequency, double centre)
    {
        return frequency >= centre * std::pow (2.0, -1.0 / 6.0) && frequency < centre * std::pow (2.0, 1.0 / 6.0);
    }

    // Long-term spectrum (averaged Hann-windowed 8192-point transforms, half overlapping)
    // as the mean power per bin in each band: the level a filter's gain is compared with.
    inline Levels thirdOctaveBands (const Signal& x)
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
    inline Levels curveBands (const MatchEngine::Spectrum& curve)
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
    inline Levels difference (const Levels& a, const Levels& b, bool removeMean)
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

    inline std::vector<ChannelBands> measureChannels (const Stereo& target, const Stereo& input, const Stereo& output)
    {
        std::vector<ChannelBands> channels;

        for (const auto channel : { &Stereo::left, &Stereo::right })
            channels.push_back ({ thirdOctaveBands (target.*channel), thirdOctaveBands (input.*channel), thirdOctaveBands (output.*channel) });

        return channels;
    }

    //==============================================================================
    // Between the design bins: an IR's magnitude response on a grid of an eighth of a
    // bin of the 8192-point design, from its transform zero-padded to 65536 points.
    // Entry m lies at m / 65536 of the IR's rate, for m = 0 to 32768.
    inline constexpr int fineGridOrder = 16;
    inline constexpr int fineGridSize = 1 << fineGridOrder;
    inline constexpr int fineGridFactor = fineGridSize / MatchEngine::spectrumSize;

    inline std::vector<double> fineResponseDb (const std::vector<float>& ir)
    {
        jassert (ir.size() <= (size_t) MatchEngine::spectrumSize);

        juce::dsp::FFT fft (fineGridOrder);
        std::vector<float> data (2 * fineGridSize, 0.0f);
        std::copy (ir.begin(), ir.end(), data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        std::vector<double> db (fineGridSize / 2 + 1);

        for (size_t m = 0; m < db.size(); ++m)
            db[m] = 20.0 * std::log10 (std::max ((double) data[m], 1e-30));

        return db;
    }

    // The largest departure of an IR's response from the curve it was designed from,
    // IR rate = host rate, from 30 Hz to 0.8 × Nyquist on the fine grid. Between two
    // bins the curve is taken linearly in dB.
    struct WorstError
    {
        double db = 0.0, hz = 0.0;
    };

    inline WorstError worstErrorAgainstCurve (const std::vector<float>& ir, const MatchEngine::Spectrum& curve, double rate)
    {
        const auto response = fineResponseDb (ir);
        const auto curveDb = [&curve] (size_t bin) { return 20.0 * std::log10 ((double) curve[bin]); };
        WorstError worst;

        for (size_t m = 0; m < response.size(); ++m)
        {
            const auto hz = (double) m * rate / fineGridSize;

            if (hz < 30.0 || hz > 0.4 * rate)
                continue;

            const auto bin = m / fineGridFactor;
            const auto t = (double) (m % fineGridFactor) / fineGridFactor;
            const auto error = response[m] - ((1.0 - t) * curveDb (bin) + t * curveDb (bin + 1));

            if (std::abs (error) > std::abs (worst.db))
                worst = { error, hz };
        }

        return worst;
    }

    //==============================================================================
    // A processor at 48 kHz driven as the TARGET and SOURCE buttons and the AUDITION
    // switch drive it, with its worker running for real.
    class MatchingSession
    {
    public:
        MatchingSession()
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void setParameter (int index, float value)
        {
            processor.parameters.getParameter (parameterIds[(size_t) index])->setValueNotifyingHost (value);
        }

        // Waits until the worker has taken the window just published and finished its analysis.
        bool waitForAnalysis()
        {
            if (! EngineTestSupport::waitUntil ([this] { return ! engine().analysisBlock.hasFresh(); }))
                return false;

            const std::lock_guard<std::mutex> lock (engine().stateLock);
            return true;
        }

        // Waits until a redesign requested before this call has been installed.
        bool waitForRedesign()
        {
            if (! EngineTestSupport::waitUntil ([this] { return ! engine().redesignPending.load(); }))
                return false;

            const std::lock_guard<std::mutex> lock (engine().stateLock);
            return true;
        }

        // Records one capture as the TARGET or SOURCE button does, giving the worker time
        // for every window (a window it has not taken would be replaced by the next).
        bool record (std::atomic<bool>& flag, const Stereo& signal)
        {
            engine().restartAnalysisWindow();
            flag = true;

            for (size_t start = 0; start + blockSize <= signal.left.size(); start += blockSize)
            {
                play (signal, start, nullptr);

                if (engine().analysisBlock.hasFresh() && ! waitForAnalysis())
                    return false;
            }

            flag = false;
            return waitForRedesign();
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

        // The curve the installed filter was designed from (empty IR: no design yet).
        MatchEngine::Spectrum installedCurve (bool& hasImpulseResponse)
        {
            const std::lock_guard<std::mutex> lock (engine().stateLock);
            hasImpulseResponse = ! engine().impulseResponse.empty();
            return engine().matchCurve;
        }

        MatchEngine& engine() { return processor.matcher; }

        HushwardenAudioProcessor processor;
    };
}
