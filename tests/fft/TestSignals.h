#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsignals
{

// Uniform noise in [-1, 1), reproducible by seed.
inline std::vector<float> noise (size_t length, uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> signal (length);

    for (auto& v : signal)
        v = dist (rng);

    return signal;
}

// output[t] = sum_j ir[j] * input[t - j], in double, for t < input.size().
inline std::vector<double> directConvolution (const std::vector<float>& ir, const std::vector<float>& input)
{
    std::vector<double> output (input.size(), 0.0);

    for (size_t t = 0; t < input.size(); ++t)
    {
        double sum = 0.0;
        const auto taps = std::min (ir.size(), t + 1);

        for (size_t j = 0; j < taps; ++j)
            sum += static_cast<double> (ir[j]) * input[t - j];

        output[t] = sum;
    }

    return output;
}

} // namespace testsignals
