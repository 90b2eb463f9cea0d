#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// Plays steady sine tones through a prepared stereo plug-in instance, block by block, and
// measures the gain of each tone on each channel over the latest samples. Both channels
// carry every tone, the right one 6 dB quieter and at other phases, so that swapped or
// mixed channels show in the gains.
class TonePlayer
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numTones = 8;
    static constexpr int windowLength = 8192;   // samples each measurement spans

    using Frequencies = std::array<double, numTones>;
    using Gains = std::array<std::array<double, numTones>, numChannels>;    // dB, [channel][tone]

    TonePlayer (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, const Frequencies& frequencies);

    void playBlock();

    // Over the last windowLength samples played; needs at least that many.
    Gains measureGains() const;

    bool outputIsFinite() const noexcept { return finite; }

private:
    double phaseOf (int tone, juce::int64 sample) const noexcept;
    double inputSample (int channel, juce::int64 sample) const noexcept;

    juce::AudioPluginInstance& plugin;
    const double sampleRate;
    const Frequencies frequencies;

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::array<std::vector<float>, numChannels> history;    // the output, indexed by sample % windowLength
    std::vector<double> window;
    juce::int64 samplesPlayed = 0;
    bool finite = true;

    JUCE_DECLARE_NON_COPYABLE (TonePlayer)
};
