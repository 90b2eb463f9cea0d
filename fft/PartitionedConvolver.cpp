#include "fft/PartitionedConvolver.h"

namespace convolution
{

bool PartitionedConvolver::init (size_t blockSize, const float*, size_t) { return blockSize != 0; }

void PartitionedConvolver::process (const float* input, float* output, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        output[i] = input[i];
}

void PartitionedConvolver::reset() {}

} // namespace convolution
