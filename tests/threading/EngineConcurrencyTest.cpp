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

    // Afterwards the engine still designs and applies a filter.
    pressCaptureButton (engine, Capture::none);
    processor.parameters.getParameter (parameterIds[ParameterIndex::amount])->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter (parameterIds[ParameterIndex::gainTarget])->setValueNotifyingHost (0.5f);
    processor.parameters.getParameter (parameterIds[ParameterIndex::audition])->setValueNotifyingHost (1.0f);

    // Unity: normalised, the flat filter below would be a single tap of 1, as if passed through.
    processor.parameters.getParameter (parameterIds[ParameterIndex::outputLevel])->setValueNotifyingHost (0.0f);

    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        engine.target.magnitudes.fill (0.25f);
        engine.target.blocksProcessed = 1;
        engine.source.blocksProcessed = 0;
    }

    processor.parameters.getParameter (parameterIds[ParameterIndex::smooth])->setValueNotifyingHost (0.0f);

    ASSERT_TRUE (waitUntil ([&]
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        return ! engine.redesignPending.load() && ! engine.impulseResponse.empty();
    }));

    // The audio fades into the filter within a few blocks: filtered, not passed through.
    auto lastOutput = 1.0f;

    EXPECT_TRUE (waitUntil ([&]
    {
        auto ones = constantBuffer (2, blockSize, 1.0f);
        processor.processBlock (ones, midi);
        lastOutput = ones.getSample (0, blockSize - 1);
        return ! engine.filter.isFading() && std::abs (lastOutput - 1.0f) > 0.01f;
    }));

    EXPECT_TRUE (std::isfinite (lastOutput));
}
