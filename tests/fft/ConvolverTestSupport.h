#pragma once

#include "fft/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Feeding a convolver in calls of chosen lengths and judging its output against direct convolution.
namespace convolvertest
{

enum class Chunking { oneCall, singleSamples, randomLengths };

inline const char* nameOf (Chunking chunking)
{
    switch (chunking)
    {
        case Chunking::oneCall:       return "one call";
        case Chunking::singleSamples: return "1-sample calls";
        case Chunking::randomLengths: return "random lengths";
    }

    return "?";
}

// Call lengths adding up to total; random lengths run from 0 to a little over two blocks.
inline std::vector<size_t> chunkLengths (Chunking chunking, size_t total, size_t blockSize, uint32_t seed)
{
    if (chunking == Chunking::oneCall)
        return { total };

    if (chunking == Chunking::singleSamples)
        return std::vector<size_t> (total, 1);

    std::mt19937 rng (seed);
    std::uniform_int_distribution<size_t> length (0, 2 * blockSize + 3);
    std::vector<size_t> lengths;

    for (size_t done = 0; done < total;)
    {
        const auto n = std::min (length (rng), total - done);
        lengths.push_back (n);
        done += n;
    }

    return lengths;
}

inline std::vector<float> run (convolution::PartitionedConvolver& convolver, const std::vector<float>& input,
                               const std::vector<size_t>& lengths, bool inPlace)
{
    std::vector<float> output (input.size(), -99.0f);

    if (inPlace)
        output = input;

    size_t position = 0;

    for (const auto n : lengths)
    {
        const float* source = (inPlace ? output.data() : input.data()) + position;
        convolver.process (source, output.data() + position, n);
        position += n;
    }

    return output;
}

// Float rounding of the spectra and of the sum over partitions, relative to the output's size:
// the sum's rounding grows about with the square root of the partition count.
inline double toleranceFor (const std::vector<double>& expected, size_t count, size_t partitions)
{
    double peak = 0.0;

    for (size_t t = 0; t < count; ++t)
        peak = std::max (peak, std::abs (expected[t]));

    return peak / 16777216.0 * (16.0 + 4.0 * std::sqrt (static_cast<double> (partitions)));
}

inline void expectNear (const std::vector<float>& actual, const std::vector<double>& expected, double tolerance,
                        size_t from = 0)
{
    for (size_t t = from; t < actual.size(); ++t)
        ASSERT_NEAR (actual[t], expected[t], tolerance) << "sample " << t;
}

inline size_t partitionsFor (size_t blockSize, size_t irLen)
{
    size_t b = 1;

    while (b < blockSize)
        b *= 2;

    return (irLen + b - 1) / b;
}

} // namespace convolvertest
