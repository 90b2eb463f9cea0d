#pragma once

#include "processor/CrossfadingFilter.h"
#include "processor/TripleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One captured spectrum: the running sum of per-window magnitude spectra and the
// number of windows summed. Read and written only under MatchEngine::stateLock.
struct MagnitudeAccumulator
{
    std::array<float, 8192> magnitudes {};
    int blocksProcessed = 0;
};

// The plug-in's signal engine: capture on the audio thread, analysis and filter
// design on its own worker thread, and the convolver pair that applies the filter.
// Fields are public: the processor, the plug-in state and the editor use them.
class MatchEngine
{
public:
    static constexpr int spectrumSize = 8192;
    static constexpr int hopSize = 2048;
    static constexpr int scratchSize = CrossfadingFilter::maxPieceLength;
    static constexpr int maxLiveSpectra = 32;
    static constexpr int numParameters = 12;
    static constexpr int convolverBlockSize = 64;
    static constexpr int longestImpulseResponse = 8192;

    using ConvolverHandle = CrossfadingFilter::ConvolverHandle;
    using ConvolverPair = CrossfadingFilter::ConvolverPair;
    using Spectrum = std::array<float, spectrumSize>;

    // Tests drive the worker's steps by hand; the plug-in always runs the thread.
    enum class Worker { running, manual };

    explicit MatchEngine (Worker mode = Worker::running);
    ~MatchEngine();

    //==============================================================================
    void setParameter (int index, double value);
    void reapplyParameters();

    // Audio thread: capture and convolution of one block, in place.
    void process (juce::AudioBuffer<float>& buffer);

    // Restarts the analysis window; safe from any thread, takes effect no later than
    // the audio thread's next block. No window published before the call is analysed,
    // and record flags that the caller sets afterwards are never seen without it.
    void restartAnalysisWindow() noexcept;

    //==============================================================================
    // Worker thread.
    void workerLoop();
    bool runWorkerTick();       // one pass of the loop without its sleep; false when there was nothing to do
    void runAnalysisStep();     // takes the newest published window, under stateLock
    void runRedesignStep();     // curve, IR and a new convolver pair, under stateLock

    //==============================================================================
    // Spectra and matching curve. updateMatchCurve needs stateLock held by the caller;
    // the other three take it themselves.
    void updateMatchCurve();
    static void smoothMagnitudes (float smoothingAmount, const float* in, float* out);
    void averageLiveFrames (float* out);
    void copyScaledSource (float* out);
    void swapTargetAndSource();

    // Empties one capture and restarts its level gate, then recomputes the curve; no
    // redesign is requested. Takes stateLock itself.
    void clearSpectrum (bool isSource);

    // Replaces one capture by a single block of spectrumSize / 2 values (bins 0 to 4095,
    // mirrored above) and requests a redesign. Takes stateLock itself.
    void loadSpectrum (bool isSource, const float* lowerHalf);

    // Every change of target or source goes through here, under stateLock, so that a
    // design that failed for want of a TARGET is tried again.
    void noteSpectraChanged() noexcept;

    // Minimum-phase IR of the current curve at irSampleRate; empty when the curve has
    // no TARGET behind it. The caller holds stateLock.
    std::vector<float> designImpulseResponse();

    //==============================================================================
    std::mutex stateLock;

    std::atomic<int> sampleRate { 48000 };

    std::array<float, spectrumSize> analysisFifo {};
    std::atomic<int> fifoWritePos { 0 };

    // Raised by every restart of the analysis window. The audio thread starts a new window
    // when it sees a new value and tags what it publishes with it; the worker drops any
    // window whose tag is not the current value.
    std::atomic<uint32_t> windowGeneration { 0 };
    uint32_t captureGeneration = 0;     // audio thread only: the generation the FIFO is filled in

    std::array<float, scratchSize> monoScratch;

    struct PublishedWindow
    {
        Spectrum samples {};
        uint32_t generation = 0;    // the windowGeneration its samples were captured under
    };

    // Published analysis windows; "a window is ready" is analysisBlock.hasFresh().
    TripleBuffer<PublishedWindow> analysisBlock;

    std::vector<std::vector<float>> liveSpectra;

    std::atomic<bool> redesignPending { false };

    MagnitudeAccumulator target;
    MagnitudeAccumulator source;

    // Moved by noteSpectraChanged under stateLock; the worker compares it without the lock
    // at every tick, so it is atomic.
    std::atomic<uint32_t> spectraGeneration { 0 };

    Spectrum matchCurve {};
    std::vector<float> impulseResponse;
    std::atomic<float> irPeak { 0.0f };

    std::function<void()> onUpdate = [] {};

    // The convolver pair on the audio thread; the worker hands new pairs over under stateLock.
    CrossfadingFilter filter;
    ConvolverPair installed;    // the worker's view of the newest pair, under stateLock

    juce::dsp::FFT designFft { 13 };

    std::thread worker;
    std::atomic<bool> stopWorker { false };
    juce::WaitableEvent wakeWorker;     // cuts the worker's sleep short when it must stop

    // The last design, written under stateLock. A failed one is tried again only once the
    // spectra it was made from have changed; the tick compares them without the lock.
    std::atomic<bool> lastDesignFailed { false };
    std::atomic<uint32_t> designedSpectraGeneration { 0 };
    bool fallbackInstalled = false;     // under stateLock

    std::array<std::atomic<float>, numParameters> rawParameters {};

    std::atomic<float> smoothing { 0.0f };
    std::atomic<float> lowsHz { 0.0f };
    std::atomic<float> highsHz { 2000.0f };
    std::atomic<float> amount { 0.0f };
    std::atomic<int> irLength { 1024 };
    std::atomic<int> irSampleRate { 44100 };
    std::atomic<bool> normalise { false };
    std::atomic<bool> stereoIn { false };
    std::atomic<bool> recordTarget { false };
    std::atomic<bool> recordSource { false };
    std::atomic<float> gainTarget { 0.001f };
    std::atomic<float> gainSource { 0.001f };
    std::atomic<bool> audition { false };
    std::atomic<bool> liveFft { false };
    std::atomic<float> inputPower { 0.0f };

    float sourceLevelDb = -90.0f;   // under stateLock
    float targetLevelDb = -90.0f;   // under stateLock

    std::atomic<int> updateCounter { 1 };

private:
    // What the plot and the labels show of the spectra and the design, as last announced
    // through updateCounter and onUpdate. Under stateLock.
    struct Drawn
    {
        uint32_t spectraGeneration = 0;
        float gainTarget = 0.0f, gainSource = 0.0f;
        int sampleRate = 0;
        Spectrum curve {};
        std::vector<float> impulseResponse;
        float irPeak = 0.0f;
    };

    void captureBlock (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int& position);
    bool redesignDue() const noexcept;
    void installConvolvers (const float* ir, size_t irSize);
    bool takeDrawnChange();

    Drawn announced;

    JUCE_DECLARE_NON_COPYABLE (MatchEngine)
};

// dst[i] += gain * src[i] for i in [0, count); nothing for count <= 0.
void addScaled (float* dst, const float* src, float gain, int count) noexcept;
