#pragma once

#include <array>

// The worker's analysis window over 8192 points, 0.54 − 0.46·cos(2πi/8191) + 0.08·cos(4πi/8191):
// 0.16 at both ends, 1.08 in the middle. Built once, on first use, from any thread.
const std::array<float, 8192>& analysisWindow();
