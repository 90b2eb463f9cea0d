#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace benchsignals
{

inline std::vector<float> noise (size_t length, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> signal (length);

    for (auto& v : signal)
        v = dist (rng);

    return signal;
}

// Noise under an exponential decay, like a designed filter, ending well above the
// convolver's trim threshold so that every tap is used.
inline std::vector<float> decayingIr (size_t length)
{
    auto ir = noise (length, 99, 0.5f);

    for (size_t i = 0; i < length; ++i)
        ir[i] *= std::exp (-3.0f * static_cast<float> (i) / static_cast<float> (length));

    ir.back() = 0.01f;
    return ir;
}

} // namespace benchsignals
