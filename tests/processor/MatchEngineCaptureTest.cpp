/*
 * Drives MatchEngine::process with synthetic buffers and checks the capture path and the
 * convolution beside it. process reduces each block to one analysis signal: the sum of all
 * channels with StereoIn on, channel 0 otherwise. It writes that signal at fifoWritePos and
 * publishes a window of spectrumSize samples through analysisBlock once the FIFO is full, then
 * every hopSize samples, while updating a smoothed inputPower. Capture runs for recordTarget,
 * recordSource or liveFft. With Audition on and no recording, the first two channels pass through
 * the pair installGain sets up, faded in over 20 ms.
 */
#include "common/EngineTestSupport.h"
#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using namespace EngineTestSupport;

namespace
{
    // Windows published after n captured samples from position 0.
    int windowsAfter (int n)
    {
        // With 8192 and 2048, as the 512-sample case below implies, 10240 samples give 1 + 2048 /
        // 2048 = 2 windows.
        return n < MatchEngine::spectrumSize ? 0 : 1 + (n - MatchEngine::spectrumSize) / MatchEngine::hopSize;
    }

    struct HandOverCase
    {
        int blockSize;
        int numBlocks;
    };

    class WindowHandOver : public ::testing::TestWithParam<HandOverCase> {};
}

// The signal is the running sample number, so each published window tells exactly
// which samples it holds.
TEST_P (WindowHandOver, PublishesEveryHopAfterTheFirstFullWindowAndHoldsTheNewestSamples)
{
    const auto [blockSize, numBlocks] = GetParam();
    SCOPED_TRACE ("block size " + std::to_string (blockSize));

    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;

    auto captured = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Each sample's value is its running index. captured is taken by value, so the lambda sees
        // the count from before this block.
        auto buffer = makeBuffer (1, blockSize, [captured] (int, int i) { return (float) (captured + i); });
        engine.process (buffer);

        // Comparing the window counts before and after the block tells whether this block
        // completed at least one window; only then may takeNewest report something.
        const auto before = windowsAfter (captured);
        captured += blockSize;
        const auto after = windowsAfter (captured);

        // takeNewest reports whether a fresh window waits and consumes it. A block that completes
        // two windows, as the 10240 case does, still reports one, and the next block starts clean.
        ASSERT_EQ (engine.analysisBlock.takeNewest(), after > before) << "block " << block + 1;

        if (after > before)
        {
            // The newest window ends with the sample that completed it.
            const auto end = MatchEngine::spectrumSize + (after - 1) * MatchEngine::hopSize;
            const auto& window = engine.analysisBlock.front().samples;

            for (int i = 0; i < MatchEngine::spectrumSize; ++i)
                ASSERT_EQ (window[(size_t) i], (float) (end - MatchEngine::spectrumSize + i)) << "block " << block + 1 << ", sample " << i;
        }
    }

    // Until the first window, the position equals the sample count. After each window the FIFO
    // keeps spectrumSize - hopSize samples (6144) and then grows by the remainder: 8200 single
    // samples end at 6144 + 8 = 6152, and 40 blocks of 512 end at 6144.
    const auto expectedPosition = captured < MatchEngine::spectrumSize
                                    ? captured
                                    : MatchEngine::spectrumSize - MatchEngine::hopSize + (captured - MatchEngine::spectrumSize) % MatchEngine::hopSize;
    EXPECT_EQ (engine.fifoWritePos.load(), expectedPosition);
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, WindowHandOver,
                          ::testing::Values (HandOverCase { 512, 40 },      // first window in block 16, then every 4th
                                             HandOverCase { 10240, 1 },     // two windows, ends at samples 2048..10239, position 6144
                                             HandOverCase { 1, 8200 },
                                             HandOverCase { 100, 300 },
                                             HandOverCase { 2048, 12 },
                                             HandOverCase { 20000, 3 },
                                             HandOverCase { 25000, 2 },     // above the scratch size: processed in pieces
                                             HandOverCase { 47000, 2 }));

// liveFft alone also captures. Windows complete at 8192, 10240, 12288 and 14336 samples, which are
// the ends of blocks 16, 20, 24 and 28.
TEST (WindowHandOver, BlocksOf512PublishTheFirstWindowInThe16thBlockThenEveryFourth)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.liveFft = true;
    auto buffer = constantBuffer (2, 512, 0.25f);

    std::vector<int> publishingBlocks;

    for (int block = 1; block <= 28; ++block)
    {
        engine.process (buffer);

        if (engine.analysisBlock.takeNewest())
            publishingBlocks.push_back (block);
    }

    EXPECT_EQ (publishingBlocks, (std::vector<int> { 16, 20, 24, 28 }));
}

