#pragma once

#include "fft/PartitionedConvolver.h"
#include "processor/ReturnSlot.h"
#include "processor/TripleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

// The matching filter on the audio thread. Channels 0 and 1 run through the newest
// convolver pair that the worker has handed over; whenever the pair changes, or the
// output switches between filtered ("wet") and unfiltered ("dry"), the output cross-fades
// from the old sound to the new one over about 20 ms, so it never jumps.
//
// A new pair continues the input stream of the one it replaces, so an unchanged IR
// changes nothing; after a change of the host's rate it starts its stream afresh instead.
// A fade is never interrupted: a pair or a switch that arrives during one waits until it
// ends, and the newest pair wins. Replaced pairs go back to the worker, which releases
// them; the audio thread never allocates, locks, waits or frees.
class CrossfadingFilter
{
public:
    using ConvolverHandle = std::shared_ptr<convolution::PartitionedConvolver>;

    struct ConvolverPair
    {
        ConvolverHandle left, right;

        bool isEmpty() const noexcept { return left == nullptr; }
    };

    static constexpr int maxPieceLength = 20000;
    static constexpr double fadeSeconds = 0.02;

    CrossfadingFilter() = default;

    //==============================================================================
    // Worker side, under the engine's lock. publish hands a pair over, replacing one that
    // was not taken yet; both release a pair the audio thread has given back.
    void publish (ConvolverPair pair);
    bool hasReturnedPair() const noexcept { return returned.isFull(); }
    void releaseReturnedPair() noexcept;

    //==============================================================================
    // Audio thread. beginBlock decides once per block: it takes a waiting pair and starts
    // a fade where one is due. process then filters up to maxPieceLength samples in place.
    void beginBlock (bool wet, int sampleRate) noexcept;
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // The audio thread's view, for tests that drive it from one thread.
    bool isFading() const noexcept { return fade.kind != FadeKind::none; }
    bool isWet() const noexcept { return heardWet; }
    const ConvolverPair& runningPair() const noexcept { return running; }

private:
    enum class FadeKind { none, pairToPair, dryToWet, wetToDry };

    struct Fade
    {
        FadeKind kind = FadeKind::none;
        int length = 0;
        int position = 0;
        double cosine = 1.0, sine = 0.0;            // the raised cosine's phase at position
        double stepCosine = 1.0, stepSine = 0.0;    // its rotation per sample
    };

    void takeWaitingPair (bool continueStream) noexcept;
    void startFade (FadeKind kind, int sampleRate) noexcept;
    void finishFade() noexcept;
    void processSteady (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void processFade (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    TripleBuffer<ConvolverPair> handOver;
    ReturnSlot<ConvolverPair> returned;

    // Audio thread only.
    ConvolverPair running;      // the newest pair taken; idle while the output is dry
    ConvolverPair outgoing;     // the pair fading out, or one waiting to go back
    int streamRate = 0;         // the host rate at which the running pair's stream started
    bool heardWet = false;
    Fade fade;

    std::array<float, maxPieceLength> oldSound;
    std::array<float, maxPieceLength> newSound;
    std::array<float, maxPieceLength> newGain;

    JUCE_DECLARE_NON_COPYABLE (CrossfadingFilter)
};
