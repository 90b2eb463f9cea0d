/*
 * Feeds the plug-in a sum of eight sines per channel and measures each tone's level on the way
 * out. The sines are generated from the absolute sample count, so each block continues the
 * previous block's phase. The most recent windowLength output samples are kept in a ring per
 * channel, and each tone's level comes from correlating that history with the same tone. playBlock
 * must have played at least windowLength samples before measureGains is called.
 */
#include "host/TonePlayer.h"

#include <cmath>
#include <complex>

namespace
{
    constexpr std::array<double, TonePlayer::numChannels> amplitudes { 0.1, 0.05 };
    // Tone t on channel c is shifted by (1 + t) times this step: no shift on the left, and 1.3,
    // 2.6, … radians on the right.
    constexpr std::array<double, TonePlayer::numChannels> phaseSteps { 0.0, 1.3 };     // radians per tone

    // Hann: the other tones and each tone's negative-frequency image leak far below 0.01 dB.
    std::vector<double> hannWindow (int length)
    {
        std::vector<double> window ((size_t) length);

        for (size_t i = 0; i < window.size(); ++i)
            window[i] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * ((double) i + 0.5) / (double) length);

        return window;
    }
}

TonePlayer::TonePlayer (juce::AudioPluginInstance& pluginToPlay, double rate, int blockSize, const Frequencies& toneFrequencies)
    : plugin (pluginToPlay),
      sampleRate (rate),
      frequencies (toneFrequencies),
      buffer (numChannels, blockSize),
      window (hannWindow (windowLength))
{
    for (auto& channel : history)
        channel.assign ((size_t) windowLength, 0.0f);
}

double TonePlayer::phaseOf (int tone, juce::int64 sample) const noexcept
{
    return juce::MathConstants<double>::twoPi * frequencies[(size_t) tone] * (double) sample / sampleRate;
}

double TonePlayer::inputSample (int channel, juce::int64 sample) const noexcept
{
    auto sum = 0.0;

    for (int tone = 0; tone < numTones; ++tone)
        sum += std::sin (phaseOf (tone, sample) + (1 + tone) * phaseSteps[(size_t) channel]);

    return amplitudes[(size_t) channel] * sum;
}

void TonePlayer::playBlock()
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (float) inputSample (channel, samplesPlayed + i));

    plugin.processBlock (buffer, midi);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto out = buffer.getSample (channel, i);
            // Sticky: a single non-finite sample leaves it false for good.
            finite = finite && std::isfinite (out);
            history[(size_t) channel][(size_t) ((samplesPlayed + i) % windowLength)] = out;
        }
    }

    samplesPlayed += numSamples;
}

// Each tone's amplitude is twice the magnitude of the windowed output's projection on
// that tone's complex exponential, divided by the window's sum.
TonePlayer::Gains TonePlayer::measureGains() const
{
    jassert (samplesPlayed >= windowLength);

    // History is indexed by the absolute sample number modulo windowLength, so the samples from
    // first to samplesPlayed − 1 each occupy exactly one slot. phaseOf then uses the same absolute
    // index they were generated with.
    const auto first = samplesPlayed - windowLength;
    auto windowSum = 0.0;

    for (const auto w : window)
        windowSum += w;

    Gains gains {};

    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (int tone = 0; tone < numTones; ++tone)
        {
            std::complex<double> projection;

            for (int i = 0; i < windowLength; ++i)
            {
                const auto sample = first + i;
                const auto out = (double) history[(size_t) channel][(size_t) (sample % windowLength)];
                projection += window[(size_t) i] * out * std::polar (1.0, -phaseOf (tone, sample));
            }

            const auto amplitude = 2.0 * std::abs (projection) / windowSum;
            // Gain is relative to the channel's input amplitude: a right-channel output of 0.05
            // gives 0 dB and 0.025 about −6 dB, and silence bottoms out at −200 dB.
            gains[(size_t) channel][(size_t) tone] = juce::Decibels::gainToDecibels (amplitude / amplitudes[(size_t) channel], -200.0);
        }
    }

    return gains;
}
