/*
 * Tests handing a running stream from one PartitionedConvolver to another with continueFrom, and
 * restarting a stream with restartStream. CutStream feeds one convolver up to a cut in random call
 * lengths, lets the second continue from the first, and feeds it the rest. The joined output is
 * compared with an uninterrupted convolver when the IR stays the same, and with direct convolution
 * of the new IR otherwise, over the input the new convolver can still hear. Further cases cover a
 * previous convolver with nothing to hand over, a convolver continuing from itself, restarts and
 * allocations.
 */
#include "AllocationCounter.h"
#include "ConvolverTestSupport.h"
#include "TestSignals.h"

#include "fft/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using convolution::PartitionedConvolver;
using namespace convolvertest;

// Copies [from, to); the caller must keep from <= to <= x.size().
std::vector<float> slice (const std::vector<float>& x, size_t from, size_t to)
{
    return { x.begin() + static_cast<std::ptrdiff_t> (from), x.begin() + static_cast<std::ptrdiff_t> (to) };
}

// from must be below x.size(), otherwise the mean divides by zero.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;

    for (size_t t = from; t < x.size(); ++t)
        sum += static_cast<double> (x[t]) * x[t];

    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

// A stream cut in two at switchAt: random call lengths before the cut and after it.
struct CutStream
{
    std::vector<float> input;
    // Sample index where the hand-over happens; also the length of the slice given to the previous
    // convolver.
    size_t switchAt;
    // Call lengths on each side of the cut; before sums to switchAt and after to the rest of
    // input.
    std::vector<size_t> before, after;

    // Different seeds for the input and for each half, so the two halves are cut in different
    // patterns. cut must not exceed length.
    CutStream (size_t length, size_t cut, size_t blockSize, uint32_t seed)
        : input (testsignals::noise (length, seed)),
          switchAt (cut),
          before (chunkLengths (Chunking::randomLengths, cut, blockSize, seed + 1)),
          after (chunkLengths (Chunking::randomLengths, length - cut, blockSize, seed + 2))
    {
    }

    // The exact calls handOver makes, so an uninterrupted run sees the same lengths and can be
    // compared bit for bit.
    std::vector<size_t> allCalls() const
    {
        auto calls = before;
        calls.insert (calls.end(), after.begin(), after.end());
        return calls;
    }

    // previous takes the stream up to the cut, next continues it from there; the output
    // is previous's before the cut and next's after it.
    std::vector<float> handOver (PartitionedConvolver& previous, PartitionedConvolver& next) const
    {
        // run returns one sample per input sample, so this part fills indices 0 to switchAt - 1.
        auto output = run (previous, slice (input, 0, switchAt), before, false);
        // Between previous's last call and next's first, as a live hand-over would do it.
        next.continueFrom (previous);
        // next sees only the input from the cut on, so anything earlier it uses must come from
        // continueFrom.
        const auto rest = run (next, slice (input, switchAt, input.size()), after, false);
        output.insert (output.end(), rest.begin(), rest.end());
        return output;
    }
};

struct SameIrCase
{
    const char* name;
    // historyLength goes to init as its fourth argument.
    size_t blockSize, irLen, historyLength, switchAt;
};

