#include "fft/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>

namespace convolution
{

PartitionedConvolver::PartitionedConvolver() = default;

PartitionedConvolver::~PartitionedConvolver()
{
    reset();
}

bool PartitionedConvolver::init (size_t requestedBlockSize, const float* ir, size_t irLen)
{
    reset();

    if (requestedBlockSize == 0)
        return false;

    // Strict single-precision compare: a NaN at the end stops the trim and stays.
    constexpr float trimThreshold = 1e-6f;

    while (irLen > 0 && std::fabs (ir[irLen - 1]) < trimThreshold)
        --irLen;

    if (irLen == 0)
        return true;

    size_t b = 1;

    while (b < requestedBlockSize)
        b <<= 1;

    blockSize = b;
    segmentSize = 2 * b;
    complexSize = realfft::RealFFT::complexSize (segmentSize);
    const auto partitions = (irLen + b - 1) / b;

    realFft.init (segmentSize);
    fftBuffer.resize (segmentSize);

    inputSegments.reserve (partitions);
    irSegments.reserve (partitions);

    for (size_t k = 0; k < partitions; ++k)
        inputSegments.push_back (std::make_unique<SplitBins> (complexSize));

    float* scratch = fftBuffer.data();

    for (size_t k = 0; k < partitions; ++k)
    {
        const auto n = std::min (b, irLen - k * b);
        std::copy_n (ir + k * b, n, scratch);
        std::fill (scratch + n, scratch + segmentSize, 0.0f);

        auto segment = std::make_unique<SplitBins> (complexSize);
        realFft.fft (scratch, segment->re(), segment->im());
        irSegments.push_back (std::move (segment));
    }

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    overlap.resize (b);
    inputBuffer.resize (b);
    inputBufferFill = 0;
    current = 0;

    // Set last: should an allocation above fail, the convolver stays silent.
    segmentCount = partitions;
    return true;
}

void PartitionedConvolver::process (const float* input, float* output, size_t len)
{
    if (segmentCount == 0)
    {
        std::fill_n (output, len, 0.0f);
        return;
    }

    float* scratch = fftBuffer.data();
    size_t processed = 0;

    while (processed < len)
    {
        const auto pos = inputBufferFill;
        const auto n = std::min (len - processed, blockSize - pos);

        // The chunk is taken in before the same positions of output are written, which
        // makes in-place calls safe.
        std::copy_n (input + processed, n, inputBuffer.data() + pos);

        // The current block's spectrum, from the samples received so far.
        std::copy_n (inputBuffer.data(), blockSize, scratch);
        std::fill (scratch + blockSize, scratch + segmentSize, 0.0f);
        SplitBins& currentSegment = *inputSegments[current];
        realFft.fft (scratch, currentSegment.re(), currentSegment.im());

        if (pos == 0)
            multiplyOlderBlocks();

        conv.copyFrom (preMultiplied);
        complexMultiplyAdd (conv, currentSegment, *irSegments[0]);
        realFft.ifft (scratch, conv.re(), conv.im());

        sumBuffers (output + processed, scratch + pos, overlap.data() + pos, n);

        inputBufferFill += n;

        if (inputBufferFill == blockSize)
            finishBlock();

        processed += n;
    }
}

// The terms of completed blocks stay the same for a whole block, so they are summed once,
// at its first chunk.
void PartitionedConvolver::multiplyOlderBlocks()
{
    preMultiplied.resize (complexSize);   // same size: zeroes it

    auto slot = current;

    for (size_t i = 1; i < segmentCount; ++i)
    {
        slot = (slot + 1 == segmentCount) ? 0 : slot + 1;   // the block i blocks before the current one
        complexMultiplyAdd (preMultiplied, *irSegments[i], *inputSegments[slot]);
    }
}

void PartitionedConvolver::finishBlock()
{
    inputBuffer.resize (blockSize);   // same size: zeroes it
    inputBufferFill = 0;
    std::copy_n (fftBuffer.data() + blockSize, blockSize, overlap.data());

    // The slot that becomes current holds the oldest block, which no longer contributes.
    current = (current == 0) ? segmentCount - 1 : current - 1;
}

void PartitionedConvolver::reset()
{
    std::vector<std::unique_ptr<SplitBins>>().swap (inputSegments);
    std::vector<std::unique_ptr<SplitBins>>().swap (irSegments);
    blockSize = 0;
    segmentSize = 0;
    segmentCount = 0;
    complexSize = 0;
    fftBuffer.clear();
    realFft.init (0);
    preMultiplied.clear();
    conv.clear();
    overlap.clear();
    current = 0;
    inputBuffer.clear();
    inputBufferFill = 0;
}

} // namespace convolution
