/*
 * Stress-tests the processor from three threads at once: one sets every parameter to random
 * values, one processes random stereo blocks and counts non-finite output samples, and one
 * alternately saves and restores state. The helper keeps all three looping until each has done its
 * rounds, so they overlap throughout. A final restore must then leave the matcher's raw parameter
 * copies equal to the tree's values, and the pending redesign flag must clear.
 */
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    // Runs each job on its own thread. Every job repeats until all of them have done
    // their own number of rounds, so that the threads overlap for the whole run.
    template <typename... Jobs>
    void runTogether (int rounds, Jobs... jobs)
    {
        std::atomic<int> finished { 0 };
        constexpr int numJobs = sizeof... (Jobs);

        const auto loop = [&] (auto job)
        {
            // A job past its own rounds keeps going while any other is unfinished; with 100
            // rounds, finished reaches 3 only once every job has run round 99.
            for (int round = 0; round < rounds || finished.load() < numJobs; ++round)
            {
                job (round);

                if (round == rounds - 1)
                    ++finished;
            }
        };

        std::vector<std::thread> threads;
        (threads.emplace_back (loop, jobs), ...);

        for (auto& thread : threads)
            thread.join();
    }
}

TEST (ProcessorThreading, ParametersAudioAndStateFromThreeThreads)
{
    HushwardenAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::MemoryBlock initialState;
    processor.getStateInformation (initialState);

    const auto changeParameters = [&processor, random = juce::Random (1)] (int) mutable
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    };

    std::atomic<int> nonFiniteOutputs { 0 };

    const auto processAudio = [&processor, &nonFiniteOutputs, random = juce::Random (2)] (int round) mutable
    {
        // Block length cycles from 64 to 363 samples, so some blocks exceed the 256 given to
        // prepareToPlay.
        juce::AudioBuffer<float> buffer (2, 64 + round % 300);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                nonFiniteOutputs += std::isfinite (buffer.getSample (channel, i)) ? 0 : 1;
    };

    const auto saveAndRestore = [&processor, &initialState] (int round)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Even rounds restore the state just saved; odd rounds jump back to the state captured
        // before the threads started.
        const auto& blob = round % 2 == 0 ? state : initialState;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    };

    runTogether (100, changeParameters, processAudio, saveAndRestore);

    EXPECT_EQ (nonFiniteOutputs.load(), 0);

    // After the storm a restore puts the engine exactly where the tree is, and the worker,
    // still running, takes the design that the restore asks for.
    processor.setStateInformation (initialState.getData(), (int) initialState.getSize());

    // Each atomic copy in the matcher must equal its parameter's current value exactly.
    for (int index = 0; index < ParameterIndex::count; ++index)
        EXPECT_EQ (processor.matcher.rawParameters[(size_t) index].load(),
                   processor.parameters.getParameter (parameterIds[(size_t) index])->getValue()) << parameterIds[(size_t) index];

    EXPECT_TRUE (EngineTestSupport::waitUntil ([&processor] { return ! processor.matcher.redesignPending.load(); }));
}
