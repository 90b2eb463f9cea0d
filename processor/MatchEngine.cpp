#include "processor/MatchEngine.h"

#include "processor/ParameterTable.h"

#include <cmath>

MatchEngine::MatchEngine (Worker mode)
{
    reapplyParameters();
    restartAnalysisWindow();

    // Last, so that the thread never sees a half-built engine.
    if (mode == Worker::running)
        worker = std::thread ([this] { workerLoop(); });
}

MatchEngine::~MatchEngine()
{
    if (worker.joinable())
    {
        stopWorker.store (true);
        wakeWorker.signal();
        worker.join();
    }
}

void MatchEngine::restartAnalysisWindow() noexcept
{
    windowGeneration.fetch_add (1, std::memory_order_relaxed);
    fifoWritePos.store (0, std::memory_order_relaxed);

    // The worker reads the record and Live flags with acquire before it compares a window's
    // generation: whatever the caller stores after this fence, it sees with the new value.
    std::atomic_thread_fence (std::memory_order_release);
}

void MatchEngine::noteSpectraChanged() noexcept
{
    // relaxed: the lock orders the spectra; the worker's read outside it is only a hint.
    spectraGeneration.fetch_add (1, std::memory_order_relaxed);
}

void MatchEngine::setParameter (int index, double value)
{
    rawParameters[(size_t) index].store ((float) value);
    const auto m = mapParameterValue (value, index);

    // A request is raised only after the value it concerns is stored (release), so
    // the worker, which takes it with acquire, always designs with the new value.
    const auto requestRedesign = [this] { redesignPending.store (true, std::memory_order_release); };

    const auto storeAndRequestIfChanged = [&] (auto& field, auto newValue)
    {
        if (field.exchange (newValue) != newValue)
            requestRedesign();
    };

    switch (index)
    {
        case ParameterIndex::smooth:      smoothing.store ((float) m); requestRedesign(); break;
        case ParameterIndex::lows:        lowsHz.store ((float) m);    requestRedesign(); break;
        case ParameterIndex::highs:       highsHz.store ((float) m);   requestRedesign(); break;
        case ParameterIndex::amount:      amount.store ((float) m);    requestRedesign(); break;
        case ParameterIndex::irLength:    storeAndRequestIfChanged (irLength, (int) m); break;
        case ParameterIndex::sampleRate:  storeAndRequestIfChanged (irSampleRate, (int) m); break;
        case ParameterIndex::outputLevel: storeAndRequestIfChanged (normalise, m > 0.5); break;
        case ParameterIndex::stereoIn:    stereoIn.store (m > 0.5); break;
        case ParameterIndex::gainTarget:  gainTarget.store (std::pow (10.0f, (float) m * 0.05f)); requestRedesign(); break;
        case ParameterIndex::gainSource:  gainSource.store (std::pow (10.0f, (float) m * 0.05f)); requestRedesign(); break;
        case ParameterIndex::audition:    audition.store (m > 0.5); break;
        case ParameterIndex::live:
        {
            // The restart comes first: an analysis that runs after the list is emptied
            // then drops any window from before.
            restartAnalysisWindow();

            {
                const std::lock_guard<std::mutex> lock (stateLock);
                liveSpectra.clear();
            }

            updateCounter.fetch_add (1);
            liveFft.store (m > 0.5);
            break;
        }
        default: jassertfalse; break;
    }
}

void MatchEngine::reapplyParameters()
{
    for (int index = 0; index < numParameters; ++index)
        setParameter (index, (double) rawParameters[(size_t) index].load());
}