//==============================================================================
TEST (InputPower, FollowsOneMinusPointNineNineNineToTheKForAConstantOne)
{
    // A one-pole step p = 0.999 · p + 0.001 · x², starting from 0, gives 1 - 0.999^k for a
    // constant 1 whether the k samples come at once or in blocks. One sample gives 0.001.
    struct Case { int samples; int blockSize; };

    for (const auto c : { Case { 1, 1 }, Case { 2, 1 }, Case { 1000, 1000 }, Case { 1000, 64 }, Case { 5000, 512 }, Case { 30000, 30000 } })
    {
        SCOPED_TRACE ("k = " + std::to_string (c.samples) + ", blocks of " + std::to_string (c.blockSize));

        MatchEngine engine { MatchEngine::Worker::manual };
        engine.recordSource = true;

        for (int done = 0; done < c.samples; done += c.blockSize)
        {
            // The last block is cut to what is left, so exactly c.samples samples are fed.
            auto buffer = constantBuffer (1, std::min (c.blockSize, c.samples - done), 1.0f);
            engine.process (buffer);
        }

        EXPECT_NEAR (engine.inputPower.load(), 1.0 - std::pow (0.999, c.samples), 1.0e-4);
    }
}

// 1 - 0.999^1000 ≈ 1 - e^-1 ≈ 0.632. Once liveFft is off and nothing records, 1000 zeros neither
// lower the power nor move the position, so the whole capture stops, not only the window.
TEST (InputPower, AfterAThousandSamplesIsAboutPointSixThreeTwoAndHoldsWhileCaptureIsOff)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.liveFft = true;

    auto ones = constantBuffer (1, 1000, 1.0f);
    engine.process (ones);
    const auto power = engine.inputPower.load();
    EXPECT_NEAR (power, 0.632, 0.001);

    engine.liveFft = false;
    auto zeros = constantBuffer (1, 1000, 0.0f);
    engine.process (zeros);
    EXPECT_EQ (engine.inputPower.load(), power);
    EXPECT_EQ (engine.fifoWritePos.load(), 1000);
}

