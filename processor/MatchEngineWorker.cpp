// Worker thread: analysis of published windows and the redesign of curve, IR and convolvers.
#include "processor/MatchEngine.h"

#include "processor/AnalysisWindow.h"
#include "processor/TransformOperations.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float magnitudeScale = 1.0f / 4096.0f;
    constexpr float gateFloorDb = -90.0f;
    constexpr float gateRangeDb = 20.0f;
    constexpr float trackerFloorDb = -70.0f;

    // A bare 10 ms sleep loop alone costs a few tenths of a percent of a core; after a
    // while with nothing to do the worker wakes less often, and picks up the first change
    // after that pause a little later.
    constexpr int tickMilliseconds = 10;
    constexpr int restingTickMilliseconds = 50;
    constexpr int idleTicksBeforeResting = 20;

    // Adds one window's spectrum to a capture if its level gate lets it through, and
    // moves that gate's level tracker. True when it was added.
    bool accumulateIfGated (MagnitudeAccumulator& accumulator, float& trackerDb, float levelDb, const float* magnitudes)
    {
        if (! (levelDb > gateFloorDb && levelDb >= trackerDb - gateRangeDb))
            return false;

        addScaled (accumulator.magnitudes.data(), magnitudes, 1.0f, MatchEngine::spectrumSize);

        trackerDb = levelDb > trackerDb ? trackerDb * 0.8f + levelDb * 0.2f
                                        : levelDb * 0.01f + trackerDb * 0.99f;

        if (trackerDb < trackerFloorDb)
            trackerDb = trackerFloorDb;

        ++accumulator.blocksProcessed;
        return true;
    }
}

void MatchEngine::workerLoop()
{
    auto idleTicks = 0;

    // relaxed: the destructor joins the thread, which orders everything after it.
    while (! stopWorker.load (std::memory_order_relaxed))
    {
        wakeWorker.wait (idleTicks >= idleTicksBeforeResting ? restingTickMilliseconds : tickMilliseconds);

        if (stopWorker.load (std::memory_order_relaxed))
            break;

        // relaxed: a capture that starts while resting is noticed one tick later at most,
        // long before its first window is complete.
        const auto capturing = recordTarget.load (std::memory_order_relaxed)
                            || recordSource.load (std::memory_order_relaxed)
                            || liveFft.load (std::memory_order_relaxed);

        idleTicks = runWorkerTick() || capturing ? 0 : idleTicks + 1;
    }
}

bool MatchEngine::runWorkerTick()
{
    auto busy = false;

    if (filter.hasReturnedPair())
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        filter.releaseReturnedPair();
        busy = true;
    }

    if (analysisBlock.hasFresh())
    {
        runAnalysisStep();
        busy = true;
    }

    if (redesignDue())
    {
        runRedesignStep();
        busy = true;
    }

    return busy;
}

bool MatchEngine::redesignDue() const noexcept
{
    // relaxed: the step itself takes the request with acquire and reads the spectra under
    // stateLock; a change missed here is seen at the next tick.
    return redesignPending.load (std::memory_order_relaxed)
        || (lastDesignFailed.load (std::memory_order_relaxed)
            && spectraGeneration.load (std::memory_order_relaxed) != designedSpectraGeneration.load (std::memory_order_relaxed));
}

void MatchEngine::runAnalysisStep()
{
    const std::lock_guard<std::mutex> lock (stateLock);

    if (! analysisBlock.takeNewest())
        return;

    // acquire: restartAnalysisWindow fences before the flags are stored, so flags that
    // belong to a new capture come with its generation, and its window's tag differs.
    const auto recordingTarget = recordTarget.load (std::memory_order_acquire);
    const auto recordingSource = recordSource.load (std::memory_order_acquire);
    const auto listing = liveFft.load (std::memory_order_acquire);

    const auto& block = analysisBlock.front();

    if (block.generation != windowGeneration.load (std::memory_order_relaxed))
        return;     // published before a restart: it belongs to no capture that runs now

    // The published samples stay unwindowed; the window goes on a copy.
    const auto& window = analysisWindow();
    std::vector<float> windowed (block.samples.begin(), block.samples.end());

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

    auto accumulated = false;

    if (recordingTarget)
        accumulated = accumulateIfGated (target, targetLevelDb, levelDb, magnitudes.data());

    if (recordingSource)
        accumulated = accumulateIfGated (source, sourceLevelDb, levelDb, magnitudes.data()) || accumulated;

    if (accumulated)
        noteSpectraChanged();

    if (listing)
    {
        liveSpectra.push_back (std::move (magnitudes));

        if (liveSpectra.size() > (size_t) maxLiveSpectra)
            liveSpectra.erase (liveSpectra.begin());
    }

    // relaxed: readers only compare the counter for a change, then take stateLock.
    if (accumulated || listing)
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
    designedSpectraGeneration.store (spectraGeneration.load (std::memory_order_relaxed), std::memory_order_relaxed);

    updateMatchCurve();
    impulseResponse = designImpulseResponse();
    const auto failed = impulseResponse.empty();
    lastDesignFailed.store (failed, std::memory_order_relaxed);

    // Without a design (no TARGET yet) both channels pass the audio unchanged; that pair
    // is built once, not again at every failed design.
    static constexpr float unitImpulse[] = { 1.0f };

    if (! failed)
        installConvolvers (impulseResponse.data(), impulseResponse.size());
    else if (! fallbackInstalled)
        installConvolvers (unitImpulse, 1);

    fallbackInstalled = failed;

    if (takeDrawnChange())
    {
        updateCounter.fetch_add (1, std::memory_order_relaxed);
        onUpdate();
    }
}

void MatchEngine::installConvolvers (const float* ir, size_t irSize)
{
    // Each keeps the input history of the longest IR, so that any pair can take over the
    // stream of the one before it exactly.
    const auto makeConvolver = [&]
    {
        auto convolver = std::make_shared<convolution::PartitionedConvolver>();
        convolver->init ((size_t) convolverBlockSize, ir, irSize, (size_t) longestImpulseResponse);   // 64 is always accepted
        return convolver;
    };

    installed = { makeConvolver(), makeConvolver() };
    filter.publish (installed);
}

// Compared bit for bit, so that NaN bins of a curve without a TARGET count as unchanged.
bool MatchEngine::takeDrawnChange()
{
    const auto differs = [] (const auto& a, const auto& b)
    {
        return a.size() != b.size() || (a.size() > 0 && std::memcmp (a.data(), b.data(), a.size() * sizeof (a[0])) != 0);
    };

    // relaxed: single values for the drawing, read under the lock that orders the rest.
    Drawn now { spectraGeneration.load (std::memory_order_relaxed),
                gainTarget.load (std::memory_order_relaxed), gainSource.load (std::memory_order_relaxed),
                sampleRate.load (std::memory_order_relaxed),
                matchCurve, impulseResponse, irPeak.load (std::memory_order_relaxed) };

    const auto changed = now.spectraGeneration != announced.spectraGeneration
                      || now.gainTarget != announced.gainTarget || now.gainSource != announced.gainSource
                      || now.sampleRate != announced.sampleRate || differs (now.curve, announced.curve)
                      || differs (now.impulseResponse, announced.impulseResponse) || now.irPeak != announced.irPeak;

    if (changed)
        announced = std::move (now);

    return changed;
}
