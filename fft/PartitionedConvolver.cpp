#include "fft/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>

namespace convolution
{

PartitionedConvolver::PartitionedConvolver() : PartitionedConvolver (bestVectorPath()) {}

PartitionedConvolver::PartitionedConvolver (VectorPath requestedPath)
    : path (isAvailable (requestedPath) ? requestedPath : VectorPath::portable),
      kernels (detail::kernelsFor (path)),
      transform (kernels)
{
}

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
    const auto partitions = (irLen + b - 1) / b;

    // One block beyond the partitions: the overlap carried into the current block comes
    // from that many older blocks, and continueFrom rebuilds it from them.
    ringSize = std::max (partitions, (historyLength + b - 1) / b) + 1;

    transform.init (b);
    fftBuffer.resize (segmentSize);
    inputBuffer.resize (segmentSize);
    inputSegments.resize (ringSize, b);
    irSegments.resize (partitions, b);

    float* scratch = fftBuffer.data();

    for (size_t k = 0; k < partitions; ++k)
    {
        const auto n = std::min (b, irLen - k * b);
        std::copy_n (ir + k * b, n, scratch);
        std::fill (scratch + n, scratch + segmentSize, 0.0f);
        transform.forward (scratch, irSegments.re (k), irSegments.im (k));
    }

    preMultiplied.resize (1, b);
    conv.resize (1, b);
    overlap.resize (b);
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
        transform.forward (inputBuffer.data(), inputSegments.re (current), inputSegments.im (current));

        if (pos == 0)
            multiplyOlderBlocks();

        kernels.complexMultiplyAdd (conv.re (0), preMultiplied.re (0), inputSegments.re (current), irSegments.re (0),
                             1, irSegments.stride(), irSegments.bins());
        transform.inverse (scratch, conv.re (0), conv.im (0));

        kernels.sumBuffers (output + processed, scratch + pos, overlap.data() + pos, n);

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
    multiplyBlocks (preMultiplied.re (0), 1, 0);
}

// out = the sum, over the partitions from firstPartition on, of partition i times the block
// i + extraAge blocks before the current one; in at most two runs, as the ring wraps.
void PartitionedConvolver::multiplyBlocks (float* out, size_t firstPartition, size_t extraAge) const noexcept
{
    const float* base = nullptr;
    auto slot = (current + firstPartition + extraAge) % ringSize;

    for (auto i = firstPartition; i < segmentCount;)
    {
        const auto run = std::min (segmentCount - i, ringSize - slot);
        kernels.complexMultiplyAdd (out, base, irSegments.re (i), inputSegments.re (slot), run, irSegments.stride(), irSegments.bins());
        base = out;
        i += run;
        slot = 0;
    }

    if (base == nullptr)
        std::fill_n (out, irSegments.stride(), 0.0f);
}

void PartitionedConvolver::finishBlock() noexcept
{
    std::fill_n (inputBuffer.data(), blockSize, 0.0f);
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
        inputSegments.copy (age, previous.inputSegments, (previous.current + age) % previous.ringSize);

    for (size_t age = shared; age < ringSize; ++age)
        inputSegments.zero (age);

    // What the completed blocks would have left in this block had this IR run all along:
    // the second half of the previous block's result.
    multiplyBlocks (conv.re (0), 0, 1);
    float* scratch = fftBuffer.data();
    transform.inverse (scratch, conv.re (0), conv.im (0));
    std::copy_n (scratch + blockSize, blockSize, overlap.data());

    // A block already opened does not sum its older blocks again; one not yet opened will.
    if (inputBufferFill > 0)
        multiplyOlderBlocks();
}

void PartitionedConvolver::restartStream() noexcept
{
    if (segmentCount == 0)
        return;

    inputSegments.zero();
    preMultiplied.zero();
    conv.zero();
    std::fill_n (overlap.data(), blockSize, 0.0f);
    std::fill_n (inputBuffer.data(), segmentSize, 0.0f);
    inputBufferFill = 0;
    current = 0;
}

void PartitionedConvolver::reset()
{
    inputSegments.clear();
    irSegments.clear();
    blockSize = 0;
    segmentSize = 0;
    segmentCount = 0;
    ringSize = 0;
    fftBuffer.clear();
    transform.clear();
    preMultiplied.clear();
    conv.clear();
    overlap.clear();
    current = 0;
    inputBuffer.clear();
    inputBufferFill = 0;
}

} // namespace convolution
