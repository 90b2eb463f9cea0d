// Audio-thread capture and convolution (placeholder until it lands).
#include "processor/MatchEngine.h"

void MatchEngine::process (juce::AudioBuffer<float>&) {}
