/*
 * Plays seeded noise through a plug-in block by block and records how many blocks were played,
 * whether every sample stayed finite, and the largest gap from the input, or from silence where a
 * channel has none.
 */
#include "host/NoiseRun.h"

#include <cmath>

NoiseRun NoiseRun::play (juce::AudioPluginInstance& plugin, int blockSize, int numBlocks, juce::int64 seed)
{
    const auto numInputs = plugin.getTotalNumInputChannels();
    // Sizing for the wider side means output-only channels are checked against zero too.
    const auto numChannels = juce::jmax (numInputs, plugin.getTotalNumOutputChannels());

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::AudioBuffer<float> input (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (seed);
    NoiseRun run;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Noise on every channel, also those without an input, so that a channel the
        // plug-in leaves uncleared shows.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (channel, i, random.nextFloat() - 0.5f);

        // The plug-in overwrites buffer in place, so input keeps the clean copy the comparison
        // needs.
        buffer.makeCopyOf (input, true);
        plugin.processBlock (buffer, midi);
        ++run.blocks;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto out = buffer.getSample (channel, i);
                const auto expected = channel < numInputs ? input.getSample (channel, i) : 0.0f;

                // Once any NaN or infinity appears, finite stays false.
                run.finite = run.finite && std::isfinite (out);
                run.maxDifference = juce::jmax (run.maxDifference, std::abs (out - expected));
            }
        }
    }

    return run;
}
