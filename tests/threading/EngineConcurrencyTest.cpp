// The engine under load from every side at once: the audio thread captures and
// auditions, the worker analyses and redesigns, one thread moves every parameter and
// another plays the editor and the host (record buttons, clear, swap, plot reads,
// state save and restore).
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace EngineTestSupport;

TEST (EngineConcurrency, CaptureRedesignAndAuditionSurviveParameterAndStateChangesFromOtherThreads)
{
    // The run is bounded by work: every side does at least this many rounds.
    constexpr int minimumRounds = 100;
    constexpr int maximumAudioBlocks = 1000000;
    constexpr int blockSize = 256;

    HushwardenAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    auto& engine = processor.matcher;

    // Start with a TARGET so that real designs alternate with the fallback pair.
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        engine.target.magnitudes.fill (0.01f);
        engine.target.blocksProcessed = 1;
    }

    std::atomic<int> redesigns { 0 }, parameterRounds { 0 }, editorRounds { 0 };

    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        engine.onUpdate = [&processor, &redesigns] { processor.notifyEditor(); ++redesigns; };
    }

    std::atomic<bool> audioDone { false };

    std::thread parameterThread ([&]
    {
        juce::Random random (7);

        for (; ! audioDone.load(); ++parameterRounds)
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
    });

    std::thread editorAndHostThread ([&]
    {
        juce::Random random (8);
        std::array<float, MatchEngine::spectrumSize> plot {};

        for (int round = 0; ! audioDone.load(); ++round, ++editorRounds)
        {
            constexpr Capture captures[] = { Capture::none, Capture::target, Capture::source, Capture::none };
            pressCaptureButton (engine, captures[round % 4]);

            switch (round % 5)
            {
                case 0: engine.clearSpectrum (random.nextBool()); break;
                case 1: engine.swapTargetAndSource(); break;
                case 2: engine.averageLiveFrames (plot.data()); engine.copyScaledSource (plot.data()); break;
                default:
                {
                    juce::MemoryBlock state;
                    processor.getStateInformation (state);
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
            }

            // The plot's reads under the lock.
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            EXPECT_LE (engine.liveSpectra.size(), (size_t) MatchEngine::maxLiveSpectra);
            EXPECT_GE (engine.target.blocksProcessed, 0);
            EXPECT_GE (engine.source.blocksProcessed, 0);
            plot[0] = engine.matchCurve[1] + (engine.impulseResponse.empty() ? 0.0f : engine.impulseResponse[0]);
        }
    });

    // This thread is the audio thread: noise in, the output checked, the position kept in range.
    juce::Random random (9);
    juce::MidiBuffer midi;
    auto nonFiniteOutputs = 0;

    const auto othersBusy = [&]
    {
        return redesigns.load() < minimumRounds || parameterRounds.load() < minimumRounds || editorRounds.load() < minimumRounds;
    };

    for (int block = 0; block < maximumAudioBlocks && othersBusy(); ++block)
    {
        auto buffer = makeBuffer (2, blockSize, [&random] (int, int) { return 0.5f * (random.nextFloat() - 0.5f); });
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                nonFiniteOutputs += std::isfinite (buffer.getSample (channel, i)) ? 0 : 1;

        const auto position = engine.fifoWritePos.load();

        if (position < 0 || position >= MatchEngine::spectrumSize)
        {
            ADD_FAILURE() << "block " << block << ": position " << position;
            break;
        }
    }

    audioDone = true;
    parameterThread.join();
    editorAndHostThread.join();

    EXPECT_EQ (nonFiniteOutputs, 0);

    // Afterwards the engine still designs and applies a filter. The parameter thread left
    // every parameter anywhere, so the check sets each one it depends on: a flat TARGET of
    // 0.25 with no SOURCE is a 12 dB cut wherever Lows and Highs let the correction through.
    pressCaptureButton (engine, Capture::none);

    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        engine.target.magnitudes.fill (0.25f);
        engine.target.blocksProcessed = 1;
        engine.source.magnitudes.fill (0.0f);
        engine.source.blocksProcessed = 0;
        engine.noteSpectraChanged();
    }

    constexpr std::pair<int, float> settled[] = {
        { ParameterIndex::smooth,      0.0f },
        { ParameterIndex::lows,        0.0f },     // 0 Hz
        { ParameterIndex::highs,       1.0f },     // 24 kHz
        { ParameterIndex::amount,      1.0f },
        { ParameterIndex::irLength,    0.5f },     // 4096
        { ParameterIndex::sampleRate,  0.48f },    // 48000, the host's rate
        { ParameterIndex::outputLevel, 0.0f },     // Unity: normalised, the cut would be undone
        { ParameterIndex::stereoIn,    1.0f },
        { ParameterIndex::gainTarget,  0.5f },     // 0 dB
        { ParameterIndex::gainSource,  0.5f },
        { ParameterIndex::live,        0.0f },
        { ParameterIndex::audition,    1.0f },
    };

    // Set after the spectra, so that the last request is designed from them.
    for (const auto& [index, value] : settled)
        processor.parameters.getParameter (parameterIds[(size_t) index])->setValueNotifyingHost (value);

    ASSERT_TRUE (waitUntil ([&]
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        return ! engine.redesignPending.load() && ! engine.impulseResponse.empty();
    }));

    // A tone well inside the band, measured over whole periods, so that the RMS is exact.
    constexpr double toneHz = 1000.0;
    constexpr int periodSamples = 48;
    auto phase = 0;

    const auto playTone = [&]
    {
        auto tone = makeBuffer (2, blockSize, [&phase] (int, int i)
                                { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * (phase + i) / 48000.0); });
        phase = (phase + blockSize) % periodSamples;
        processor.processBlock (tone, midi);
        return tone;
    };

    // The audio takes the newest pair and fades into it within a few blocks.
    EXPECT_TRUE (waitUntil ([&]
    {
        playTone();
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        return engine.filter.isWet() && ! engine.filter.isFading()
            && engine.filter.runningPair().left == engine.installed.left;
    }));

    double sumOfSquares = 0.0;
    constexpr int measuredBlocks = 300;
    static_assert (measuredBlocks * blockSize % periodSamples == 0, "whole periods only");

    for (int block = 0; block < measuredBlocks; ++block)
    {
        const auto out = playTone();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                sumOfSquares += (double) out.getSample (channel, i) * out.getSample (channel, i);
    }

    const auto outputRms = std::sqrt (sumOfSquares / (2.0 * measuredBlocks * blockSize));
    const auto gainDb = 20.0 * std::log10 (outputRms / (0.5 / std::sqrt (2.0)));
    EXPECT_NEAR (gainDb, 20.0 * std::log10 (0.25), 0.1);
}
