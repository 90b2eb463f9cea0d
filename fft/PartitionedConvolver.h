#pragma once

#include <cstddef>

namespace convolution
{

// Uniformly partitioned, zero-latency FFT convolution (placeholder interface; the
// implementation lands with the FFT work).
class PartitionedConvolver
{
public:
    PartitionedConvolver() = default;
    virtual ~PartitionedConvolver() = default;

    bool init (size_t blockSize, const float* ir, size_t irLen);
    void process (const float* input, float* output, size_t len);
    void reset();
};

} // namespace convolution
