#include "processor/CrossfadingFilter.h"

#include <algorithm>
#include <cmath>

void CrossfadingFilter::publish (ConvolverPair pair)
{
    releaseReturnedPair();

    // Overwriting the back slot releases, here, a pair the audio thread never took.
    handOver.back() = std::move (pair);
    handOver.publish();
}

void CrossfadingFilter::releaseReturnedPair() noexcept
{
    [[maybe_unused]] const auto pair = returned.take();
}

//==============================================================================
void CrossfadingFilter::beginBlock (bool wet, int sampleRate) noexcept
{
    if (isFading())
        return;

    // Until the worker has taken the last pair back, nothing else is switched.
    if (! outgoing.isEmpty() && ! returned.tryPut (outgoing))
        return;

    if (handOver.hasFresh())
    {
        if (heardWet && ! wet)
        {
            startFade (FadeKind::wetToDry, sampleRate);   // the new pair waits for the next block
            return;
        }

        // Input history recorded at another rate is no history of this stream.
        takeWaitingPair (heardWet && sampleRate == streamRate);
        streamRate = sampleRate;

        if (heardWet)
        {
            startFade (FadeKind::pairToPair, sampleRate);
            return;
        }

        // Unheard, the old pair goes straight back.
        if (! outgoing.isEmpty())
            returned.tryPut (outgoing);
    }

    if (wet != heardWet && ! running.isEmpty())
    {
        // The pair has been idle: audio heard long ago must not come back in its tail.
        if (wet)
        {
            running.left->restartStream();
            running.right->restartStream();
            streamRate = sampleRate;
        }

        startFade (wet ? FadeKind::dryToWet : FadeKind::wetToDry, sampleRate);
    }
}

void CrossfadingFilter::takeWaitingPair (bool continueStream) noexcept
{
    handOver.takeNewest();
    auto incoming = std::move (handOver.front());

    // The new pair takes over the running one's input history, so that it sounds from its
    // first sample as if it had run all along.
    if (continueStream)
    {
        incoming.left->continueFrom (*running.left);
        incoming.right->continueFrom (*running.right);
    }

    jassert (outgoing.isEmpty());
    outgoing = std::move (running);
    running = std::move (incoming);
}

void CrossfadingFilter::startFade (FadeKind kind, int sampleRate) noexcept
{
    fade.kind = kind;
    fade.length = std::max (1, (int) std::lround (fadeSeconds * (double) sampleRate));
    fade.position = 0;
    fade.cosine = 1.0;
    fade.sine = 0.0;

    const auto step = juce::MathConstants<double>::pi / (double) fade.length;
    fade.stepCosine = std::cos (step);
    fade.stepSine = std::sin (step);
}

void CrossfadingFilter::finishFade() noexcept
{
    heardWet = fade.kind != FadeKind::wetToDry;

    if (fade.kind == FadeKind::pairToPair)
        returned.tryPut (outgoing);     // a full slot keeps it here until the worker has room

    fade.kind = FadeKind::none;
}

//==============================================================================
void CrossfadingFilter::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    jassert (numSamples <= maxPieceLength);
    auto done = 0;

    while (done < numSamples)
    {
        if (! isFading())
        {
            processSteady (buffer, startSample + done, numSamples - done);
            return;
        }

        const auto count = std::min (numSamples - done, fade.length - fade.position);
        processFade (buffer, startSample + done, count);
        done += count;

        if (fade.position == fade.length)
            finishFade();
    }
}

void CrossfadingFilter::processSteady (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (! heardWet)
        return;

    for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
    {
        auto* const samples = buffer.getWritePointer (channel) + startSample;
        (channel == 0 ? running.left : running.right)->process (samples, newSound.data(), (size_t) numSamples);
        std::copy_n (newSound.data(), numSamples, samples);
    }
}

// out = old + g (new − old): the two gains always sum to 1, so equal sounds stay equal.
void CrossfadingFilter::processFade (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // Raised cosine from 0 to 1, stepped by rotating its phase; exactly 1 at the last sample.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto cosine = fade.cosine * fade.stepCosine - fade.sine * fade.stepSine;
        fade.sine = fade.sine * fade.stepCosine + fade.cosine * fade.stepSine;
        fade.cosine = cosine;
        newGain[(size_t) i] = (float) (0.5 - 0.5 * cosine);
    }

    fade.position += numSamples;

    if (fade.position == fade.length)
        newGain[(size_t) numSamples - 1] = 1.0f;

    // A null pair stands for the dry input.
    const auto* const oldPair = fade.kind == FadeKind::pairToPair ? &outgoing
                              : fade.kind == FadeKind::wetToDry   ? &running
                                                                  : nullptr;
    const auto* const newPair = fade.kind == FadeKind::wetToDry ? nullptr : &running;

    for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
    {
        auto* const samples = buffer.getWritePointer (channel) + startSample;

        const auto sound = [&] (const ConvolverPair* pair, float* scratch) -> const float*
        {
            if (pair == nullptr)
                return samples;

            (channel == 0 ? pair->left : pair->right)->process (samples, scratch, (size_t) numSamples);
            return scratch;
        };

        const auto* const oldSamples = sound (oldPair, oldSound.data());
        const auto* const newSamples = sound (newPair, newSound.data());

        for (int i = 0; i < numSamples; ++i)
            samples[i] = oldSamples[i] + newGain[(size_t) i] * (newSamples[i] - oldSamples[i]);
    }
}