//==============================================================================
TEST (AnalysisSignal, IsTheSumOfAllChannelsWithStereoInElseChannelZero)
{
    // Each case fills one full window with constant per-channel values, so every sample of the
    // published window must equal the expected mix. The 3-channel cases show the sum is not
    // limited to two channels.
    struct Case { int channels; bool stereoIn; std::vector<float> values; float expected; };

    const Case cases[] = {
        { 2, true,  { 0.5f, 0.5f },          1.0f },   // the plain sum, not the mean
        { 2, false, { 0.5f, 0.25f },         0.5f },
        { 1, true,  { 0.5f },                0.5f },   // mono: channel 0 alone
        { 3, true,  { 0.25f, 0.5f, 1.0f },   1.75f },
        { 3, false, { 0.25f, 0.5f, 1.0f },   0.25f },
        { 2, true,  { 0.75f, -0.75f },       0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channels " + std::to_string (c.channels) + (c.stereoIn ? ", StereoIn on" : ", StereoIn off"));

        MatchEngine engine { MatchEngine::Worker::manual };
        engine.setParameter (ParameterIndex::stereoIn, c.stereoIn ? 1.0 : 0.0);
        engine.recordTarget = true;

        // One window's worth of samples from position 0 publishes exactly one window.
        auto buffer = makeBuffer (c.channels, MatchEngine::spectrumSize, [&c] (int channel, int) { return c.values[(size_t) channel]; });
        engine.process (buffer);

        ASSERT_TRUE (engine.analysisBlock.takeNewest());

        for (const auto sample : engine.analysisBlock.front().samples)
            ASSERT_EQ (sample, c.expected);
    }
}

//==============================================================================
TEST (CaptureAndConvolution, FollowTheRecordLiveAndAuditionFlags)
{
    // Capture runs if any of the three capture flags is set. Convolution needs Audition and
    // neither record flag; liveFft does not block it. installGain gives 0.5 on the left and 0.25
    // on the right here.
    struct Case { bool recordTarget; bool recordSource; bool live; bool audition; bool captured; bool convolved; };

    const Case cases[] = {
        { false, false, false, false, false, false },
        { false, false, false, true,  false, true  },
        { false, false, true,  true,  true,  true  },   // live with Audition: analysed and convolved
        { false, false, true,  false, true,  false },
        { true,  false, false, true,  true,  false },   // recording never convolves
        { false, true,  true,  true,  true,  false },
        { true,  true,  false, false, true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "target " << c.recordTarget << ", source " << c.recordSource
                                           << ", live " << c.live << ", audition " << c.audition);

        MatchEngine engine { MatchEngine::Worker::manual };
        installGain (engine, 0.5f, 0.25f);
        engine.recordTarget = c.recordTarget;
        engine.recordSource = c.recordSource;
        engine.liveFft = c.live;
        engine.setParameter (ParameterIndex::audition, c.audition ? 1.0 : 0.0);

        auto buffer = makeBuffer (2, 8192, [] (int channel, int) { return channel == 0 ? 1.0f : -1.0f; });
        engine.process (buffer);

        // Both signs show that samples were written. After 8192 samples both hold, since the
        // position then rests at 6144.
        EXPECT_EQ (engine.fifoWritePos.load() != 0 || engine.analysisBlock.hasFresh(), c.captured);
        EXPECT_EQ (engine.inputPower.load() > 0.0f, c.captured);

        // The analysis sees the dry input even when the block is convolved.
        if (c.captured)
        {
            ASSERT_TRUE (engine.analysisBlock.takeNewest());
            // Channel 0 holds 1, so 1.0 is the unprocessed left sample; the convolved one would be
            // 0.5.
            EXPECT_EQ (engine.analysisBlock.front().samples[100], 1.0f);
        }

        // The filter fades in over the first 20 ms (960 samples at 48 kHz).
        for (int i = 1000; i < buffer.getNumSamples(); i += 1000)
        {
            ASSERT_NEAR (buffer.getSample (0, i), c.convolved ? 0.5f : 1.0f, 1.0e-6f) << "sample " << i;
            ASSERT_NEAR (buffer.getSample (1, i), c.convolved ? -0.25f : -1.0f, 1.0e-6f) << "sample " << i;
        }
    }
}

// A third channel passes unchanged at 1.0, and a mono buffer gets only the left gain. Sample 1999
// lies well past the fade.
TEST (Convolution, RunsOnlyTheFirstTwoChannelsAndOnlyTheChannelsThatExist)
{
    struct Case { int channels; std::vector<float> expected; };

    const Case cases[] = {
        { 1, { 0.5f } },
        { 2, { 0.5f, 0.25f } },
        { 3, { 0.5f, 0.25f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channels " + std::to_string (c.channels));

        MatchEngine engine { MatchEngine::Worker::manual };
        installGain (engine, 0.5f, 0.25f);
        engine.setParameter (ParameterIndex::audition, 1.0);

        auto buffer = constantBuffer (c.channels, 2000, 1.0f);
        engine.process (buffer);

        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_NEAR (buffer.getSample (channel, 1999), c.expected[(size_t) channel], 1.0e-6f) << "channel " << channel;
    }
}

// Without installGain no pair exists yet, so Audition must leave every sample bit-exact.
TEST (Convolution, PassesTheAudioUnchangedBeforeTheFirstDesign)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.setParameter (ParameterIndex::audition, 1.0);

    auto buffer = makeBuffer (2, 1000, [] (int channel, int i) { return std::sin (0.01f * (float) (i + channel)); });
    const auto original = buffer;
    engine.process (buffer);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));
}

// A new pair is taken at the next block and fades in over 20 ms: the output glides from
// the old gain to the new one, never jumping, and holds the new one after the fade.
TEST (Convolution, TakesANewPairAtTheNextBlockAndFadesIntoIt)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.setParameter (ParameterIndex::audition, 1.0);

    installGain (engine, 0.5f, 0.5f);
    auto first = constantBuffer (2, 2000, 1.0f);
    engine.process (first);
    // 2000 samples reach past the fade, so the first block ends at the full 0.5.
    EXPECT_NEAR (first.getSample (1, 1999), 0.5f, 1.0e-6f);

    installGain (engine, 2.0f, 2.0f);
    auto second = constantBuffer (2, 2000, 1.0f);
    engine.process (second);

    constexpr int fadeLength = 960;     // 20 ms at 48 kHz
    // Sample 0 is still close to the old 0.5, sample 479 sits halfway at (0.5 + 2.0) / 2 = 1.25,
    // and from sample 959 on the new 2.0 holds.
    EXPECT_NEAR (second.getSample (1, 0), 0.5f, 1.0e-4f);
    EXPECT_NEAR (second.getSample (1, fadeLength / 2 - 1), 1.25f, 1.0e-4f);
    EXPECT_NEAR (second.getSample (1, fadeLength - 1), 2.0f, 1.0e-6f);
    EXPECT_NEAR (second.getSample (1, 1999), 2.0f, 1.0e-6f);

    // The left channel must never drop during the fade, so the gain rises without stepping back.
    for (int i = 1; i < fadeLength; ++i)
        ASSERT_GE (second.getSample (0, i), second.getSample (0, i - 1)) << "sample " << i;
}

