// processBlock never allocates or frees memory on the audio thread, whatever the engine is
// doing: auditioning, recording, listing live spectra, or changing its filter meanwhile.
#include "ThreadAllocationCount.h"
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <thread>

using namespace EngineTestSupport;

namespace
{
    // This thread plays the host's audio thread, in 256-sample blocks of noise, with the
    // processor's worker running for real.
    struct AudioThread
    {
        explicit AudioThread (HushwardenAudioProcessor& p) : processor (p) {}

        // Plays blocks until the condition holds (false if it never does); counts what
        // processBlock allocates and frees, and how often the filter took a new pair.
        bool playUntil (const std::function<bool()>& condition)
        {
            return waitUntil ([&]
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));

                {
                    const ThreadAllocationCount count;
                    processor.processBlock (buffer, midi);
                    allocations += count.allocations();
                    releases += count.releases();
                }

                const auto* running = processor.matcher.filter.runningPair().left.get();
                handOvers += running != lastPair ? 1 : 0;
                lastPair = running;
                return condition();
            });
        }

        int blocksIn (const MagnitudeAccumulator& capture)
        {
            const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
            return capture.blocksProcessed;
        }

        HushwardenAudioProcessor& processor;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
        juce::Random random { 3 };
        size_t allocations = 0, releases = 0;
        int handOvers = 0;
        const void* lastPair = nullptr;
    };
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorFreesInAnyState)
{
    HushwardenAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& engine = processor.matcher;
    AudioThread audio (processor);

    const auto setParameter = [&processor] (int index, float value)
    {
        processor.parameters.getParameter (parameterIds[(size_t) index])->setValueNotifyingHost (value);
    };

    {
        SCOPED_TRACE ("Audition on, no TARGET");
        setParameter (ParameterIndex::audition, 1.0f);
        ASSERT_TRUE (audio.playUntil ([&] { return engine.filter.isWet() && ! engine.filter.isFading(); }));
    }

    {
        SCOPED_TRACE ("recording TARGET, a redesign after every window");
        pressCaptureButton (engine, Capture::target);
        ASSERT_TRUE (audio.playUntil ([&] { return audio.blocksIn (engine.target) >= 3 && audio.handOvers >= 3; }));
        pressCaptureButton (engine, Capture::none);
    }

    {
        SCOPED_TRACE ("Live on while auditioning the design");
        setParameter (ParameterIndex::live, 1.0f);
        setParameter (ParameterIndex::audition, 1.0f);
        ASSERT_TRUE (audio.playUntil ([&] { const std::lock_guard<std::mutex> lock (engine.stateLock); return engine.liveSpectra.size() >= 3; }));
    }

    {
        SCOPED_TRACE ("the filter changing while auditioning, moved from another thread");
        const auto handOversBefore = audio.handOvers;
        std::atomic<bool> moving { true };

        std::thread knob ([&]
        {
            for (int step = 0; moving.load(); ++step)
            {
                setParameter (ParameterIndex::smooth, (float) (step % 100) / 100.0f);
                juce::Thread::sleep (3);
            }
        });

        const auto changed = audio.playUntil ([&] { return audio.handOvers >= handOversBefore + 10; });
        moving = false;
        knob.join();
        ASSERT_TRUE (changed);
    }

    EXPECT_EQ (audio.allocations, 0u);
    EXPECT_EQ (audio.releases, 0u);     // so no convolver died on this thread either
}
