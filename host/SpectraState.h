#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A captured spectrum as the plug-in stores it: the sum of the magnitude spectra of
// `windows` analysis windows, bins 0 (DC) to 4096 (Nyquist); the bins above mirror them.
struct StoredSpectrum
{
    std::vector<float> sums;
    int windows = 1;
};

// The host-side state of an instance (JUCE's "VST3PluginState") with the TARGET and the
// SOURCE in the processor's part replaced by these two, and every other byte, the VST3
// wrapper's trailer included, as the instance gave it. Empty, with the reason in error,
// when the state is not laid out that way.
juce::MemoryBlock stateWithSpectra (juce::AudioPluginInstance& plugin,
                                    const StoredSpectrum& target,
                                    const StoredSpectrum& source,
                                    juce::String& error);
