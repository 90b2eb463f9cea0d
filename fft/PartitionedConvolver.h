#pragma once

#include "fft/Buffer.h"
#include "fft/RealFFT.h"
#include "fft/SplitBins.h"

#include <memory>
#include <vector>

namespace convolution
{

// Uniformly partitioned FFT convolution with overlap-add and no latency: output sample t
// already contains input[t] * ir[0]. The stream may come in calls of any length; the
// cutting changes nothing but rounding.
//
// All work on the IR happens in init; process runs in the memory init allocated and never
// allocates or blocks. One thread at a time.
class PartitionedConvolver
{
public:
    PartitionedConvolver();
    virtual ~PartitionedConvolver();

    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    // Forgets the previous IR and stream, then prepares for ir (read only here). The block
    // size is rounded up to a power of two. Trailing samples below 1e-6 in magnitude are
    // dropped; an IR with nothing left gives silence. Returns false only for blockSize 0.
    // historyLength samples of past input are kept beyond what the IR needs, so that a
    // convolver with a longer IR can later continue this one's stream.
    bool init (size_t requestedBlockSize, const float* ir, size_t irLen, size_t historyLength = 0);

    // Convolves the next len samples of the stream; output may be the same array as input.
    // Writes zeros while no IR is held.
    void process (const float* input, float* output, size_t len);

    // Takes over previous's stream (same block size): from here on the output is the
    // convolution of the whole stream with this convolver's IR, as far back as both keep
    // history; older input counts as zero. previous is left as it was and may go on with
    // the same stream. Starts a fresh stream if either is empty or the block sizes differ.
    // Allocates nothing.
    void continueFrom (const PartitionedConvolver& previous) noexcept;

    // Forgets the input history, as a new init would, but keeps the IR. Allocates nothing.
    void restartStream() noexcept;

    // Back to the silent state of a new convolver.
    void reset();

private:
    void multiplyOlderBlocks() noexcept;
    void multiplyAddBlocks (SplitBins& sum, size_t firstPartition, size_t extraAge) const noexcept;
    void finishBlock() noexcept;

    size_t blockSize = 0;      // B, a power of two; 0 when empty
    size_t segmentSize = 0;    // 2B, the transform size
    size_t segmentCount = 0;   // IR partitions; 0 when empty
    size_t complexSize = 0;    // B + 1 bins
    size_t ringSize = 0;       // input blocks kept: the partitions plus one, or more for extra history
    std::vector<std::unique_ptr<SplitBins>> inputSegments;   // ring of recent input blocks' spectra
    std::vector<std::unique_ptr<SplitBins>> irSegments;      // IR partition k at index k
    Buffer<float> fftBuffer;   // 2B time-domain scratch of both transforms
    realfft::RealFFT realFft;
    SplitBins preMultiplied;   // older blocks times their partitions, formed once per block
    SplitBins conv;            // spectrum of the current output
    Buffer<float> overlap;     // earlier blocks' results that fall into the current block
    size_t current = 0;        // ring slot of the block being filled; the ring runs downwards
    Buffer<float> inputBuffer; // the current block so far, zeros after it
    size_t inputBufferFill = 0;
};

} // namespace convolution