//==============================================================================
// One block far above the scratch size must give what the same stream gives in small
// blocks: the same windows, power and position, and the same convolution.
TEST (LongBlocks, GiveTheSameCaptureAndConvolutionAsSmallBlocks)
{
    constexpr int total = 47000;
    // The per-channel frequencies and the i % 7 ripple make both channels, and so the StereoIn
    // sum, differ sample by sample.
    const auto signal = [] (int channel, int i) { return 0.5f * std::sin (0.003f * (float) i * (float) (channel + 1)) + 0.001f * (float) (i % 7); };

    const auto run = [&] (int blockSize, MatchEngine& engine)
    {
        std::vector<float> left;

        // Blocks are cut from the same stream by the offset done, so both engines see identical
        // samples whatever the block size. Block sizes of 20001 and 40000 leave a shorter final
        // block.
        for (int done = 0; done < total; done += blockSize)
        {
            const auto n = std::min (blockSize, total - done);
            auto buffer = makeBuffer (2, n, [&] (int channel, int i) { return signal (channel, done + i); });
            engine.process (buffer);
            // Only the left output is kept for the comparison.
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }

        return left;
    };

    for (const auto longBlock : { 20001, 40000, total })
    {
        SCOPED_TRACE ("block of " + std::to_string (longBlock));

        MatchEngine oneBlock { MatchEngine::Worker::manual };
        MatchEngine smallBlocks { MatchEngine::Worker::manual };

        for (auto* engine : { &oneBlock, &smallBlocks })
        {
            engine->liveFft = true;
            engine->setParameter (ParameterIndex::audition, 1.0);
            engine->setParameter (ParameterIndex::stereoIn, 1.0);
            installGain (*engine, 0.5f, 0.5f);
        }

        const auto longOutput = run (longBlock, oneBlock);
        const auto smallOutput = run (500, smallBlocks);

        EXPECT_EQ (oneBlock.fifoWritePos.load(), smallBlocks.fifoWritePos.load());
        // Power is compared exactly, so the long block must update it sample by sample in the same
        // order as the small blocks do.
        EXPECT_EQ (oneBlock.inputPower.load(), smallBlocks.inputPower.load());

        ASSERT_TRUE (oneBlock.analysisBlock.takeNewest());
        ASSERT_TRUE (smallBlocks.analysisBlock.takeNewest());
        EXPECT_EQ (oneBlock.analysisBlock.front().samples, smallBlocks.analysisBlock.front().samples);

        ASSERT_EQ (longOutput.size(), smallOutput.size());

        // The outputs may differ only by float rounding, up to 1e-5 per sample.
        for (size_t i = 0; i < longOutput.size(); ++i)
            ASSERT_NEAR (longOutput[i], smallOutput[i], 1.0e-5f) << "sample " << i;
    }
}

// 300 samples are too few to publish a window. A 0-sample block must then leave the position, the
// power and the window state as they were.
TEST (Blocks, OfZeroSamplesChangeNothing)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;
    engine.setParameter (ParameterIndex::audition, 1.0);

    auto some = constantBuffer (2, 300, 0.5f);
    engine.process (some);
    const auto power = engine.inputPower.load();

    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty);

    EXPECT_EQ (engine.fifoWritePos.load(), 300);
    EXPECT_EQ (engine.inputPower.load(), power);
    EXPECT_FALSE (engine.analysisBlock.hasFresh());
}