TEST (PartitionedConvolverStream, ContinuingWithTheSameIrChangesNothingAudible)
{
    // 64 * 150 = 9600 is a block boundary; + 17 lands mid-block; + 63 lands on the last sample of
    // a block; 40 and 0 cut before the first block fills.
    const SameIrCase cases[] = {
        { "block boundary", 64, 8192, 8192, 64 * 150 },
        { "mid-block", 64, 8192, 8192, 64 * 150 + 17 },
        { "last sample of a block, no extra history", 64, 8192, 0, 64 * 150 + 63 },
        { "before the first block is complete", 64, 8192, 8192, 40 },
        { "before any input", 64, 8192, 8192, 0 },
        { "short IR, long history", 64, 1000, 8192, 3000 + 5 },
        { "block size 1", 1, 40, 0, 101 },
        { "block size 65", 65, 3000, 0, 128 * 30 + 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ir = testsignals::noise (c.irLen, 51);
        // The stream runs long enough for the whole IR tail after the cut to play out plus a few
        // blocks; for the first case, 9600 + 8192 + 256 + 50 = 18098 samples.
        const CutStream stream (c.switchAt + c.irLen + 4 * c.blockSize + 50, c.switchAt, c.blockSize, 52);

        PartitionedConvolver uninterrupted, previous, next;
        uninterrupted.init (c.blockSize, ir.data(), ir.size(), c.historyLength);
        previous.init (c.blockSize, ir.data(), ir.size(), c.historyLength);
        // Only next's init is asserted, because it is the convolver whose output after the cut is
        // checked.
        ASSERT_TRUE (next.init (c.blockSize, ir.data(), ir.size(), c.historyLength));

        const auto expected = run (uninterrupted, stream.input, stream.allCalls(), false);
        const auto output = stream.handOver (previous, next);
        // Relative to the RMS of the output after the cut, so the check is independent of signal
        // level.
        const auto tolerance = 1e-6 * rms (expected, c.switchAt);

        // Only samples from the cut on are checked; before it the output is previous's, which has
        // the same calls as uninterrupted.
        for (size_t t = c.switchAt; t < output.size(); ++t)
            ASSERT_NEAR (output[t], expected[t], tolerance) << "sample " << t;

        // The convolver handed over from is untouched and carries on bit for bit.
        const auto rest = run (previous, slice (stream.input, c.switchAt, stream.input.size()), stream.after, false);
        // Exact equality: continueFrom must only read previous, so previous continues as though it
        // had run alone with the same calls.
        EXPECT_TRUE (std::equal (rest.begin(), rest.end(), expected.begin() + static_cast<std::ptrdiff_t> (c.switchAt)))
            << "previous convolver after the hand-over";
    }
}

// History lengths count samples; allHistory marks a case where the stream reaches back
// further than the new IR needs.
constexpr size_t allHistory = std::numeric_limits<size_t>::max();

struct NewIrCase
{
    const char* name;
    size_t blockSize;
    size_t oldIrLen, oldHistory;
    size_t newIrLen, newHistory;
    size_t switchAt;
    // allHistory means all of the input before the cut counts.
    size_t keptBlocks;   // complete blocks before the current one that both convolvers keep
};

TEST (PartitionedConvolverStream, ContinuingWithAnotherIrEqualsDirectConvolutionWithIt)
{
    // Example for the third case: the cut at 64 * 140 + 30 = 8990 lies in block 140; with 16
    // blocks kept, the first (140 - 16) * 64 = 7936 input samples count as zero.
    const NewIrCase cases[] = {
        { "same length, mid-block", 64, 8192, 8192, 8192, 8192, 64 * 140 + 30, allHistory },
        { "short to long, enough history", 64, 1000, 8192, 8192, 8192, 64 * 140 + 30, allHistory },
        { "short to long, history of the short IR only", 64, 1000, 0, 8192, 8192, 64 * 140 + 30, 16 },
        { "short to long at a block boundary, history of the short IR only", 64, 1000, 0, 8192, 8192, 64 * 140, 16 },
        { "long to short", 64, 8192, 0, 1000, 0, 64 * 140 + 30, allHistory },
        { "long to short at a block boundary", 64, 8192, 0, 300, 0, 64 * 140, allHistory },
        { "pass-through to long, as the engine starts", 64, 1, 8192, 8192, 8192, 64 * 20 + 9, allHistory },
        { "long to pass-through", 64, 8192, 8192, 1, 8192, 64 * 140 + 30, allHistory },
        { "block size 1, short to long", 1, 5, 0, 20, 0, 77, 5 },
        { "block size 65, short to long", 65, 500, 2000, 2000, 2000, 128 * 20 + 100, allHistory },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto oldIr = testsignals::noise (c.oldIrLen, 61);
        const auto newIr = testsignals::noise (c.newIrLen, 62);
        // The stream length follows the new IR, because after the cut only the new IR's tail has
        // to play out.
        const CutStream stream (c.switchAt + c.newIrLen + 4 * c.blockSize + 50, c.switchAt, c.blockSize, 63);

        PartitionedConvolver previous, next;
        previous.init (c.blockSize, oldIr.data(), oldIr.size(), c.oldHistory);
        next.init (c.blockSize, newIr.data(), newIr.size(), c.newHistory);

        // A stream of its own before, which the hand-over must replace entirely.
        auto own = testsignals::noise (c.newIrLen + 3 * c.blockSize + 5, 64);
        // Processed in place; next has its own history and a partly filled block before the
        // hand-over.
        next.process (own.data(), own.data(), own.size());

        const auto output = stream.handOver (previous, next);

        // Input older than the kept blocks counts as zero.
        auto heard = stream.input;
        // Block size 65 is checked as 128-sample blocks, the power of two partitionsFor rounds it
        // up to; the other sizes here are already powers of two.
        const auto b = c.blockSize == 65 ? size_t { 128 } : c.blockSize;
        const auto currentBlock = c.switchAt / b;

        // Example: the block size 1 case cuts at 77 with 5 blocks kept, so the first 72 samples
        // are zeroed.
        if (c.keptBlocks != allHistory && currentBlock > c.keptBlocks)
            std::fill_n (heard.begin(), (currentBlock - c.keptBlocks) * b, 0.0f);

        // Expected output: the new IR convolved with everything the new convolver should hear, as
        // if it had processed the stream all along.
        const auto expected = testsignals::directConvolution (newIr, heard);
        const auto tolerance = toleranceFor (expected, expected.size(), partitionsFor (c.blockSize, c.newIrLen));
        // Checked only from the cut, since the samples before it come from previous and its old
        // IR.
        expectNear (output, expected, tolerance, c.switchAt);
    }
}

struct FreshStartCase
{
    const char* name;
    // Puts previous into the state that has nothing to hand over.
    std::function<void (PartitionedConvolver&)> setUpPrevious;
    size_t blockSize;   // of the convolver that continues
    size_t irLen;       // of the convolver that continues; 0 leaves it empty
};

TEST (PartitionedConvolverStream, StartsAFreshStreamWhenThereIsNothingToContinue)
{
    const auto oldIr = testsignals::noise (700, 71);
    // Both samples are small enough that the trim is expected to leave nothing, as the case name
    // says.
    const auto tinyIr = std::vector<float> { 5e-7f, -5e-7f };
    const auto feed = [] (PartitionedConvolver& p)
    {
        auto x = testsignals::noise (1000, 72);
        p.process (x.data(), x.data(), x.size());
    };

    // The block size cases pair previous sizes 32 and 128 with 65 and 64 on the continuing side,
    // so the two sizes never match. The last case gives next an IR of length 0.
    const FreshStartCase cases[] = {
        { "previous never initialised", [] (PartitionedConvolver&) {}, 64, 900 },
        { "previous reset", [&] (PartitionedConvolver& p) { p.init (64, oldIr.data(), oldIr.size()); feed (p); p.reset(); }, 64, 900 },
        { "previous IR trims to nothing", [&] (PartitionedConvolver& p) { p.init (64, tinyIr.data(), tinyIr.size()); feed (p); }, 64, 900 },
        { "previous block size 32", [&] (PartitionedConvolver& p) { p.init (32, oldIr.data(), oldIr.size()); feed (p); }, 65, 900 },
        { "previous block size 128", [&] (PartitionedConvolver& p) { p.init (128, oldIr.data(), oldIr.size()); feed (p); }, 64, 900 },
        { "this convolver empty", [&] (PartitionedConvolver& p) { p.init (64, oldIr.data(), oldIr.size()); feed (p); }, 64, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ir = testsignals::noise (c.irLen, 73);
        const auto input = testsignals::noise (c.irLen + 700, 74);
        const auto calls = chunkLengths (Chunking::randomLengths, input.size(), 64, 75);

        PartitionedConvolver previous, next, fresh;
        c.setUpPrevious (previous);
        // next and fresh are set up identically, so any difference afterwards comes from next's
        // earlier stream surviving the hand-over.
        next.init (c.blockSize, ir.data(), ir.size(), 2000);
        fresh.init (c.blockSize, ir.data(), ir.size(), 2000);

        // The continuing convolver had a stream of its own, stopped mid-block.
        auto own = testsignals::noise (150, 76);
        // 150 samples = 2 * 64 + 22, or 2 * 65 + 20, so next stops partway through a block.
        next.process (own.data(), own.data(), own.size());

        next.continueFrom (previous);
        // Bit-for-bit equality with a fresh convolver: with nothing to continue, next must discard
        // its own history and partial block.
        EXPECT_EQ (run (next, input, calls, false), run (fresh, input, calls, false));
    }
}

// Passing the same convolver as previous and next must leave its state as it was.
TEST (PartitionedConvolverStream, ContinuingFromItselfChangesNothing)
{
    const auto ir = testsignals::noise (1000, 81);
    // The cut at 64 * 20 + 7 = 1287 falls mid-block.
    const CutStream stream (3000, 64 * 20 + 7, 64, 82);

    PartitionedConvolver uninterrupted, convolver;
    uninterrupted.init (64, ir.data(), ir.size());
    convolver.init (64, ir.data(), ir.size());

    EXPECT_EQ (stream.handOver (convolver, convolver), run (uninterrupted, stream.input, stream.allCalls(), false));
}

struct RestartCase
{
    // fedBefore counts the samples processed before restartStream is called.
    size_t blockSize, irLen, historyLength, fedBefore;
};

TEST (PartitionedConvolverStream, RestartStreamEqualsAFreshInit)
{
    // The cases cover a partial block, an exact block boundary (64 * 30), nothing fed at all,
    // block size 1 and block size 65.
    const RestartCase cases[] = {
        { 64, 8192, 8192, 64 * 200 + 21 },
        { 64, 1000, 0, 64 * 30 },
        { 64, 1000, 8192, 0 },
        { 1, 30, 0, 45 },
        { 65, 2000, 3000, 700 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block size " + std::to_string (c.blockSize) + ", IR " + std::to_string (c.irLen) + ", history "
                      + std::to_string (c.historyLength) + ", " + std::to_string (c.fedBefore) + " samples before");
        const auto ir = testsignals::noise (c.irLen, 91);
        const auto before = testsignals::noise (c.fedBefore, 92);
        const auto input = testsignals::noise (c.irLen + 500, 93);
        const auto calls = chunkLengths (Chunking::randomLengths, input.size(), c.blockSize, 94);

        PartitionedConvolver restarted, fresh;
        restarted.init (c.blockSize, ir.data(), ir.size(), c.historyLength);
        // This input uses its own seed for the call lengths, so the stream stops at an arbitrary
        // point within a block.
        run (restarted, before, chunkLengths (Chunking::randomLengths, before.size(), c.blockSize, 95), false);
        // The IR and history setting stay; only the stream state is expected to go, so the result
        // must match a fresh init exactly.
        restarted.restartStream();
        fresh.init (c.blockSize, ir.data(), ir.size(), c.historyLength);

        EXPECT_EQ (run (restarted, input, calls, false), run (fresh, input, calls, false));
    }
}

TEST (PartitionedConvolverStream, HandOverAndRestartAllocateNothing)
{
    const auto longIr = testsignals::noise (8192, 101);
    const auto shortIr = testsignals::noise (300, 102);
    auto input = testsignals::noise (5000, 103);

    PartitionedConvolver longOne, shortOne, otherBlockSize, empty;
    longOne.init (64, longIr.data(), longIr.size(), 8192);
    shortOne.init (64, shortIr.data(), shortIr.size());
    otherBlockSize.init (32, shortIr.data(), shortIr.size());
    // Both convolvers are mid-stream, processing in place, so each has a stream to hand over.
    longOne.process (input.data(), input.data(), 4321);
    shortOne.process (input.data(), input.data(), 1234);

    // Counting starts after every init and the first processing, so only the calls below are
    // counted.
    const auto before = allocationCount();

    // Hand-overs go in both directions between IR lengths, across different block sizes, from an
    // uninitialised convolver and into one.
    shortOne.continueFrom (longOne);
    longOne.continueFrom (shortOne);
    longOne.continueFrom (otherBlockSize);
    longOne.continueFrom (empty);
    empty.continueFrom (longOne);
    // A process call after the hand-overs must not allocate either.
    longOne.process (input.data(), input.data(), 100);
    longOne.restartStream();
    empty.restartStream();

    EXPECT_EQ (allocationCount(), before);
}

} // namespace
