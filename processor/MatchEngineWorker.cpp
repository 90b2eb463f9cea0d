// Worker thread: analysis of published windows and the redesign of curve, IR and convolvers.
#include "processor/MatchEngine.h"

#include "processor/AnalysisWindow.h"
#include "processor/TransformOperations.h"

#include <cmath>

namespace
{
    constexpr float magnitudeScale = 1.0f / 4096.0f;
    constexpr float gateFloorDb = -90.0f;
    constexpr float gateRangeDb = 20.0f;
    constexpr float trackerFloorDb = -70.0f;

    // Adds one window's spectrum to a capture if its level gate lets it through, and
    // moves that gate's level tracker.
    void accumulateIfGated (MagnitudeAccumulator& accumulator, float& trackerDb, float levelDb, const float* magnitudes)
    {
        if (! (levelDb > gateFloorDb && levelDb >= trackerDb - gateRangeDb))
            return;

        addScaled (accumulator.magnitudes.data(), magnitudes, 1.0f, MatchEngine::spectrumSize);

        trackerDb = levelDb > trackerDb ? trackerDb * 0.8f + levelDb * 0.2f
                                        : levelDb * 0.01f + trackerDb * 0.99f;

        if (trackerDb < trackerFloorDb)
            trackerDb = trackerFloorDb;

        ++accumulator.blocksProcessed;
    }
}

void MatchEngine::workerLoop()
{
    // relaxed: the destructor joins the thread, which orders everything after it.
    while (! stopWorker.load (std::memory_order_relaxed))
    {
        juce::Thread::sleep (10);

        if (analysisBlock.hasFresh())
            runAnalysisStep();

        if (redesignPending.load (std::memory_order_relaxed))
            runRedesignStep();
    }
}

void MatchEngine::runAnalysisStep()
{
    const std::lock_guard<std::mutex> lock (stateLock);

    if (! analysisBlock.takeNewest())
        return;

    // The published samples stay unwindowed; the window goes on a copy.
    const auto& block = analysisBlock.front();
    const auto& window = analysisWindow();
    std::vector<float> windowed (block.begin(), block.end());

    for (size_t i = 0; i < windowed.size(); ++i)
        windowed[i] *= window[i];

    auto magnitudes = toMagnitudes (fftForward (toComplex (std::move (windowed))));

    if (magnitudes.size() != (size_t) spectrumSize)
    {
        jassertfalse;   // an 8192-point transform always exists
        return;
    }

    for (auto& magnitude : magnitudes)
        magnitude *= magnitudeScale;

    const auto levelDb = 20.0f * std::log10 (std::sqrt (inputPower.load (std::memory_order_relaxed)));

    const auto recordingTarget = recordTarget.load (std::memory_order_relaxed);
    const auto recordingSource = recordSource.load (std::memory_order_relaxed);

    if (recordingTarget)
        accumulateIfGated (target, targetLevelDb, levelDb, magnitudes.data());

    if (recordingSource)
        accumulateIfGated (source, sourceLevelDb, levelDb, magnitudes.data());

    if (liveFft.load (std::memory_order_relaxed))
    {
        liveSpectra.push_back (std::move (magnitudes));

        if (liveSpectra.size() > (size_t) maxLiveSpectra)
            liveSpectra.erase (liveSpectra.begin());
    }

    // relaxed: readers only compare the counter for a change, then take stateLock.
    updateCounter.fetch_add (1, std::memory_order_relaxed);

    // release: the redesign that takes this request sees the sums added above.
    if (recordingTarget || recordingSource)
        redesignPending.store (true, std::memory_order_release);
}

void MatchEngine::runRedesignStep()
{
    const std::lock_guard<std::mutex> lock (stateLock);

    // acquire: the working values stored before the request are visible from here on.
    redesignPending.exchange (false, std::memory_order_acquire);

    updateMatchCurve();
    impulseResponse = designImpulseResponse();

    // Without a design (no TARGET yet) both channels pass the audio unchanged.
    static constexpr float unitImpulse[] = { 1.0f };
    const auto* const ir = impulseResponse.empty() ? unitImpulse : impulseResponse.data();
    const auto irSize = impulseResponse.empty() ? (size_t) 1 : impulseResponse.size();

    const auto makeConvolver = [&]
    {
        auto convolver = std::make_shared<convolution::PartitionedConvolver>();
        convolver->init ((size_t) convolverBlockSize, ir, irSize);   // a block size of 64 is always accepted
        return convolver;
    };

    installedLeft = makeConvolver();
    installedRight = makeConvolver();

    // Overwriting the back slots releases, here on the worker, whatever pair they held.
    convolverLeft.back() = installedLeft;
    convolverLeft.publish();
    convolverRight.back() = installedRight;
    convolverRight.publish();

    updateCounter.fetch_add (1, std::memory_order_relaxed);
    onUpdate();
}
