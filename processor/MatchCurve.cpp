// Spectra and matching curve (placeholder until it lands).
#include "processor/MatchEngine.h"

void MatchEngine::updateMatchCurve() {}
void MatchEngine::smoothMagnitudes (float, const float*, float*) {}
void MatchEngine::averageLiveFrames (float*) {}
void MatchEngine::copyScaledSource (float*) {}
void MatchEngine::swapTargetAndSource() {}

void addScaled (float* dst, const float* src, float gain, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dst[i] += gain * src[i];
}
