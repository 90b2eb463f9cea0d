// Placeholders until capture, worker, curve and IR design land.
#include "processor/MatchEngine.h"
#include "processor/TransformOperations.h"

void MatchEngine::process (juce::AudioBuffer<float>&) {}

// Wakes every 10 ms until stopWorker is set; each time it takes a pending redesign request with
// acquire and only bumps updateCounter, so readers that compare the counter still see a change.
void MatchEngine::workerLoop()
{
    while (! stopWorker.load())
    {
        juce::Thread::sleep (10);

        if (redesignPending.exchange (false, std::memory_order_acquire))
            updateCounter.fetch_add (1);
    }
}

void MatchEngine::runAnalysisStep() {}
void MatchEngine::runRedesignStep() {}
void MatchEngine::updateMatchCurve() {}
void MatchEngine::smoothMagnitudes (float, const float*, float*) {}
void MatchEngine::averageLiveFrames (float*) {}
void MatchEngine::copyScaledSource (float*) {}
void MatchEngine::swapTargetAndSource() {}
std::vector<float> MatchEngine::designImpulseResponse() { return {}; }

// Adds gain times each of the first count values of src onto dst in place; a count of zero or less
// leaves dst untouched.
void addScaled (float* dst, const float* src, float gain, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dst[i] += gain * src[i];
}
