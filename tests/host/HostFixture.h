/*
 * Gives each host test the built VST3 bundle's single plug-in description, a way to create
 * instances from it and a helper that builds layouts of one input and one output bus.
 */
#pragma once

#include "host/Vst3Bundle.h"

#include <gtest/gtest.h>

// The VST3 bundle built in this tree, scanned by JUCE's VST3 host before each test.
class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto descriptions = bundle.scan();
        // Anything but exactly one plug-in in the bundle stops the test here and prints the host
        // path.
        ASSERT_EQ (descriptions.size(), 1) << bundle.getHostPath().getFullPathName();
        description = *descriptions.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto plugin = bundle.createInstance (description, 48000.0, blockSize, error);
        // EXPECT only records the failure, so callers still ASSERT the pointer before use.
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    static juce::AudioProcessor::BusesLayout layoutOf (int inputs, int outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        return layout;
    }

    static constexpr int blockSize = 512;

    Vst3Bundle bundle { juce::File (TONEGRAFT_VST3_BUNDLE) };
    juce::PluginDescription description;
};
