// Switching the capture from SOURCE to TARGET while the worker runs for real: a window of
// SOURCE audio that was published just before the switch must never reach the TARGET.
#include "common/EngineTestSupport.h"
#include "processor/MatchEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EngineTestSupport;

namespace
{
    // Sines at the centres of two bins far apart, so each capture's spectrum tells whose
    // audio it holds.
    constexpr int sourceBin = 64;
    constexpr int targetBin = 1024;
    constexpr int blockSize = 512;

    juce::AudioBuffer<float> sineBlock (int bin, int& phase)
    {
        const auto start = phase;
        phase += blockSize;
        return makeBuffer (1, blockSize, [bin, start] (int, int i)
                           { return 0.5f * (float) std::sin (2.0 * 3.141592653589793 * bin * (start + i) / MatchEngine::spectrumSize); });
    }

    int blocksIn (MatchEngine& engine, bool isSource)
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        return (isSource ? engine.source : engine.target).blocksProcessed;
    }
}

TEST (CaptureSwitch, NeverPutsAWindowPublishedBeforeTheSwitchIntoTheNewCapture)
{
    constexpr int switches = 40;

    MatchEngine engine;
    auto phase = 0;
    auto targetsWithSourceAudio = 0;

    for (int round = 0; round < switches; ++round)
    {
        engine.clearSpectrum (false);
        engine.clearSpectrum (true);

        pressCaptureButton (engine, Capture::source);

        while (blocksIn (engine, true) == 0)
        {
            auto block = sineBlock (sourceBin, phase);
            engine.process (block);
            juce::Thread::sleep (1);
        }

        // One more hop publishes a window of SOURCE audio; switch before the worker takes it.
        for (int i = 0; i < MatchEngine::hopSize / blockSize; ++i)
        {
            auto block = sineBlock (sourceBin, phase);
            engine.process (block);
        }

        pressCaptureButton (engine, Capture::target);

        ASSERT_TRUE (waitUntil ([&]
        {
            auto block = sineBlock (targetBin, phase);
            engine.process (block);
            juce::Thread::sleep (1);
            return blocksIn (engine, false) > 0;
        })) << "round " << round;

        const std::lock_guard<std::mutex> lock (engine.stateLock);
        const auto perWindow = 1.0f / (float) engine.target.blocksProcessed;
        const auto sourceLevel = engine.target.magnitudes[sourceBin] * perWindow;
        const auto targetLevel = engine.target.magnitudes[targetBin] * perWindow;

        if (sourceLevel > 0.01f * targetLevel)
            ++targetsWithSourceAudio;
    }

    pressCaptureButton (engine, Capture::none);
    EXPECT_EQ (targetsWithSourceAudio, 0) << "of " << switches << " switches";
}
