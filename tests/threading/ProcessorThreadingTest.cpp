#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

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

    const auto processAudio = [&processor, random = juce::Random (2)] (int round) mutable
    {
        juce::AudioBuffer<float> buffer (2, 64 + round % 300);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        processor.processBlock (buffer, midi);
    };

    const auto saveAndRestore = [&processor, &initialState] (int round)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto& blob = round % 2 == 0 ? state : initialState;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    };

    runTogether (100, changeParameters, processAudio, saveAndRestore);

    const auto position = processor.matcher.fifoWritePos.load();
    EXPECT_GE (position, 0);
    EXPECT_LT (position, 8192);

    // After the storm the engine still follows the tree.
    processor.parameters.getParameter ("IrLength")->setValueNotifyingHost (0.9f);
    EXPECT_EQ (processor.matcher.irLength.load(), 8192);
}