//==============================================================================
TEST (Resets, RestartTheWindowWithOnlySamplesCapturedAfterThem)
{
    struct Case { const char* how; int samplesBefore; };

    // Both restartAnalysisWindow and setting Live to 0 empty the FIFO. samplesBefore covers a
    // partial window (3000, 5000), one window plus leftovers (9000) and exactly three windows
    // (12288).
    for (const auto c : { Case { "restart", 5000 }, Case { "restart", 9000 }, Case { "Live step", 3000 }, Case { "Live step", 12288 } })
    {
        SCOPED_TRACE (std::string (c.how) + " after " + std::to_string (c.samplesBefore) + " samples");

        MatchEngine engine { MatchEngine::Worker::manual };
        engine.recordSource = true;

        auto before = constantBuffer (1, c.samplesBefore, -1.0f);
        engine.process (before);
        // Clears any window published before the reset, so hasFresh below reflects only samples
        // fed after it.
        engine.analysisBlock.takeNewest();

        if (std::string (c.how) == "restart")
            engine.restartAnalysisWindow();
        else
            engine.setParameter (ParameterIndex::live, 0.0);

        EXPECT_EQ (engine.fifoWritePos.load(), 0);

        // 8191 new samples publish nothing; the 8192nd publishes a window of new samples only.
        auto after = makeBuffer (1, MatchEngine::spectrumSize - 1, [] (int, int i) { return (float) i; });
        engine.process (after);
        EXPECT_FALSE (engine.analysisBlock.hasFresh());
        EXPECT_EQ (engine.fifoWritePos.load(), MatchEngine::spectrumSize - 1);

        auto last = constantBuffer (1, 1, 8191.0f);
        engine.process (last);
        ASSERT_TRUE (engine.analysisBlock.takeNewest());

        for (int i = 0; i < MatchEngine::spectrumSize; ++i)
            ASSERT_EQ (engine.analysisBlock.front().samples[(size_t) i], (float) i);
    }
}

TEST (Resets, AreTakenAtTheNextBlockEvenWhenThePositionWasWrittenAfterTheRequest)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.liveFft = true;

    auto block = constantBuffer (1, 1000, 0.5f);
    engine.process (block);

    // A reset that lands while a block runs: the block's closing store of its own
    // position comes after the reset's store of 0.
    engine.restartAnalysisWindow();
    engine.fifoWritePos = 1000;

    engine.process (block);
    // 1000 rather than 2000 shows the pending reset is applied by the next block, although
    // fifoWritePos no longer reads 0 when that block starts.
    EXPECT_EQ (engine.fifoWritePos.load(), 1000);
}

//==============================================================================
// A sample whose square is not finite enters the capture as silence, so the power
// smoother and the spectra stay finite and the gate keeps working.
TEST (NonFiniteInput, IsCapturedAsSilenceAndLeavesThePowerAndTheWindowFinite)
{
    // 1e20 squared is 1e40, above the float maximum of about 3.4e38.
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                1.0e20f };   // finite, but its square overflows

    for (const auto bad : badValues)
    {
        SCOPED_TRACE ("bad sample " + std::to_string (bad));

        MatchEngine engine { MatchEngine::Worker::manual };
        MatchEngine reference { MatchEngine::Worker::manual };

        for (auto* e : { &engine, &reference })
            e->recordTarget = true;

        auto buffer = constantBuffer (1, MatchEngine::spectrumSize, 0.5f);
        auto clean = buffer;
        buffer.setSample (0, 4000, bad);
        // reference gets the same stream with 0 at sample 4000, so its power is what silence there
        // produces.
        clean.setSample (0, 4000, 0.0f);

        engine.process (buffer);
        reference.process (clean);

        EXPECT_TRUE (std::isfinite (engine.inputPower.load()));
        // Exact equality means the bad sample must add precisely what a 0 adds to the power.
        EXPECT_EQ (engine.inputPower.load(), reference.inputPower.load());

        ASSERT_TRUE (engine.analysisBlock.takeNewest());
        // The bad sample reads as 0 in the window while its neighbour keeps 0.5, so only that one
        // sample is replaced.
        EXPECT_EQ (engine.analysisBlock.front().samples[4000], 0.0f);
        EXPECT_EQ (engine.analysisBlock.front().samples[4001], 0.5f);
    }
}

// The check is on the sum. At sample 10, 0.25 plus NaN is NaN; at sample 20, infinity plus minus
// infinity is NaN, so both become 0. Sample 30 keeps 0.25 + 0.25.
TEST (NonFiniteInput, InAStereoSumIsCapturedAsSilenceWhereTheSumIsNotFinite)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.setParameter (ParameterIndex::stereoIn, 1.0);
    engine.liveFft = true;

    auto buffer = constantBuffer (2, MatchEngine::spectrumSize, 0.25f);
    buffer.setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (1, 20, -std::numeric_limits<float>::infinity());
    engine.process (buffer);

    ASSERT_TRUE (engine.analysisBlock.takeNewest());
    const auto& window = engine.analysisBlock.front().samples;
    EXPECT_EQ (window[10], 0.0f);
    EXPECT_EQ (window[20], 0.0f);
    EXPECT_EQ (window[30], 0.5f);
    EXPECT_TRUE (std::isfinite (engine.inputPower.load()));
}
