// Worker thread (placeholder: ticks, honours stopWorker, takes redesign requests).
#include "processor/MatchEngine.h"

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
