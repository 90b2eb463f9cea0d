// Minimum-phase impulse-response design (placeholder until it lands).
#include "processor/MatchEngine.h"
#include "processor/TransformOperations.h"

std::vector<float> MatchEngine::designImpulseResponse() { return {}; }
