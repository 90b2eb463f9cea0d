/*
 * Checks that PartitionedConvolver's output equals direct convolution with its IR across block
 * sizes, IR lengths and ways of cutting the input into calls, both in place and into a separate
 * array. Other tests cover the trim that init applies to the IR's small tail, silence from a
 * convolver that is empty or was rejected, re-initialisation with a new IR, zero-length calls, and
 * processing, reset and destruction without allocation. Results go through the shared run and
 * tolerance helpers in convolvertest.
 */
#include "AllocationCounter.h"
#include "ConvolverTestSupport.h"
#include "TestSignals.h"

#include "fft/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using convolution::PartitionedConvolver;
using namespace convolvertest;

TEST (PartitionedConvolver, MatchesDirectConvolutionHoweverTheStreamIsCut)
{
    // 65 is not a power of two; partitionsFor rounds it up to 128.
    const size_t blockSizes[] = { 1, 2, 64, 65, 1024 };
    // Lengths one below, at and one above a block of 64 and of 8192 test the edges of the last
    // partition.
    const size_t irLengths[] = { 1, 63, 64, 65, 8192, 8193 };
    const size_t largestBlock = 1024;

    for (const auto irLen : irLengths)
    {
        const auto ir = testsignals::noise (irLen, static_cast<uint32_t> (irLen));
        // Long enough for the longest stream any block size needs: irLen + 3 * 1024 + 50.
        const auto input = testsignals::noise (irLen + 3 * largestBlock + 50, static_cast<uint32_t> (irLen + 1));
        // Computed once per IR and shared by all block sizes; expectNear only compares as many
        // samples as the output has.
        const auto expected = testsignals::directConvolution (ir, input);

        for (const auto blockSize : blockSizes)
        {
            // Long enough for every partition and a few blocks past the IR. With 1- and 2-sample
            // blocks every sample multiplies the whole IR and every call is cut into such
            // chunks anyway, so long IRs get one short stream there; the larger blocks cover
            // the last partitions.
            const bool smallBlocksLongIr = blockSize <= 2 && irLen > 1000;
            // Example: block size 64 with an IR of 8193 gives 8193 + 192 + 50 = 8435 samples.
            const auto streamLength = smallBlocksLongIr ? size_t { 256 } : irLen + 3 * blockSize + 50;
            // Example: block size 65 rounds up to 128, so an IR of 8193 needs (8193 + 127) / 128 =
            // 65 partitions.
            const auto partitions = partitionsFor (blockSize, irLen);
            // Only the first streamLength expected samples set the peak, since only those are
            // compared.
            const auto tolerance = toleranceFor (expected, streamLength, partitions);

            for (const auto chunking : { Chunking::oneCall, Chunking::singleSamples, Chunking::randomLengths })
            {
                if (smallBlocksLongIr && chunking != Chunking::oneCall)
                    continue;

                // Each 1-sample call costs a full transform pair: they run over one block boundary.
                const auto length = chunking == Chunking::singleSamples ? std::min (streamLength, blockSize + 150)
                                                                        : streamLength;
                const std::vector<float> x (input.begin(), input.begin() + static_cast<std::ptrdiff_t> (length));
                // The seed depends on both sizes, so each combination gets its own call pattern.
                const auto lengths = chunkLengths (chunking, length, blockSize, static_cast<uint32_t> (blockSize + irLen));

                SCOPED_TRACE ("block size " + std::to_string (blockSize) + ", IR length " + std::to_string (irLen)
                              + ", " + nameOf (chunking));

                PartitionedConvolver convolver;
                // init reports success for every valid block size and IR here.
                ASSERT_TRUE (convolver.init (blockSize, ir.data(), ir.size()));
                const auto output = run (convolver, x, lengths, false);
                expectNear (output, expected, tolerance);

                if (chunking == Chunking::randomLengths)
                {
                    // In place, with the same calls: the same arithmetic, so the same result.
                    PartitionedConvolver inPlace;
                    inPlace.init (blockSize, ir.data(), ir.size());
                    // Run with the same call lengths, so in-place processing must give the same
                    // floats exactly, not just within tolerance.
                    EXPECT_EQ (run (inPlace, x, lengths, true), output) << "in place";
                }
            }
        }
    }
}

struct ResponseCase
{
    const char* name;
    size_t blockSize;
    std::vector<float> ir;
    // Leading samples and samples inside the IR are never trimmed, however small; only the tail
    // is.
    std::vector<float> kept;   // what the trim must leave
};

