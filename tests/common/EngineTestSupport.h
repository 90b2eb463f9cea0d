#pragma once

#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// Helpers shared by the engine's unit, end-to-end and threading tests.
namespace EngineTestSupport
{
    // Polls until the condition holds; false if it still fails after the bound, which
    // is far above what the condition needs (it only guards against a hang).
    inline bool waitUntil (const std::function<bool()>& condition, double boundMilliseconds = 30000.0)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + boundMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    // Runs the work on a thread of its own; false if it has not returned within the bound,
    // which only guards against a hang. A thread that hangs is left behind.
    inline bool returnsWithin (double boundSeconds, std::function<void()> work)
    {
        std::packaged_task<void()> task (std::move (work));
        auto finished = task.get_future();
        std::thread thread (std::move (task));

        if (finished.wait_for (std::chrono::duration<double> (boundSeconds)) != std::future_status::ready)
        {
            thread.detach();
            return false;
        }

        thread.join();
        return true;
    }

    // Ends the engine's worker thread, so that the requests it would take stay visible.
    inline void stopWorkerThread (MatchEngine& engine)
    {
        engine.stopWorker = true;
        engine.wakeWorker.signal();
        engine.worker.join();
    }

    // A buffer whose sample i of channel c is value (c, i).
    inline juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples,
                                                const std::function<float (int, int)>& value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, value (c, i));

        return buffer;
    }

    inline juce::AudioBuffer<float> constantBuffer (int numChannels, int numSamples, float value)
    {
        return makeBuffer (numChannels, numSamples, [value] (int, int) { return value; });
    }

    // White noise in [-0.5, 0.5): a signal whose spectrum has something in every bin.
    inline juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples, int seed = 11)
    {
        juce::Random random (seed);
        return makeBuffer (numChannels, numSamples, [&random] (int, int) { return random.nextFloat() - 0.5f; });
    }

    // Feeds a constant signal in hops until the engine publishes a window (capture must be on).
    inline void feedWindow (MatchEngine& engine, float value, int numChannels = 1)
    {
        auto buffer = constantBuffer (numChannels, MatchEngine::hopSize, value);

        for (int hop = 0; hop < MatchEngine::spectrumSize / MatchEngine::hopSize && ! engine.analysisBlock.hasFresh(); ++hop)
            engine.process (buffer);
    }

    enum class Capture { none, target, source };

    // What the TARGET and SOURCE buttons do to the engine, in their order: Audition and
    // Live off, the window restarted, then the record flags.
    inline void pressCaptureButton (MatchEngine& engine, Capture capture)
    {
        engine.setParameter (ParameterIndex::audition, 0.0);
        engine.setParameter (ParameterIndex::live, 0.0);
        engine.restartAnalysisWindow();
        engine.recordTarget.store (capture == Capture::target, std::memory_order_relaxed);
        engine.recordSource.store (capture == Capture::source, std::memory_order_relaxed);
    }

    // Hands the engine's audio thread a pair of one-tap convolvers, as the worker would.
    inline void installGain (MatchEngine& engine, float leftGain, float rightGain)
    {
        const auto make = [] (float gain)
        {
            auto convolver = std::make_shared<convolution::PartitionedConvolver>();
            convolver->init ((size_t) MatchEngine::convolverBlockSize, &gain, 1, (size_t) MatchEngine::longestImpulseResponse);
            return convolver;
        };

        const std::lock_guard<std::mutex> lock (engine.stateLock);
        engine.filter.publish ({ make (leftGain), make (rightGain) });
    }
}
