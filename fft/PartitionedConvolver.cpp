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

bool PartitionedConvolver::init (size_t requestedBlockSize, const float* ir, size_t irLen, size_t historyLength)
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

    // One block beyond the partitions: the overlap carried into the current block comes
    // from that many older blocks, and continueFrom rebuilds it from them.
    ringSize = std::max (partitions, (historyLength + b - 1) / b) + 1;

    realFft.init (segmentSize);
    fftBuffer.resize (segmentSize);

    inputSegments.reserve (ringSize);
    irSegments.reserve (partitions);

    for (size_t k = 0; k < ringSize; ++k)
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
void PartitionedConvolver::multiplyOlderBlocks() noexcept
{
    preMultiplied.resize (complexSize);   // same size: zeroes it
    multiplyAddBlocks (preMultiplied, 1, 0);
}

// sum += partition i times the block i + extraAge blocks before the current one, for every
// partition from firstPartition on.
void PartitionedConvolver::multiplyAddBlocks (SplitBins& sum, size_t firstPartition, size_t extraAge) const noexcept
{
    auto slot = (current + firstPartition + extraAge) % ringSize;

    for (size_t i = firstPartition; i < segmentCount; ++i)
    {
        complexMultiplyAdd (sum, *irSegments[i], *inputSegments[slot]);
        slot = (slot + 1 == ringSize) ? 0 : slot + 1;
    }
}

void PartitionedConvolver::finishBlock() noexcept
{
    inputBuffer.resize (blockSize);   // same size: zeroes it
    inputBufferFill = 0;
    std::copy_n (fftBuffer.data() + blockSize, blockSize, overlap.data());

    // The slot that becomes current holds the oldest block, which no longer contributes.
    current = (current == 0) ? ringSize - 1 : current - 1;
}

void PartitionedConvolver::continueFrom (const PartitionedConvolver& previous) noexcept
{
    if (&previous == this)
        return;

    if (segmentCount == 0 || previous.segmentCount == 0 || previous.blockSize != blockSize)
    {
        restartStream();
        return;
    }

    inputBuffer.copyFrom (previous.inputBuffer);
    inputBufferFill = previous.inputBufferFill;

    // The current block at slot 0, then older ones as far as both rings reach.
    const auto shared = std::min (ringSize, previous.ringSize);
    current = 0;

    for (size_t age = 0; age < shared; ++age)
        inputSegments[age]->copyFrom (*previous.inputSegments[(previous.current + age) % previous.ringSize]);

    for (size_t age = shared; age < ringSize; ++age)
        inputSegments[age]->resize (complexSize);   // same size: zeroes it

    // What the completed blocks would have left in this block had this IR run all along:
    // the second half of the previous block's result.
    conv.resize (complexSize);
    multiplyAddBlocks (conv, 0, 1);
    float* scratch = fftBuffer.data();
    realFft.ifft (scratch, conv.re(), conv.im());
    std::copy_n (scratch + blockSize, blockSize, overlap.data());

    // A block already opened does not sum its older blocks again; one not yet opened will.
    if (inputBufferFill > 0)
        multiplyOlderBlocks();
}

void PartitionedConvolver::restartStream() noexcept
{
    if (segmentCount == 0)
        return;

    for (auto& segment : inputSegments)
        segment->resize (complexSize);   // same size: zeroes it

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    overlap.resize (blockSize);
    inputBuffer.resize (blockSize);
    inputBufferFill = 0;
    current = 0;
}

void PartitionedConvolver::reset()
{
    std::vector<std::unique_ptr<SplitBins>>().swap (inputSegments);
    std::vector<std::unique_ptr<SplitBins>>().swap (irSegments);
    blockSize = 0;
    segmentSize = 0;
    segmentCount = 0;
    complexSize = 0;
    ringSize = 0;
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