TEST (PartitionedConvolver, ImpulseResponseIsTheTrimmedIr)
{
    const float threshold = 1e-6f;
    // The nearest float below the threshold, to pin the comparison at the exact edge.
    const float belowThreshold = std::nextafter (threshold, 0.0f);
    const float nan = std::nanf ("");

    // Block size 1 keeps every product exact for an impulse, so even a 5e-7 tail would show.
    const ResponseCase cases[] = {
        { "unit IR passes the signal through", 64, { 1.0f }, { 1.0f } },
        { "delay by two samples", 64, { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f } },
        { "small tail trimmed to one sample", 1, { 1.0f, 5e-7f, 5e-7f }, { 1.0f } },
        { "small first sample kept", 1, { 5e-7f, 1.0f }, { 5e-7f, 1.0f } },
        { "the threshold itself is kept", 1, { 1.0f, threshold }, { 1.0f, threshold } },
        { "just below the threshold is trimmed", 1, { 1.0f, belowThreshold }, { 1.0f } },
        { "negative small tail trimmed", 1, { 0.5f, -9e-7f, 0.0f }, { 0.5f } },
        { "small and zero samples inside kept", 1, { 1.0f, 2e-7f, 0.0f, 0.25f, 0.0f, 0.0f }, { 1.0f, 2e-7f, 0.0f, 0.25f } },
        { "block size 65 rounds up", 65, { 0.5f, -0.25f, 0.125f }, { 0.5f, -0.25f, 0.125f } },
        { "a NaN at the end stops the trim", 1, { 1.0f, 1e-7f, nan, 1e-7f }, { 1.0f, 1e-7f, nan } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.init (c.blockSize, c.ir.data(), c.ir.size()));

        // An impulse, a pause, then noise.
        auto input = testsignals::noise (300, 17);
        // Input is an impulse, silence up to sample 149, then noise, so the first 150 output
        // samples are the kept IR followed by zeros.
        std::fill (input.begin(), input.begin() + 150, 0.0f);
        input[0] = 1.0f;

        // The calls add up to 300 and include a zero-length call.
        const auto output = run (convolver, input, { 7, 0, 200, 93 }, false);

        // The last kept value is NaN only in the NaN case; any output check there would fail, so
        // that case checks only that NaN spreads.
        if (std::isnan (c.kept.back()))
        {
            // A NaN kept in the IR reaches every output sample through the transforms.
            EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float v) { return std::isnan (v); }));
            continue;
        }

        // Exact with 1-sample blocks; larger blocks also transform the noise that follows.
        const double impulseTolerance = c.blockSize == 1 ? 1e-9 : 1e-6;

        for (size_t t = 0; t < 150; ++t)
        {
            // A tail that should have been trimmed would show up as a nonzero value past the kept
            // samples.
            const float expected = t < c.kept.size() ? c.kept[t] : 0.0f;
            ASSERT_NEAR (output[t], expected, impulseTolerance) << "sample " << t;
        }

        const auto expected = testsignals::directConvolution (c.kept, input);
        // The whole output, noise included, is checked against the kept IR; the partition count 3
        // only sizes the tolerance.
        expectNear (output, expected, toleranceFor (expected, expected.size(), 3));
    }
}

struct EmptyCase
{
    const char* name;
    std::function<void (PartitionedConvolver&)> setUp;
};

TEST (PartitionedConvolver, EmptyConvolverWritesSilence)
{
    const auto ir = testsignals::noise (500, 3);
    // The largest magnitude, 9e-7, is still below the 1e-6 threshold, so the trim leaves no IR.
    const std::vector<float> tinyIr { 9e-7f, -5e-7f, 0.0f, 1e-9f };
    const auto feed = [] (PartitionedConvolver& c)
    {
        auto x = testsignals::noise (100, 4);
        c.process (x.data(), x.data(), x.size());
    };

    // A block size of 0 makes init return false and leaves the convolver silent even after a valid
    // IR. An IR of length 0, or one below the threshold, is accepted but produces silence.
    const EmptyCase cases[] = {
        { "never initialised", [] (PartitionedConvolver&) {} },
        { "reset after an IR", [&] (PartitionedConvolver& c) { c.init (64, ir.data(), ir.size()); feed (c); c.reset(); } },
        { "block size 0", [&] (PartitionedConvolver& c) { EXPECT_FALSE (c.init (0, ir.data(), ir.size())); } },
        { "block size 0 after an IR",
          [&] (PartitionedConvolver& c) { c.init (64, ir.data(), ir.size()); feed (c); EXPECT_FALSE (c.init (0, ir.data(), ir.size())); } },
        { "IR of length 0", [&] (PartitionedConvolver& c) { EXPECT_TRUE (c.init (64, ir.data(), 0)); } },
        { "IR below the threshold", [&] (PartitionedConvolver& c) { EXPECT_TRUE (c.init (64, tinyIr.data(), tinyIr.size())); } },
        { "IR below the threshold after an IR",
          [&] (PartitionedConvolver& c) { c.init (1, ir.data(), ir.size()); feed (c); EXPECT_TRUE (c.init (64, tinyIr.data(), tinyIr.size())); } },
    };

    for (const auto& c : cases)
    {
        // In place, run copies the input into the output first, so silence proves the convolver
        // overwrote every sample. With separate arrays, the -99 fill would show any sample left
        // unwritten.
        for (const bool inPlace : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (inPlace ? ", in place" : ", separate arrays"));
            PartitionedConvolver convolver;
            c.setUp (convolver);

            const auto input = testsignals::noise (300, 5);
            // The calls add up to 300 and include a 1-sample call and a zero-length call.
            const auto output = run (convolver, input, { 1, 0, 130, 169 }, inPlace);
            EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float v) { return v == 0.0f; }));
        }
    }
}

