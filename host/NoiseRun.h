#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Plays seeded white noise through a prepared plug-in instance, block by block, and
// compares every output block with what a plug-in that passes audio unchanged gives:
// the input on each channel that has one, silence on the others.
struct NoiseRun
{
    int blocks = 0;
    float maxDifference = 0.0f;     // largest |output - expected| over all channels and samples
    bool finite = true;             // no NaN or infinity came out

    static NoiseRun play (juce::AudioPluginInstance& plugin, int blockSize, int numBlocks, juce::int64 seed);
};