struct ReinitCase
{
    size_t firstBlockSize, firstIrLen, secondBlockSize, secondIrLen;
};

TEST (PartitionedConvolver, NewIrLeavesNoTraceOfTheOldOne)
{
    // The cases shrink the IR from 8193 to 3, change the block size in both directions, and repeat
    // an identical setup.
    const ReinitCase cases[] = {
        { 64, 8193, 64, 3 },
        { 64, 300, 1, 5 },
        { 1, 20, 128, 300 },
        { 65, 1000, 65, 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from block " + std::to_string (c.firstBlockSize) + " / IR " + std::to_string (c.firstIrLen)
                      + " to block " + std::to_string (c.secondBlockSize) + " / IR " + std::to_string (c.secondIrLen));

        PartitionedConvolver convolver;
        const auto oldIr = testsignals::noise (c.firstIrLen, 21);
        convolver.init (c.firstBlockSize, oldIr.data(), oldIr.size());

        // Full history and a partly filled block when the new IR comes.
        const auto oldStream = testsignals::noise (c.firstIrLen + 137, 22);
        // One call longer than the old IR, so the history is full and a block is partly filled
        // when init comes again.
        run (convolver, oldStream, { oldStream.size() }, false);

        const auto newIr = testsignals::noise (c.secondIrLen, 23);
        // Re-initialised on the same object, with no reset in between.
        ASSERT_TRUE (convolver.init (c.secondBlockSize, newIr.data(), newIr.size()));

        const auto input = testsignals::noise (c.secondIrLen + 3 * c.secondBlockSize + 11, 24);
        const auto output = run (convolver, input, chunkLengths (Chunking::randomLengths, input.size(), c.secondBlockSize, 25), false);
        const auto expected = testsignals::directConvolution (newIr, input);

        // The very first output sample must hold only the new IR's first tap times the new input,
        // with nothing left of the old stream.
        EXPECT_NEAR (output[0], input[0] * newIr[0], 1e-6);
        expectNear (output, expected, toleranceFor (expected, expected.size(), partitionsFor (c.secondBlockSize, c.secondIrLen)));
    }
}

TEST (PartitionedConvolver, ZeroLengthCallsChangeNothing)
{
    const auto ir = testsignals::noise (300, 31);
    const auto input = testsignals::noise (500, 32);

    PartitionedConvolver plain, interrupted;
    plain.init (64, ir.data(), ir.size());
    interrupted.init (64, ir.data(), ir.size());

    const auto expected = run (plain, input, { 10, 100, 390 }, false);
    // The same nonzero lengths in the same order, so zero-length calls anywhere must leave the
    // result bit for bit unchanged.
    const auto output = run (interrupted, input, { 0, 10, 0, 0, 100, 0, 390, 0 }, false);
    EXPECT_EQ (output, expected);
}

TEST (PartitionedConvolver, ProcessResetAndDestructionAllocateNothing)
{
    // The last case has an IR of length 0, so the empty convolver's path is counted too.
    const std::pair<size_t, size_t> cases[] = { { 64, 8193 }, { 1, 65 }, { 65, 1000 }, { 64, 0 } };

    for (const auto& [blockSize, irLen] : cases)
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize) + ", IR length " + std::to_string (irLen));
        const auto ir = testsignals::noise (irLen, 41);
        auto input = testsignals::noise (5000, 42);
        std::vector<float> output (input.size());
        // Held in a unique_ptr so that its destruction falls inside the counted region.
        auto convolver = std::make_unique<PartitionedConvolver>();
        convolver->init (blockSize, ir.data(), ir.size());

        const auto before = allocationCount();

        convolver->process (input.data(), output.data(), 1);
        convolver->process (input.data() + 1, output.data() + 1, 0);
        convolver->process (input.data() + 1, output.data() + 1, 37);
        convolver->process (input.data() + 38, output.data() + 38, 4000);
        // An in-place call over all 5000 samples, longer than any call before it.
        convolver->process (input.data(), input.data(), input.size());
        // This calls the convolver's own reset.
        convolver->reset();
        convolver->process (input.data(), output.data(), 64);
        // This is unique_ptr's reset, which destroys the convolver before the count is compared.
        convolver.reset();

        EXPECT_EQ (allocationCount(), before);
    }
}

} // namespace
